#pragma once

#include "gui/date_time_field.h"
#include "gui/gui_time_control_edit.h"

#include <memory>
#include <string>

namespace vemi {

class bitmap;

// A themed time-of-day field: the inner gui_time_control_edit (id 1234)
// shows the time (held in edit().editor.value on 1899-12-30) in the user's
// clock layout and is edited field by field; with `show_indicator` an
// indicator icon at its left end switches the time criterion (0, 1, 2) with
// a click.  Every change made with the keyboard is announced to the parent
// with WM_COMMAND (id, BN_CLICKED) and lParam 0 while `pressed_item` is 2000.
// Attach it to a BS_OWNERDRAW button with subclass(); its skin comes from its
// gui_dialog's part.  GUI thread.
class gui_time_control : public date_time_field
{
public:
    // The edit's value is the current local time of day.
    gui_time_control();
    ~gui_time_control() override;

    // Makes the edit once the control's window exists and shows the value.
    void create_edit() override;
    // Keeps the hour, minute and second of `t` on 1899-12-30 and shows them
    // as formatted.
    void set_time(const core::date_time& t);
    void set_indicator(int value);
    virtual void set_text(const std::wstring& text);
    // 1000 on the shown indicator (shifted by the border pixels), else -1.
    int hit_test(int x, int y) const;
    platform::lresult on_message(platform::message& msg) override;

    gui_time_control_edit& edit() { return m_edit; }

protected:
    platform::window& inner_edit() override { return m_edit; }
    void build_skin_from_part(gui_theme_dialog& part) override;

private:
    gui_time_control_edit m_edit{*this};
};

} // namespace vemi
