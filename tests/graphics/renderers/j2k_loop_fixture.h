#pragma once

// A multi-frame JPEG 2000 loop for the cine buffering's tests: signed 16-bit
// frames written by the toolkit with the program's codec, in the fragment
// layouts files carry.

#include "renderer_fixture.h"

#include "dicom/fragment_layout.h"

#include "dicom/codec/dicom_codecs.h"
#include "dicom/image/dicom_image.h"

#include <dcmtk/dcmjpeg/djrplol.h>

#include <cstdint>
#include <string>

namespace vemi::graphics::testing {

// How the frames of a JPEG 2000 loop lie in its pixel data.
using j2k_fragments = test::fragment_layout;

constexpr int j2k_columns = 48, j2k_rows = 40;

// Signed 16-bit stripes that move a stripe a frame: every frame its own.
inline int j2k_sample(int x, int y, int frame) { return ((x / 6 + frame) % 8) * 250 - 1000 + (x * 7 + y * 3) % 50; }

// The first sample of `data` that differs from frame `frame` of the loop;
// -1 when all are alike, -2 when it is no 16-bit frame of the loop's size.
inline long first_wrong_j2k_sample(dicom_image* data, int frame)
{
    std::uint32_t length = 0;
    std::int32_t is_signed = 0;
    const void* bytes = data ? data->get_pixel_data(&length) : nullptr;
    if (!bytes || data->get_pixel_format(is_signed) != 16 || length != j2k_columns * j2k_rows * 2)
        return -2;
    const auto* samples = static_cast<const std::int16_t*>(bytes);
    for (int y = 0; y < j2k_rows; ++y)
        for (int x = 0; x < j2k_columns; ++x)
            if (samples[y * j2k_columns + x] != j2k_sample(x, y, frame))
                return y * j2k_columns + x;
    return -1;
}

// A loop of `frames` frames written as JPEG 2000 lossless by the toolkit
// with the program's codec; false when it could not be made.
inline bool write_j2k_loop(const test::temp_folder& folder, const std::string& name, int frames, j2k_fragments layout)
{
    const std::string raw = folder.narrow(name + ".raw");
    test::write_dicom_file(raw, {{DCM_RecommendedDisplayFrameRate, "10"}}, {}, true,
                           grey_pixels(j2k_columns, j2k_rows, frames, j2k_sample, 16, true));
    DcmFileFormat file;
    if (file.loadFile(raw.c_str()).bad())
        return false;
    DcmDataset& dataset = *file.getDataset();
    const DJ_RPLossless parameter(6, 0);
    if (dataset.chooseRepresentation(EXS_JPEG2000LosslessOnly, &parameter).bad())
        return false;
    if (!test::lay_out_fragments(dataset, EXS_JPEG2000LosslessOnly, &parameter, frames, layout))
        return false;
    return file.saveFile(folder.narrow(name).c_str(), EXS_JPEG2000LosslessOnly).good();
}

// The program's codecs, registered for a test.
struct registered_codecs
{
    registered_codecs() { register_dicom_codecs(); }
    ~registered_codecs() { unregister_dicom_codecs(); }
    registered_codecs(const registered_codecs&) = delete;
    registered_codecs& operator=(const registered_codecs&) = delete;
};

} // namespace vemi::graphics::testing
