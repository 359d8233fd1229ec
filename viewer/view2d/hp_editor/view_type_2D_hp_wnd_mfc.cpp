/*
 * Implements the editor's control operations on a tabbed dialog. Each control number is looked up
 * in a table giving a tab and a template control, and the control's GUI class, found by
 * dynamic_cast, decides how a value, text or enabled state is applied. Choice lists are held by
 * the dialog per number (choices, remember/remembered): a choice's value is the remembered
 * position, and setting it writes that entry's text into the combo. Rows and columns are the
 * exception, read and written as the shown number. on_init must create the tabs before the base
 * on_init fills them, then adds grid columns, tab captions, theme and layout.
 */
#include "viewer/view2d/hp_editor/view_type_2D_hp_wnd_mfc.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_cells.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "gui/gui_button_group.h"
#include "gui/gui_check_box.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_radio_button.h"
#include "gui/gui_static.h"
#include "viewer/view2d/hp_editor/dial_view_type_2D_hp.h"

#include <cwchar>
#include <cwctype>
#include <iterator>

namespace vemi {

namespace {

using tab = dial_view_type_2D_hp;

// Where a control number lives: the tab and the template control.
struct place
{
    int id;
    int tab;
    int control;
};

// A template control number alone is ambiguous, since the same number appears on several tabs
// (2050 is on the appearance, images, study and series tabs). Only the pair of tab and control
// identifies a control.
constexpr place places[] = {
    {hp_control::primary_study, tab::general, 2176},
    {hp_control::sync_caption, tab::general, 2405},
    {hp_control::sync_type_caption, tab::general, 2402},
    {hp_control::sync_type, tab::general, 2153},
    {hp_control::sync_limit, tab::general, 2400},
    {hp_control::propagate, tab::general, 2154},
    {100, tab::appearance, 2161},
    {101, tab::appearance, 2162},
    {102, tab::appearance, 2163},
    {103, tab::appearance, 2164},
    {104, tab::appearance, 2165},
    {105, tab::appearance, 2166},
    {106, tab::appearance, 2167},
    {107, tab::appearance, 2168},
    {108, tab::appearance, 2169},
    {109, tab::appearance, 2050},
    {110, tab::appearance, 2051},
    {111, tab::appearance, 2052},
    {112, tab::appearance, 2053},
    {113, tab::appearance, 2054},
    {114, tab::appearance, 2055},
    {115, tab::appearance, 2056},
    {116, tab::appearance, 2057},
    {117, tab::appearance, 2058},
    {hp_control::show_overlays, tab::appearance, 2158},
    {hp_control::show_rulers, tab::appearance, 2159},
    {hp_control::show_annotations, tab::appearance, 2160},
    {hp_control::page_mode, tab::appearance, 2170},
    {hp_control::tiling, tab::images, 2174},
    {hp_control::rows, tab::images, 2146},
    {hp_control::columns, tab::images, 2147},
    {hp_control::page_radio, tab::images, 2170},
    {hp_control::tags_radio, tab::images, 2171},
    {hp_control::page, tab::images, 2142},
    {hp_control::tag_buttons, tab::images, 2050},
    {hp_control::tag_grid, tab::images, 2172},
    {hp_control::tile_caption, tab::images, 2173},
    {hp_control::rows_caption, tab::images, 2154},
    {hp_control::columns_caption, tab::images, 2155},
    {hp_control::sync_radio, tab::images, 2175},
    {hp_control::sync_offset, tab::images, 2143},
    {hp_control::study_choice, tab::study, 2175},
    {hp_control::study_grid, tab::study, 2129},
    {hp_control::study_buttons, tab::study, 2050},
    {hp_control::series_choice, tab::series, 2175},
    {hp_control::series_grid, tab::series, 2129},
    {hp_control::series_buttons, tab::series, 2050},
};

const place* place_of(int id)
{
    // A linear search. An unknown number gives null, so setting anything on it does nothing and
    // reading it gives -1.
    for (const auto& p : places)
        if (p.id == id)
            return &p;
    return nullptr;
}

platform::window* control_of(const dial_view_type_2D_hp* d, int id)
{
    const place* p = place_of(id);
    const dial_view_type_2D_hp_tab* t = d && p ? d->tab(p->tab) : nullptr;
    return t ? t->control(p->control) : nullptr;
}

// A decimal number of a whole text ("" and other texts: -1 after the minus
// one, i.e. the shown number minus one, or -1 when there is none).
int shown_number_minus_one(const std::wstring& text)
{
    // At most nine digits, so the value fits an int. For example, "4" gives 3, while "0" gives -1,
    // the same as an empty or non-numeric text.
    if (text.empty() || text.size() > 9)
        return -1;
    int n = 0;
    for (const wchar_t c : text) {
        if (!std::iswdigit(c))
            return -1;
        n = n * 10 + (c - L'0');
    }
    return n - 1;
}

gui_datagrid* grid_of(const dial_view_type_2D_hp* d, int id)
{
    return dynamic_cast<gui_datagrid*>(control_of(d, id));
}

void refresh_grid(gui_datagrid* g)
{
    // Does nothing until the grid's window exists.
    if (g && g->is_window()) {
        g->sync_row_count();
        g->redraw_all();
    }
}

void selected_rows(gui_datagrid* g, std::vector<int>& out)
{
    // Appends to `out` without clearing it first.
    if (g && g->body)
        for (const int row : g->body->selected_rows())
            out.push_back(row);
}

// Column 0 (name) is read-only and column 1 (value) is editable; neither sorts, and the minimum
// width is 20. The grid takes the column only when it returns a nonzero key; otherwise the
// unique_ptr frees it.
int add_grid_column(gui_datagrid& grid, const std::wstring& title, int width, int editable)
{
    auto column = std::make_unique<gui_datagrid_col_info>();
    column->title = title;
    column->width = width;
    column->min_width = 20;
    column->editable = editable;
    column->sortable = 0;
    const int key = grid.add_column(column.get());
    if (key)
        column.release(); // the grid owns it now
    return key;
}

} // namespace

view_type_2D_hp_wnd_mfc::~view_type_2D_hp_wnd_mfc() = default;

dial_view_type_2D_hp* view_type_2D_hp_wnd_mfc::main_dialog() const
{
    return dynamic_cast<dial_view_type_2D_hp*>(get_dialog());
}

int view_type_2D_hp_wnd_mfc::needed_height() const
{
    const dial_view_type_2D_hp* d = main_dialog();
    // Zero until the dialog's window exists.
    return d && d->is_window() ? d->needed_height() : 0;
}

int view_type_2D_hp_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<dial_view_type_2D_hp>(), flag,
                     show != 0, resource_module(nullptr), dial_view_type_2D_hp::template_id);
}

