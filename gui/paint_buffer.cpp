/*
 * Lends one reusable bitmap to one painter at a time, making a new one only when the width changes
 * or the height grows.
 */
#include "gui/paint_buffer.h"

#include "platform/bitmap.h"

namespace vemi {

paint_buffer::paint_buffer() = default;
paint_buffer::~paint_buffer() = default;

platform::bitmap* paint_buffer::lend(int width, int height)
{
    if (m_lent || width < 1 || height < 1)
        return nullptr;
    // Example: with 300x40 kept, asking 300x20 reuses it, while asking 300x60 or 280x20 replaces
    // it.
    if (!m_pixels || m_pixels->width() != width || m_pixels->height() < height)
        m_pixels = std::make_unique<platform::bitmap>(width, height, platform::pixel_format::bgra32_premultiplied);
    if (m_pixels->width() != width) // no image could be made
        return nullptr;
    m_lent = true;
    return m_pixels.get();
}

void paint_buffer::give_back() { m_lent = false; }

void paint_buffer::release()
{
    // A bitmap that is lent is kept until it is given back.
    if (!m_lent)
        m_pixels.reset();
}

} // namespace vemi
