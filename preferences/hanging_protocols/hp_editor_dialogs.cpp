/*
 * Implements the platform side of the hanging protocol editors: the criteria selection, the
 * protocol editor, the layout editor's frame and the scrolling layout information window. Each one
 * builds an hp_editor_dialog from a table that pairs the logic's control codes with template item
 * ids, then answers the logic's control calls through that table. The grids hold no rows of their
 * own. Their callbacks cast user_data back to the owning window and pull counts and cell texts
 * from it, so every change ends with sync_row_count. The plus and minus groups, the grid double
 * click, the wheel and the scroll bar pass through the before hook first.
 */
#include "preferences/hanging_protocols/hp_editor_dialogs.h"

#include "core/application.h"
#include "db/preferences/hp_layout_base.h"
#include "graphics/hp_viewport_wnd.h"
#include "gui/controls/gui_datagrid.h"
#include "gui/controls/gui_datagrid_cells.h"
#include "gui/controls/gui_datagrid_list_box.h"
#include "gui/gui_button_group.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_datagrid.h"
#include "gui/gui_theme_dialog.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/dialog_template.h"
#include "platform/font.h"
#include "platform/message.h"
#include "platform/screens.h"
#include "platform/window_limits.h"
#include "preferences/editors/preset_editor_mfc.h"
#include "preferences/hanging_protocols/hp_layout_pictures.h"

#include <algorithm>

namespace vemi {

// ---- the dialog ------------------------------------------------------------

hp_editor_dialog::hp_editor_dialog(int template_id, std::vector<editor_control> controls,
                                   editor_dialog_client& client)
    : editor_dialog(template_id, std::move(controls), client)
{
}

hp_editor_dialog::~hp_editor_dialog() = default;

// The before hook can consume a message outright, answering 0 without default handling.
// after_erase draws on top of the erased background, which the layout frame uses for its separator
// line.
platform::lresult hp_editor_dialog::on_message(platform::message& msg)
{
    if (before && before(msg))
        return 0;
    const platform::lresult r = editor_dialog::on_message(msg);
    if (msg.number == platform::wm::erase_background && msg.paint_dc && after_erase)
        after_erase(*msg.paint_dc);
    return r;
}

namespace {

// Template item ids of the two grids and of the two plus and minus button groups. The selection
// window's grid uses the same id as the criteria grid.
constexpr int criteria_grid_id = 2129;
constexpr int layouts_grid_id = 2130;
constexpr int criteria_buttons_id = 2137;
constexpr int layout_buttons_id = 2051;

// Subclasses the template's list box `id` as a grid of virtual rows served
// by `owner`, in the theme's look with rows of 20 x scale pixels.
gui_datagrid* make_grid(hp_editor_dialog& d, std::unique_ptr<gui_datagrid>& slot, int id, void* owner,
                        int (*rows)(gui_datagrid*), void (*cell)(gui_datagrid*, int, datagrid_item_info*),
                        int selection_mode, bool header, const std::shared_ptr<application>& app)
{
    const platform::window_handle h = d.item(id);
    if (!h)
        return nullptr;
    slot = std::make_unique<gui_datagrid>();
    gui_datagrid& grid = *slot;
    // On failure the slot keeps the grid object but null is returned, and callers then add no
    // columns.
    if (!grid.subclass(h) || !grid.header || !grid.body)
        return nullptr;
    grid.has_border = 1;
    // The skin is applied only when the current theme has a general_100 part with a datagrid skin.
    if (gui_theme* theme = app ? app->get_current_theme() : nullptr; theme && theme->general_100)
        if (gui_theme_datagrid* skin = theme->general_100->get_datagrid())
            apply_datagrid_skin(grid, *skin);
    grid.set_row_height(int(20 * d.scale()));
    grid.set_header_height(int(20 * d.scale()));
    grid.set_selection_mode(selection_mode);
    grid.body->send_message(platform::wm::set_font, platform::wparam(&d.dialog_font()), 1);
    grid.header->send_message(platform::wm::set_font, platform::wparam(&d.dialog_font()), 1);
    // The template's list box items are cleared once, when the grid switches to virtual rows, so
    // the row count comes only from get_row_count.
    if (!grid.virtual_rows) {
        grid.body->send_message(platform::lb::reset_content);
        grid.virtual_rows = 1;
    }
    // The callbacks are plain function pointers, so user_data is their only way back to the owning
    // window.
    grid.user_data = owner;
    grid.get_row_count = rows;
    grid.fill_cell = cell;
    grid.header_visible = header ? 1 : 0;
    grid.layout();
    return &grid;
}

int add_grid_column(gui_datagrid& grid, const std::wstring& title, int width, bool editable)
{
    auto column = std::make_unique<gui_datagrid_col_info>();
    column->title = title;
    // A width of zero or less still yields a column one pixel wide.
    column->width = std::max(width, 1);
    column->min_width = 1;
    column->sortable = 0;
    column->editable = editable ? 1 : 0;
    // A key of 0 means the grid refused the column, and the unique_ptr then frees it.
    const int key = grid.add_column(column.get());
    if (key)
        column.release(); // the grid owns it now
    return key;
}

void set_cell(datagrid_item_info* cell, std::wstring text)
{
    if (!cell)
        return;
    // Empty text also marks the cell empty; a null cell is ignored.
    cell->empty = text.empty() ? 1 : 0;
    cell->text = std::move(text);
}

void add_plus_minus(hp_editor_dialog& d, std::unique_ptr<gui_button_group>& slot, int id)
{
    const platform::window_handle h = d.item(id);
    if (!h)
        return;
    slot = std::make_unique<gui_button_group>();
    if (!slot->subclass(h))
        return;
    slot->selection_mode = 0;
    const platform::rect r = slot->window_rect();
    const platform::point p = d.screen_to_client({r.left, r.top});
    // The group's area is its template position in dialog coordinates, with the height forced to
    // 20 x scale.
    slot->layout_rect = {p.x, p.y, r.right - r.left + p.x, p.y + int(20 * d.scale())};
    // Item 0 is plus and item 1 is minus; on_dialog_message reads these indices from pressed_item.
    slot->add_item(L"+", nullptr, 0);
    slot->add_item(L"-", nullptr, 1);
}

std::shared_ptr<base_wnd> as_base_wnd(const std::shared_ptr<page_window>& w)
{
    // Null when the parent isn't a base_wnd.
    return std::dynamic_pointer_cast<base_wnd>(w);
}

} // namespace

// ---- criteria selection ----------------------------------------------------

hanging_protocol_criteria_selection_wnd_mfc::~hanging_protocol_criteria_selection_wnd_mfc() = default;

int hanging_protocol_criteria_selection_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    static const std::vector<editor_control> table = {{ok_code, platform::id_ok, editor_control_kind::button},
                                                      {cancel_code, platform::id_cancel, editor_control_kind::button}};
    // A fresh dialog is built for each run and destroyed afterwards, so grid() finds nothing once
    // do_modal returns.
    m_dialog = std::make_unique<hp_editor_dialog>(template_id, table, *this);
    const int result = run_modal_in(parent, *m_dialog, nullptr, template_id);
    m_dialog.reset();
    // Any result other than 1, closing or failure included, counts as cancelled.
    return result == 1 ? 1 : 0;
}

