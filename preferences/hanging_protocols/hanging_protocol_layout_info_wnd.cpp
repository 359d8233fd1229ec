/*
 * Drives the layout information panel through pure virtual control hooks that a platform window
 * supplies. on_init sets the captions, then load_layout shows the name and active flag and builds
 * the monitor list. That list holds either this computer's monitors or 1 to 6 virtual viewers.
 * Picking a monitor fetches the layout's monitor for the current viewer count and viewer index
 * into current_monitor. Its flags, grid and cells are then edited in place, with selected_cell
 * naming the cell row-major. One viewport editor per view type id is cached in viewport_editors
 * and shown or hidden as cells are picked.
 */
#include "preferences/hanging_protocols/hanging_protocol_layout_info_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "db/preferences/hp_layout_base.h"
#include "core/values/blob.h"
#include "graphics/graphic_manager.h"
#include "graphics/hp_viewport_wnd.h"
#include "graphics/view_type.h"
#include "preferences/hanging_protocols/hanging_protocol_wnd.h"
#include "viewer/page/omonitor_config.h"

namespace vemi {

// Asks the type for its id through an out parameter and returns it.
std::wstring hp_view_type_id(graphics::view_type& type)
{
    std::wstring id;
    type.get_id(id);
    return id;
}

hanging_protocol_layout_info_wnd::hanging_protocol_layout_info_wnd(std::shared_ptr<application> app,
                                                                   layout_pointer layout_, int site_flag_)
    : wnd(std::move(app)), layout(std::move(layout_)), site_flag(site_flag_)
{
}

hanging_protocol_layout_info_wnd::~hanging_protocol_layout_info_wnd() = default;

// Empty text when no localisation table is set.
std::wstring hanging_protocol_layout_info_wnd::text(const char* key) const
{
    return m_localisation ? (*m_localisation)[key] : std::wstring();
}

void hanging_protocol_layout_info_wnd::on_init()
{
    // Each pair is a control code and the key of its caption; the plain numbers are static
    // captions with no named code.
    static constexpr std::pair<int, const char*> texts[] = {
        {1, "PREF_HP_LAYOUT_INFO_GRP_PROP"},
        {2, "PREF_HP_LAYOUT_INFO_GRP_CONFIG"},
        {3, "PREF_HP_LAYOUT_INFO_GRP_VIEWER"},
        {4, "PREF_HP_LAYOUT_INFO_STATIC_NAME"},
        {6, "PREF_HP_LAYOUT_INFO_STATIC_ROWS"},
        {7, "PREF_HP_LAYOUT_INFO_STATIC_COLS"},
        {8, "PREF_HP_LAYOUT_INFO_STATIC_PREVIEW"},
        {active_code, "PREF_HP_LAYOUT_INFO_CHECK_ACTIVE"},
        {18, "PREF_HP_LAYOUT_INFO_RADIO_THIS_COMP"},
        {19, "PREF_HP_LAYOUT_INFO_RADIO_ANY_COMP"},
        {toolbar_code, "PREF_HP_LAYOUT_INFO_CHECK_TOOLBAR"},
        {info_box_code, "PREF_HP_LAYOUT_INFO_CHECK_INFOBOX"},
        {history_code, "PREF_HP_LAYOUT_INFO_CHECK_HISTORY"},
        {invert_code, "PREF_HP_LAYOUT_INFO_CHECK_INVERT"},
        {50, "PREF_HP_LAYOUT_INFO_STATIC_VIEWTYPE"},
        {reset_code, "PREF_HP_LAYOUT_INFO_BUT_RESET"}};
    for (const auto& [code, key] : texts)
        set_control_text(code, text(key));
    // Six choices, so choice i stands for i + 1 viewers.
    static constexpr const char* counts[] = {"PREF_HP_LAYOUT_INFO_VIEW1", "PREF_HP_LAYOUT_INFO_VIEW2",
                                             "PREF_HP_LAYOUT_INFO_VIEW3", "PREF_HP_LAYOUT_INFO_VIEW4",
                                             "PREF_HP_LAYOUT_INFO_VIEW5", "PREF_HP_LAYOUT_INFO_VIEW6"};
    for (const char* key : counts)
        add_choice(viewer_count_code, text(key));
    // Both stay hidden until show_viewport_editor meets a viewport it cannot read.
    show_control(message_code, false);
    show_control(reset_code, false);
    load_layout();
}

// The computer radio is always set to this computer on load, so the monitors come from the real
// configuration first.
void hanging_protocol_layout_info_wnd::load_layout()
{
    if (!layout)
        return;
    set_control_text(name_code, layout->get_name());
    set_control_state(active_code, layout->get_active() != 0 ? 1 : 0);
    set_control_state(computer_code, 0);
    on_computer_changed();
}

// The viewer count menu is enabled only for "any computer". There it starts at choice 0, so
// switching always gives one viewer: rebuild_monitors makes 1 monitor and set_viewer_count(1) sets
// choice 0 again. For this computer the menu shows no choice (-1).
void hanging_protocol_layout_info_wnd::on_computer_changed()
{
    const bool any = get_control_state(computer_code) == 1;
    enable_control(viewer_count_code, any);
    set_control_state(viewer_count_code, any ? 0 : -1);
    rebuild_monitors();
    redraw_monitors();
    set_viewer_count(monitor_count);
}

// In "any computer" mode this sets the menu to n - 1 and rebuilds. In both modes it then picks the
// first active monitor; for this computer, n has no other effect.
void hanging_protocol_layout_info_wnd::set_viewer_count(int n)
{
    if (get_control_state(computer_code) == 1) {
        set_control_state(viewer_count_code, n - 1);
        rebuild_monitors();
        redraw_monitors();
    }
    for (std::size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].active) {
            select_monitor(int(i));
            break;
        }
}

