#pragma once

// The kind of values an image's modality transform gives.

#include <cstdint>

namespace vemi {

// What the stored samples of an image become before its window applies, as
// create_dicom_image transforms them: the units a window is chosen in.  The
// kind, not the range: a series whose slices each carry their own Rescale
// Slope gives one kind, whatever the slope.
enum class modality_output : std::uint8_t
{
    none,            // nothing read (no file)
    colour,          // not MONOCHROME1 or MONOCHROME2, or with a palette
    grey,            // grey, of a kind not known (Bits Stored missing or out of range)
    non_negative,    // the stored range through the rescale (or none) gives no value below 0
    signed_values,   // the stored range through the rescale (or none) reaches below 0
    table,           // through the Modality LUT Sequence
    one_bit,         // Bits Stored 1
};

} // namespace vemi