gui_datagrid* hanging_protocol_criteria_selection_wnd_mfc::grid() const
{
    hp_editor_dialog* d = dialog();
    // Null until the grid exists and again once its window is gone, so callers skip it.
    return d && d->grids[0] && d->grids[0]->is_window() ? d->grids[0].get() : nullptr;
}

void hanging_protocol_criteria_selection_wnd_mfc::on_dialog_ready(editor_dialog& base)
{
    auto& d = static_cast<hp_editor_dialog&>(base);
    dress_editor_dialog(get_application(), &d);
    gui_datagrid* g = make_grid(
        d, d.grids[0], criteria_grid_id, this,
        [](gui_datagrid* grid) {
            return static_cast<hanging_protocol_criteria_selection_wnd*>(grid->user_data)->row_count();
        },
        [](gui_datagrid* grid, int row, datagrid_item_info* cell) {
            set_cell(cell, static_cast<hanging_protocol_criteria_selection_wnd*>(grid->user_data)->get_row_label(row));
        },
        1, false, get_application());
    if (!g)
        return;
    // One untitled, read-only column spans the whole body, with the header hidden.
    add_grid_column(*g, L"", g->body->client_rect().width(), false);
    g->sync_row_count();
}

void hanging_protocol_criteria_selection_wnd_mfc::set_control_text(int code, const std::wstring& text)
{
    // The caption sets the window title. Apart from it only OK and Cancel take text, and other
    // codes are ignored.
    if (code == caption_code)
        set_text(text);
    else if (code == ok_code || code == cancel_code)
        set_editor_control_text(dialog(), code, text);
}

void hanging_protocol_criteria_selection_wnd_mfc::get_selected_rows(std::vector<int>& out)
{
    out.clear();
    if (gui_datagrid* g = grid())
        out = g->body->selected_rows();
}

void hanging_protocol_criteria_selection_wnd_mfc::on_control_command(int code, int notification)
{
    // Only an OK click reaches the logic here.
    if (code == ok_code && notification == platform::bn::clicked)
        on_ok();
}

// ---- the protocol editor ---------------------------------------------------

hanging_protocol_wnd_mfc::~hanging_protocol_wnd_mfc() = default;

int hanging_protocol_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    using k = editor_control_kind;
    // Codes 1 to 3 are the group boxes and 4 and 5 their labels, as on_init fills them; the rest
    // use the shared constants.
    static const std::vector<editor_control> table = {
        {1, 2133, k::group},       {2, 2134, k::group},       {3, 2135, k::group},
        {4, 2467, k::label},       {5, 2136, k::label},       {active_code, 2465, k::check},
        {ok_code, platform::id_ok, k::button},                {cancel_code, platform::id_cancel, k::button},
        {name_code, 2466, k::edit}, {description_code, 2128, k::edit},
        {and_code, 2131, k::radio}, {or_code, 2132, k::radio}};
    m_dialog = std::make_unique<hp_editor_dialog>(template_id, table, *this);
    // The hook passes the plus and minus groups and the layouts grid's double click to the logic
    // before the dialog handles them.
    m_dialog->before = [this](platform::message& msg) { return on_dialog_message(msg); };
    const int result = run_modal_in(parent, *m_dialog, nullptr, template_id);
    m_dialog.reset();
    return result == 1 ? 1 : 0;
}

