/*
 * Binds the generic studies/series/icons view window to its dialog frame, whose panes hold the
 * studies grid (table 0), the series grid (table 1), the icon pane with its toolbar, and the
 * status line. Nearly every method fetches the frame with `frame()`, the grid with `grid(table)`
 * and a column's grid key with `key_of`. When any of these is missing, the method returns a
 * neutral value (0, -1, null or nothing), so calls before the panes exist are harmless. Selections
 * are translated between list rows and records through the base class's row tables. Context menus
 * are built by the base window and shown here as native menus.
 */
#include "database/view/ostudies_series_icons_view_type_wnd_mfc.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "database/view/database_view_type_manager.h"
#include "database/view/dial_studies_series_icons.h"
#include "database/view/dial_studies_series_icons_info.h"
#include "database/view/dial_studies_series_icons_info_icons.h"
#include "database/view/dial_studies_series_icons_info_toolbar.h"
#include "database/view/dial_studies_series_icons_series.h"
#include "database/view/dial_studies_series_icons_status.h"
#include "database/view/dial_studies_series_icons_studies.h"
#include "database/view/ostudies_series_icons_view_type.h"
#include "database/view/studies_series_icons_grid.h"
#include "core/menu/menu.h"
#include "db/items/records.h"
#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "gui/gui_theme.h"
#include "gui/native_menus.h"
#include "gui/gui_theme_database.h"
#include "gui/gui_theme_datagrid.h"
#include "gui/gui_theme_dialog.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/message.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace vemi {

using namespace platform;

ostudies_series_icons_view_type_wnd_mfc::~ostudies_series_icons_view_type_wnd_mfc()
{
    // The panes call this window back: their windows go while it is whole.
    destroy_window();
}

// Takes the scale and font size from the parent, or 1.0 and 0 without one. The dialog is built
// around this window, and its ownership passes to `create`.
int ostudies_series_icons_view_type_wnd_mfc::create_window(const std::shared_ptr<base_wnd>& parent, int flag,
                                                           bool show)
{
    const double scale = parent ? parent->get_scale() : 1.0;
    const std::uint16_t point_size = parent ? std::uint16_t(parent->get_font_size()) : 0;
    auto dialog = std::make_unique<dial_studies_series_icons>(*this);
    return create(parent, std::move(dialog), flag, show, resource_module(nullptr),
                  dial_studies_series_icons::template_id, L"", point_size, scale);
}

dial_studies_series_icons* ostudies_series_icons_view_type_wnd_mfc::frame() const
{
    // Null when no dialog exists or it is of another type; every caller checks.
    return dynamic_cast<dial_studies_series_icons*>(get_dialog());
}

// The frame's sizes are scaled and its panes created before the base `on_init` runs. This matters
// because `add_study_column` and `add_series_column` return 0 until `grid()` finds a live grid
// window. Theme, toolbar texts, filter colours and layout are applied after the base has set up
// its columns.
void ostudies_series_icons_view_type_wnd_mfc::on_init()
{
    dial_studies_series_icons* f = frame();
    if (f) {
        const double scale = get_scale();
        // The stored sizes are scaled once, here, with truncation. For example, 25 at scale 1.5
        // becomes 37.
        f->status_height = static_cast<int>(f->status_height * scale);
        f->splitter_size = static_cast<int>(f->splitter_size * scale);
        f->create_panes(scale, static_cast<std::uint16_t>(get_font_size()));
    }
    ostudies_series_icons_view_type_wnd::on_init();
    if (f) {
        f->apply_theme();
        if (auto* icons = f->icons_pane(); icons && icons->toolbar() && m_localisation)
            icons->toolbar()->set_texts((*m_localisation)["DB_VTDEF_ICON_TB_SERIES"],
                                        (*m_localisation)["DB_VTDEF_ICON_TB_IMAGES"]);
        update_filter_colours();
        f->layout();
    }
}

void ostudies_series_icons_view_type_wnd_mfc::on_size(int /*type*/, double /*cx*/, double /*cy*/)
{
    if (dial_studies_series_icons* f = frame())
        f->layout();
}

// Only tables 0 and 1 are known, and each is returned only once its grid window exists.
gui_datagrid* ostudies_series_icons_view_type_wnd_mfc::grid(int table) const
{
    dial_studies_series_icons* f = frame();
    if (!f)
        return nullptr;
    if (table == 0 && f->studies_pane() && f->studies_pane()->grid().is_window())
        return &f->studies_pane()->grid();
    if (table == 1 && f->series_pane() && f->series_pane()->grid().is_window())
        return &f->series_pane()->grid();
    return nullptr;
}

