#pragma once

#include "core/values/date_time.h"
#include "database/page/odatabase_page_type_attach_base_page_wnd.h"
#include "database/page/patient_fields.h"
#include "database/page/record_fields.h"

#include <string>

namespace vemi {

namespace db {
class patient_base;
class series_base;
class study_base;
} // namespace db

// What the create pages of the attach wizard share: the item operations
// their hosts implement (texts, focus, the value flags and values of the
// date and time controls), the date and time read and written as one value,
// and the check of one text item against a list of character sets with the
// confirmation.  GUI thread only.
class odatabase_page_type_attach_create_page_wnd : public odatabase_page_type_attach_base_page_wnd
{
public:
    using odatabase_page_type_attach_base_page_wnd::odatabase_page_type_attach_base_page_wnd;
    ~odatabase_page_type_attach_create_page_wnd() override;

    // ---- item operations (the host's) ----
    virtual void set_item_text(int item, const std::wstring& text) = 0;
    virtual std::wstring get_item_text(int item) = 0;
    // Focus; an edit box also gets all its text selected.
    virtual void focus_item(int item) = 0;
    // The value flag of a date or time control; -1 for other items.
    virtual void set_item_has_value(int item, int value) = 0;
    virtual int get_item_has_value(int item) = 0;
    // The date of a date control or the time of a time control (on
    // 1899-12-30); unset for other items.
    virtual void set_item_value(int item, const core::date_time& value) = 0;
    virtual core::date_time get_item_value(int item) = 0;
    virtual void enable_item(int item, bool enable) = 0;

    // A value without a date turns both flags off; otherwise the date with
    // its flag on, and the time when the value has one.
    void set_item_date_time(int date_item, int time_item, const core::date_time& value);
    // No date when the date flag is off; the time only with its flag on.
    core::date_time get_item_date_time(int date_item, int time_item);

    // True when the new record may be made; the wizard's Next.
    virtual bool check_values() = 0;

    // The first item chain's patient, study or series; null when absent.
    std::shared_ptr<db::patient_base> first_patient() const;
    std::shared_ptr<db::study_base> first_study() const;
    std::shared_ptr<db::series_base> first_series() const;

protected:
    // This page for the shared field rules.
    field_window fields();
    // One text item: unchanged from `accepted`, it is not tested again (its
    // set joins `working`); otherwise as `settle_text_item` checks it.
    // False after a message (the focus on the item).
    bool check_text_item(const text_field_rule& rule, std::wstring& accepted, std::wstring& charset,
                         std::wstring& working);
};

// Page 1: the new patient's ID, name (three groups of five components), sex
// and birth; Next settles the character sets of ID and name and asks the
// source whether the same patient exists.
class odatabase_page_type_attach_create_patient_wnd : public odatabase_page_type_attach_create_page_wnd
{
public:
    using enum patient_field::item;
    enum item
    {
        title = 1,
    };
    static constexpr int template_id = 2114;
    static constexpr int first_sex_command = patient_field::first_sex_command;

    using odatabase_page_type_attach_create_page_wnd::odatabase_page_type_attach_create_page_wnd;
    ~odatabase_page_type_attach_create_patient_wnd() override;

    void on_init() override;
    void on_shown() override;
    // Name, sex and birth of the first item's patient; the ID stays empty.
    void prefill();
    std::vector<std::wstring> sex_texts() const;
    // A sex menu command (46000 empty, 46001-46003 male, female, other).
    void choose_sex(int command);
    bool check_values() override;
    bool check_patient_exists();
    // The fifteen name items as the three groups; the name value they join
    // into.
    std::wstring read_name(person_name_group (&groups)[3]);

    std::wstring id_term;
    std::wstring name_term;
    std::wstring patient_charset;

private:
    std::wstring m_validated_id;
    std::wstring m_validated_name;
    bool m_checked = false;
    std::wstring m_checked_id;
    std::wstring m_checked_name;
    std::wstring m_checked_sex;
    core::date_time m_checked_birth;
};

// Page 2: the new study's date, time, study ID, accession number and
// description, filled from the first item's study.
class odatabase_page_type_attach_create_study_wnd : public odatabase_page_type_attach_create_page_wnd
{
public:
    enum item
    {
        title = 1,
        date_item = study_series_fields::date,
        time_item = study_series_fields::time,
        study_id_item = study_series_fields::first_text,
        accession_item = study_series_fields::second_text,
        description_item = study_series_fields::description,
    };
    static constexpr int template_id = 2115;

    using odatabase_page_type_attach_create_page_wnd::odatabase_page_type_attach_create_page_wnd;
    ~odatabase_page_type_attach_create_study_wnd() override;

    void on_init() override;
    bool check_values() override;

    std::wstring study_id_charset;
    std::wstring accession_charset;
    std::wstring description_charset;
    std::wstring record_charsets;

private:
    std::wstring m_accepted_study_id;
    std::wstring m_accepted_accession;
    std::wstring m_accepted_description;
};

// kept apart: page 2 and page 3 each mirror their own dialog and record.
// Page 3: the new series' date, time, number, body part and description,
// filled from the first item's series.
class odatabase_page_type_attach_create_series_wnd : public odatabase_page_type_attach_create_page_wnd
{
public:
    enum item
    {
        title = 1,
        date_item = study_series_fields::date,
        time_item = study_series_fields::time,
        number_item = study_series_fields::first_text,
        body_part_item = study_series_fields::second_text,
        description_item = study_series_fields::description,
    };
    static constexpr int template_id = 2116;

    using odatabase_page_type_attach_create_page_wnd::odatabase_page_type_attach_create_page_wnd;
    ~odatabase_page_type_attach_create_series_wnd() override;

    void on_init() override;
    bool check_values() override;

    std::wstring description_charset;
    std::wstring record_charsets;

private:
    std::wstring m_accepted_description;
};

// Page 6: the title and summary of what is about to be re-attached.
class odatabase_page_type_attach_final_wnd : public odatabase_page_type_attach_base_page_wnd
{
public:
    enum item
    {
        title = 0,
        summary = 1,
    };
    static constexpr int template_id = 2117;

    using odatabase_page_type_attach_base_page_wnd::odatabase_page_type_attach_base_page_wnd;
    ~odatabase_page_type_attach_final_wnd() override;

    virtual void set_item_text(int item, const std::wstring& text) = 0;
    virtual std::wstring get_item_text(int item) = 0;
    void on_init() override;
};

} // namespace vemi