gui_datagrid* hanging_protocol_wnd_mfc::criteria_grid() const
{
    hp_editor_dialog* d = dialog();
    return d && d->grids[0] && d->grids[0]->is_window() ? d->grids[0].get() : nullptr;
}

gui_datagrid* hanging_protocol_wnd_mfc::layouts_grid() const
{
    hp_editor_dialog* d = dialog();
    return d && d->grids[1] && d->grids[1]->is_window() ? d->grids[1].get() : nullptr;
}

void hanging_protocol_wnd_mfc::on_dialog_ready(editor_dialog& base)
{
    auto& d = static_cast<hp_editor_dialog&>(base);
    dress_editor_dialog(get_application(), &d);
    gui_datagrid* criteria = make_grid(
        d, d.grids[0], criteria_grid_id, this, [](gui_datagrid* grid) {
            return static_cast<hanging_protocol_wnd_mfc*>(grid->user_data)->criteria_count(); },
        [](gui_datagrid* grid, int row, datagrid_item_info* cell) {
            auto* self = static_cast<hanging_protocol_wnd_mfc*>(grid->user_data);
            // A cell is a value cell only when its column's key is the one the value column
            // received; every other cell shows the parameter label.
            const bool value = cell && cell->column && cell->column->key == self->value_column_key;
            set_cell(cell, value ? self->criterion_value(row) : self->criterion_label(row));
        },
        1, true, get_application());
    if (criteria) {
        const int w = criteria->client_rect().width();
        // Two columns split the grid. For a width of 300 pixels, Parameters gets 150 and Value
        // gets 148.
        add_grid_column(*criteria, text("PREF_HP_COL_PARAM"), w / 2, false);
        value_column_key = add_grid_column(*criteria, text("PREF_HP_COL_VALUE"), w / 2 - 2, true);
        // Text typed in the Value column goes straight into the item's criterion; anything typed
        // in another column is not stored.
        criteria->text_edited = [](gui_datagrid* grid, int row, int key, const std::wstring& typed) {
            auto* self = static_cast<hanging_protocol_wnd_mfc*>(grid->user_data);
            if (key == self->value_column_key)
                self->set_criterion_value(row, typed);
            return 1;
        };
    }
    gui_datagrid* layouts = make_grid(
        d, d.grids[1], layouts_grid_id, this, [](gui_datagrid* grid) {
            return static_cast<hanging_protocol_wnd_mfc*>(grid->user_data)->layout_count(); },
        [](gui_datagrid* grid, int row, datagrid_item_info* cell) {
            set_cell(cell, static_cast<hanging_protocol_wnd_mfc*>(grid->user_data)->layout_name(row));
        },
        0, false, get_application());
    if (layouts) {
        // One column, 5 pixels narrower than the grid; rows can be dragged to reorder them.
        add_grid_column(*layouts, L"", layouts->client_rect().width() - 5, false);
        layouts->row_drag_enabled = 1;
        layouts->drag_over = [](gui_datagrid* grid, int, int, int dropped, int over_body, int position) {
            // Only a drop over the body moves anything. position is the gap, and the dragged row
            // is taken as the grid's single selected row.
            if (dropped && over_body)
                static_cast<hanging_protocol_wnd_mfc*>(grid->user_data)->move_layout(
                    position, grid->body->single_selected_row());
            return 1;
        };
    }
    add_plus_minus(d, d.groups[0], criteria_buttons_id);
    add_plus_minus(d, d.groups[1], layout_buttons_id);
}

bool hanging_protocol_wnd_mfc::on_dialog_message(platform::message& msg)
{
    if (msg.number != platform::wm::command)
        return false;
    const int id = platform::command_id(msg);
    const int code = platform::command_code(msg);
    hp_editor_dialog* d = m_dialog.get();
    if (!d)
        return false;
    // The group is picked by id. A missing group gives item -1, which does nothing but still
    // consumes the click.
    if ((id == criteria_buttons_id || id == layout_buttons_id) && code == platform::bn::clicked) {
        gui_button_group* g = d->groups[id == criteria_buttons_id ? 0 : 1].get();
        const int item = g ? g->pressed_item : -1;
        if (id == criteria_buttons_id && item == 0)
            add_criteria();
        else if (id == criteria_buttons_id && item == 1)
            remove_criteria();
        else if (item == 0)
            add_layout_entry();
        else if (item == 1)
            remove_layout_entry();
        return true;
    }
    // A double click on the layouts grid edits its current row.
    if (id == layouts_grid_id && code == platform::lbn::double_click) {
        edit_layout();
        return true;
    }
    return false;
}

void hanging_protocol_wnd_mfc::refresh_criteria()
{
    // The grid re-reads the count through its row callback.
    if (gui_datagrid* g = criteria_grid())
        g->sync_row_count();
}

void hanging_protocol_wnd_mfc::get_selected_criteria(std::vector<int>& out)
{
    out.clear();
    if (gui_datagrid* g = criteria_grid())
        out = g->body->selected_rows();
}

void hanging_protocol_wnd_mfc::refresh_layouts()
{
    if (gui_datagrid* g = layouts_grid())
        g->sync_row_count();
}

