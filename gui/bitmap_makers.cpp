/*
 * Builds program bitmaps from empty rasters, resources, encoded bytes, existing images and
 * colour-plus-mask pairs. Each maker ends in a bitmap_mfc wrapper or an empty pointer. The
 * anonymous-namespace helpers do the shared work: wrap turns a null image into an empty pointer,
 * compose_mask derives premultiplied alpha from a mask, and read_pixels copies rows into a
 * caller's four-byte buffer. A missing or undecodable resource is reported on the standard error
 * stream.
 */
#include "gui/bitmap_makers.h"

#include "gui/bitmap_mfc.h"
#include "gui/os_gdi_bitmap.h"
#include "platform/bitmap.h"
#include "platform/resources.h"

#include <iostream>
#include <span>

namespace vemi {
namespace {

std::shared_ptr<bitmap> wrap(platform::bitmap image)
{
    if (image.is_null())
        return nullptr;
    return std::make_shared<bitmap_mfc>(std::make_unique<platform::bitmap>(std::move(image)));
}

// The premultiplied mask composition; no image on a size mismatch.
platform::bitmap compose_mask(const platform::bitmap& colour, const platform::bitmap& mask)
{
    // The sizes must match exactly and be at least one pixel, since a single loop walks both
    // inputs by the output's coordinates.
    if (colour.is_null() || mask.is_null() || colour.width() < 1 || colour.height() < 1 ||
        colour.width() != mask.width() || colour.height() != mask.height())
        return {};
    // Both inputs go to 24-bit first, so each pixel is three bytes with blue first, and the mask's
    // blue byte alone sets alpha.
    platform::bitmap c = colour.converted(platform::pixel_format::bgr24);
    platform::bitmap m = mask.converted(platform::pixel_format::bgr24);
    platform::bitmap out(colour.width(), colour.height(), platform::pixel_format::bgra32_premultiplied);
    if (c.is_null() || m.is_null() || out.is_null() || !c.lock() || !m.lock() || !out.lock())
        return {};
    for (int y = 0; y < out.height(); ++y) {
        // Rows are addressed by stride, which may exceed width times bytes per pixel because
        // 24-bit rows are padded to four bytes.
        const std::uint8_t* cr = c.bits() + std::ptrdiff_t(y) * c.stride();
        const std::uint8_t* mr = m.bits() + std::ptrdiff_t(y) * m.stride();
        std::uint8_t* o = out.bits() + std::ptrdiff_t(y) * out.stride();
        for (int x = 0; x < out.width(); ++x) {
            // Mask blue 0 gives alpha 255 with the colour unchanged, and 255 gives alpha 0 with
            // black. A value of 128 gives alpha 127, so a channel of 200 becomes 200 * 127 / 255 =
            // 99 in integer division.
            const int alpha = 255 - mr[3 * x];
            o[4 * x + 0] = std::uint8_t(cr[3 * x + 0] * alpha / 255);
            o[4 * x + 1] = std::uint8_t(cr[3 * x + 1] * alpha / 255);
            o[4 * x + 2] = std::uint8_t(cr[3 * x + 2] * alpha / 255);
            o[4 * x + 3] = std::uint8_t(alpha);
        }
    }
    out.unlock();
    return out;
}

platform::bitmap load_resource_bitmap(int id)
{
    // The mask makers always read this resource type, whatever type the images were stored under
    // elsewhere.
    platform::bitmap b = platform::resources::load_bitmap("BITMAP", id);
    if (b.is_null())
        std::cerr << "bitmap resource " << id << ": missing or not an image\n";
    return b;
}

void read_pixels(const platform::bitmap& image, std::uint8_t* buffer, int width, int height, std::uint8_t fourth)
{
    if (!buffer || image.is_null())
        return;
    platform::bitmap copy = image.converted(platform::pixel_format::bgr24);
    if (copy.is_null() || !copy.lock())
        return;
    // Only the overlap of the requested and actual sizes is written, but buffer rows stay width *
    // 4 bytes apart. So a 16 x 16 image read as 19 x 19 fills the first 16 pixels of each of the
    // first 16 rows and leaves the rest untouched.
    const int w = std::min(width, copy.width());
    const int h = std::min(height, copy.height());
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = copy.bits() + std::ptrdiff_t(y) * copy.stride();
        std::uint8_t* out = buffer + std::ptrdiff_t(y) * width * 4;
        for (int x = 0; x < w; ++x) {
            out[4 * x + 0] = row[3 * x + 0];
            out[4 * x + 1] = row[3 * x + 1];
            out[4 * x + 2] = row[3 * x + 2];
            out[4 * x + 3] = fourth;
        }
    }
}

} // namespace

