#pragma once

#include "platform/bitmap.h"
#include "platform/dc.h"

namespace vemi::platform {

// A device context over pixels in memory: either its own 32-bit premultiplied
// image (opaque black at first) or a bitmap lent to it.  What it draws is in
// the bitmap at once; lock the bitmap to read it.
class memory_dc : public dc
{
public:
    // Its own image of width x height device pixels (none when a side is below 1).
    memory_dc(int width, int height);
    // Draws into target, which must outlive this dc.  Other dcs and graphics
    // may draw into target meanwhile: they share one painter, each with its
    // own origins and clip.
    explicit memory_dc(bitmap& target);
    ~memory_dc() override;

    // The bitmap drawn into (its own, or the one lent).
    bitmap& target();
    const bitmap& target() const;

private:
    bitmap m_own;
    bitmap* m_target;
};

} // namespace vemi::platform
