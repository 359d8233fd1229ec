#pragma once

#include <list>
#include <memory>
#include <string>

namespace vemi {

class wnd;
namespace graphics {
class container_wnd;
}

// The information box of a viewer page, as its pages see it: a page window
// that shows or hides parts of itself asks the box to lay its stack out
// again.  GUI thread only.
class info_box
{
public:
    virtual ~info_box();
    virtual void layout() = 0;
    // Appends the containers of the box's viewer page: all of them, or with
    // `active_only` 1 the one of the active view.  The base has none.
    virtual void list_containers(std::list<std::shared_ptr<graphics::container_wnd>>& /*out*/, int /*active_only*/)
    {
    }
};

// A kind of page in the viewer's information box (the annotation box and
// its panels): an id unique within a box, a title for its toggle button and
// the window it makes.  GUI thread only.
class info_box_page_type
{
public:
    virtual ~info_box_page_type();
    virtual std::wstring get_id() const = 0;
    virtual std::wstring get_title() const = 0;
    // Makes the page's window, created inside `parent`; `owner` is the box
    // that shows it.  `out` stays empty when the type makes none.
    virtual void create_window(std::shared_ptr<wnd>& out, const std::shared_ptr<wnd>& parent,
                               const std::shared_ptr<info_box>& owner) = 0;
};

} // namespace vemi
