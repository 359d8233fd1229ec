#pragma once

#include "gui/bitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vemi {

class OSGdiBitmap;

// Makers of bitmaps; each answers an empty pointer on failure (with a line
// on the standard error stream for a missing or corrupt resource).

// Kind 1 or 3: 32-bit premultiplied; kind 2: 24-bit (rows padded to four
// bytes); any other kind: empty.  The pixels start at 0.
std::shared_ptr<bitmap> create_empty_bitmap(int width, int height, int kind);
// A resource image; straight-alpha 32-bit images become premultiplied
// (channel x alpha / 255 in integers); other formats stay as decoded.
std::shared_ptr<bitmap> load_bitmap_from_resource(int id, std::string_view type);
// Decoded bytes, kept only when 32-bit premultiplied or 24-bit.
std::shared_ptr<bitmap> load_bitmap_from_memory(const std::uint8_t* bytes, std::size_t size);
// A 24-bit copy (blue, green, red) of a 24- or 32-bit image of at least one
// pixel.
std::shared_ptr<bitmap> create_bitmap_from_hbitmap(const platform::bitmap& source);
// From a colour image and its mask (equal sizes, at least one pixel):
// alpha = 255 - the mask's blue, colours = colour x alpha / 255.  A white
// mask pixel is transparent, a black one opaque.
std::shared_ptr<bitmap> create_bitmap_from_mask_pair(const platform::bitmap& colour, const platform::bitmap& mask);
// The same from the "BITMAP" resources of the two ids.
std::shared_ptr<bitmap> create_bitmap_from_mask_resources(int colour_id, int mask_id);
// Wraps an existing image (owned from then on).
std::shared_ptr<bitmap> create_bitmap_from_image(std::unique_ptr<platform::bitmap> image);
// The mask computation as an OS layer bitmap (count 1; the caller releases
// it); null on failure.
OSGdiBitmap* create_os_bitmap_from_mask_resources(int colour_id, int mask_id);

// Copies an image's pixels into a 4-bytes-a-pixel buffer: blue, green, red,
// then 0 (width x height pixels, the image's own size at most).
void read_image_pixels(const platform::bitmap& image, std::uint8_t* buffer, int width, int height);
// The same for a 19 x 19 image with 255 as the fourth byte.
void read_image_pixels_19(const platform::bitmap& image, std::uint8_t* buffer);

} // namespace vemi
