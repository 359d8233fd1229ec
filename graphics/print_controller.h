#pragma once

#include "core/object.h"

#include <memory>

namespace vemi {

class print_option_wnd;
class print_wnd;
namespace platform {
class bitmap;
}
namespace graphics {
class container_controller_type;
class container_wnd;
class renderer;
} // namespace graphics

// What a view type offers the printing of its containers: whether a
// container can be printed, the print run itself, the options window shown
// in the print window and the controller type that fills the print layout.
// One controller per view type, shared by its containers.  GUI thread only.
class print_controller : public base
{
public:
    explicit print_controller(std::shared_ptr<application> app);
    ~print_controller() override;

    // 1 when `container` can be printed now.
    virtual int can_print(const std::shared_ptr<graphics::container_wnd>& container) = 0;
    // Prints from `container` (the source); 0 when no print window came.
    virtual int print(const std::shared_ptr<graphics::container_wnd>& container) = 0;
    // A new options window (without its dialog) for the print window.
    virtual std::shared_ptr<print_option_wnd> create_option_wnd() = 0;
    // The controller type the print window builds its layout containers
    // with; empty when none.
    virtual std::shared_ptr<graphics::container_controller_type> get_controller_type() = 0;
    // 1 when the print window keeps a strip free at its left for the view
    // type (none by default).
    virtual int wants_left_strip() { return 0; }
    // 1 when the user may not change the page layout (never by default).
    virtual int is_layout_fixed() { return 0; }
    // The view type's own picture of `image` for a cell of width x height
    // device pixels at `dpi_ratio` printer pixels a screen pixel; empty: the
    // print window draws the cell itself (the default).
    virtual std::shared_ptr<platform::bitmap> render_image(const std::shared_ptr<print_wnd>& /*window*/,
                                                           const std::shared_ptr<graphics::renderer>& /*image*/,
                                                           int /*width*/, int /*height*/, double /*dpi_ratio*/,
                                                           int /*flag*/)
    {
        return nullptr;
    }
};

} // namespace vemi
