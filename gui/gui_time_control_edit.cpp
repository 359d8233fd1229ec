/*
 * Keeps a time_field_editor and the edit window in step. Each operation pulls the window's text
 * and selection into the editor (read_window), lets the editor change them, then pushes them back
 * (write_window), so the field rules live only in the editor. A click selects the field under it,
 * left and right arrows move between fields, and characters go to the editor; a change notifies
 * the owner, and other input is swallowed. Focus reported through the reflected command starts
 * editing at field 0.
 */
#include "gui/gui_time_control_edit.h"

#include "gui/gui_time_control.h"
#include "platform/control_messages.h"
#include "platform/input.h"

#include <cstdint>

namespace vemi {

namespace wm = platform::wm;

gui_time_control_edit::gui_time_control_edit(gui_time_control& owner) : m_owner(owner) {}

void gui_time_control_edit::compute_fields()
{
    editor.compute_fields();
}

void gui_time_control_edit::set_text(const std::wstring& text)
{
    editor.set_text(text);
    // Text of two characters or fewer goes only to the editor; the window is written only when its
    // text differs from the editor's.
    if (text.size() > 2 && is_window() && platform::window::get_text() != editor.text)
        platform::window::set_text(editor.text);
}

void gui_time_control_edit::read_window()
{
    if (!is_window())
        return;
    editor.text = platform::window::get_text();
    std::uint32_t start = 0, end = 0;
    // get_sel writes the selection's start and end through the two pointers.
    send_message(platform::em::get_sel, platform::wparam(&start), platform::lparam(&end));
    editor.selection_start = int(start);
    editor.selection_end = int(end);
}

void gui_time_control_edit::write_window()
{
    if (!is_window())
        return;
    if (platform::window::get_text() != editor.text)
        platform::window::set_text(editor.text);
    // Scrolling the caret keeps the selected field in view.
    send_message(platform::em::set_sel, platform::wparam(editor.selection_start), editor.selection_end);
    send_message(platform::em::scroll_caret, 0, 0);
}

int gui_time_control_edit::current_field()
{
    read_window();
    editor.compute_fields();
    return editor.current_field();
}

int gui_time_control_edit::field_at(int x, int y)
{
    const platform::lresult r = send_message(platform::em::char_from_pos, 0, platform::make_lparam(x, y));
    // char_from_pos answers the character index in its low word; the editor maps that index to a
    // field, or to -1 for none.
    return editor.field_at(int(r & 0xFFFF));
}

void gui_time_control_edit::select_field(int field)
{
    read_window();
    editor.select_field(field);
    write_window();
}

void gui_time_control_edit::start_editing(int field)
{
    read_window();
    editor.start_editing(field);
    write_window();
}

platform::lresult gui_time_control_edit::on_message(platform::message& msg)
{
    namespace vk = platform::input::vk;
    switch (msg.number) {
    case wm::reflect_base + wm::command:
        if (platform::command_code(msg) == platform::en::set_focus) {
            m_owner.repaint();
            start_editing(0);
        }
        // The owner hears of the focus too (its frame follows it).
        return control::on_message(msg);
    case wm::left_button_down: {
        // The window and editor are synced and the value shown before the hit test, so field_at
        // measures against the text just written back.
        read_window();
        editor.compute_fields();
        editor.show_value();
        write_window();
        const int f = field_at(msg.position.x, msg.position.y);
        // A click outside every field is swallowed without taking focus, so the default handler
        // never places the caret.
        if (f == -1)
            return 0;
        if (platform::get_focus() != handle())
            set_focus();
        select_field(f);
        return 0; // the caret is never placed inside a field
    }
    case wm::left_button_double_click:
    case wm::middle_button_down:
    case wm::middle_button_double_click:
    case wm::right_button_down:
    case wm::right_button_double_click:
    case wm::context_menu:
    case wm::paste:
        return 0;
    case wm::key_down:
        // msg.w holds the virtual key; only the arrows reach the editor.
        if (msg.w == platform::wparam(vk::left) || msg.w == platform::wparam(vk::right)) {
            read_window();
            editor.key_down(int(msg.w));
            write_window();
        }
        return 0; // every other key is swallowed
    case wm::char_: {
        read_window();
        // The message's decoded character is used when present, otherwise the raw wparam.
        const bool changed = editor.character(wchar_t(msg.character ? msg.character : char32_t(msg.w)));
        write_window();
        // The owner hears only of characters the editor accepted as a change.
        if (changed)
            m_owner.notify_owner();
        return 0;
    }
    default:
        return control::on_message(msg);
    }
}

} // namespace vemi
