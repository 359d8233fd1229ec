#pragma once

// The three display presets an image refers to while it renders: a
// convolution filter, an opacity table and a colour lookup table.  They are
// preference items owned elsewhere; the image layer sees them only through
// these read-only views, so it needs no link to the preference library.
// Implementations must allow concurrent reads from several threads.

#include <cstdint>

namespace vemi {

// A square filter of 3 x 3 or 5 x 5 coefficients.  Coefficient n x i + j
// weighs the source pixel i - n/2 columns to the right and j - n/2 rows below
// the output pixel.
class convolution_filter_preset
{
public:
    virtual ~convolution_filter_preset() = default;
    // 3 or 5.
    virtual int get_size() const = 0;
    // size x size coefficients owned by the preset; `normalisation` receives
    // the value the weighted sum is divided by.
    virtual const double* get_matrix(double& normalisation) const = 0;
};

// 256 grey levels to 256 opacity-weighted grey levels.
class opacity_table_preset
{
public:
    virtual ~opacity_table_preset() = default;
    virtual const std::uint8_t* get_table() const = 0; // 256 bytes owned by the preset
};

// 256 grey levels to a colour, one 256-byte table per channel.
class color_lut_preset
{
public:
    virtual ~color_lut_preset() = default;
    // channel 0 red, 1 green, 2 blue; 256 bytes owned by the preset.
    virtual const std::uint8_t* get_channel_table(int channel) const = 0;
};

} // namespace vemi
