/*
 * Binds the dc's painter to a bitmap's image for the dc's whole life. The painter begins in either
 * constructor and ends in the destructor, and m_target names the bitmap drawn into.
 */
#include "platform/memory_dc.h"

#include "platform/bitmap_qt.h"
#include "platform/dc_qt.h"

namespace vemi::platform {

memory_dc::memory_dc(int width, int height)
    : dc(std::make_unique<impl>()), m_own(width, height, pixel_format::bgra32_premultiplied), m_target(&m_own)
{
    QImage& image = qt::image_of(m_own);
    // A null image (a side below 1) gets no fill.
    if (!image.isNull())
        image.fill(Qt::black);
    native().begin(image);
}

memory_dc::memory_dc(bitmap& target) : dc(std::make_unique<impl>()), m_target(&target)
{
    native().begin(qt::image_of(target));
}

memory_dc::~memory_dc()
{
    native().end(); // the painter ends before its image goes
}

bitmap& memory_dc::target() { return *m_target; }
const bitmap& memory_dc::target() const { return *m_target; }

} // namespace vemi::platform