// Choice 2 means 3 viewers; it only rebuilds in "any computer" mode.
void hanging_protocol_layout_info_wnd::on_viewer_count_chosen(int index)
{
    set_control_state(viewer_count_code, index);
    if (get_control_state(computer_code) == 1)
        set_viewer_count(index + 1);
}

// Clears the count, the list and current_monitor before refilling. Virtual viewers are 100 by 100
// squares side by side, all active and numbered from 0. Choice 2 gives n = 3 at x 0, 100 and 200.
// Real monitors keep their list position even when inactive, so positions match the drawing, but
// only active ones are counted.
void hanging_protocol_layout_info_wnd::rebuild_monitors()
{
    monitor_count = 0;
    current_monitor.reset();
    monitors.clear();
    virtual_monitors = false;
    if (get_control_state(computer_code) == 1) {
        const int n = get_control_state(viewer_count_code) + 1;
        for (int i = 0; i < n; ++i) {
            const monitor_rect r{100.0 * i, 0, 100, 100};
            monitors.push_back({r, r, 1, i});
            ++monitor_count;
        }
    } else if (const std::shared_ptr<application> app = get_application()) {
        const std::shared_ptr<monitor_config> config = app->get_monitor_config();
        if (auto* real = dynamic_cast<omonitor_config*>(config.get()))
            virtual_monitors = real->get_mode() != 0;
        // No configuration gives an empty list.
        const std::vector<std::shared_ptr<monitor>> list = config ? config->get_monitors() : decltype(list){};
        for (const std::shared_ptr<monitor>& m : list) {
            if (!m)
                continue;
            // In virtual mode the work area stands in for the monitor area too.
            hp_editor_monitor copy{virtual_monitors ? m->get_work_rect() : m->get_monitor_rect(), m->get_work_rect(),
                                   m->is_active() ? 1 : 0, 0};
            // A monitor counts only if it is active and holds the VIEWER page.
            if (copy.active && !m->has_page(L"VIEWER"))
                copy.active = 0;
            if (copy.active) {
                // The viewer monitors are numbered as the viewer labels them.
                copy.index = m->get_label_index() >= 0 ? m->get_label_index() : monitor_count;
                ++monitor_count;
            }
            monitors.push_back(copy);
        }
    }
    // selected_monitor becomes the first active position, if there is one.
    for (std::size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].active) {
            selected_monitor = int(i);
            break;
        }
}

