#pragma once

#include "gui/choice_popup.h"
#include "gui/gui_dialog.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

class gui_check_box;
class gui_color_button;
class gui_combo_box;
class gui_edit_box;
class gui_group;
class gui_radio_button;

// The kinds of controls the editors' templates hold.
enum class editor_control_kind
{
    edit,    // gui_edit_box
    button,  // gui_button
    check,   // gui_check_box (owner-drawn)
    radio,   // gui_radio_button (owner-drawn)
    group,   // gui_group, caption in bold
    label,   // gui_static
    chooser, // gui_combo_box that opens a popup of choices
    colour,  // gui_color_button
};

// One control of an editor: the code its logic window names it by, its
// dialog id, its kind and the key of its text (null: none).
struct editor_control
{
    int code = 0;
    int id = 0;
    editor_control_kind kind = editor_control_kind::label;
    const char* text_key = nullptr;
};

class editor_dialog;

// What an editor dialog tells its window side.  GUI thread.
class editor_dialog_client
{
public:
    virtual ~editor_dialog_client();
    // A command of a control of the table, after the control's own
    // processing (a check box has toggled already).
    virtual void on_control_command(int code, int notification) = 0;
    // Enter (IDOK without a control of the table answering to id 1).
    virtual void on_enter() = 0;
    // Escape, the Cancel button or the close box.
    virtual void on_escape() = 0;
    // After the controls were dressed, before the logic window's on_init.
    virtual void on_dialog_ready(editor_dialog&) {}
};

// The dialog of an editor, built from a template and a table of its
// controls: each control of the table is attached by its id, dressed in the
// theme's look, and reached by its code.  Commands go to the client.
// GUI thread.
class editor_dialog : public gui_dialog
{
public:
    editor_dialog(int template_id, std::vector<editor_control> controls, editor_dialog_client& client);
    ~editor_dialog() override;

    const std::vector<editor_control>& table() const { return m_table; }
    const editor_control* find_code(int code) const;

    // The control of a code (null when the table has none, or it is gone).
    platform::window* control(int code);
    gui_edit_box* edit(int code);
    gui_check_box* check(int code);
    gui_radio_button* radio(int code);
    gui_combo_box* chooser(int code);
    gui_color_button* colour(int code);
    // The code of the control that has the keyboard focus, -1 when none.
    int focused_code() const;

    // Shows `entries` as a popup right-aligned to the chooser's right edge
    // and centred on its middle, commands 46000 + index.  The chosen index,
    // -1 when dismissed.
    int track_choices(int code, const std::vector<std::wstring>& entries);

    platform::lresult on_message(platform::message& msg) override;

    static constexpr int first_choice_command = first_choice_popup_command;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override;
    void on_cancel() override;

private:
    std::vector<editor_control> m_table;
    std::vector<std::unique_ptr<platform::window>> m_windows; // by table row
    editor_dialog_client& m_client;
    int row_of_code(int code) const;
    int row_of_id(int id) const;
};

} // namespace vemi