void hanging_protocol_wnd_mfc::get_selected_layouts(std::vector<int>& out)
{
    gui_datagrid* g = layouts_grid();
    // There is always exactly one entry, -1 when the grid is gone, as the logic's current_row
    // expects.
    out.assign(1, g ? g->body->single_selected_row() : -1);
}

void hanging_protocol_wnd_mfc::select_layout_row(int row)
{
    if (gui_datagrid* g = layouts_grid())
        g->body->select_rows({row});
}

void hanging_protocol_wnd_mfc::set_control_state(int code, int state) { set_editor_check_state(dialog(), code, state); }

void hanging_protocol_wnd_mfc::set_control_text(int code, const std::wstring& text)
{
    set_editor_control_text(dialog(), code, text);
}

void hanging_protocol_wnd_mfc::enable_control(int code, bool enable)
{
    // Codes the table doesn't map are ignored.
    if (platform::window* c = dialog() ? dialog()->control(code) : nullptr)
        c->enable(enable);
}

int hanging_protocol_wnd_mfc::get_control_state(int code) { return editor_check_state(dialog(), code); }

void hanging_protocol_wnd_mfc::get_control_text(int code, std::wstring& out) { out = editor_control_text(dialog(), code); }

void hanging_protocol_wnd_mfc::on_control_command(int code, int notification)
{
    if (notification != platform::bn::clicked)
        return;
    // OK runs the logic's on_ok, and a click on either radio keeps the pair exclusive.
    if (code == ok_code)
        on_ok();
    else if (code == and_code || code == or_code)
        on_operator_clicked(code == or_code);
}

// ---- the layout editor's frame ----------------------------------------------

hanging_protocol_layout_wnd_mfc::~hanging_protocol_layout_wnd_mfc() = default;

int hanging_protocol_layout_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    // The frame's own codes: 1 is OK and 2 is Cancel, unrelated to the info window's codes.
    static const std::vector<editor_control> table = {{1, platform::id_ok, editor_control_kind::button},
                                                      {2, platform::id_cancel, editor_control_kind::button}};
    m_dialog = std::make_unique<hp_editor_dialog>(template_id, table, *this);
    // Draws a one-pixel dark grey line across the client at m_line_y, but only after layout_dialog
    // has set it to a value that isn't negative.
    m_dialog->after_erase = [this](platform::dc& d) {
        if (m_line_y >= 0 && m_dialog)
            d.fill_solid_rect({0, m_line_y, m_dialog->client_rect().width(), m_line_y + 1}, platform::rgb(64, 64, 64));
    };
    const int result = run_modal_in(parent, *m_dialog, nullptr, template_id);
    m_dialog.reset();
    return result == 1 ? 1 : 0;
}

void hanging_protocol_layout_wnd_mfc::on_dialog_ready(editor_dialog& d) { dress_editor_dialog(get_application(), &d); }

void hanging_protocol_layout_wnd_mfc::on_init()
{
    hanging_protocol_layout_wnd::on_init();
    const double s = get_scale();
    // The base fills the controls before the frame takes its scaled size of 540 by 700.
    resize(540 * s, 700 * s);
    if (hp_editor_dialog* d = dialog()) {
        // Centred on its owner, 700 x scale runs off a short screen, OK and
        // Cancel with it: the frame is kept inside the work area of the
        // screen it opens on, shorter where the work area is (the content
        // scrolls).
        const platform::rect r = d->window_rect();
        const std::vector<platform::screens::monitor> screens = platform::screens::monitors();
        const platform::point centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // The chosen screen is the one whose full area holds the frame's centre, or the first
        // screen when none does.
        const auto on = std::find_if(screens.begin(), screens.end(),
                                     [&](const platform::screens::monitor& m) { return m.full.contains(centre); });
        if (!screens.empty()) {
            const platform::rect work = (on != screens.end() ? *on : screens.front()).work;
            const int height = std::min(r.height(), work.height());
            // For a work area 600 high and a frame 700 high at top 200, the height becomes 600 and
            // y becomes 0; with a work area 800 high, y clamps to 100. x is clamped the same way,
            // to the left edge when the frame is wider than the area.
            const int x = std::clamp(r.left, work.left, std::max(work.left, work.right - r.width()));
            const int y = std::clamp(r.top, work.top, std::max(work.top, work.bottom - height));
            if (height != r.height() || x != r.left || y != r.top)
                d->set_position(x, y, r.width(), height, platform::swp_no_zorder);
        }
        // The width stays at 540 x scale: the client width it gave is the
        // only one the user can size the frame to.
        const int width = d->client_rect().width();
        platform::set_client_width_limits(d->handle(), width, width);
    }
    layout_dialog();
}

void hanging_protocol_layout_wnd_mfc::on_size(int, double, double) { layout_dialog(); }

void hanging_protocol_layout_wnd_mfc::on_destroy()
{
    // The info window is destroyed together with the frame.
    if (info_wnd)
        info_wnd->destroy_window();
}

