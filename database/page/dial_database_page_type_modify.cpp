/*
 * Gives each modify dialog its table of controls and routes its Modify and Cancel buttons. The
 * shared base turns clicks on ids 1 and 2 into the window's modify and end_modal(2). The four
 * named classes pass their template and table to that base. The tables map item indexes to control
 * ids and kinds. The patient table is built from patient_field_entries, which is declared for use
 * outside this file as well.
 */
#include "database/page/dial_database_page_type_modify.h"

#include "database/page/odatabase_page_type_modify_wnd.h"

namespace vemi {

using kind = dial_database_page_type_item_table::kind;
using entry = dial_database_page_type_item_table::entry;

dial_database_page_type_modify::dial_database_page_type_modify(odatabase_page_type_modify_wnd& window,
                                                               int template_id, std::vector<entry> table)
    : dial_database_page_type_item_table(template_id, std::move(table)), m_window(window)
{
}

dial_database_page_type_modify::~dial_database_page_type_modify() = default;

bool dial_database_page_type_modify::on_command(int id)
{
    // Returning true tells the item table the click was handled; ids other than 1 and 2 return
    // false.
    if (id == 1) {
        m_window.modify();
        return true;
    }
    if (id == 2) {
        m_window.end_modal(2);
        return true;
    }
    return false;
}

// ---- the four tables ----

std::vector<entry> patient_field_entries()
{
    std::vector<entry> t{{2, 1033, kind::label},  {3, 1027, kind::edit},   {5, 2467, kind::label},
                         {11, 1035, kind::label}, {17, 1036, kind::label}, {23, 1042, kind::label},
                         {24, 1028, kind::combo}, {25, 1043, kind::label}, {26, 1030, kind::date},
                         {27, 1044, kind::label}, {28, 1029, kind::time}};
    const int alphabetic[] = {1012, 1014, 1013, 1015, 1016};
    const int ideographic[] = {1017, 1019, 1018, 1020, 1021};
    const int phonetic[] = {1022, 1024, 1023, 1025, 1026};
    // Adds four rows of five items, filling items 2 to 33 except 4 together with the fixed
    // entries. For i = 1 this gives item 7 edit 1014, item 13 edit 1019, item 19 edit 1024 and
    // item 30 label 1038.
    for (int i = 0; i < 5; ++i) {
        t.push_back({6 + i, alphabetic[i], kind::edit});
        t.push_back({12 + i, ideographic[i], kind::edit});
        t.push_back({18 + i, phonetic[i], kind::edit});
        t.push_back({29 + i, 1037 + i, kind::label});
    }
    return t;
}

namespace {

std::vector<entry> patient_table()
{
    std::vector<entry> t = patient_field_entries();
    // Modify and Cancel take items 34 and 35, after the shared field items.
    t.push_back({34, 1, kind::button});
    t.push_back({35, 2, kind::button});
    return t;
}

// Study and series share one layout; the ids of items 3, 4, 9 and 10 differ.
std::vector<entry> study_series_table(int label3, int label4, int edit9, int edit10)
{
    // Items 12 and 13 are the Modify and Cancel buttons that on_command handles.
    return {{0, 2349, kind::label},  {1, 2345, kind::label},  {2, 2347, kind::label}, {3, label3, kind::label},
            {4, label4, kind::label}, {5, 2136, kind::label},  {6, 2350, kind::edit},  {7, 2050, kind::date},
            {8, 2051, kind::time},    {9, edit9, kind::edit},  {10, edit10, kind::edit}, {11, 2128, kind::edit},
            {12, 1, kind::button},    {13, 2, kind::button}};
}

std::vector<entry> image_table()
{
    return {{0, 2342, kind::label}, {1, 2343, kind::label}, {2, 2344, kind::label}, {3, 2339, kind::edit},
            {4, 2340, kind::edit},  {5, 2341, kind::edit},  {6, 1, kind::button},   {7, 2, kind::button}};
}

} // namespace

dial_database_page_type_modify_patient::dial_database_page_type_modify_patient(odatabase_page_type_modify_wnd& w)
    : dial_database_page_type_modify(w, template_id, patient_table())
{
}

dial_database_page_type_modify_study::dial_database_page_type_modify_study(odatabase_page_type_modify_wnd& w)
    : dial_database_page_type_modify(w, template_id, study_series_table(2355, 2357, 2356, 2358))
{
}

dial_database_page_type_modify_series::dial_database_page_type_modify_series(odatabase_page_type_modify_wnd& w)
    : dial_database_page_type_modify(w, template_id, study_series_table(2351, 2352, 2353, 2354))
{
}

dial_database_page_type_modify_image::dial_database_page_type_modify_image(odatabase_page_type_modify_wnd& w)
    : dial_database_page_type_modify(w, template_id, image_table())
{
}

} // namespace vemi
