#pragma once

namespace vemi {

// Anything that knows its size in pixels, such as the decoded data of a
// frame: the target of opened_image::get_scaled_regions.
class sized_object
{
public:
    virtual ~sized_object();
    // True with the width and height when the object has a size.
    virtual bool get_size(int& width, int& height) const = 0;
};

} // namespace vemi
