#pragma once

// Image records over tiny frames built with the toolkit in the test.

#include "dicom/image/odicom_image.h"

#include "frame_fixture.h"

#include "dcmtk/dcmimgle/dcmimage.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vemi::test {

// A data set with one frame of `values` (put_frame).
template <typename Sample>
std::unique_ptr<DcmDataset> make_frame(int width, int height, const std::vector<Sample>& values,
                                       const char* photometric = "MONOCHROME2", int samples_per_pixel = 1)
{
    auto dataset = std::make_unique<DcmDataset>();
    put_frame(*dataset, width, height, values, photometric, samples_per_pixel);
    return dataset;
}

// The image record as image creation leaves it for a grey frame: the
// toolkit image of the stored values (slope 1, intercept 0).
template <typename Sample>
std::shared_ptr<odicom_image> make_grey_image(int width, int height, const std::vector<Sample>& values)
{
    auto image = std::make_shared<odicom_image>(nullptr);
    auto* dataset = make_frame(width, height, values).release();
    image->set_toolkit_image(std::make_unique<DicomImage>(dataset, EXS_LittleEndianExplicit, 1.0, 0.0,
                                                          CIF_TakeOverExternalDataset));
    return image;
}

inline std::shared_ptr<odicom_image> make_rgb_image(int width, int height, const std::vector<std::uint8_t>& rgb)
{
    auto image = std::make_shared<odicom_image>(nullptr);
    auto* dataset = make_frame(width, height, rgb, "RGB", 3).release();
    image->set_toolkit_image(
        std::make_unique<DicomImage>(dataset, EXS_LittleEndianExplicit, CIF_TakeOverExternalDataset));
    return image;
}

} // namespace vemi::test
