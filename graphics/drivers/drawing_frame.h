#pragma once

// Internal to the driver: the common frame of every primitive, picture and
// text.

#include "graphics/drivers/device_frame.h"
#include "graphics/drivers/ocontext_gdi.h"
#include "platform/graphics.h"
#include "platform/memory_dc.h"

namespace vemi::graphics {

// Runs draw(graphics, scale) with a fresh graphics on the context's back
// buffer, transformed by the device frame of `info` (x extra, x the y-flip);
// nothing without a context or back buffer, or when the transform draws
// nothing.  No graphics state outlives the call.
template <class Draw>
void draw_in_frame(ocontext_gdi* c, const render_info& info, const matrix4* extra, bool flip_y, Draw&& draw)
{
    if (!c || !c->back_buffer())
        return;
    const auto frame = compose_device_frame(c->viewport.data(), info, extra, flip_y);
    if (!frame)
        return;
    platform::graphics g(*c->back_buffer());
    g.set_transform(frame->transform);
    draw(g, frame->scale);
}

} // namespace vemi::graphics