// Positions outside the list or on an inactive monitor are ignored. The layout monitor is looked
// up by the viewer count together with the viewer index, not by list position. When the layout has
// none, the settings are hidden and nothing else is loaded.
void hanging_protocol_layout_info_wnd::select_monitor(int position)
{
    if (position < 0 || position >= int(monitors.size()) || !monitors[std::size_t(position)].active)
        return;
    selected_monitor = position;
    redraw_monitors();
    if (!layout)
        return;
    current_monitor = layout->get_monitor(monitor_count, monitors[std::size_t(position)].index);
    if (!current_monitor) {
        show_control(settings_code, false);
        return;
    }
    show_control(settings_code, true);
    load_monitor_settings();
    select_cell(0);
}

// The layout stores 1-based rows and columns while the menus are 0-based, so 3 rows shows as
// choice 2.
void hanging_protocol_layout_info_wnd::load_monitor_settings()
{
    if (!current_monitor)
        return;
    set_control_state(toolbar_code, current_monitor->get_show_toolbar() != 0 ? 1 : 0);
    set_control_state(info_box_code, current_monitor->get_show_inspector() != 0 ? 1 : 0);
    set_control_state(history_code, current_monitor->get_show_history() != 0 ? 1 : 0);
    set_control_state(invert_code, current_monitor->get_invert_vertical() != 0 ? 1 : 0);
    set_control_state(rows_code, current_monitor->get_rows() - 1);
    set_control_state(columns_code, current_monitor->get_columns() - 1);
    redraw_preview();
}

// Writes the flag to the layout monitor at once. Codes other than the four check boxes are
// ignored.
void hanging_protocol_layout_info_wnd::on_flag_clicked(int code)
{
    if (!current_monitor)
        return;
    const int value = get_control_state(code) == 1 ? 1 : 0;
    switch (code) {
    case toolbar_code: current_monitor->set_show_toolbar(value); break;
    case info_box_code: current_monitor->set_show_inspector(value); break;
    case history_code: current_monitor->set_show_history(value); break;
    case invert_code: current_monitor->set_invert_vertical(value); break;
    default: break;
    }
}

// The state is read back after setting it, and only 0 to 9 (1 to 10 rows) is taken. The cell
// returns to 0 because the old cell number may lie outside the new grid.
void hanging_protocol_layout_info_wnd::on_rows_chosen(int index)
{
    set_control_state(rows_code, index);
    const int v = get_control_state(rows_code);
    if (v < 0 || v > 9 || !current_monitor)
        return;
    current_monitor->set_rows(v + 1);
    select_cell(0);
}

void hanging_protocol_layout_info_wnd::on_columns_chosen(int index)
{
    set_control_state(columns_code, index);
    const int v = get_control_state(columns_code);
    if (v < 0 || v > 9 || !current_monitor)
        return;
    current_monitor->set_columns(v + 1);
    select_cell(0);
}

// Skips empty entries; with no application or manager the list is empty. It is built anew on each
// call.
std::vector<std::shared_ptr<graphics::view_type>> hanging_protocol_layout_info_wnd::view_types() const
{
    const std::shared_ptr<application> app = get_application();
    const std::shared_ptr<graphic_manager> manager = app ? app->get_graphic_manager() : nullptr;
    std::vector<std::shared_ptr<graphics::view_type>> out;
    if (manager)
        for (const auto& t : manager->get_view_types())
            if (t)
                out.push_back(t);
    return out;
}