void hanging_protocol_layout_wnd_mfc::layout_dialog()
{
    hp_editor_dialog* d = dialog();
    platform::window* ok = d ? d->control(1) : nullptr;
    platform::window* cancel = d ? d->control(2) : nullptr;
    if (!ok || !cancel)
        return;
    const platform::rect client = d->client_rect();
    const platform::rect b = cancel->window_rect();
    const int w = b.right - b.left, h = b.bottom - b.top;
    // OK and Cancel sit 10 pixels from the bottom right, both at Cancel's size and 10 apart. For a
    // 540 by 600 client and an 80 by 24 Cancel, top is 566, Cancel is at 450 and OK at 360, the
    // line falls at 557 and the info window is 556 high.
    const int top = client.height() - h - 10;
    cancel->set_position(client.width() - w - 10, top, w, h, platform::swp_no_zorder);
    ok->set_position(client.width() - 2 * w - 20, top, w, h, platform::swp_no_zorder);
    m_line_y = top - 9;
    if (info_wnd)
        info_wnd->set_position(0, 0, client.width(), std::max(0, top - 10));
    // Repaints the whole dialog so the separator line is drawn at its new height.
    d->invalidate(true);
}

void hanging_protocol_layout_wnd_mfc::on_control_command(int code, int notification)
{
    // Code 1 is this frame's OK.
    if (code == 1 && notification == platform::bn::clicked)
        on_ok();
}

// ---- the layout information window ------------------------------------------

hanging_protocol_layout_info_wnd_mfc::~hanging_protocol_layout_info_wnd_mfc() = default;

namespace {
using k = editor_control_kind;
const std::vector<editor_control>& info_controls()
{
    // The codes and template ids of the info window; settings_codes and info_group_codes below
    // refer to these codes.
    static const std::vector<editor_control> table = {
        {1, 2150, k::group},  {2, 2151, k::group},  {3, 2152, k::group},   {4, 2467, k::label},
        {6, 2154, k::label},  {7, 2155, k::label},  {8, 2156, k::label},   {9, 2466, k::edit},
        {10, 2465, k::check}, {18, 2315, k::radio}, {19, 2316, k::radio},  {20, 2149, k::chooser},
        {21, 2143, k::check}, {22, 2144, k::check}, {23, 2145, k::check},  {24, 2146, k::chooser},
        {25, 2147, k::chooser}, {26, 2148, k::check}, {50, 2403, k::label}, {51, 2157, k::chooser},
        {52, 2406, k::label}, {53, 2050, k::button}};
    return table;
}
// The three groups: properties, viewers configuration, viewer settings.
constexpr int info_group_codes[] = {1, 2, 3};
// The controls of the viewer settings shown and hidden as one (code 29).
constexpr int settings_codes[] = {21, 22, 23, 6, 24, 7, 25, 26, 8};

platform::rect client_rect_of(platform::dialog& d, platform::window* w)
{
    // An empty rect when the window is missing or destroyed.
    if (!w || !w->is_window())
        return {};
    const platform::rect r = w->window_rect();
    const platform::point a = d.screen_to_client({r.left, r.top});
    const platform::point b = d.screen_to_client({r.right, r.bottom});
    return {a.x, a.y, b.x, b.y};
}
} // namespace

int hp_scroll_target(int position, int delta, int largest)
{
    // Clamps to the range from 0 to largest, with a negative largest counted as 0. From 30, a
    // delta of -50 gives 0; from 90 with largest 100, a delta of +20 gives 100.
    return std::clamp(position + delta, 0, std::max(0, largest));
}

int hanging_protocol_layout_info_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int flag,
                                                          int show)
{
    auto d = std::make_unique<hp_editor_dialog>(template_id, info_controls(), *this);
    d->before = [this](platform::message& msg) { return on_dialog_message(msg); };
    // create_in takes the dialog, and the hook sends wheel and scroll bar messages to
    // on_dialog_message.
    return create_in(as_base_wnd(parent), std::move(d), flag, show != 0, nullptr, template_id);
}

hp_editor_dialog* hanging_protocol_layout_info_wnd_mfc::dialog() const
{
    auto* d = dynamic_cast<hp_editor_dialog*>(get_dialog());
    // Null until the dialog has its window.
    return d && d->handle() ? d : nullptr;
}

void hanging_protocol_layout_info_wnd_mfc::on_dialog_ready(editor_dialog& d)
{
    // The template's height is the least content height, and group 3's template bottom is the
    // least bottom for the viewer settings. The space below that bottom is kept as a margin when
    // the group grows.
    m_created_height = d.client_rect().height();
    m_content_height = m_created_height;
    m_settings_bottom = client_rect_of(d, d.control(3)).bottom;
    m_bottom_margin = std::max(0, m_created_height - m_settings_bottom);
    // The bar sends its WM_VSCROLL to this dialog (see on_dialog_message).
    m_bar.create_control(L"ScrollBar", L"", platform::ws::child | platform::sbs::vert, {0, 0, 0, 0}, d.handle(), 0);
    // A picture whose template fails to load or create is reset, so the later null checks skip it.
    const auto make = [&d](auto& picture) {
        const auto t = load_patched_template(picture->get_template_id(), L"", 0);
        if (!t || !picture->create_indirect(*t, d.handle(), d.scale())) {
            picture.reset();
            return;
        }
        picture->show(platform::sw_show_na);
    };
    m_monitors = std::make_unique<dial_hp_layout_monitors>();
    make(m_monitors);
    m_preview = std::make_unique<dial_hp_layout_preview>();
    make(m_preview);
    // The preview learns its owner here; the monitors picture learns it in on_init, just before
    // its first paint.
    if (m_preview)
        m_preview->owner_wnd = this;
}