// Maps the base window's column ids to grid keys. Ids outside 0–23 for studies or 0–10 for series,
// and any other table, give 0, which every caller treats as "no column".
int ostudies_series_icons_view_type_wnd_mfc::key_of(int table, int column_id) const
{
    if (table == 0)
        return column_id >= 0 && column_id < 24 ? get_study_column_key(column_id) : 0;
    if (table == 1)
        return column_id >= 0 && column_id < 11 ? get_series_column_key(column_id) : 0;
    return 0;
}

namespace {

// The width `text` takes in the grid's font; 0 before the grid exists.
int text_width(gui_datagrid* g, const std::wstring& text)
{
    if (!g || !g->body || text.empty())
        return 0;
    std::unique_ptr<platform::dc> d = g->body->get_dc();
    if (!d)
        return 0;
    // Measuring uses the grid's own font when it has one, else the default GUI font, so widths
    // match what is drawn.
    d->select_font(g->body->window_font().value_or(platform::default_gui_font()));
    return d->text_extent(text).cx;
}

// Room beside a cell's text: its margins, and in the header the sort mark.
constexpr int value_room = 12;
constexpr int title_room = 24;

// Describes one column and hands it to the grid. A nonzero `choices` gives a choice editor in the
// filter band instead of a text editor. The column info is released to the grid only when a
// nonzero key comes back; otherwise it is freed here. Returns the key, or 0.
int add_column(gui_datagrid* g, const std::wstring& caption, int value_kind, int editable, int filter, int choices)
{
    if (!g)
        return 0;
    auto column = std::make_unique<gui_datagrid_col_info>();
    column->title = caption;
    column->kind = static_cast<std::uint8_t>(value_kind);
    column->editable = editable;
    column->band_enabled = filter;
    column->band_editor = choices ? band_editor_choice : band_editor_text;
    column->visible = 1;
    // Never narrower than its title.
    column->min_width = std::max(20, text_width(g, caption) + title_room);
    const int key = g->add_column(column.get());
    if (key)
        column.release(); // the grid owns it now
    return key;
}

} // namespace

// The first argument is ignored. Study columns may be editable and filterable, while series
// columns (below) never are.
int ostudies_series_icons_view_type_wnd_mfc::add_study_column(int, const std::wstring& caption, int value_kind,
                                                              int editable, int filter, int filter_choices)
{
    return add_column(grid(0), caption, value_kind, editable, filter, filter_choices);
}

int ostudies_series_icons_view_type_wnd_mfc::add_series_column(int, const std::wstring& caption, int value_kind)
{
    return add_column(grid(1), caption, value_kind, 0, 0, 0);
}

// Always returns 0, and does nothing without a grid or a valid key.
int ostudies_series_icons_view_type_wnd_mfc::move_column(int table, int column_id, int position, int redraw)
{
    if (gui_datagrid* g = grid(table); g && key_of(table, column_id))
        g->move_column(key_of(table, column_id), position, redraw);
    return 0;
}

int ostudies_series_icons_view_type_wnd_mfc::get_column_position(int table, int column_id)
{
    gui_datagrid* g = grid(table);
    const int key = key_of(table, column_id);
    return g && key ? g->get_column_index(key) : -1;
}

int ostudies_series_icons_view_type_wnd_mfc::show_column(int table, int column_id, int visible, int redraw)
{
    gui_datagrid* g = grid(table);
    const int key = key_of(table, column_id);
    return g && key ? g->show_column(key, visible, redraw) : 0;
}

int ostudies_series_icons_view_type_wnd_mfc::is_column_visible(int table, int column_id)
{
    gui_datagrid* g = grid(table);
    const int key = key_of(table, column_id);
    // The column must also be found in the grid before its visibility is asked; otherwise the
    // answer is 0.
    return g && key && g->find_column(key) ? g->is_column_visible(key) : 0;
}

int ostudies_series_icons_view_type_wnd_mfc::set_column_width(int table, int column_id, int width, int redraw)
{
    gui_datagrid* g = grid(table);
    const int key = key_of(table, column_id);
    if (!g || !key)
        return 0;
    gui_datagrid_col_info* c = g->find_column(key);
    // A width of 0 (or below the minimum) gives the minimum width.
    g->set_column_width(key, std::max(width, c ? c->min_width : 20), redraw);
    return 1;
}

