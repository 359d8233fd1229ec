#pragma once

#include "gui/gui_dialog.h"
#include "platform/window.h"

namespace vemi {

class odatabase_page_type_wnd;

// The dialog of the database page window (template 1108): a dark
// RGB(30, 30, 30) background, not erased while the current source has an
// area, and the splitter between source bar and area: a press in the band
// captures the mouse, a 2-pixel bar over the page follows the pointer
// horizontally, and the release applies the new width.  GUI thread only.
class dial_database_page_type : public gui_dialog
{
public:
    static constexpr int template_id = 1108;

    explicit dial_database_page_type(odatabase_page_type_wnd& window);
    ~dial_database_page_type() override;

    // A left-button press at (x, y) in client pixels: starts a splitter drag
    // when the point lies in the band.  True when a drag started.
    bool press(int x, int y);
    bool dragging() const { return m_dragging; }

    platform::lresult on_message(platform::message& msg) override;

protected:
    bool on_init_dialog() override;

private:
    void end_drag();

    odatabase_page_type_wnd& m_window;
    bool m_dragging = false;
    int m_press_x = 0;
    platform::window m_tracker; // the moving bar while dragging
};

} // namespace vemi