void hanging_protocol_layout_info_wnd_mfc::on_init()
{
    hanging_protocol_layout_info_wnd::on_init();
    hp_editor_dialog* d = dialog();
    if (gui_theme* theme = get_application() ? get_application()->get_current_theme() : nullptr;
        d && theme && theme->general_100)
        d->set_theme(theme->general_100);
    if (m_monitors) {
        m_monitors->owner_wnd = this;
        m_monitors->paint_now();
    }
    layout_dialog();
}

void hanging_protocol_layout_info_wnd_mfc::on_size(int, double, double) { layout_dialog(); }

void hanging_protocol_layout_info_wnd_mfc::layout_dialog()
{
    hp_editor_dialog* d = dialog();
    if (!d)
        return;
    // Content moves back to its unscrolled place and the position resets to 0, so every rect
    // measured below is in unscrolled coordinates.
    move_content(m_position);
    m_position = 0;
    fit_settings_group_to_editor();
    update_scrolling();
    fit_groups_to_width();
    const platform::rect viewer = client_rect_of(*d, d->control(3));
    const platform::rect count = client_rect_of(*d, d->control(viewer_count_code));
    const platform::rect preview_label = client_rect_of(*d, d->control(8));
    const platform::rect type_box = client_rect_of(*d, d->control(view_type_code));
    const int x = viewer.left + 10;
    const int width = std::max(0, viewer.width() - 20);
    // The monitors picture fills from 10 below the viewer count to 10 above the viewer settings
    // group. The preview fills from 5 below label 8 to 15 above the type box. Negative heights
    // become 0.
    if (m_monitors)
        m_monitors->set_position(x, count.bottom + 10, width, std::max(0, viewer.top - 10 - (count.bottom + 10)),
                                 platform::swp_no_zorder);
    if (m_preview)
        m_preview->set_position(x, preview_label.bottom + 5, width,
                                std::max(0, type_box.top - 15 - (preview_label.bottom + 5)), platform::swp_no_zorder);
    place_viewport_editor();
}

int hanging_protocol_layout_info_wnd_mfc::bar_width() const
{
    // 16 pixels at scale 1.
    return int(16 * get_scale());
}

void hanging_protocol_layout_info_wnd_mfc::fit_settings_group_to_editor()
{
    hp_editor_dialog* d = dialog();
    platform::window* group = d ? d->control(3) : nullptr;
    if (!group)
        return;
    const viewport_pointer v = current_viewport();
    // When there is no viewport, or no editor for its type, the group stays at its template
    // bottom.
    const editor_pointer editor = v ? get_viewport_editor(v->type_name) : nullptr;
    const platform::rect g = client_rect_of(*d, group);
    const platform::rect type_box = client_rect_of(*d, d->control(view_type_code));
    // The editor lies from 10 below the type box to 5 above the group's
    // bottom; the template's bottom stays the least.
    const int needed = editor && editor->get_dialog() ? type_box.bottom + 10 + editor->needed_height() + 5 : 0;
    // The stored bottom is unscrolled, so m_position is subtracted to compare it in current
    // coordinates.
    const int bottom = std::max(m_settings_bottom - m_position, needed);
    if (bottom != g.bottom)
        group->set_position(g.left, g.top, g.width(), std::max(0, bottom - g.top), platform::swp_no_zorder);
    // A created height of 600, a template bottom of 550 (margin 50), a type box bottom of 400 and
    // an editor needing 300 give needed 715 and a content height of 765 at position 0.
    m_content_height = std::max(m_created_height, bottom + m_position + m_bottom_margin);
}

void hanging_protocol_layout_info_wnd_mfc::update_scrolling()
{
    hp_editor_dialog* d = dialog();
    if (!d)
        return;
    const platform::rect client = d->client_rect();
    const int c = client.height();
    // The largest scroll position: 765 of content in a client 500 high gives 265, and content that
    // fits gives 0.
    m_largest = c < m_content_height ? m_content_height - c : 0;
    // A range that has shrunk pulls the current position back inside it.
    if (m_position > m_largest)
        scroll_by(m_largest - m_position);
    if (!m_bar.is_window())
        return;
    // The bar hides when there is nothing to scroll, which also frees its width for the groups.
    if (m_largest <= 0) {
        m_bar.show(platform::sw_hide);
        return;
    }
    const int w = bar_width();
    // The bar runs along the right edge at full client height, with a range from 0 to largest and
    // the client height as its page.
    m_bar.set_position(client.width() - w, 0, w, c, platform::swp_no_zorder);
    m_bar.send_message(platform::sbm::set_range, 0, m_largest);
    m_bar.send_message(platform::sbm::set_page, platform::wparam(c));
    m_bar.send_message(platform::sbm::set_pos, platform::wparam(m_position), 1);
    m_bar.show(platform::sw_show_na);
}