// Choices go only to the studies grid and are appended as given, so adding the same text twice
// lists it twice.
void ostudies_series_icons_view_type_wnd_mfc::add_filter_choice(int key, const std::wstring& text)
{
    gui_datagrid* g = grid(0);
    gui_datagrid_col_info* c = g ? g->find_column(key) : nullptr;
    if (!c)
        return;
    c->choices.push_back(text);
    // The sex column shows exactly its choices ("Masculin"): it is made as
    // wide as the widest.
    if (key == key_of(0, STUDY_COL_SEX)) {
        // The column is widened, without redraw, only when its current width falls below the new
        // minimum.
        c->min_width = std::max(c->min_width, text_width(g, text) + value_room);
        if (c->width < c->min_width)
            g->set_column_width(key, c->min_width, 0);
    }
}

void ostudies_series_icons_view_type_wnd_mfc::clear_filter_choices(int key)
{
    if (gui_datagrid* g = grid(0))
        if (gui_datagrid_col_info* c = g->find_column(key))
            c->choices.clear();
}

void ostudies_series_icons_view_type_wnd_mfc::redraw_lists()
{
    for (int table : {0, 1})
        if (gui_datagrid* g = grid(table))
            g->relayout();
}

void ostudies_series_icons_view_type_wnd_mfc::set_filter_text(int key, const std::wstring& text)
{
    gui_datagrid* g = grid(0);
    gui_datagrid_col_info* c = g ? g->find_column(key) : nullptr;
    if (!c)
        return;
    // Any open column popup is closed before the band text changes, and the header rows are
    // redrawn afterwards to show the new text.
    if (g->header)
        g->header->hide_column_popup();
    c->band_text = text;
    if (g->header)
        g->header->redraw_visible_rows();
}

int ostudies_series_icons_view_type_wnd_mfc::is_filter_set(int key)
{
    gui_datagrid* g = grid(0);
    gui_datagrid_col_info* c = g ? g->find_column(key) : nullptr;
    // A column without a filter band never counts as filtered.
    if (!c || !c->band_enabled)
        return 0;
    // In the availability column with a choice editor, choosing the "online" entry counts as no
    // filter, just like an empty text.
    if (find_column_by_grid_key(0, key) == STUDY_COL_DISPO && c->band_editor == band_editor_choice) {
        const std::wstring online = m_localisation ? (*m_localisation)["DB_VTDEF_STCOL_ONLINE_FILTER_ONLINE"] : L"";
        return c->band_text.empty() || c->band_text == online ? 0 : 1;
    }
    return c->band_text.empty() ? 0 : 1;
}

void ostudies_series_icons_view_type_wnd_mfc::clear_filter_text(int key)
{
    set_filter_text(key, L"");
}

void ostudies_series_icons_view_type_wnd_mfc::set_layout(float horizontal_ratio, float vertical_ratio)
{
    dial_studies_series_icons* f = frame();
    // Unchanged ratios return early, so no layout or repaint is done.
    if (!f || (f->horizontal_ratio == horizontal_ratio && f->vertical_ratio == vertical_ratio))
        return;
    f->horizontal_ratio = horizontal_ratio;
    f->vertical_ratio = vertical_ratio;
    f->layout();
    invalidate();
}

void ostudies_series_icons_view_type_wnd_mfc::get_layout(float& horizontal_ratio, float& vertical_ratio)
{
    // Without a frame the outputs are left untouched.
    if (dial_studies_series_icons* f = frame()) {
        horizontal_ratio = f->horizontal_ratio;
        vertical_ratio = f->vertical_ratio;
    }
}

void ostudies_series_icons_view_type_wnd_mfc::set_status_text(const std::wstring& text, int alert)
{
    dial_studies_series_icons* f = frame();
    if (f && f->status_pane() && f->status_pane()->is_window())
        f->status_pane()->set_status(text, alert);
}

void ostudies_series_icons_view_type_wnd_mfc::get_selected_studies(record_list& out)
{
    gui_datagrid* g = grid(0);
    if (!g || !g->body)
        return;
    // Selected rows are appended to `out`, which is not cleared. Rows past the row table, and rows
    // whose study resolves to null, are skipped.
    for (int row : g->body->selected_rows())
        if (row < get_study_row_count())
            if (auto study = study_of_row(get_study_row(row)))
                out.push_back(study);
}

