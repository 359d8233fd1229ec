#pragma once

#include "gui/gui_dialog.h"
#include "platform/window.h"

namespace vemi {

class oviewer_page_wnd;

// The dialog of the viewer page window (template 2022): black behind the
// parts, and the splitter at the info box's left edge: over it the cursor
// is "MOVE_WE"; a press captures the mouse, a 2-pixel bar follows the
// pointer horizontally from the splitter's top down, and the release
// applies the new width (Escape or a lost capture cancels).  GUI thread
// only.
class dial_viewer_page_type : public gui_dialog
{
public:
    static constexpr int template_id = 2022;

    explicit dial_viewer_page_type(oviewer_page_wnd& window);
    ~dial_viewer_page_type() override;

    // A left-button press at (x, y) in client pixels: starts a drag when the
    // point lies on the splitter.  True when a drag started.
    bool press(int x, int y);
    bool dragging() const { return m_dragging; }

    platform::lresult on_message(platform::message& msg) override;

protected:
    bool on_init_dialog() override;

private:
    void end_drag();

    oviewer_page_wnd& m_window;
    bool m_dragging = false;
    int m_press_x = 0;
    platform::window m_tracker; // the moving bar while dragging
};

} // namespace vemi
