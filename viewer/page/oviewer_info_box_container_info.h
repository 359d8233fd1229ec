#pragma once

#include "core/object.h"

#include <list>
#include <memory>

namespace vemi {

class oviewer_page_wnd;
namespace graphics {
class container_wnd;
}

// What a viewer page's info box describes: the containers of the page
// window it was made for (held weakly).  GUI thread only.
class oviewer_info_box_container_info : public base
{
public:
    using container_list = std::list<std::shared_ptr<graphics::container_wnd>>;

    oviewer_info_box_container_info(std::shared_ptr<application> app, std::weak_ptr<oviewer_page_wnd> window);
    ~oviewer_info_box_container_info() override;

    // Appends the current container of every view of the page's layout.
    virtual void collect_current_containers(container_list& out);
    // Appends the current container of the view of the layout's active node.
    virtual void collect_active_container(container_list& out);

private:
    std::weak_ptr<oviewer_page_wnd> m_window;
};

} // namespace vemi
