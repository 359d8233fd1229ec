#pragma once

// The dialog sides of the hanging-protocol editors: the protocol editor
// (template 2059), the criteria selection (2060), the layout editor's frame
// (2061) and its information window (2062) with the two pictures.

#include "platform/control.h"
#include "preferences/editors/editor_dialog.h"
#include "preferences/hanging_protocols/hanging_protocol_criteria_selection_wnd.h"
#include "preferences/hanging_protocols/hanging_protocol_layout_info_wnd.h"
#include "preferences/hanging_protocols/hanging_protocol_layout_wnd.h"
#include "preferences/hanging_protocols/hanging_protocol_wnd.h"
#include "preferences/hanging_protocols/hp_layout_pictures.h"

#include <array>
#include <functional>
#include <memory>

namespace vemi {

class gui_datagrid;
class gui_button_group;

// An editor dialog with up to two grids and two button groups of its own,
// and hooks the window side uses for the messages of those.
class hp_editor_dialog final : public editor_dialog
{
public:
    hp_editor_dialog(int template_id, std::vector<editor_control> controls, editor_dialog_client& client);
    ~hp_editor_dialog() override;

    platform::lresult on_message(platform::message& msg) override;

    std::array<std::unique_ptr<gui_datagrid>, 2> grids;
    std::array<std::unique_ptr<gui_button_group>, 2> groups;
    // Offered every message first; true when handled (answers 0).
    std::function<bool(platform::message&)> before;
    // After the dialog painted its background.
    std::function<void(platform::dc&)> after_erase;
};

class hanging_protocol_criteria_selection_wnd_mfc final : public hanging_protocol_criteria_selection_wnd,
                                                          public editor_dialog_client
{
public:
    static constexpr int template_id = 2060;
    using hanging_protocol_criteria_selection_wnd::hanging_protocol_criteria_selection_wnd;
    ~hanging_protocol_criteria_selection_wnd_mfc() override;

    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
    hp_editor_dialog* dialog() const { return m_dialog && m_dialog->handle() ? m_dialog.get() : nullptr; }
    gui_datagrid* grid() const;

    void set_control_text(int code, const std::wstring& text) override;
    void get_selected_rows(std::vector<int>& out) override;

    void on_dialog_ready(editor_dialog& d) override;
    void on_control_command(int code, int notification) override;
    void on_enter() override { on_ok(); }
    void on_escape() override { end_modal(0); }

private:
    std::unique_ptr<hp_editor_dialog> m_dialog;
};

class hanging_protocol_wnd_mfc final : public hanging_protocol_wnd, public editor_dialog_client
{
public:
    static constexpr int template_id = 2059;
    using hanging_protocol_wnd::hanging_protocol_wnd;
    ~hanging_protocol_wnd_mfc() override;

    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
    hp_editor_dialog* dialog() const { return m_dialog && m_dialog->handle() ? m_dialog.get() : nullptr; }
    gui_datagrid* criteria_grid() const;
    gui_datagrid* layouts_grid() const;

    void refresh_criteria() override;
    void get_selected_criteria(std::vector<int>& out) override;
    void refresh_layouts() override;
    void get_selected_layouts(std::vector<int>& out) override;
    void select_layout_row(int row) override;
    void set_control_state(int code, int state) override;
    void set_control_text(int code, const std::wstring& text) override;
    void enable_control(int code, bool enable) override;
    int get_control_state(int code) override;
    void get_control_text(int code, std::wstring& out) override;

    void on_dialog_ready(editor_dialog& d) override;
    void on_control_command(int code, int notification) override;
    void on_enter() override { on_ok(); }
    void on_escape() override { on_cancel(); }

