#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace vemi::platform {

// Pixel layouts of a bitmap, as they lie in memory.
enum class pixel_format
{
    none,                 // no image
    bgra32_premultiplied, // 4 bytes a pixel: blue, green, red, alpha; colours already multiplied by alpha
    bgr24,                // 3 bytes a pixel: blue, green, red; every row padded to a multiple of 4 bytes
    bgra32,               // 4 bytes a pixel with straight alpha (only ever the result of decoding)
    other,                // any other decoded layout (grey, indexed, 16 bits a channel ...)
};

enum class image_file_type
{
    bmp,
    jpeg,
    png,
};

// A raster image owned by this object.  Rows run top-down; a row is stride()
// bytes apart from the next while the bitmap is locked.  Not thread-safe: one
// thread uses a bitmap at a time (a worker may make one and hand it over).
class bitmap
{
public:
    struct impl;

    bitmap(); // no image
    // A new image whose bytes are all 0 (transparent black; black for bgr24).
    // Only bgra32_premultiplied and bgr24 can be made; any other format, or a
    // width or height below 1, gives a bitmap without image.
    bitmap(int width, int height, pixel_format format);
    bitmap(bitmap&& other) noexcept;
    bitmap& operator=(bitmap&& other) noexcept;
    bitmap(const bitmap&) = delete; // copies are explicit: clone()
    bitmap& operator=(const bitmap&) = delete;
    ~bitmap();

    bool is_null() const;
    int width() const;  // 0 without image
    int height() const; // 0 without image
    pixel_format format() const;

    // A deep copy in the same format (no image when this has none).
    bitmap clone() const;
    // A copy in another format.  To bgra32_premultiplied, every colour channel
    // becomes channel x alpha / 255 in integers (truncated), alpha kept; from
    // 24-bit images alpha is 255.  To bgr24, premultiplied colours are kept as
    // they are (the image over black).  No image for the other formats.
    bitmap converted(pixel_format format) const;

    // Raw pixel access.  lock() fails without image and when already locked;
    // bits() and stride() are null and 0 unless locked.
    bool lock();
    void unlock();
    bool is_locked() const;
    std::uint8_t* bits();
    const std::uint8_t* bits() const;
    int stride() const;

    // Replaces the image by a smoothly scaled copy of exactly width x height in
    // the same format; false without image or for a size below 1 x 1.
    bool make_thumbnail(int width, int height);

    // Decodes PNG, JPEG or BMP bytes in the layout the file holds: 32-bit files
    // with alpha give bgra32, opaque colour files bgr24, grey and palette files
    // (and anything else) other.  No image when the bytes are not an image.
    static bitmap decode(std::span<const std::uint8_t> bytes);

    // Encodes the image; empty when there is none or the encoder fails.  JPEG
    // quality is 0 to 100.  Alpha is kept by PNG only.
    std::vector<std::uint8_t> encode(image_file_type type, int jpeg_quality = 100) const;
    bool save(const std::filesystem::path& path, image_file_type type, int jpeg_quality = 100) const;

    impl& native() { return *m_impl; }
    const impl& native() const { return *m_impl; }

private:
    std::unique_ptr<impl> m_impl;
};

} // namespace vemi::platform