void view_type_2D_hp_wnd_mfc::on_init()
{
    dial_view_type_2D_hp* d = main_dialog();
    if (!d)
        return;
    // The tabs must exist before the base on_init sets captions and choices, since control_of
    // finds nothing in a tab not yet created.
    d->create_tabs(std::uint16_t(get_font_size()), get_scale());
    view_type_2D_hp_wnd::on_init();

    const std::pair<int, const char*> grids[] = {
        {hp_control::study_grid, "DIAL_VIEWTYPE_2D_HP_COL_PARAM"},
        {hp_control::series_grid, "DIAL_VIEWTYPE_2D_HP_COL_PARAM"},
        {hp_control::tag_grid, "DIAL_VIEWTYPE_2D_HP_COL_TAG"},
    };
    for (const auto& [id, first_title] : grids) {
        gui_datagrid* g = grid_of(d, id);
        if (!g)
            continue;
        // Both columns get their widths from the grid's client width.
        const auto widths = hp_grid_column_widths(g->client_rect().width());
        add_grid_column(*g, text(first_title), widths[0], 0);
        add_grid_column(*g, text("DIAL_VIEWTYPE_2D_HP_COL_VALUE"), widths[1], 1);
    }

    // The five tab captions are added in tab order, then the first is selected and the General tab
    // shown.
    for (const char* key : {"DIAL_VIEWTYPE_2D_HP_TAB_GEN", "DIAL_VIEWTYPE_2D_HP_TAB_STUDY",
                            "DIAL_VIEWTYPE_2D_HP_TAB_SERIES", "DIAL_VIEWTYPE_2D_HP_TAB_IMAGES",
                            "DIAL_VIEWTYPE_2D_HP_TAB_APPEAR"})
        d->tab_row().add_item(text(key), nullptr, 0);
    d->tab_row().select_item(0);
    d->show_tab(dial_view_type_2D_hp::general);

    const auto& app = get_application();
    // A null theme is passed when there is no application.
    d->apply_theme(app ? app->get_current_theme() : nullptr);
    d->layout_tabs();
}