// Linear search by id; the first match wins.
std::shared_ptr<graphics::view_type> hanging_protocol_layout_info_wnd::find_view_type(const std::wstring& id) const
{
    for (const auto& t : view_types())
        if (hp_view_type_id(*t) == id)
            return t;
    return nullptr;
}

// Cells are numbered row by row: with 3 columns, cell 7 is row 2, column 1. A negative cell means
// none is picked.
hanging_protocol_layout_info_wnd::viewport_pointer hanging_protocol_layout_info_wnd::current_viewport() const
{
    if (!current_monitor || selected_cell < 0)
        return nullptr;
    const int c = current_monitor->get_columns();
    const int row = selected_cell / c;
    return current_monitor->get_viewport(row, selected_cell - c * row);
}

// Gives each empty cell a viewport of the first view type. A cell holding an unknown viewport
// whose kept type name matches a known type is parsed from the kept bytes. It is replaced only
// when that read succeeds and otherwise stays unknown.
void hanging_protocol_layout_info_wnd::fill_cells()
{
    const auto types = view_types();
    if (types.empty() || !current_monitor)
        return;
    for (int column = 0; column < current_monitor->get_columns(); ++column)
        for (int row = 0; row < current_monitor->get_rows(); ++row) {
            const viewport_pointer v = current_monitor->get_viewport(row, column);
            if (!v) {
                viewport_pointer fresh;
                types.front()->create_hp_viewport(fresh);
                if (fresh)
                    current_monitor->set_viewport(row, column, fresh);
                continue;
            }
            const auto kept = std::dynamic_pointer_cast<db::hp_unknown_viewport_base<wchar_t>>(v);
            const auto type = kept ? find_view_type(kept->type_name) : nullptr;
            if (!type)
                continue;
            viewport_pointer parsed;
            type->create_hp_viewport(parsed);
            if (!parsed)
                continue;
            // A copy, so that the kept bytes stay as they were when refused.
            const std::shared_ptr<core::blob> data = kept->payload() ? kept->payload()->clone() : core::blob::create();
            // Rewinds the copy so the read starts at its first byte and covers its whole size.
            data->seek_read(0);
            if (parsed->read(*data, data->size(), -1))
                current_monitor->set_viewport(row, column, parsed);
        }
}

// Rebuilds the view type menu in view_types order, so choice i is types[i]. An extra "unknown"
// choice at index n is added when the cell has no viewport or its type is not installed. In the
// second case every editor is hidden by passing an empty id.
void hanging_protocol_layout_info_wnd::select_cell(int cell)
{
    selected_cell = cell;
    if (!current_monitor)
        return;
    fill_cells();
    redraw_preview();
    const auto types = view_types();
    clear_choices(view_type_code);
    for (const auto& t : types) {
        std::wstring name;
        t->get_display_name(name);
        add_choice(view_type_code, name);
    }
    const int n = int(types.size());
    const viewport_pointer v = current_viewport();
    if (!v) {
        add_choice(view_type_code, text("PREF_HP_LAYOUT_INFO_UNKNOWN"));
        set_control_state(view_type_code, n);
        return;
    }
    for (int i = 0; i < n; ++i)
        if (hp_view_type_id(*types[std::size_t(i)]) == v->type_name) {
            set_control_state(view_type_code, i);
            show_viewport_editor(v->type_name, v);
            return;
        }
    add_choice(view_type_code, text("PREF_HP_LAYOUT_INFO_UNKNOWN"));
    set_control_state(view_type_code, n);
    show_viewport_editor(L"", v);
}

// Editors are cached by id and created as modeless children of this window. A failed creation is
// not cached, so it is tried again on the next call.
hanging_protocol_layout_info_wnd::editor_pointer
hanging_protocol_layout_info_wnd::get_viewport_editor(const std::wstring& view_type_id)
{
    if (const auto it = viewport_editors.find(view_type_id); it != viewport_editors.end())
        return it->second;
    const auto type = find_view_type(view_type_id);
    if (!type)
        return nullptr;
    editor_pointer editor;
    type->create_hp_viewport_wnd(editor);
    if (!editor || !editor->create_modeless(std::static_pointer_cast<page_window>(shared_from_this()), 0, 0))
        return nullptr;
    viewport_editors[view_type_id] = editor;
    return editor;
}

