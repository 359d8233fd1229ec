#pragma once

#include "platform/control.h"
#include "platform/window.h"

namespace vemi {

class gui_date_control;

// The date control's calendar pop-up: a frameless pop-up window owned by the
// control, holding a month calendar (id 1234).  A day chosen in the calendar
// becomes the control's date (indicator 1, the owner notified, the focus
// back on the control) and the pop-up closes by the Escape it posts itself;
// Escape, or the focus or activation leaving it, closes it unchanged.  GUI
// thread.
class gui_populate_date_wnd : public platform::window
{
public:
    static constexpr int calendar_id = 1234;

    explicit gui_populate_date_wnd(gui_date_control* owner);
    ~gui_populate_date_wnd() override;

    // The month calendar; it hands its Escape and focus changes to the pop-up.
    class calendar_control : public platform::control
    {
    public:
        explicit calendar_control(gui_populate_date_wnd& popup) : m_popup(popup) {}
        platform::lresult on_message(platform::message& msg) override;

    private:
        gui_populate_date_wnd& m_popup;
    };

    platform::lresult on_message(platform::message& msg) override;

    calendar_control calendar{*this};
    gui_date_control* owner;
    int open = 1;

private:
    // Closes the pop-up unless the focus went to it or into it.
    void focus_left(platform::window_handle gaining);
    void date_chosen();
};

} // namespace vemi
