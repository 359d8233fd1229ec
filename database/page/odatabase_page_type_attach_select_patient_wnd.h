#pragma once

#include "database/page/odatabase_page_type_attach_select_page_wnd.h"

namespace vemi {

// Page 0 of the attach wizard: "Create a new patient" or "Attach to an
// existing patient" picked from the source's patients, which "get study"
// lists by the ID and name typed in the list's filter band.  When series or
// images are moved, the page searches at once for their patient.  Back is
// always disabled.  GUI thread only.
class odatabase_page_type_attach_select_patient_wnd : public odatabase_page_type_attach_select_page_wnd
{
public:
    enum item
    {
        new_choice = 0,
        exist_choice = 1,
        list = 2,
    };
    static constexpr int template_id = 2111;

    odatabase_page_type_attach_select_patient_wnd(std::shared_ptr<application> app,
                                                  const std::shared_ptr<odatabase_page_type_attach_main_wnd>& wizard);
    ~odatabase_page_type_attach_select_patient_wnd() override;

    // The filter of a column (ID or Name), empty for another key.
    virtual std::wstring get_filter_text(int key) = 0;
    // Writes the filter into the band and keeps it (ID and Name only).
    virtual void set_filter_text(int key, const std::wstring& text) = 0;
    // A filter committed in the band: keeps it and searches; 1.
    int apply_filter(int key, const std::wstring& text);

    void on_init() override;
    // On the wizard's start: for series and images, the first item's
    // patient ID becomes the ID filter, the search runs and "existing" is
    // chosen.
    void initial_search();
    // "get study" by the filters; the patients once each.
    void search();

    int id_column = 0;
    int name_column = 0;
    int birth_date_column = 0;
    int sex_column = 0;

protected:
    // The filter texts the host keeps.
    std::wstring m_id_filter;
    std::wstring m_name_filter;
};

// Page 4: "Attach to a new study" or to one of the chosen patient's
// studies.
class odatabase_page_type_attach_select_study_wnd : public odatabase_page_type_attach_select_page_wnd
{
public:
    enum item
    {
        pid_label = 0,
        name_label = 1,
        new_choice = 2,
        exist_choice = 3,
        pid_edit = 4,
        name_edit = 5,
        list = 6,
    };
    static constexpr int template_id = 2112;

    odatabase_page_type_attach_select_study_wnd(std::shared_ptr<application> app,
                                                const std::shared_ptr<odatabase_page_type_attach_main_wnd>& wizard);
    ~odatabase_page_type_attach_select_study_wnd() override;

    void on_init() override;
    // Lists the patient's studies ("get study"); nothing changes for the
    // patient record already listed.  Always 1.
    int load_studies(const record_ptr& patient);
    void set_patient(const record_ptr& patient);
    record_ptr get_patient() const { return m_patient; }
};

// kept apart: pages 4 and 5 each mirror their own dialog and request.
// Page 5: "Attach to a new series" or to one of the chosen study's series.
class odatabase_page_type_attach_select_series_wnd : public odatabase_page_type_attach_select_page_wnd
{
public:
    enum item
    {
        pid_label = 0,
        name_label = 1,
        study_id_label = 2,
        accession_label = 3,
        description_label = 4,
        pid_edit = 5,
        name_edit = 6,
        study_id_edit = 7,
        accession_edit = 8,
        description_edit = 9,
        new_choice = 10,
        exist_choice = 11,
        list = 12,
    };
    static constexpr int template_id = 2113;

    odatabase_page_type_attach_select_series_wnd(std::shared_ptr<application> app,
                                                 const std::shared_ptr<odatabase_page_type_attach_main_wnd>& wizard);
    ~odatabase_page_type_attach_select_series_wnd() override;

    void on_init() override;
    // Lists the study's series ("get series"); nothing changes for the study
    // record already listed.  Always 1.
    int load_series(const record_ptr& patient, const record_ptr& study);
    void set_patient(const record_ptr& patient);
    void set_study(const record_ptr& study);

private:
    record_ptr m_study;
};

} // namespace vemi