void view_type_2D_hp_wnd_mfc::on_size(int type, double cx, double cy)
{
    // The base handles the size first, then the tabs are laid out again for the new size.
    view_type_2D_hp_wnd::on_size(type, cx, cy);
    if (dial_view_type_2D_hp* d = main_dialog())
        d->layout_tabs();
}

void view_type_2D_hp_wnd_mfc::refresh_study_criteria()
{
    refresh_grid(grid_of(main_dialog(), hp_control::study_grid));
}

void view_type_2D_hp_wnd_mfc::get_selected_study_criteria(std::vector<int>& out)
{
    selected_rows(grid_of(main_dialog(), hp_control::study_grid), out);
}

void view_type_2D_hp_wnd_mfc::refresh_series_criteria()
{
    refresh_grid(grid_of(main_dialog(), hp_control::series_grid));
}

void view_type_2D_hp_wnd_mfc::get_selected_series_criteria(std::vector<int>& out)
{
    selected_rows(grid_of(main_dialog(), hp_control::series_grid), out);
}

void view_type_2D_hp_wnd_mfc::refresh_image_tags()
{
    refresh_grid(grid_of(main_dialog(), hp_control::tag_grid));
}

void view_type_2D_hp_wnd_mfc::get_selected_image_tags(std::vector<int>& out)
{
    selected_rows(grid_of(main_dialog(), hp_control::tag_grid), out);
}

void view_type_2D_hp_wnd_mfc::set_control_value(int id, int value)
{
    dial_view_type_2D_hp* d = main_dialog();
    if (!d)
        return;
    if (id == hp_control::image_mode) {
        // The image mode spans three radios: only the radio matching `value` is checked, so -1 or
        // an unknown value unchecks all three.
        const std::pair<int, int> radios[] = {{hp_control::sync_radio, 0}, {hp_control::page_radio, 1},
                                              {hp_control::tags_radio, 2}};
        for (const auto& [radio, position] : radios)
            if (auto* r = dynamic_cast<gui_radio_button*>(control_of(d, radio)))
                r->set_check(value == position ? 1 : 0);
        return;
    }
    platform::window* c = control_of(d, id);
    if (!c)
        return;
    if (auto* check = dynamic_cast<gui_check_box*>(c)) {
        check->set_check(value);
    } else if (auto* radio = dynamic_cast<gui_radio_button*>(c)) {
        radio->set_check(value);
    } else if (auto* combo = dynamic_cast<gui_combo_box*>(c)) {
        // Rows and columns show the value plus one. For example, 2 shows "3", and values outside
        // 0..9 show an empty text.
        if (id == hp_control::rows || id == hp_control::columns) {
            combo->set_text(value >= 0 && value <= 9 ? std::to_wstring(value + 1) : std::wstring());
            return;
        }
        const auto* entries = d->choices(id);
        if (!entries)
            return;
        // Other combos show the entry at that position in the dialog's list and remember the
        // position. An out-of-range value blanks the text and remembers -1, and a combo with no
        // list is left unchanged.
        const bool inside = value >= 0 && value < int(entries->size());
        combo->set_text(inside ? (*entries)[std::size_t(value)] : std::wstring());
        d->remember(id, inside ? value : -1);
    }
}

