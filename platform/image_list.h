#pragma once

#include "platform/bitmap.h"
#include "platform/geometry.h"

#include <memory>
#include <vector>

namespace vemi::platform {

class dc;

// Images of one size, drawn by index, and the drag image: one of them shown
// under the pointer in a window of its own while something is dragged.
// GUI thread.
class image_list
{
public:
    // Images of cx x cy pixels (32-bit premultiplied).
    image_list(int cx, int cy);
    ~image_list();
    image_list(const image_list&) = delete;
    image_list& operator=(const image_list&) = delete;

    int image_width() const { return m_cx; }
    int image_height() const { return m_cy; }
    int count() const { return int(m_images.size()); }

    // Adds the images of a strip: its width split into cx-wide pieces (a
    // last narrower piece is dropped).  Answers the index of the first added
    // image, -1 when the strip is empty or shorter than one image.
    int add(const bitmap& strip);
    bool remove(int index);
    // A copy of one image (no image for an index out of range).
    bitmap image(int index) const;
    // Draws the image with its alpha over what is there; false for an index
    // out of range.
    bool draw(dc& target, int index, point at) const;

    // The drag image: image `index`, with `hotspot` (image pixels) kept
    // under the pointer.  begin_drag makes it (hidden); drag_enter shows it
    // at a screen point, drag_move moves it, drag_leave hides it, end_drag
    // ends it.  Only one drag image exists at a time, so showing, moving and
    // hiding it need no list.
    bool begin_drag(int index, point hotspot);
    static bool drag_enter(point screen);
    static bool drag_move(point screen);
    static bool drag_leave();
    void end_drag();
    // The drag image's window rectangle on the screen; empty when hidden or
    // not dragging.
    static rect drag_image_rect();

private:
    int m_cx;
    int m_cy;
    std::vector<bitmap> m_images;
};

} // namespace vemi::platform