void hanging_protocol_layout_info_wnd_mfc::fit_groups_to_width()
{
    hp_editor_dialog* d = dialog();
    if (!d)
        return;
    // The frame's width is fixed in pixels while the template's is in dialog
    // units, which a wide dialog font makes wider than the frame: the groups
    // then end inside the window, with the margin they start with, so that
    // what lies in them (the pictures, the viewport editor) shows whole;
    // left of the scroll bar while it shows.
    const int width = d->client_rect().width() - (m_largest > 0 ? bar_width() : 0);
    for (const int code : info_group_codes)
        if (platform::window* group = d->control(code)) {
            const platform::rect r = client_rect_of(*d, group);
            const int right = std::min(r.right, width - r.left);
            if (right != r.right)
                group->set_position(r.left, r.top, std::max(0, right - r.left), r.height(), platform::swp_no_zorder);
        }
}

void hanging_protocol_layout_info_wnd_mfc::move_content(int dy)
{
    hp_editor_dialog* d = dialog();
    if (!d || dy == 0)
        return;
    // Each child except the scroll bar moves by dy, so the bar stays put while the content slides
    // under it.
    for (platform::window_handle child : d->items())
        if (platform::window* w = platform::window_from_handle(child); w && w != &m_bar) {
            const platform::rect r = client_rect_of(*d, w);
            w->move_to(r.left, r.top + dy);
        }
}

void hanging_protocol_layout_info_wnd_mfc::scroll_by(int delta)
{
    const int target = hp_scroll_target(m_position, delta, m_largest);
    if (target == m_position)
        return;
    // Content moves opposite to the position: scrolling down by 20 moves each child up by 20.
    move_content(m_position - target);
    m_position = target;
    if (m_bar.is_window())
        m_bar.send_message(platform::sbm::set_pos, platform::wparam(m_position), 1);
}

bool hanging_protocol_layout_info_wnd_mfc::on_dialog_message(platform::message& msg)
{
    namespace wm = platform::wm;
    if (msg.number == wm::mouse_wheel) {
        // 10 pixels per notch; never past the end of the content.
        scroll_by(-platform::get_wheel_delta_wparam(msg.w) / platform::wheel_delta * 10);
        return true;
    }
    if (msg.number == wm::vscroll) {
        namespace sb = platform::sb;
        switch (platform::loword(msg.w)) {
        case sb::line_up: scroll_by(-10); break;
        case sb::line_down: scroll_by(10); break;
        // Page up and page down move by the whole range, at least 1, so after clamping they jump
        // to an end.
        case sb::page_up: scroll_by(-std::max(1, m_largest)); break;
        case sb::page_down: scroll_by(std::max(1, m_largest)); break;
        // The high word is the absolute thumb position, turned here into a delta from the current
        // one.
        case sb::thumb_track: scroll_by(std::int16_t(platform::hiword(msg.w)) - m_position); break;
        case sb::top: scroll_by(-m_position); break;
        case sb::bottom: scroll_by(m_largest - m_position); break;
        default: break;
        }
        // Every scroll bar message is consumed, whether it was handled or not.
        return true;
    }
    return false;
}

hanging_protocol_layout_info_wnd_mfc::choice_box* hanging_protocol_layout_info_wnd_mfc::box(int code)
{
    // Only the viewer count and view type codes have choice boxes; null for the rest.
    return code == viewer_count_code ? &viewer_counts : code == view_type_code ? &view_types_box : nullptr;
}

void hanging_protocol_layout_info_wnd_mfc::place_viewport_editor()
{
    hp_editor_dialog* d = dialog();
    const viewport_pointer v = current_viewport();
    if (!d || !v)
        return;
    const editor_pointer editor = get_viewport_editor(v->type_name);
    mfc_dialog* editor_dialog = editor ? editor->get_dialog() : nullptr;
    if (!editor_dialog)
        return;
    // The group first grows to hold the editor whole (the content and the
    // scroll range with it).
    fit_settings_group_to_editor();
    update_scrolling();
    fit_groups_to_width();
    const platform::rect group = client_rect_of(*d, d->control(3));
    const platform::rect type_box = client_rect_of(*d, d->control(view_type_code));
    // The editor starts 5 inside the group's left and 10 below the type box, and ends 10 inside
    // the group's right and 5 above its bottom.
    const int x = group.left + 5, y = type_box.bottom + 10;
    editor_dialog->set_position(x, y, std::max(0, group.right - 10 - x), std::max(0, group.bottom - 5 - y),
                                platform::swp_no_zorder);
}

void hanging_protocol_layout_info_wnd_mfc::set_control_state(int code, int value)
{
    hp_editor_dialog* d = dialog();
    if (choice_box* b = box(code)) {
        // A value outside the texts clears the choice to -1 and blanks the shown text.
        const bool inside = value >= 0 && value < int(b->texts.size());
        b->chosen = inside ? value : -1;
        set_editor_control_text(d, code, inside ? b->texts[std::size_t(value)] : std::wstring());
        return;
    }
    switch (code) {
    case computer_code:
        // Computer 0 checks radio 18, and any other value checks radio 19.
        set_editor_check_state(d, 18, value == 0 ? 1 : 0);
        set_editor_check_state(d, 19, value == 0 ? 0 : 1);
        break;
    case rows_code:
    // Rows and columns are shown one-based: a value of 2 shows 3.
    case columns_code: set_editor_control_text(d, code, std::to_wstring(value + 1)); break;
    default: set_editor_check_state(d, code, value); break;
    }
}

