#pragma once

// Decoding of a raw JPEG 2000 code stream that may be cut short (a streamed
// image still arriving): OpenJPEG decodes whatever the received bytes hold,
// at a reduced resolution and a limited number of quality layers.

#include <cstdint>
#include <memory>

namespace vemi {

class chunked_memory_stream;

struct j2k_decode_request
{
    chunked_memory_stream* stream = nullptr; // borrowed; read from position 0
    // Quality layers to decode (0: all).
    int max_layers = 0;
    // Resolution levels to drop (the picture is 1/2^reduce of the full
    // size); clamped to 0..levels - 1 of the code stream.
    int reduce = 0;
    // 1: three components are interleaved by pixel; 0: one after another.
    int interleave = 0;
    // The number of components the picture must have (0: one or three).
    int components = 0;
};

struct decoded_picture
{
    std::unique_ptr<std::uint8_t[]> pixels;
    std::uint64_t size = 0; // bytes
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool is_signed = false;
    int bits = 0; // 8, 16 or 24
};

// The decoded picture, or null when the stream does not start with the SOC
// marker FF 4F, OpenJPEG fails, or the picture is refused: components of
// different size or subsampling, another count than `components`, one
// component above 16 bits, three above 8 bits, sides above 65535 or more
// than 4 GiB of samples.  One component of up to 8 bits gives 8-bit
// samples, of 9 to 16 bits 16-bit samples (little-endian on this machine),
// three components 24-bit RGB clamped to 0..255.  Any thread.
std::unique_ptr<decoded_picture> decode_j2k_codestream(const j2k_decode_request& request);

} // namespace vemi
