#pragma once

#include "database/page/odatabase_page_type_modify_host.h"
#include "database/page/odatabase_page_type_modify_wnd.h"
#include "database/page/patient_fields.h"

#include <vector>

namespace vemi {

namespace db {
class patient_base;
}

// Corrects the three groups of a patient's name, the sex and the birth date
// and time (the patient ID is shown, never changed).  The name is checked
// against the PN limit of 64 characters a group, gets the first character
// set of the record's list that holds it (the default set for an empty
// list), else the one the user confirms, and goes out in "modify patient".
// GUI thread only.
class odatabase_page_type_modify_patient_wnd : public odatabase_page_type_modify_wnd
{
public:
    using enum patient_field::item;
    enum item
    {
        modify_button = 34,
        cancel_button = 35,
    };
    static constexpr int first_sex_command = patient_field::first_sex_command;

    using odatabase_page_type_modify_wnd::odatabase_page_type_modify_wnd;
    ~odatabase_page_type_modify_patient_wnd() override;

    void on_init() override;
    void modify() override;

    // The sex menu's texts: empty, then male, female, other (46000-46003).
    std::vector<std::wstring> sex_texts() const;
    // A sex menu command: its text becomes the combo's text.
    void choose_sex(int command);
};

// The modify-patient window on its dialog (template 2109).
class odatabase_page_type_modify_patient_wnd_mfc
    : public odatabase_page_type_modify_host<odatabase_page_type_modify_patient_wnd,
                                             dial_database_page_type_modify_patient>
{
public:
    using odatabase_page_type_modify_host::odatabase_page_type_modify_host;
    ~odatabase_page_type_modify_patient_wnd_mfc() override;

protected:
    void prepare(dial_database_page_type_modify_patient& d) override;
};

std::shared_ptr<odatabase_page_type_modify_wnd> create_modify_patient_wnd(
    const std::shared_ptr<application>& app, const std::shared_ptr<db::item_base<wchar_t>>& rec,
    const std::shared_ptr<node>& source, std::int32_t notify);

} // namespace vemi
