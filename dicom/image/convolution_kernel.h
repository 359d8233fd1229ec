#pragma once

// Convolution of a frame with a 3 x 3 or 5 x 5 filter.  Positions outside the
// frame read the nearest edge pixel of the same channel.  Each output is
// sum(coefficient x source) x (1 / normalisation), a normalisation of 0
// counting as 1, summed in double precision.  Results of the sample members
// are truncated towards zero into signed 32-bit values; bytes are limited to
// 0 ... 255 and truncated.  The caller owns source and destination, keeps
// width and height at least the filter's size and picks the member by that
// size.  Nothing is allocated; the source is never written.

#include "dicom/image/render_presets.h"

#include <cstdint>

namespace vemi {

void apply_kernel_3x3_u8(const convolution_filter_preset& filter, int width, int height, const std::uint8_t* source,
                         std::int32_t* destination);
void apply_kernel_3x3_s8(const convolution_filter_preset& filter, int width, int height, const std::int8_t* source,
                         std::int32_t* destination);
void apply_kernel_3x3_u16(const convolution_filter_preset& filter, int width, int height, const std::uint16_t* source,
                          std::int32_t* destination);
void apply_kernel_3x3_s16(const convolution_filter_preset& filter, int width, int height, const std::int16_t* source,
                          std::int32_t* destination);
void apply_kernel_5x5_u8(const convolution_filter_preset& filter, int width, int height, const std::uint8_t* source,
                         std::int32_t* destination);
void apply_kernel_5x5_s8(const convolution_filter_preset& filter, int width, int height, const std::int8_t* source,
                         std::int32_t* destination);
void apply_kernel_5x5_u16(const convolution_filter_preset& filter, int width, int height, const std::uint16_t* source,
                          std::int32_t* destination);
void apply_kernel_5x5_s16(const convolution_filter_preset& filter, int width, int height, const std::int16_t* source,
                          std::int32_t* destination);

// Three planes (red, green, blue) of width x height bytes each.
void apply_kernel_3x3_planes(const convolution_filter_preset& filter, int width, int height,
                             const std::uint8_t* const source[3], std::uint8_t* const destination[3]);
void apply_kernel_5x5_planes(const convolution_filter_preset& filter, int width, int height,
                             const std::uint8_t* const source[3], std::uint8_t* const destination[3]);

// 24-bit rows of `stride` bytes, 3 bytes a pixel, each byte of a pixel
// filtered as its own channel.  The bytes of a row past 3 x width are not
// written.
void apply_kernel_3x3_rgb24(const convolution_filter_preset& filter, int stride, int width, int height,
                            const std::uint8_t* source, std::uint8_t* destination);
void apply_kernel_5x5_rgb24(const convolution_filter_preset& filter, int stride, int width, int height,
                            const std::uint8_t* source, std::uint8_t* destination);

} // namespace vemi
