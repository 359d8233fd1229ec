#pragma once

// The image a JPEG 2000 stream declares, read from its SIZ marker before the
// library sees the stream: the library builds every tile the header declares
// while it reads the header, so a stream of a few hundred bytes can make it
// allocate hundreds of megabytes before any check of ours.

#include "dicom/codec/j2k_engine.h"

#include <cstdint>
#include <span>

namespace vemi {

struct j2k_declared_size
{
    std::uint32_t width = 0, height = 0; // of the image area, offsets taken off
    std::uint32_t components = 0;
    std::uint64_t tiles = 0;
};

// Reads the SIZ marker that follows SOC in a code stream, or in the first
// code stream box ("jp2c") of a JP2 or MJ2 file.  False when there is none
// or it is malformed (an empty image or tile, offsets past the size, a
// component count that does not match the marker's length).
bool read_j2k_size(std::span<const std::uint8_t> bytes, j2k_stream_format format, j2k_declared_size& out);

// Whether the declared image may be handed to the library: its width, height
// and components those of the data set (when `samples` is not 0), and no
// more tiles than the image needs with tiles of 32 x 32 samples or larger
// (at least 16 tiles are always allowed).
bool j2k_size_acceptable(const j2k_declared_size& size, std::uint16_t columns, std::uint16_t rows,
                         std::uint16_t samples);

} // namespace vemi
