#pragma once

#include "gui/splitter_dialog.h"

namespace vemi {

class oviewer_page_wnd;

// The dialog of the viewer page window (template 2022): black behind the
// parts, and the splitter at the info box's left edge: over it the cursor
// is "MOVE_WE"; a press captures the mouse, a 2-pixel bar follows the
// pointer horizontally from the splitter's top down, and the release
// applies the new width (Escape or a lost capture cancels).  GUI thread
// only.
class dial_viewer_page_type : public splitter_dialog
{
public:
    static constexpr int template_id = 2022;

    explicit dial_viewer_page_type(oviewer_page_wnd& window);
    ~dial_viewer_page_type() override;

protected:
    bool on_init_dialog() override;
    bool on_splitter(int x, int y) const override;
    int splitter_top() const override;
    void finish_splitter_drag(int press_x, int release_x) override;
    std::shared_ptr<application> splitter_application() const override;

private:
    oviewer_page_wnd& m_window;
};

} // namespace vemi
