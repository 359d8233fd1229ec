#pragma once

#include <cstdint>
#include <memory>

namespace vemi::graphics {

class annotation;
class driver;
class render_info;

// Drawing steps the 2D annotation kinds share.  GUI thread only.

// Makes `colour` (red in the lowest byte, alpha in the highest) current.
void set_annotation_colour(driver& d, std::uint32_t colour);

// Draws every line element of `a` that maps to the scene in its line colour
// with its pen width; answers 1 when every element was drawn.
int draw_line_elements(annotation& a, const std::shared_ptr<driver>& d, render_info& info);

// When `a` is selected by the renderer being drawn, its selected segments
// and its handles; with `handles_while_creating` the handles also while `a`
// is being created.
void draw_selection_and_handles(annotation& a, const std::shared_ptr<driver>& d, render_info& info,
                                int handles_while_creating);

} // namespace vemi::graphics