std::shared_ptr<bitmap> create_empty_bitmap(int width, int height, int kind)
{
    // Kinds 1 and 3 give the same premultiplied format.
    if (kind == 1 || kind == 3)
        return wrap(platform::bitmap(width, height, platform::pixel_format::bgra32_premultiplied));
    if (kind == 2)
        return wrap(platform::bitmap(width, height, platform::pixel_format::bgr24));
    return nullptr;
}

std::shared_ptr<bitmap> load_bitmap_from_resource(int id, std::string_view type)
{
    platform::bitmap decoded = platform::resources::load_bitmap(type, id);
    if (decoded.is_null()) {
        std::cerr << std::string(type) << " resource " << id << ": missing or not an image\n";
        return nullptr;
    }
    // Straight-alpha 32-bit is premultiplied here, so each 32-bit image wrapped from a resource is
    // premultiplied.
    if (decoded.format() == platform::pixel_format::bgra32)
        return wrap(decoded.converted(platform::pixel_format::bgra32_premultiplied));
    return wrap(std::move(decoded));
}

std::shared_ptr<bitmap> load_bitmap_from_memory(const std::uint8_t* bytes, std::size_t size)
{
    if (!bytes || size == 0)
        return nullptr;
    platform::bitmap decoded = platform::bitmap::decode(std::span<const std::uint8_t>(bytes, size));
    // Other formats are refused rather than converted, unlike the resource path.
    if (decoded.format() != platform::pixel_format::bgra32_premultiplied &&
        decoded.format() != platform::pixel_format::bgr24)
        return nullptr;
    return wrap(std::move(decoded));
}

std::shared_ptr<bitmap> create_bitmap_from_hbitmap(const platform::bitmap& source)
{
    if (source.is_null() || source.width() < 1 || source.height() < 1)
        return nullptr;
    if (source.format() != platform::pixel_format::bgr24 &&
        source.format() != platform::pixel_format::bgra32_premultiplied &&
        source.format() != platform::pixel_format::bgra32)
        return nullptr;
    // The copy is always 24-bit, so any alpha channel of the source is dropped.
    return wrap(source.converted(platform::pixel_format::bgr24));
}

std::shared_ptr<bitmap> create_bitmap_from_mask_pair(const platform::bitmap& colour, const platform::bitmap& mask)
{
    return wrap(compose_mask(colour, mask));
}

std::shared_ptr<bitmap> create_bitmap_from_mask_resources(int colour_id, int mask_id)
{
    return wrap(compose_mask(load_resource_bitmap(colour_id), load_resource_bitmap(mask_id)));
}

std::shared_ptr<bitmap> create_bitmap_from_image(std::unique_ptr<platform::bitmap> image)
{
    if (!image)
        return nullptr;
    return std::make_shared<bitmap_mfc>(std::move(image));
}

OSGdiBitmap* create_os_bitmap_from_mask_resources(int colour_id, int mask_id)
{
    platform::bitmap composed = compose_mask(load_resource_bitmap(colour_id), load_resource_bitmap(mask_id));
    if (composed.is_null())
        return nullptr;
    // The OS bitmap is returned as a raw pointer, and the caller takes over its release.
    return new OSGdiBitmap(std::make_unique<platform::bitmap>(std::move(composed)));
}

void read_image_pixels(const platform::bitmap& image, std::uint8_t* buffer, int width, int height)
{
    read_pixels(image, buffer, width, height, 0);
}

void read_image_pixels_19(const platform::bitmap& image, std::uint8_t* buffer)
{
    // The size is fixed at 19 x 19 with an opaque fourth byte, so the buffer must hold 19 * 19 * 4
    // = 1444 bytes.
    read_pixels(image, buffer, 19, 19, 255);
}

} // namespace vemi
