#pragma once

#include "gui/wnd.h"

#include <list>
#include <memory>

namespace vemi {

class print_controller;
class print_wnd;
namespace graphics {
class container_wnd;
}

// The options window a print controller shows inside the print window (its
// parent): it reads the source container and fills the print window.  GUI
// thread only.
class print_option_wnd : public wnd
{
public:
    using container_list = std::list<std::shared_ptr<graphics::container_wnd>>;

    using wnd::wnd;
    ~print_option_wnd() override;

    // The print window this window was created in, or empty.
    std::shared_ptr<print_wnd> get_print_wnd() const;
    // What the print window answers (empty or nothing without one).
    virtual std::shared_ptr<print_controller> get_print_controller() const;
    virtual std::shared_ptr<graphics::container_wnd> get_source_container() const;
    virtual void get_layout_containers(container_list& out) const;
    // Called by the print window once this window exists.
    virtual void initialize() = 0;
};

} // namespace vemi
