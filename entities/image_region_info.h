#pragma once

#include <cstdint>
#include <list>
#include <memory>

namespace vemi {

class image_region;

// The calibration regions of an opened image (dicom/data/image_region.h)
// for an image of width x height pixels.  Owned by the image's information
// and reached through opened_image, which guards it with its info lock: the
// regions are replaced (never changed in place) under that lock, so a region
// object once handed out stays as it was.
class image_region_info
{
public:
    virtual ~image_region_info();

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::list<std::shared_ptr<image_region>> regions;
};

// True when `a` and `b` are the same object or every field matches.
bool regions_equal(const image_region& a, const image_region& b);

} // namespace vemi
