#pragma once

#include "database/page/dial_database_page_type_item_table.h"

namespace vemi {

class odatabase_page_type_modify_wnd;

// The dialog of a modify window: Modify (1) goes to the window; Cancel (2)
// and the close box end the run with 2.  GUI thread.
class dial_database_page_type_modify : public dial_database_page_type_item_table
{
public:
    dial_database_page_type_modify(odatabase_page_type_modify_wnd& window, int template_id,
                                   std::vector<entry> table);
    ~dial_database_page_type_modify() override;

protected:
    bool on_command(int id) override;

private:
    odatabase_page_type_modify_wnd& m_window;
};

// The named dialogs of the four windows (templates 2109, 2108, 2106, 1259).
// kept apart: one named class per dialog template.
class dial_database_page_type_modify_patient : public dial_database_page_type_modify
{
public:
    static constexpr int template_id = 2109;
    explicit dial_database_page_type_modify_patient(odatabase_page_type_modify_wnd& window);
};
class dial_database_page_type_modify_study : public dial_database_page_type_modify
{
public:
    static constexpr int template_id = 2108;
    explicit dial_database_page_type_modify_study(odatabase_page_type_modify_wnd& window);
};
class dial_database_page_type_modify_series : public dial_database_page_type_modify
{
public:
    static constexpr int template_id = 2106;
    explicit dial_database_page_type_modify_series(odatabase_page_type_modify_wnd& window);
};
class dial_database_page_type_modify_image : public dial_database_page_type_modify
{
public:
    static constexpr int template_id = 1259;
    explicit dial_database_page_type_modify_image(odatabase_page_type_modify_wnd& window);
};

// The controls of the patient fields (items 2 to 33), alike on the
// modify-patient dialog and the attach wizard's create-patient page.
std::vector<dial_database_page_type_item_table::entry> patient_field_entries();

} // namespace vemi