int ostudies_series_icons_view_type_wnd_mfc::count_selected_studies()
{
    gui_datagrid* g = grid(0);
    return g && g->body ? int(g->body->send_message(lb::get_sel_count)) : 0;
}

// Rows are keyed by the records `get_study_row` returns, so each study is looked up through its
// parent record. A study without a parent, or whose parent has no row, is skipped. An empty list
// passes an empty row set to `select_rows`.
void ostudies_series_icons_view_type_wnd_mfc::select_studies(const record_list& studies)
{
    gui_datagrid* g = grid(0);
    if (!g || !g->body)
        return;
    std::vector<int> rows;
    if (!studies.empty()) {
        std::unordered_map<const record*, int> row_of;
        row_of.reserve(std::size_t(get_study_row_count()));
        for (int row = 0; row < get_study_row_count(); ++row)
            row_of.emplace(get_study_row(row).get(), row);
        for (const auto& study : studies) {
            const auto patient = study ? study->get_parent() : nullptr;
            if (const auto found = row_of.find(patient.get()); patient && found != row_of.end())
                rows.push_back(found->second);
        }
    }
    g->body->select_rows(rows);
}

void ostudies_series_icons_view_type_wnd_mfc::get_selected_study_rows(std::vector<int>& rows)
{
    gui_datagrid* g = grid(0);
    if (!g || !g->body)
        return;
    for (int row : g->body->selected_rows())
        if (row < get_study_row_count())
            rows.push_back(row);
}

void ostudies_series_icons_view_type_wnd_mfc::select_study_rows(const std::vector<int>& rows)
{
    gui_datagrid* g = grid(0);
    if (!g || !g->body)
        return;
    std::vector<int> valid;
    valid.reserve(rows.size());
    // Negative or out-of-range rows are dropped before selecting.
    for (int row : rows)
        if (row >= 0 && row < get_study_row_count())
            valid.push_back(row);
    g->body->select_rows(valid);
}

void ostudies_series_icons_view_type_wnd_mfc::refresh_study_rows()
{
    if (gui_datagrid* g = grid(0)) {
        g->sync_row_count(); // repaints virtual rows
        // Grids without virtual rows also need a full refresh to repaint their content.
        if (!g->virtual_rows)
            g->refresh();
    }
}

void ostudies_series_icons_view_type_wnd_mfc::refresh_series_rows()
{
    if (gui_datagrid* g = grid(1)) {
        g->sync_row_count(); // repaints virtual rows
        if (!g->virtual_rows)
            g->refresh();
    }
}

void ostudies_series_icons_view_type_wnd_mfc::get_selected_series(record_list& out)
{
    gui_datagrid* g = grid(1);
    if (!g || !g->body)
        return;
    // Each selected row maps straight to its series record. Results are appended to `out`, and
    // rows past the table or with a null record are skipped.
    for (int row : g->body->selected_rows())
        if (row < get_series_row_count())
            if (auto s = get_series_row(row))
                out.push_back(s);
}

int ostudies_series_icons_view_type_wnd_mfc::count_selected_series()
{
    gui_datagrid* g = grid(1);
    return g && g->body ? int(g->body->send_message(lb::get_sel_count)) : 0;
}

void ostudies_series_icons_view_type_wnd_mfc::select_series(const record_list& series)
{
    gui_datagrid* g = grid(1);
    if (!g || !g->body)
        return;
    std::vector<int> rows;
    if (!series.empty()) {
        std::unordered_map<const record*, int> row_of;
        row_of.reserve(std::size_t(get_series_row_count()));
        // Walking upwards and overwriting means a record in rows 2 and 5 maps to 2.
        for (int row = get_series_row_count() - 1; row >= 0; --row) // the first row of a record wins
            row_of[get_series_row(row).get()] = row;
        for (const auto& s : series)
            if (const auto found = row_of.find(s.get()); s && found != row_of.end())
                rows.push_back(found->second);
    }
    g->body->select_rows(rows);
}

namespace {

dial_studies_series_icons_info_icons* icons_of(dial_studies_series_icons* f)
{
    return f && f->icons_pane() ? f->icons_pane()->icons() : nullptr;
}

dial_studies_series_icons_info_toolbar* toolbar_of(dial_studies_series_icons* f)
{
    return f && f->icons_pane() ? f->icons_pane()->toolbar() : nullptr;
}

} // namespace