void view_type_2D_hp_wnd_mfc::set_control_text(int id, const std::wstring& label)
{
    platform::window* c = control_of(main_dialog(), id);
    if (!c)
        return;
    // Static, then combo, then the generic window text; the control is redrawn in each case.
    if (auto* s = dynamic_cast<gui_static*>(c))
        s->set_text(label);
    else if (auto* combo = dynamic_cast<gui_combo_box*>(c))
        combo->set_text(label);
    else
        c->set_text(label);
    c->invalidate(true);
}

void view_type_2D_hp_wnd_mfc::enable_control(int id, bool enable)
{
    platform::window* c = control_of(main_dialog(), id);
    if (!c)
        return;
    // Combos, grids and button groups have their own enable methods; any other control uses the
    // generic one, and each is redrawn.
    if (auto* combo = dynamic_cast<gui_combo_box*>(c))
        combo->enable(enable);
    else if (auto* g = dynamic_cast<gui_datagrid*>(c))
        g->enable(enable ? 1 : 0);
    else if (auto* b = dynamic_cast<gui_button_group*>(c))
        b->enable(enable);
    else
        c->enable(enable);
    c->invalidate(true);
}

int view_type_2D_hp_wnd_mfc::get_control_value(int id)
{
    dial_view_type_2D_hp* d = main_dialog();
    if (!d)
        return -1;
    if (id == hp_control::image_mode) {
        const std::pair<int, int> radios[] = {{hp_control::sync_radio, 0}, {hp_control::page_radio, 1},
                                              {hp_control::tags_radio, 2}};
        // The first checked radio in the order synchronize, page, tags gives the position.
        for (const auto& [radio, position] : radios)
            if (auto* r = dynamic_cast<gui_radio_button*>(control_of(d, radio)); r && r->checked == 1)
                return position;
        return -1;
    }
    platform::window* c = control_of(d, id);
    // control_of may return null; dynamic_cast of null yields null, so the result falls through to
    // -1.
    if (auto* check = dynamic_cast<gui_check_box*>(c))
        return check->get_check();
    if (auto* radio = dynamic_cast<gui_radio_button*>(c))
        return radio->checked;
    if (auto* combo = dynamic_cast<gui_combo_box*>(c)) {
        // Read from the shown text, so a typed number counts. For example, "3" gives 2.
        if (id == hp_control::rows || id == hp_control::columns) {
            std::wstring shown;
            combo->get_text(shown);
            return shown_number_minus_one(shown);
        }
        // Other combos report the remembered position, not their text.
        return d->remembered(id);
    }
    return -1;
}

void view_type_2D_hp_wnd_mfc::get_control_text(int id, std::wstring& out)
{
    out.clear();
    // Only the study and series choices report text; every other number yields an empty text.
    if (id != hp_control::study_choice && id != hp_control::series_choice)
        return;
    if (auto* combo = dynamic_cast<gui_combo_box*>(control_of(main_dialog(), id)))
        combo->get_text(out);
}

void view_type_2D_hp_wnd_mfc::clear_control_choices(int id)
{
    dial_view_type_2D_hp* d = main_dialog();
    // Only the preset lists (109..112 and 117) and the sync offsets can be emptied; lists of other
    // numbers keep their entries. add_control_choice still appends to any number the dialog holds
    // a list for.
    const bool clearable = (id >= hp_control::window_level && id <= hp_control::convolution_filter) ||
                           id == hp_control::annotation_set || id == hp_control::sync_offset;
    if (auto* entries = d && clearable ? d->choices(id) : nullptr)
        entries->clear();
}

void view_type_2D_hp_wnd_mfc::add_control_choice(int id, const std::wstring& entry)
{
    dial_view_type_2D_hp* d = main_dialog();
    if (auto* entries = d ? d->choices(id) : nullptr)
        entries->push_back(entry);
}

std::shared_ptr<graphics::hp_viewport_wnd> create_view_type_2D_hp_wnd(const std::shared_ptr<application>& app)
{
    return std::make_shared<view_type_2D_hp_wnd_mfc>(app);
}

} // namespace vemi
