#pragma once

#include "gui/bitmap.h"
#include "gui/raster_image.h"

namespace vemi {

// The program's one bitmap implementation, on the platform bitmap.  Saves
// BMP (type 1), JPEG at quality 100 (type 2) and PNG (type 4).
class bitmap_mfc final : public raster_backed<bitmap, 100, true>
{
public:
    using raster_backed::raster_backed;
    std::shared_ptr<bitmap> clone() override;
};

} // namespace vemi