    int value_column_key = 0;

private:
    bool on_dialog_message(platform::message& msg);
    std::unique_ptr<hp_editor_dialog> m_dialog;
};

class hanging_protocol_layout_wnd_mfc final : public hanging_protocol_layout_wnd, public editor_dialog_client
{
public:
    static constexpr int template_id = 2061;
    using hanging_protocol_layout_wnd::hanging_protocol_layout_wnd;
    ~hanging_protocol_layout_wnd_mfc() override;

    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
    hp_editor_dialog* dialog() const { return m_dialog && m_dialog->handle() ? m_dialog.get() : nullptr; }
    void on_init() override;
    void on_size(int type, double cx, double cy) override;
    void on_destroy() override;

    void on_dialog_ready(editor_dialog& d) override;
    void on_control_command(int code, int notification) override;
    void on_enter() override { on_ok(); }
    void on_escape() override { on_cancel(); }

private:
    void layout_dialog();
    int m_line_y = -1;
    std::unique_ptr<hp_editor_dialog> m_dialog;
};

class hanging_protocol_layout_info_wnd_mfc final : public hanging_protocol_layout_info_wnd, public editor_dialog_client
{
public:
    static constexpr int template_id = 2062;
    using hanging_protocol_layout_info_wnd::hanging_protocol_layout_info_wnd;
    ~hanging_protocol_layout_info_wnd_mfc() override;

    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    hp_editor_dialog* dialog() const;
    dial_hp_layout_monitors* monitors_picture() const { return m_monitors.get(); }
    dial_hp_layout_preview* grid_preview() const { return m_preview.get(); }
    void on_init() override;
    void on_size(int type, double cx, double cy) override;

    void place_viewport_editor() override;
    void set_control_state(int code, int value) override;
    void set_control_text(int code, const std::wstring& text) override;
    void enable_control(int code, bool enable) override;
    int get_control_state(int code) override;
    void get_control_text(int code, std::wstring& out) override;
    void show_control(int code, bool show) override;
    void clear_choices(int code) override;
    void add_choice(int code, const std::wstring& text) override;
    void focus_control(int code) override;
    void redraw_monitors() override;
    void redraw_preview() override;

    void on_dialog_ready(editor_dialog& d) override;
    void on_control_command(int code, int notification) override;
    void on_enter() override;
    void on_escape() override;

    // Scrolling of the content taller than the window.
    void scroll_by(int delta);
    int scroll_position() const { return m_position; }
    int largest_offset() const { return m_largest; }
    // The content's height (pixels): the template's, or more where the
    // Viewer Settings group grew to hold the viewport editor whole.
    int content_height() const { return m_content_height; }
    // The vertical scroll bar along the right edge, shown while the content
    // is taller than the window (null before the dialog exists).
    platform::control* scroll_bar() { return m_bar.is_window() ? &m_bar : nullptr; }

    // The choices of boxes 20 and 51 and their chosen index.
    struct choice_box
    {
        std::vector<std::wstring> texts;
        int chosen = -1;
    };
    choice_box viewer_counts;
    choice_box view_types_box;

private:
    choice_box* box(int code);
    bool on_dialog_message(platform::message& msg);
    void layout_dialog();
    void fit_groups_to_width();
    void move_content(int dy);
    // The Viewer Settings group's bottom for the viewport editor's needed
    // height (content coordinates while scrolled); the group grows, never
    // shrinks below its template height.
    void fit_settings_group_to_editor();
    // The largest offset, the bar's range, page, position and visibility.
    void update_scrolling();
    int bar_width() const;
    std::unique_ptr<dial_hp_layout_monitors> m_monitors;
    std::unique_ptr<dial_hp_layout_preview> m_preview;
    platform::control m_bar;
    int m_created_height = 0; // D
    int m_content_height = 0; // D, or more for the viewport editor
    int m_bottom_margin = 0;  // below the Viewer Settings group in the template
    int m_settings_bottom = 0; // the group's bottom in the template (pixels)
    int m_position = 0;
    int m_largest = 0;
};

// What scrolling the information window moves: the new position for a
// request of `delta` pixels, clamped to 0 .. largest.
int hp_scroll_target(int position, int delta, int largest);

} // namespace vemi
