#pragma once

// Turning one frame of a loaded DICOM file into an image record.

#include "core/runtime/operation_result.h"
#include "dicom/image/modality_output.h"

#include <cstdint>
#include <memory>

namespace vemi {

// The largest decoded frame (rows x columns x samples x bytes per sample)
// that image creation hands to the toolkit.
inline constexpr std::uint64_t max_decoded_frame_bytes = std::uint64_t{1} << 30;

class dicom_file;
class dicom_image;

// A new image of frame `frame_index` (0 = first) of `file`, ready to render:
// decoded frame, modality rescale, first window, VOI LUT function, MONOCHROME1
// inversion, palettes and overlays; for the MPEG syntaxes an image carrying a
// picture of the video.  Any thread.  Reads the file under its lock and
// never changes it (its Photometric Interpretation is restored before the
// lock is let go); the frame itself is decoded from a private copy of what
// it needs, without the lock, so frames of one file decode side by side.
// On failure the result is empty and `result` (may be null) gets state
// 1 and the status of the first failure: 525 nothing loaded, 3 out of memory
// or a toolkit exception, 902 no frame could be decoded (with the reason in
// the message when the frame was refused before decoding: larger than
// max_decoded_frame_bytes, cut short in the file, Samples per Pixel other
// than 1, 3 or 4, or an invalid RLE header), 900 a PALETTE COLOR
// table is invalid, 901 the decoded frame is not valid (or a video frame is
// larger than 8192 pixels).  On success state 0 and status 0.
std::shared_ptr<dicom_image> create_dicom_image(const std::shared_ptr<dicom_file>& file, std::uint32_t frame_index,
                                                operation_result* result);

// Frame 0 of a single-frame grey image (MONOCHROME1 or MONOCHROME2, one
// sample) held natively whose samples fill their words (Bits Stored equal
// to Bits Allocated, 8 or 16, High Bit one below): the stored samples, in
// the machine's order, which are the very values a decoded frame holds, read
// without decoding.  False for any other image, which is left to
// create_dicom_image.
struct native_grey_frame
{
    std::unique_ptr<std::uint8_t[]> samples;
    std::uint32_t length = 0;
    std::int32_t columns = 0, rows = 0;
};
bool read_native_grey_frame(dicom_file& file, native_grey_frame& out);

// The window stored in the file: Window Center / Window Width (0028,1050 /
// 0028,1051), else those of the first Frame VOI LUT item at the top level,
// else those of the Shared Functional Groups.  The first value of each is
// used.  Both outs are always written (0 when not found).  False when no
// centre or width was found, or both are 0.
bool read_window_center_width(dicom_file& file, double& centre, double& width);

// The range of modality values a grey image's stored samples can give: the
// stored range (Bits Stored, Pixel Representation) through the rescale
// (slope, intercept), or, for a file without rescale, through the first
// table of its Modality LUT Sequence, as create_dicom_image transforms
// them.  False for images that are not MONOCHROME1 or MONOCHROME2 and when
// Bits Stored is missing or out of range.
bool read_modality_range(dicom_file& file, double& low, double& high);

// The kind of values an image's modality transform gives (see
// modality_output): colour for an image that is not MONOCHROME1 or
// MONOCHROME2 or that has a Red Palette Color Lookup Table Descriptor, grey
// when Bits Stored is missing or out of range, else one bit, a Modality LUT
// Sequence (without rescale), or the sign of the lower end of
// read_modality_range.
modality_output read_modality_output(dicom_file& file);

} // namespace vemi
