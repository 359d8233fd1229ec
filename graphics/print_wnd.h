#pragma once

#include "gui/wnd.h"

#include <list>
#include <memory>
#include <string>

namespace vemi {

class print_controller;
namespace graphics {
class container_wnd;
class renderer;
} // namespace graphics

// The print window: pages laid out from image boxes, sent to a printer.
// It hosts the options window of the controller it was made for and takes
// the images to print from it.  GUI thread only.
class print_wnd : public wnd
{
public:
    using container_list = std::list<std::shared_ptr<graphics::container_wnd>>;

    using wnd::wnd;
    ~print_wnd() override;

    // Runs the window modally over `parent`; answers how it ended.
    virtual int run_modal_over(const std::shared_ptr<wnd>& parent) = 0;
    // The controller the window was made for.
    virtual std::shared_ptr<print_controller> get_owner() const = 0;
    // The container printing started from (empty when none).
    virtual std::shared_ptr<graphics::container_wnd> get_source_container() const = 0;
    // Appends the containers of the page layout.
    virtual void get_layout_containers(container_list& out) const = 0;
    // Takes the part of `name` after its last "\", reads "columns.rows" and
    // gives the page layout that matrix.
    virtual void set_layout(const std::wstring& name) = 0;
    // Empties the page layout's images; with redraw shows it again from its
    // first position.
    virtual void clear_images(int redraw) = 0;
    // Appends `image` (the window's own copy); with `last`, shows the layout
    // again from its first position and lays the pages out.
    virtual void add_image(const std::shared_ptr<graphics::renderer>& image, int last) = 0;
};

} // namespace vemi
