#pragma once

// Image records over tiny frames built with the toolkit in the test.

#include "dicom/odicom_image.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmimgle/dcmimage.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace vemi::test {

// A data set with one frame of `values` (rows of `width`), each sample
// `bits` wide (8, 16 or 32) and signed or not.  Colour frames take three
// interleaved bytes per pixel.
template <typename Sample>
std::unique_ptr<DcmDataset> make_frame(int width, int height, const std::vector<Sample>& values,
                                       const char* photometric = "MONOCHROME2", int samples_per_pixel = 1)
{
    auto dataset = std::make_unique<DcmDataset>();
    const int bits = static_cast<int>(sizeof(Sample) * 8);
    dataset->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(height));
    dataset->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(width));
    dataset->putAndInsertUint16(DCM_BitsAllocated, static_cast<Uint16>(bits));
    dataset->putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(bits));
    dataset->putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(bits - 1));
    dataset->putAndInsertUint16(DCM_PixelRepresentation, std::is_signed_v<Sample> ? 1 : 0);
    dataset->putAndInsertUint16(DCM_SamplesPerPixel, static_cast<Uint16>(samples_per_pixel));
    if (samples_per_pixel == 3)
        dataset->putAndInsertUint16(DCM_PlanarConfiguration, 0);
    dataset->putAndInsertString(DCM_PhotometricInterpretation, photometric);
    const std::size_t bytes = values.size() * sizeof(Sample);
    if (bits == 8) {
        dataset->putAndInsertUint8Array(DCM_PixelData, reinterpret_cast<const Uint8*>(values.data()),
                                        static_cast<unsigned long>(bytes));
    }
    else {
        std::vector<Uint16> words((bytes + 1) / 2);
        std::memcpy(words.data(), values.data(), bytes);
        dataset->putAndInsertUint16Array(DCM_PixelData, words.data(), static_cast<unsigned long>(words.size()));
    }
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
