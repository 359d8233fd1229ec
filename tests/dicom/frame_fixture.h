#pragma once

// One tiny frame put into a data set with the toolkit, for the DICOM tests.

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcdeftag.h"

#include <cstring>
#include <type_traits>
#include <vector>

namespace vemi::test {

// Puts the image pixel attributes and pixel data of one frame of `values`
// (rows of `width`) into `dataset`, each sample as wide as `Sample` (8, 16
// or 32 bits) and signed or not.  Colour frames take three interleaved bytes
// per pixel.
template <typename Sample>
void put_frame(DcmDataset& dataset, int width, int height, const std::vector<Sample>& values,
               const char* photometric = "MONOCHROME2", int samples_per_pixel = 1)
{
    const int bits = static_cast<int>(sizeof(Sample) * 8);
    dataset.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(height));
    dataset.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(width));
    dataset.putAndInsertUint16(DCM_BitsAllocated, static_cast<Uint16>(bits));
    dataset.putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(bits));
    dataset.putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(bits - 1));
    dataset.putAndInsertUint16(DCM_PixelRepresentation, std::is_signed_v<Sample> ? 1 : 0);
    dataset.putAndInsertUint16(DCM_SamplesPerPixel, static_cast<Uint16>(samples_per_pixel));
    if (samples_per_pixel == 3)
        dataset.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    dataset.putAndInsertString(DCM_PhotometricInterpretation, photometric);
    const std::size_t bytes = values.size() * sizeof(Sample);
    if (bits == 8) {
        dataset.putAndInsertUint8Array(DCM_PixelData, reinterpret_cast<const Uint8*>(values.data()),
                                       static_cast<unsigned long>(bytes));
    }
    else {
        std::vector<Uint16> words((bytes + 1) / 2);
        std::memcpy(words.data(), values.data(), bytes);
        dataset.putAndInsertUint16Array(DCM_PixelData, words.data(), static_cast<unsigned long>(words.size()));
    }
}

} // namespace vemi::test