// Makes sure the editor for the id exists, then shows only that one and hides the rest. A viewport
// that is still unknown hides them all and shows the message and reset button instead. The edit
// carries the layout, the viewer count, the viewport and the site flag. It also carries the
// protocol's personal and site titles and sets when the grandparent is a hanging protocol editor.
void hanging_protocol_layout_info_wnd::show_viewport_editor(const std::wstring& view_type_id,
                                                            const viewport_pointer& viewport)
{
    get_viewport_editor(view_type_id);
    const bool unreadable = std::dynamic_pointer_cast<db::hp_unknown_viewport_base<wchar_t>>(viewport) != nullptr;
    // The protocol editor is the parent of the layout editor, this window's
    // parent.
    const std::shared_ptr<base_wnd> frame = get_parent();
    const auto protocol =
        std::dynamic_pointer_cast<hanging_protocol_wnd>(frame ? frame->get_parent() : std::shared_ptr<base_wnd>());
    for (const auto& [id, editor] : viewport_editors) {
        if (!editor)
            continue;
        if (id == view_type_id && !unreadable) {
            editor->show(true, false);
            graphics::hp_viewport_edit edit;
            edit.layout = layout;
            edit.number = monitor_count;
            edit.viewport = viewport;
            edit.site_only = site_flag;
            if (protocol) {
                edit.personal_label = protocol->get_user_title();
                edit.personal_set = protocol->get_user_set();
                edit.site_label = protocol->get_site_title();
                edit.site_set = protocol->get_site_set();
            }
            editor->set_viewport(std::move(edit));
        } else {
            editor->show(false, false);
        }
    }
    show_control(message_code, unreadable);
    show_control(reset_code, unreadable);
    if (unreadable)
        set_control_text(message_code, text("PREF_HP_LAYOUT_INFO_ERR_PLUG_VERSION"));
    place_viewport_editor();
}

// The "unknown" choice and out-of-range indexes change nothing. Choosing the cell's own type keeps
// its settings. Any other type replaces the cell with a new viewport, and the same cell is picked
// again to refresh the menu and editor.
void hanging_protocol_layout_info_wnd::on_view_type_chosen(int index)
{
    set_control_state(view_type_code, index);
    if (!current_monitor || selected_cell == -1)
        return;
    const auto types = view_types();
    if (index < 0 || index >= int(types.size()))
        return;
    viewport_pointer fresh;
    types[std::size_t(index)]->create_hp_viewport(fresh);
    const viewport_pointer cell = current_viewport();
    if (fresh && cell && cell->type_name == fresh->type_name)
        return;
    const int c = current_monitor->get_columns();
    const int row = selected_cell / c;
    current_monitor->set_viewport(row, selected_cell - c * row, fresh);
    select_cell(selected_cell);
}

// Replaces the cell with a new default viewport of its type name. For an unknown viewport this
// means the kept bytes are dropped. Nothing changes when the type is not installed.
void hanging_protocol_layout_info_wnd::reset_viewport()
{
    if (!current_monitor || selected_cell == -1)
        return;
    const viewport_pointer cell = current_viewport();
    const auto type = cell ? find_view_type(cell->type_name) : nullptr;
    if (!type)
        return;
    viewport_pointer fresh;
    type->create_hp_viewport(fresh);
    if (!fresh)
        return;
    const int c = current_monitor->get_columns();
    const int row = selected_cell / c;
    current_monitor->set_viewport(row, selected_cell - c * row, fresh);
    show_viewport_editor(fresh->type_name, fresh);
}

} // namespace vemi
