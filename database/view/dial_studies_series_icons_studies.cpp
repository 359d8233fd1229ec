/*
 * Drives the studies grid. It supplies each cell's text from a patient row of the host and that
 * patient's study. It connects the grid's filter band and edit callbacks to the host, and turns a
 * choice picked in the band into the value the host filters by. Each callback finds this pane
 * through the grid's user_data and does its work through host(). Only the comment column passes
 * edits on, and the report status column gets three resource bitmaps when the theme is applied.
 */
#include "database/view/dial_studies_series_icons_studies.h"

#include "database/view/database_view_host.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/text/person_name_display.h"
#include "database/view/ostudies_series_icons_view_type.h"
#include "database/view/ostudies_series_icons_view_type_wnd_mfc.h"
#include "database/view/studies_series_icons_grid.h"
#include "db/items/records.h"
#include "gui/bitmap.h"
#include "gui/bitmap_makers.h"
#include "gui/controls/gui_datagrid_list_box.h"

#include <cwctype>

namespace vemi {

namespace {

dial_studies_series_icons_studies* pane_of(gui_datagrid* g)
{
    // The cast is unchecked. It relies on user_data holding this pane, as every callback set below
    // assumes.
    return static_cast<dial_studies_series_icons_studies*>(g->user_data);
}

std::wstring sex_text(const application* app, const std::wstring& code)
{
    // Without an application there is no localisation table, so the raw code is shown.
    if (!app)
        return code;
    const auto& t = app->get_localisation_table();
    if (code == L"M")
        return t["GEN_SEX_MALE"];
    if (code == L"F")
        return t["GEN_SEX_FEMALE"];
    if (code == L"O")
        return t["GEN_SEX_OTHER"];
    // Codes other than M, F and O, an empty one included, pass through unchanged.
    return code;
}

// The number of an age text such as "045Y"; -1 when it holds none.
int age_number(const std::wstring& age)
{
    int value = 0, digits = 0;
    // Only leading digits count, and the loop stops at the first non-digit. "045Y" steps through
    // 0, 4 and 45 and returns 45; "Y045" returns -1.
    for (wchar_t c : age) {
        if (!std::iswdigit(c))
            break;
        value = value * 10 + (c - L'0');
        ++digits;
    }
    return digits > 0 ? value : -1;
}

} // namespace

dial_studies_series_icons_studies::dial_studies_series_icons_studies(ostudies_series_icons_view_type_wnd_mfc& host)
    : dial_studies_series_icons_grid_pane(host, template_id, grid_id, 0)
{
}

dial_studies_series_icons_studies::~dial_studies_series_icons_studies() = default;

bool dial_studies_series_icons_studies::on_init_dialog()
{
    // The base initialisation runs first; the callbacks below are then set on the grid it
    // prepared.
    const bool result = dial_studies_series_icons_grid_pane::on_init_dialog();
    // The lambdas capture nothing; they reach the pane through pane_of(g) each time they run.
    m_grid.band_text_edited = [](gui_datagrid* g, int key, std::wstring& text) {
        return pane_of(g)->host().on_text_filter(key, text);
    };
    m_grid.band_choice_picked = [](gui_datagrid* g, int key, std::wstring& text) {
        return pane_of(g)->pick_choice(key, text);
    };
    m_grid.text_edited = [](gui_datagrid* g, int row, int key, const std::wstring& text) {
        auto& h = pane_of(g)->host();
        // Edits in any other column are not passed to the host and return 0.
        if (h.find_column_by_grid_key(0, key) != STUDY_COL_COMMENT)
            return 0;
        const int result = h.change_comment(row, text);
        // The editors are hidden after the comment is handed to the host, whatever result it
        // returns.
        if (g->body)
            g->body->hide_editors();
        return result;
    };
    return result;
}

void dial_studies_series_icons_studies::apply_theme()
{
    dial_studies_series_icons_grid_pane::apply_theme();
    // The report status column's key comes from the host. A grid without that column gets no
    // bitmaps.
    gui_datagrid_col_info* column = m_grid.find_column(m_host.get_study_column_key(STUDY_COL_RSTATUS));
    if (!column)
        return;
    // Resources 1387 to 1389 fill the three image slots. A slot that is already filled is kept, so
    // repeated theme changes load each bitmap only once.
    for (int i = 0; i < 3; ++i)
        if (!column->images[std::size_t(i)])
            column->images[std::size_t(i)] = load_bitmap_from_resource(1387 + i, "PNG");
}

void dial_studies_series_icons_studies::fill(int row, datagrid_item_info& cell)
{
    // Unlike the series pane, an out-of-range row or a missing column leaves the cell untouched
    // rather than emptied.
    if (row < 0 || row >= m_host.get_study_row_count() || !cell.column)
        return;
    const auto& patient = m_host.get_study_row(row);
    // Each row holds a patient. study_of_row gives its study, and the cast is null for anything
    // that is not a db::study_base, which leaves the cell untouched.
    const auto study = std::dynamic_pointer_cast<db::study_base>(ostudies_series_icons_view_type_wnd::study_of_row(patient));
    if (!patient || !study)
        return;
    if (m_grid.body)
        if (gui_datagrid_row* record = m_grid.body->row_record(row))
            record->struck_out = study->online_state > 0 ? 1 : 0;
    const application* app = m_host.get_application().get();
    switch (m_host.find_column_by_grid_key(0, cell.column->key)) {
    case STUDY_COL_SEQ: set_number_cell(cell, study->header().value, true); break;
    case STUDY_COL_PSEQ: set_number_cell(cell, patient->header().value, true); break;
    case STUDY_COL_SRC:
        // An empty source text shows as empty, without asking the host for a name.
        set_text_cell(cell, patient->header().pair1_text.empty() ? std::wstring()
                                                                 : m_host.source_name(patient->header().pair1_text));
        break;
    case STUDY_COL_NAME:
        set_text_cell(cell, format_person_name_groups_for_display(patient->name_alphabetic, patient->name_ideographic,
                                                                  patient->name_phonetic));
        break;
    case STUDY_COL_PID: set_text_cell(cell, patient->header().id); break;
    case STUDY_COL_BDATE: set_text_cell(cell, patient->birth_date.format(1)); break;
    case STUDY_COL_SEX: set_text_cell(cell, sex_text(app, patient->sex)); break;
    // The age shows as a number: "045Y" becomes 45, and text with no leading digit becomes -1.
    case STUDY_COL_AGE: set_number_cell(cell, age_number(study->patient_age), true); break;
    case STUDY_COL_UID: set_text_cell(cell, study->header().id); break;
    case STUDY_COL_DATE: set_text_cell(cell, study->study_date.format(1)); break;
    case STUDY_COL_MODALITIES: set_text_cell(cell, study->modalities); break;
    case STUDY_COL_BODY: set_text_cell(cell, study->body_parts); break;
    case STUDY_COL_ACCNUM: set_text_cell(cell, study->accession_number); break;
    case STUDY_COL_STUDYID: set_text_cell(cell, study->study_id); break;
    case STUDY_COL_DESC: set_text_cell(cell, study->description); break;
    case STUDY_COL_INSTITUTION: set_text_cell(cell, study->institution); break;
    case STUDY_COL_COMMENT: set_text_cell(cell, study->comment); break;
    case STUDY_COL_RSTATUS: set_number_cell(cell, study->report_status, false); break;
    case STUDY_COL_STATION: set_text_cell(cell, study->station_names); break;
    case STUDY_COL_SRCNT: set_number_cell(cell, study->series_count, false); break;
    case STUDY_COL_IMCNT: set_number_cell(cell, study->image_count, false); break;
    case STUDY_COL_RTCNT: set_number_cell(cell, study->report_count, false); break;
    case STUDY_COL_CREATEDATE: set_text_cell(cell, study->import_date.format(1)); break;
    case STUDY_COL_DISPO: set_text_cell(cell, online_status_text(app, study->online_state)); break;
    default: set_text_cell(cell, L""); break;
    }
}

int dial_studies_series_icons_studies::pick_choice(int key, std::wstring& text)
{
    auto& h = m_host;
    const int id = h.find_column_by_grid_key(0, key);
    std::int64_t value = -1;
    switch (id) {
    case STUDY_COL_SEX:
    case STUDY_COL_DATE:
    case STUDY_COL_RSTATUS: value = h.choice_value_of_index(id, h.choice_index_of_text(id, text)); break;
    case STUDY_COL_MODALITIES: {
        // An empty modality text gives the value 0, which still goes to the host as a filter.
        if (text.empty()) {
            value = 0;
            break;
        }
        const auto page = h.get_view_page();
        const auto modalities = page ? page->get_modalities() : std::vector<std::wstring>();
        // Modalities are numbered from 1 in the page's list order. With the list CT, MR, picking
        // "MR" gives 2. The loop does not stop at a match, so with duplicates the last match wins.
        for (std::size_t i = 0; i < modalities.size(); ++i)
            if (modalities[i] == text)
                value = static_cast<std::int64_t>(i + 1);
        break;
    }
    case STUDY_COL_DISPO: {
        // The disposition column goes to the host even when its value is -1. Its band text stays
        // as picked, whatever display the host fills in.
        value = h.choice_value_of_index(id, h.choice_index_of_text(id, text));
        std::wstring display;
        return h.on_choice_filter(key, value, display);
    }
    default: return 0;
    }
    // A text that matched nothing keeps -1, so the pick is refused with 0 and the host's filter is
    // not called.
    if (value == -1)
        return 0;
    std::wstring display;
    if (!h.on_choice_filter(key, value, display))
        return 0;
    // The host may give a display text to replace the band's text; an empty one keeps what was
    // picked.
    if (!display.empty())
        text = display;
    return 1;
}

} // namespace vemi
