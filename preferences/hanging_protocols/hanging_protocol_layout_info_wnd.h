#pragma once

#include "core/pages/monitor_config.h"
#include "gui/wnd.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

namespace db {
template <typename Char>
class hp_layout_base;
template <typename Char>
class hp_monitor_base;
template <typename Char>
class hp_viewport_base;
} // namespace db
namespace graphics {
class hp_viewport_wnd;
class view_type;
} // namespace graphics

// One monitor shown by the layout editor: a copy of one of this computer's
// monitors, or a virtual viewer of "any computer".
struct hp_editor_monitor
{
    monitor_rect monitor_area;
    monitor_rect work_area;
    int active = 0;
    int index = 0;
};

// The logic of the layout information window: the layout's name and active
// flag, the viewers configuration (this computer's monitors or 1 to 6
// virtual viewers), the picked monitor's viewer settings and grid, and the
// view type and viewport of the picked cell.  Everything but the name and
// the active flag reaches the layout at once.  GUI thread.
class hanging_protocol_layout_info_wnd : public wnd
{
public:
    using layout_pointer = std::shared_ptr<db::hp_layout_base<wchar_t>>;
    using monitor_pointer = std::shared_ptr<db::hp_monitor_base<wchar_t>>;
    using viewport_pointer = std::shared_ptr<db::hp_viewport_base<wchar_t>>;
    using editor_pointer = std::shared_ptr<graphics::hp_viewport_wnd>;

    // Control codes.
    static constexpr int name_code = 9;
    static constexpr int active_code = 10;
    static constexpr int computer_code = 17; // 0 this computer, 1 any computer
    static constexpr int viewer_count_code = 20;
    static constexpr int toolbar_code = 21;
    static constexpr int info_box_code = 22;
    static constexpr int history_code = 23;
    static constexpr int rows_code = 24;
    static constexpr int columns_code = 25;
    static constexpr int invert_code = 26;
    static constexpr int settings_code = 29; // the viewer settings as one set
    static constexpr int view_type_code = 51;
    static constexpr int message_code = 52;
    static constexpr int reset_code = 53;

    hanging_protocol_layout_info_wnd(std::shared_ptr<application> app, layout_pointer layout, int site_flag);
    ~hanging_protocol_layout_info_wnd() override;

    // The editor of a view type, made (as a hidden child of this window) on
    // first use; empty when no type has that id or it makes no editor.
    virtual editor_pointer get_viewport_editor(const std::wstring& view_type_id);
    virtual void place_viewport_editor() = 0;
    virtual void set_control_state(int code, int value) = 0;
    virtual void set_control_text(int code, const std::wstring& text) = 0;
    virtual void enable_control(int code, bool enable) = 0;
    virtual int get_control_state(int code) = 0;
    virtual void get_control_text(int code, std::wstring& out) = 0;
    virtual void show_control(int code, bool show) = 0;
    virtual void clear_choices(int code) = 0;
    virtual void add_choice(int code, const std::wstring& text) = 0;
    virtual void focus_control(int code) = 0;
    virtual void redraw_monitors() = 0;
    virtual void redraw_preview() = 0;

    void on_init() override;
    void load_layout();
    void on_computer_changed();
    void set_viewer_count(int n);
    // A choice of the viewer count menu (index 0 to 5).
    void on_viewer_count_chosen(int index);
    void rebuild_monitors();
    void select_monitor(int position);
    void load_monitor_settings();
    // A click on the toolbar, info box, history or invert check box.
    void on_flag_clicked(int code);
    // A number (index 0 to 9 of "1" to "10") chosen for rows or columns.
    void on_rows_chosen(int index);
    void on_columns_chosen(int index);
    void select_cell(int cell);
    void show_viewport_editor(const std::wstring& view_type_id, const viewport_pointer& viewport);
    // A choice of the view type box (its index).
    void on_view_type_chosen(int index);
    void reset_viewport();

    // The picked cell's viewport (empty when none).
    viewport_pointer current_viewport() const;
    bool is_virtual() const { return virtual_monitors; }

    layout_pointer layout;
    int site_flag = 0;
    std::vector<hp_editor_monitor> monitors;
    bool virtual_monitors = false; // this computer's configuration is in virtual mode
    int selected_monitor = -1;
    int monitor_count = 0;
    monitor_pointer current_monitor;
    int selected_cell = 0;
    std::map<std::wstring, editor_pointer> viewport_editors;

protected:
    std::wstring text(const char* key) const;
    std::vector<std::shared_ptr<graphics::view_type>> view_types() const;
    std::shared_ptr<graphics::view_type> find_view_type(const std::wstring& id) const;
    // Fills empty cells and converts readable unknown viewports.
    void fill_cells();
};

// The id of a view type.
std::wstring hp_view_type_id(graphics::view_type& type);

} // namespace vemi