// Asking for the current mode does nothing. Otherwise the icons are cleared and their owner reset
// before the toolbar switches, so no icons from the old mode remain.
void ostudies_series_icons_view_type_wnd_mfc::set_icon_mode(int mode)
{
    if (mode == get_icon_mode())
        return;
    clear_icons();
    set_icons_owner(0);
    if (auto* t = toolbar_of(frame()))
        t->set_mode(mode);
}

int ostudies_series_icons_view_type_wnd_mfc::get_icon_mode()
{
    auto* t = toolbar_of(frame());
    // -1 when there is no toolbar.
    return t ? t->get_mode() : -1;
}

void ostudies_series_icons_view_type_wnd_mfc::clear_icons()
{
    if (auto* i = icons_of(frame()))
        i->clear();
}

void ostudies_series_icons_view_type_wnd_mfc::show_series_icons(const std::shared_ptr<record>& parent)
{
    // Level 2 fills series icons, the same value `remove_series_icon` passes.
    if (auto* i = icons_of(frame()))
        i->fill(parent, 2);
}

void ostudies_series_icons_view_type_wnd_mfc::show_image_icons(const std::shared_ptr<record>& parent)
{
    // Level 3 fills image icons, the same value `remove_image_icon` passes.
    if (auto* i = icons_of(frame()))
        i->fill(parent, 3);
}

void ostudies_series_icons_view_type_wnd_mfc::remove_series_icon(const record* entity)
{
    if (auto* i = icons_of(frame()))
        i->remove_icon(entity, 2);
}

void ostudies_series_icons_view_type_wnd_mfc::remove_image_icon(const record* entity)
{
    if (auto* i = icons_of(frame()))
        i->remove_icon(entity, 3);
}

void ostudies_series_icons_view_type_wnd_mfc::get_selected_icons(record_list& out)
{
    if (auto* i = icons_of(frame()))
        i->get_selected_entities(out);
}

int ostudies_series_icons_view_type_wnd_mfc::count_selected_icons()
{
    auto* i = icons_of(frame());
    return i ? i->get_selected_count() : 0;
}

void ostudies_series_icons_view_type_wnd_mfc::select_icons(const record_list& entities)
{
    if (auto* i = icons_of(frame()))
        i->select_entities(entities);
}

void ostudies_series_icons_view_type_wnd_mfc::refresh_icon_captions()
{
    if (auto* i = icons_of(frame()))
        i->reset_captions();
}

int ostudies_series_icons_view_type_wnd_mfc::count_icons()
{
    auto* i = icons_of(frame());
    return i ? i->get_count() : 0;
}

int ostudies_series_icons_view_type_wnd_mfc::is_icon_visible(int index)
{
    auto* i = icons_of(frame());
    return i && i->is_visible(index) ? 1 : 0;
}

int ostudies_series_icons_view_type_wnd_mfc::is_icon_thumbnail_set(int index)
{
    auto* i = icons_of(frame());
    const icon_item* item = i ? i->get_item(index) : nullptr;
    // 0 for an index with no item.
    return item ? item->thumbnail_set : 0;
}

std::shared_ptr<database_view_type_wnd::record> ostudies_series_icons_view_type_wnd_mfc::get_icon_entity(int index)
{
    auto* i = icons_of(frame());
    const icon_item* item = i ? i->get_item(index) : nullptr;
    return item ? item->entity : nullptr;
}

void ostudies_series_icons_view_type_wnd_mfc::set_icon_thumbnail(int index, const platform::bitmap* thumbnail,
                                                                 int redraw)
{
    if (auto* i = icons_of(frame()))
        i->set_thumbnail(index, thumbnail, redraw != 0);
}

