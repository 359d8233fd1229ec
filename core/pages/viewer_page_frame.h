#pragma once

#include <memory>

namespace vemi {

class page;
namespace graphics {
class view_layout;
}

// What the main window of a viewer page answers to the windows it holds and
// to the commands that work on the current page: the page it shows and the
// page's view layout.  The window that implements it is found among a
// window's ancestors (or behind a page's main window) by a cast.  GUI thread
// only.
class viewer_page_frame
{
public:
    virtual ~viewer_page_frame() = default;
    // The page the window shows; empty when it has gone.
    virtual std::shared_ptr<page> get_frame_page() = 0;
    // The page's view layout; empty when it has none.
    virtual std::shared_ptr<graphics::view_layout> get_frame_view_layout() = 0;
};

} // namespace vemi
