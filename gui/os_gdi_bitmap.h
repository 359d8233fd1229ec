#pragma once

#include "gui/bitmap.h"
#include "gui/os_object.h"
#include "gui/raster_image.h"

namespace vemi {

// The OS layer's bitmap interface on a counted object.
class OSBitmap : public OSObject, public bitmap_operations
{
protected:
    ~OSBitmap() override = default;
};

// The OS layer's bitmap: as vemi::bitmap_mfc, counted (made with count 1;
// the last release deletes it).  Saves BMP (type 1) and JPEG at quality 50
// (type 2) only.
class OSGdiBitmap final : public raster_backed<OSBitmap, 50, false>
{
public:
    using raster_backed::raster_backed;

private:
    ~OSGdiBitmap() override = default;
};

} // namespace vemi
