#pragma once

#include "platform/geometry.h"

#include <memory>

namespace vemi {

namespace platform {
class dc;
class memory_dc;
} // namespace platform

class paint_buffer;

// Double buffering for painting code: draw into dc(), in the target's
// logical coordinates; on destruction the picture is copied to the target
// at the rectangle (when copy_back is set).  On a printing dc the memdc
// draws straight into the target and copies nothing.  GUI thread.
class memdc
{
public:
    // `area`: the rectangle (logical coordinates) or null for the target's
    // clip box.  `fill_background`: the rectangle starts in the target's
    // background colour.  An empty rectangle allocates no pixels and
    // draws nothing.  `reuse`: pixels kept between repaints to draw into
    // when free (then they are not cleared: the rectangle starts with what
    // was drawn there last, unless `fill_background`); else the memdc makes
    // its own.
    memdc(platform::dc& target, bool copy_back, const platform::rect* area, bool fill_background,
          paint_buffer* reuse = nullptr);
    ~memdc();
    memdc(const memdc&) = delete;
    memdc& operator=(const memdc&) = delete;

    platform::dc& dc();
    bool is_memory() const { return m_memory != nullptr; }
    const platform::rect& area() const { return m_area; }

private:
    platform::dc& m_target;
    std::unique_ptr<platform::memory_dc> m_memory; // null when drawing straight into the target
    paint_buffer* m_lent_from = nullptr;           // the reused pixels m_memory draws into, if any
    bool m_copy_back;
    platform::rect m_area;
};

} // namespace vemi
