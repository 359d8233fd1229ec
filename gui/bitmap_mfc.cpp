#include "gui/bitmap_mfc.h"

#include "platform/bitmap.h"

namespace vemi {

bitmap::~bitmap() = default;

std::shared_ptr<bitmap> bitmap_mfc::clone()
{
    return std::make_shared<bitmap_mfc>(m_raster.copy_image());
}

} // namespace vemi
