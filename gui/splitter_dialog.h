#pragma once

#include "gui/gui_dialog.h"
#include "platform/window.h"

#include <memory>

namespace vemi {

class application;

// A page dialog with a vertical splitter: over the splitter the cursor is
// "MOVE_WE"; a left press on it captures the mouse and a 2-pixel bar follows
// the pointer horizontally from the splitter's top down; the release hands
// the press and release positions to the page.  A lost capture (and, when
// asked, Escape) cancels.  The page answers where the splitter is through
// the three hooks.  GUI thread only.
class splitter_dialog : public gui_dialog
{
public:
    // `escape_cancels`: Escape ends a drag without applying it.
    splitter_dialog(int template_id, bool escape_cancels);
    ~splitter_dialog() override;

    // A left-button press at (x, y) in client pixels: starts a drag when the
    // point lies on the splitter.  True when a drag started.
    bool press(int x, int y);
    bool dragging() const { return m_dragging; }

    platform::lresult on_message(platform::message& msg) override;

protected:
    // Whether (x, y), in client pixels, lies on the splitter.
    virtual bool on_splitter(int x, int y) const = 0;
    // The y where the bar starts.
    virtual int splitter_top() const = 0;
    // Applies a drag from `press_x` to `release_x`.
    virtual void finish_splitter_drag(int press_x, int release_x) = 0;
    // The application whose cursor manager has "MOVE_WE" (may be empty).
    virtual std::shared_ptr<application> splitter_application() const = 0;

private:
    void end_drag();

    bool m_escape_cancels;
    bool m_dragging = false;
    int m_press_x = 0;
    platform::window m_tracker; // the moving bar while dragging
};

} // namespace vemi
