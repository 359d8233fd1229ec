#pragma once

#include <memory>

namespace vemi::graphics {

class driver_context;
class renderer;

// What a caller hands a renderer for one cell and what item prepare receives.
struct render_request
{
    std::shared_ptr<driver_context> context;
    std::shared_ptr<graphics::renderer> renderer;
    // The cell's rectangle in target pixels.
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    // The cursor relative to the cell's top-left corner in pixels; the largest
    // double when it is not over the target; 0 from callers without a cursor.
    double cursor_x = 0;
    double cursor_y = 0;
};

} // namespace vemi::graphics
