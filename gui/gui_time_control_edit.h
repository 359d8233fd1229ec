#pragma once

#include "gui/time_field_editor.h"
#include "platform/control.h"

#include <string>

namespace vemi {

class gui_time_control;

// The time control's inner edit (id 1234): one time of day edited field by
// field through a time_field_editor.  The selection always covers one field;
// digits and A / P are the only input, the left and right arrows move between
// fields, a click selects the field under it, and every other key,
// character, double click, middle or right click and paste is swallowed.
// Every change of the time is announced through the owner's notify_owner.
// GUI thread.
class gui_time_control_edit : public platform::control
{
public:
    explicit gui_time_control_edit(gui_time_control& owner);

    // The field positions of the layout.
    void compute_fields();
    // The text with a two-character hour (see time_field_editor::set_text).
    virtual void set_text(const std::wstring& text);
    // The field at the selection's start; -1 for none.
    int current_field();
    // The field under a client point of the edit.
    int field_at(int x, int y);
    // Selects field i and scrolls the caret into view.
    void select_field(int field);

    platform::lresult on_message(platform::message& msg) override;

    // The layout, the value (on 1899-12-30) and the fields.  Tests may set
    // `editor.layout` before the window exists.
    time_field_editor editor{core::date_time::user_time_layout()};

private:
    // The editor takes the window's text and selection...
    void read_window();
    // ...and gives them back.
    void write_window();
    void start_editing(int field);

    gui_time_control& m_owner;
};

} // namespace vemi
