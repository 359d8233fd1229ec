/*
 * Reads the SIZ marker of a JPEG 2000 code stream straight from the bytes, first finding the code
 * stream inside a JP2 or MJ2 box list when needed. read_j2k_size fills a j2k_declared_size, which
 * j2k_size_acceptable then checks against the data set's geometry and a ceiling on the tile count.
 */
#include "dicom/codec/j2k_siz.h"

#include <cstring>

namespace vemi {

namespace {

std::uint32_t be16(const std::uint8_t* p)
{
    // Big-endian readers; callers check that the bytes are there.
    return static_cast<std::uint32_t>(p[0]) << 8 | p[1];
}

std::uint32_t be32(const std::uint8_t* p)
{
    return be16(p) << 16 | be16(p + 2);
}

std::uint64_t be64(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(be32(p)) << 32 | be32(p + 4);
}

std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b)
{
    return (a + b - 1) / b;
}

// The content of the first "jp2c" box at the top level of a JP2 file.
std::span<const std::uint8_t> code_stream_box(std::span<const std::uint8_t> bytes)
{
    // Each box starts with a 32-bit length and a 4-byte type; length 1 means a 64-bit length
    // follows, 0 means the box runs to the end. The loop stops when fewer than 8 bytes remain.
    std::size_t at = 0;
    while (bytes.size() - at >= 8) {
        std::uint64_t length = be32(bytes.data() + at);
        std::size_t header = 8;
        if (length == 1) {
            if (bytes.size() - at < 16)
                return {};
            length = be64(bytes.data() + at + 8);
            header = 16;
        }
        else if (length == 0) {
            length = bytes.size() - at; // the last box, to the end
        }
        // Clamping to the rest of the bytes also means every step advances by at least 8 bytes, so
        // the walk always ends.
        if (length < header || length > bytes.size() - at)
            length = bytes.size() - at; // a cut box: what is there
        if (std::memcmp(bytes.data() + at + 4, "jp2c", 4) == 0)
            return bytes.subspan(at + header, static_cast<std::size_t>(length - header));
        at += static_cast<std::size_t>(length);
    }
    return {};
}

} // namespace

bool read_j2k_size(std::span<const std::uint8_t> bytes, j2k_stream_format format, j2k_declared_size& out)
{
    if (format == j2k_stream_format::none)
        return false;
    if (format != j2k_stream_format::codestream)
        bytes = code_stream_box(bytes);
    // SOC and the SIZ marker, then the marker's length (which counts itself),
    // capabilities, eight 32-bit sizes and offsets, the component count and
    // three bytes per component.
    constexpr std::size_t fixed = 4 + 38;
    // SOC (FF 4F) must come first, then the SIZ marker (FF 51).
    if (bytes.size() < fixed || be16(bytes.data()) != 0xFF4F || be16(bytes.data() + 2) != 0xFF51)
        return false;
    const std::uint8_t* siz = bytes.data() + 4;
    const std::uint32_t length = be16(siz);
    // Offsets within the marker: length at 0, capabilities at 2, then image size, image origin,
    // tile size and tile origin as 32-bit values from 4 to 32, and the component count at 36.
    const std::uint32_t x = be32(siz + 4), y = be32(siz + 8), x0 = be32(siz + 12), y0 = be32(siz + 16);
    const std::uint32_t tile_width = be32(siz + 20), tile_height = be32(siz + 24);
    const std::uint32_t tile_x0 = be32(siz + 28), tile_y0 = be32(siz + 32);
    const std::uint32_t components = be16(siz + 36);
    // Three components need a length of 38 + 9 = 47, and the whole marker must lie within the
    // bytes.
    if (components == 0 || length != 38 + 3 * components || bytes.size() < 4 + std::size_t{length})
        return false;
    // The first tile must start at or before the image origin and still reach past it; otherwise
    // the tile grid is malformed.
    if (x <= x0 || y <= y0 || tile_width == 0 || tile_height == 0 || tile_x0 > x0 || tile_y0 > y0 ||
        std::uint64_t{tile_x0} + tile_width <= x0 || std::uint64_t{tile_y0} + tile_height <= y0)
        return false;
    out.width = x - x0;
    out.height = y - y0;
    out.components = components;
    // A 1000 x 600 image with 256 x 256 tiles from origin 0 gives 4 x 3 = 12 tiles.
    out.tiles = ceil_div(x - tile_x0, tile_width) * ceil_div(y - tile_y0, tile_height);
    return true;
}

bool j2k_size_acceptable(const j2k_declared_size& size, std::uint16_t columns, std::uint16_t rows,
                         std::uint16_t samples)
{
    // Samples 0 skips the geometry match, leaving only the tile ceiling.
    if (samples != 0 && (size.width != columns || size.height != rows || size.components != samples))
        return false;
    // 512 x 512 allows 16 x 16 = 256 tiles; 64 x 64 would allow 4, raised to the floor of 16.
    const std::uint64_t needed = ceil_div(size.width, 32) * ceil_div(size.height, 32);
    return size.tiles <= (needed < 16 ? 16 : needed);
}

} // namespace vemi
