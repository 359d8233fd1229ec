#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace vemi {

// One overlay plane of a frame.  `active` is read and written by several
// threads without the image lock (viewers toggle it while renderers read it),
// so it is atomic; size, position and data are set once when the image is
// made and only read afterwards.
struct dicom_overlay
{
    std::atomic<std::int32_t> active{0}; // 1 shown, 0 hidden
    std::int32_t width = 0;              // pixels
    std::int32_t height = 0;
    std::int32_t left = 0; // column of the overlay's first pixel in the frame, 0-based
    std::int32_t top = 0;  // row of the overlay's first pixel in the frame, 0-based
    std::unique_ptr<std::uint8_t[]> data; // width x height bytes, non-zero where set; null without data
};

} // namespace vemi
