/*
 * Draws an annotation's line elements, then either its selection or its creation handles, through
 * a driver. Each image point is mapped to world space with the render_info's renderer, and packed
 * 32-bit colours are split into bytes for the driver.
 */
#include "graphics/annotations/annotation_drawing.h"

#include "graphics/annotation.h"
#include "graphics/annotation_line_element.h"
#include "graphics/driver.h"
#include "graphics/render_info.h"

namespace vemi::graphics {

void set_annotation_colour(driver& d, std::uint32_t colour)
{
    // The lowest byte goes first and the highest last: 0x80FF0000 passes (0, 0, 255, 128).
    d.set_color_bytes(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF),
                      int(colour >> 24));
}

int draw_line_elements(annotation& a, const std::shared_ptr<driver>& d, render_info& info)
{
    const std::shared_ptr<renderer>& r = info.get_renderer();
    if (!d)
        return 0;
    std::uint32_t line = 0;
    a.get_line_colour(line);
    const double pen = a.get_pen_width(r);
    set_annotation_colour(*d, line);
    d->set_line_width(pen);
    // Answers 0 if any element failed to map, but the elements that did map are still drawn.
    int all = 1;
    for (int i = 0; i < a.get_line_element_count(); ++i) {
        const annotation_line_element* e = a.get_line_element(i);
        point3 start;
        point3 end;
        if (!a.image_to_world(r, e->start, start) || !a.image_to_world(r, e->end, end)) {
            all = 0;
            continue;
        }
        d->draw_line(info, start.x, start.y, end.x, end.y);
    }
    return all;
}

void draw_selection_and_handles(annotation& a, const std::shared_ptr<driver>& d, render_info& info,
                                int handles_while_creating)
{
    const std::shared_ptr<renderer>& r = info.get_renderer();
    if (!d)
        return;
    if (a.is_selected_by(r)) {
        a.render_selection(d, info, r);
    } else if (handles_while_creating && a.get_edit_mode() == 1) {
        std::uint32_t handle = 0;
        a.get_handle_colour(handle);
        set_annotation_colour(*d, handle);
        d->set_point_size(a.get_handle_size(r));
        for (int i = 0; i < a.get_line_element_count(); ++i) {
            const annotation_line_element* e = a.get_line_element(i);
            // Both ends of every element are drawn, so a vertex shared by joined elements is drawn
            // twice.
            for (const point3* p : {&e->start, &e->end}) {
                point3 w;
                if (a.image_to_world(r, *p, w))
                    d->draw_point(info, w.x, w.y);
            }
        }
    }
}

} // namespace vemi::graphics