// With a theme skin, the filter band of the studies grid takes fixed colours while global filters
// are on, and the skin's own colours otherwise. Without a skin the colours stay as they are. The
// header is redrawn in both cases.
void ostudies_series_icons_view_type_wnd_mfc::update_filter_colours()
{
    gui_datagrid* g = grid(0);
    const auto& app = get_application();
    gui_theme* theme = app ? app->get_current_theme() : nullptr;
    gui_theme_dialog* part = theme && theme->database ? theme->database->dialog_part : nullptr;
    gui_theme_datagrid* skin = part ? part->get_datagrid() : nullptr;
    if (!g)
        return;
    if (skin) {
        const auto registry = app->get_database_view_type_manager();
        if (registry && registry->get_global_filters() == 1) {
            g->band_back_color = rgb(191, 96, 0);
            g->band_cell_color = rgb(138, 69, 0);
        } else {
            g->band_back_color = skin->colors[13];
            g->band_cell_color = skin->colors[14];
        }
    }
    if (g->header)
        g->header->redraw_visible_rows();
}

void ostudies_series_icons_view_type_wnd_mfc::set_sort_column(int study_column_id)
{
    gui_datagrid* g = grid(0);
    if (!g)
        return;
    // An id outside the 24 study columns falls back to key 0 with direction 1.
    if (study_column_id < 0 || study_column_id >= 24) {
        g->set_sort_column(0, 1);
        return;
    }
    // The three date columns sort with direction 0 (the descending one) and all others with
    // direction 1. For example, sorting on the study date gives direction 0.
    const bool descending = study_column_id == STUDY_COL_BDATE || study_column_id == STUDY_COL_DATE ||
                            study_column_id == STUDY_COL_CREATEDATE;
    g->set_sort_column(get_study_column_key(study_column_id), descending ? 0 : 1);
}

void ostudies_series_icons_view_type_wnd_mfc::get_sort_column(int table, int& key, int& direction)
{
    // Any nonzero table reads the series grid. Without a grid the answer is key 0, direction 1.
    gui_datagrid* g = grid(table == 0 ? 0 : 1);
    key = g ? g->sort_key : 0;
    direction = g ? g->sort_direction : 1;
}

// Copies the current font, changes its face and, when a size is given, its height, then gives it
// to both list bodies and a bold copy to their headers.
void ostudies_series_icons_view_type_wnd_mfc::set_list_font(const std::wstring& face, int point_size)
{
    // The database font's face and size go to both lists.
    for (int table : {0, 1}) {
        gui_datagrid* g = grid(table);
        // An empty face changes neither list.
        if (!g || !g->body || face.empty())
            continue;
        font f = g->body->window_font().value_or(default_gui_font());
        f.face = face;
        if (point_size > 0)
            f.height = -static_cast<int>(point_size * 96 / 72 * get_scale());
        g->body->send_message(wm::set_font, wparam(&f), 1);
        if (g->header) {
            font bold = f;
            bold.weight = 700;
            g->header->send_message(wm::set_font, wparam(&bold), 1);
        }
    }
    if (dial_studies_series_icons* fr = frame())
        fr->layout();
    invalidate();
}

void ostudies_series_icons_view_type_wnd_mfc::open_filter_choices(int study_column_id)
{
    gui_datagrid* g = grid(0);
    const int key = key_of(0, study_column_id);
    gui_datagrid_col_info* c = g && key ? g->find_column(key) : nullptr;
    // The popup opens only for a visible, filterable column whose band uses a choice editor.
    if (c && c->band_enabled && c->band_editor == band_editor_choice && g->is_column_visible(key))
        g->show_column_popup(key);
}

void ostudies_series_icons_view_type_wnd_mfc::show_context_menu(int kind, int screen_x, int screen_y,
                                                                platform::window_handle owner)
{
    // Kind 0 is the filter row. Any other kind builds the list menu, which also records that kind
    // for the later update and run callbacks.
    const auto m = kind == 0 ? build_filter_context_menu() : build_context_menu(kind);
    if (m)
        show_model_menu(*m, 0, screen_x, screen_y, owner);
}

bool ostudies_series_icons_view_type_wnd_mfc::is_shift_down() const
{
    // Reads the live key state, so this is true only while Shift is held at the moment of the
    // call.
    return input::is_key_down(input::vk::shift);
}

std::shared_ptr<ostudies_series_icons_view_type_wnd_mfc> create_studies_series_icons_view_type_wnd(
    const std::shared_ptr<ostudies_series_icons_view_type>& owner, const std::shared_ptr<base_wnd>& parent)
{
    // The window is created visible with flag 0. The result of `create_window` is not checked, so
    // the object is returned either way.
    auto w = std::make_shared<ostudies_series_icons_view_type_wnd_mfc>(owner);
    w->create_window(parent, 0, true);
    return w;
}

} // namespace vemi
