#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

// A picture to be put into a DICOM file (dicom_file::set_pixel_data): filled
// by its producers (streamed-image decoding, secondary capture, printing, the
// 2D export), which own it and its buffers.  Every text is empty, every number
// 0 and every buffer absent until a producer sets them.
struct dicom_pixel_data_info
{
    // Which groups of fields set_pixel_data writes.
    static constexpr std::uint8_t flag_rescale = 0x01;
    static constexpr std::uint8_t flag_planar_configuration = 0x02;
    static constexpr std::uint8_t flag_bit_depths = 0x04; // bit depths, pixel representation, samples
    static constexpr std::uint8_t flag_dimensions = 0x08; // rows and columns
    static constexpr std::uint8_t flag_photometric = 0x20;
    static constexpr std::uint8_t flag_pixel_padding = 0x40;

    // When not empty, the data set is re-encoded in this syntax first.
    std::wstring transfer_syntax;
    std::uint8_t flags = 0;
    std::uint16_t columns = 0;
    std::uint16_t rows = 0;
    std::wstring photometric_interpretation;
    std::uint16_t bits_allocated = 0;
    std::uint16_t bits_stored = 0;
    std::uint16_t high_bit = 0;
    std::uint16_t pixel_representation = 0;
    std::uint16_t samples_per_pixel = 0;
    std::wstring planar_configuration; // decimal text
    std::wstring rescale_intercept;
    std::wstring rescale_slope;
    std::wstring rescale_type;
    std::wstring pixel_padding_value; // decimal text
    std::int32_t number_of_frames = 0;
    // The pixel bytes, in the machine's byte order for native syntaxes.
    std::unique_ptr<std::uint8_t[]> pixel_data;
    std::uint32_t pixel_data_length = 0;
    // Palette descriptors: entries, first mapped value and bits per entry as
    // three decimal numbers separated by "\".
    std::wstring red_palette_descriptor;
    std::wstring green_palette_descriptor;
    std::wstring blue_palette_descriptor;
    // Palette data, byte counts and bytes (16-bit entries in machine order).
    std::int32_t red_palette_length = 0;
    std::int32_t green_palette_length = 0;
    std::int32_t blue_palette_length = 0;
    std::unique_ptr<std::uint8_t[]> red_palette_data;
    std::unique_ptr<std::uint8_t[]> green_palette_data;
    std::unique_ptr<std::uint8_t[]> blue_palette_data;

    // Frees the buffers and empties the texts.
    void clear();
};

} // namespace vemi