int hanging_protocol_layout_info_wnd_mfc::get_control_state(int code)
{
    hp_editor_dialog* d = dialog();
    if (choice_box* b = box(code))
        return b->chosen;
    switch (code) {
    // The inverse: a checked radio 18 reads as 0, anything else as 1.
    case computer_code: return editor_check_state(d, 18) == 1 ? 0 : 1;
    case rows_code:
    case columns_code: {
        const std::wstring shown = editor_control_text(d, code);
        // Text that is empty or not all digits reads as -1; "3" reads as 2.
        if (shown.empty() || !std::all_of(shown.begin(), shown.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
            return -1;
        return std::stoi(shown) - 1;
    }
    case active_code:
    case toolbar_code:
    case info_box_code:
    case history_code:
    // Only a check state of exactly 1 counts as set.
    case invert_code: return editor_check_state(d, code) == 1 ? 1 : 0;
    // Unknown codes read as -1.
    default: return -1;
    }
}

void hanging_protocol_layout_info_wnd_mfc::set_control_text(int code, const std::wstring& text)
{
    set_editor_control_text(dialog(), code, text);
}

void hanging_protocol_layout_info_wnd_mfc::get_control_text(int code, std::wstring& out)
{
    out = editor_control_text(dialog(), code);
}

void hanging_protocol_layout_info_wnd_mfc::enable_control(int code, bool enable)
{
    hp_editor_dialog* d = dialog();
    // When the code has a chooser, the chooser is enabled in place of the plain control.
    if (gui_combo_box* b = d ? d->chooser(code) : nullptr)
        b->enable(enable);
    else if (platform::window* c = d ? d->control(code) : nullptr)
        c->enable(enable);
}

void hanging_protocol_layout_info_wnd_mfc::show_control(int code, bool show)
{
    hp_editor_dialog* d = dialog();
    if (!d)
        return;
    const int command = show ? platform::sw_show_na : platform::sw_hide;
    // The settings code shows or hides the nine listed controls and the preview together, but not
    // the group box.
    if (code == settings_code) {
        for (int c : settings_codes)
            if (platform::window* w = d->control(c))
                w->show(command);
        if (m_preview)
            m_preview->show(command);
        return;
    }
    if (platform::window* w = d->control(code))
        w->show(command);
}

void hanging_protocol_layout_info_wnd_mfc::clear_choices(int code)
{
    // The chosen index resets to -1, while the control's shown text stays until set_control_state
    // writes it.
    if (choice_box* b = box(code)) {
        b->texts.clear();
        b->chosen = -1;
    }
}

void hanging_protocol_layout_info_wnd_mfc::add_choice(int code, const std::wstring& text)
{
    if (choice_box* b = box(code))
        b->texts.push_back(text);
}

void hanging_protocol_layout_info_wnd_mfc::focus_control(int code) { focus_editor_control(dialog(), code); }

void hanging_protocol_layout_info_wnd_mfc::redraw_monitors()
{
    if (m_monitors)
        m_monitors->paint_now();
}

void hanging_protocol_layout_info_wnd_mfc::redraw_preview()
{
    if (m_preview && m_preview->is_window())
        m_preview->invalidate(false);
}

void hanging_protocol_layout_info_wnd_mfc::on_control_command(int code, int notification)
{
    if (notification != platform::bn::clicked)
        return;
    hp_editor_dialog* d = dialog();
    switch (code) {
    case 18:
    case 19:
        // Either radio sets the pair first, so on_computer_changed reads the new computer value.
        set_control_state(computer_code, code == 19 ? 1 : 0);
        on_computer_changed();
        break;
    case toolbar_code:
    case info_box_code:
    case history_code:
    case invert_code: on_flag_clicked(code); break;
    case viewer_count_code:
    case view_type_code: {
        choice_box* b = box(code);
        // track_choices offers the box's texts. A negative index, as with no dialog or no box,
        // does nothing.
        const int index = d && b ? d->track_choices(code, b->texts) : -1;
        if (index >= 0 && code == viewer_count_code)
            on_viewer_count_chosen(index);
        else if (index >= 0)
            on_view_type_chosen(index);
        break;
    }
    case rows_code:
    case columns_code: {
        // Rows and columns offer 1 to 10, so index 0 stands for 1, matching the one-based display.
        static const std::vector<std::wstring> numbers = {L"1", L"2", L"3", L"4", L"5",
                                                          L"6", L"7", L"8", L"9", L"10"};
        const int index = d ? d->track_choices(code, numbers) : -1;
        if (index >= 0 && code == rows_code)
            on_rows_chosen(index);
        else if (index >= 0)
            on_columns_chosen(index);
        break;
    }
    case reset_code: reset_viewport(); break;
    default: break;
    }
}

void hanging_protocol_layout_info_wnd_mfc::on_enter()
{
    // Enter and Escape act as the frame's OK and Cancel, and do nothing when the parent isn't a
    // layout frame.
    if (auto frame = std::dynamic_pointer_cast<hanging_protocol_layout_wnd>(get_parent()))
        frame->on_ok();
}

void hanging_protocol_layout_info_wnd_mfc::on_escape()
{
    if (auto frame = std::dynamic_pointer_cast<hanging_protocol_layout_wnd>(get_parent()))
        frame->on_cancel();
}

} // namespace vemi
