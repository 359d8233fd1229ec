#pragma once

#include "gui/gui_dialog.h"

#include <memory>
#include <span>
#include <vector>

namespace vemi {

class view_type_2D_export_dialog_wnd;
class gui_check_box;
class gui_radio_button;

enum class export_control_kind
{
    label,
    choice, // a button whose click pops up its choices
    check,
    radio,
    edit,
    button,
    group,
};

// One control of an export dialog: the logic's index, the template's id.
struct export_dialog_control
{
    int index;
    int id;
    export_control_kind kind;
};

// The dialog of an export settings window, built from its table of
// controls.  Clicks go to the window's on_control_clicked by index; a size
// edit that loses the focus, or takes Enter, is committed; Enter elsewhere
// confirms, Escape cancels.  GUI thread only.
class dial_view_type_2D_export_settings : public gui_dialog
{
public:
    ~dial_view_type_2D_export_settings() override;

    // The control of `index`; null for an index without one.
    platform::window* control(int index);
    const export_dialog_control* entry(int index) const;
    gui_check_box* check_box(int index);
    gui_radio_button* radio(int index);

    platform::lresult on_message(platform::message& msg) override;

protected:
    dial_view_type_2D_export_settings(int template_id, std::span<const export_dialog_control> table,
                                      view_type_2D_export_dialog_wnd& w);

    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override;
    void on_cancel() override;

private:
    const export_dialog_control* entry_of_id(int id) const;
    // Commits the size edit that has the focus; false when none has it.
    bool commit_focused_size_edit();

    std::span<const export_dialog_control> m_table;
    view_type_2D_export_dialog_wnd& m_window;
    std::vector<std::unique_ptr<platform::window>> m_controls; // parallel to m_table
};

// "Export Options" (template 2139).
class dial_view_type_2D_export_custom : public dial_view_type_2D_export_settings
{
public:
    static constexpr int template_id = 2139;
    explicit dial_view_type_2D_export_custom(view_type_2D_export_dialog_wnd& w);
};

// "Export Templates" (template 2138).
class dial_view_type_2D_export_template : public dial_view_type_2D_export_settings
{
public:
    static constexpr int template_id = 2138;
    explicit dial_view_type_2D_export_template(view_type_2D_export_dialog_wnd& w);
};

} // namespace vemi
