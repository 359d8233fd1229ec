#pragma once

#include "core/values/date_time.h"
#include "gui/date_time_field.h"
#include "gui/owner_drawing.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class bitmap;
class gui_populate_date_wnd;

// One button at the right end of a date field: its place on the painted
// picture and a background and an icon per state (normal, pressed, hover,
// disabled), written by the skin builder.
struct gui_date_control_button
{
    platform::rect rect{0, 0, 24, 24};
    std::array<std::shared_ptr<bitmap>, 4> backgrounds;
    std::array<std::shared_ptr<bitmap>, 4> icons;
};

// A themed date field: a read-only inner edit (id 1234) showing `date` in the
// user's short date form, buttons at its right end (the first opens a month
// calendar pop-up) and, with `show_indicator`, an indicator icon at its left
// end that switches the date criterion on and off.  Attach it to a
// BS_OWNERDRAW button with subclass(); its skin comes from its gui_dialog's
// part.  A date chosen in the calendar is announced to the parent with
// WM_COMMAND (id, BN_CLICKED) and lParam 0 while `pressed_item` is 2000.
// Owners set `border_style` or `show_indicator`, then call rebuild_skin and
// invalidate.  GUI thread.
class gui_date_control : public date_time_field
{
public:

    gui_date_control();
    ~gui_date_control() override;

    // Makes the inner edit once the control's window exists (read-only,
    // showing the formatted date, in the control's font).
    void create_edit() override;
    // Keeps the day of `day` at 00:00:00 and shows it.
    void set_date(const core::date_time& day);
    virtual void set_text(const std::wstring& text);
    // The button under a client point (its index), else 1000 for the shown
    // indicator, else -1; rectangles are shifted by the border pixels.
    int hit_test(int x, int y) const;
    // Opens the calendar pop-up at the control's screen top-left, showing
    // `date`; a pop-up still open is closed first.
    void open_calendar();
    platform::lresult on_message(platform::message& msg) override;

    platform::control& edit_window() { return m_edit; }
    // The calendar pop-up while its window is open; null otherwise.
    gui_populate_date_wnd* open_popup() const;

    std::vector<std::unique_ptr<gui_date_control_button>> buttons;
    core::date_time date;
    // tracking, hover and the button under the pointer (hover_item)
    owner_drawing::hover_state pointer;

protected:
    platform::window& inner_edit() override { return m_edit; }
    // The buttons by state.
    void draw_on_top(platform::dc& d, int b, bool enabled, unsigned item_state) override;
    void build_skin_from_part(gui_theme_dialog& part) override;

private:

    platform::control m_edit;
    std::unique_ptr<gui_populate_date_wnd> m_popup;
};

} // namespace vemi
