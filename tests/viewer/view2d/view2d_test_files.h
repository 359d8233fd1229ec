#pragma once

// Series of generated DICOM images for the 2D view tests.

#include "entities/entities_test_support.h"
#include "view2d_test_support.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vemi::view2d_testing {

// A series of images read from files written in `folder`, one per modality
// given, each `size` x `size` (even) pixels of a diagonal ramp, dark at the
// top left.
inline std::shared_ptr<opened_series> make_file_series(view_world& w, const std::filesystem::path& folder,
                                                       const std::vector<std::string>& modalities, int size = 4)
{
    auto s = opened_series::create();
    const int count = static_cast<int>(modalities.size());
    for (int i = 0; i < count; ++i) {
        const auto path = folder / ("image" + std::to_string(i) + ".dcm");
        test::write_dicom_file(path.string(),
                               {{DCM_Modality, modalities[std::size_t(i)]},
                                {DCM_Columns, std::to_string(size)},
                                {DCM_Rows, std::to_string(size)},
                                {DCM_PixelSpacing, "0.5\\0.5"},
                                {DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1125.9." + std::to_string(i + 10)}},
                               {}, true, [size](DcmDataset& data) {
                                   std::vector<Uint8> pixels(std::size_t(size) * std::size_t(size));
                                   for (int y = 0; y < size; ++y)
                                       for (int x = 0; x < size; ++x)
                                           pixels[std::size_t(y * size + x)] =
                                               static_cast<Uint8>((x + y) * 255 / (2 * size - 2));
                                   data.putAndInsertUint8Array(DCM_PixelData, pixels.data(),
                                                               static_cast<unsigned long>(pixels.size()));
                               });
        auto image = w.open_image(path);
        if (!image)
            return nullptr;
        s->set_image(image, i, count);
    }
    return s;
}

} // namespace vemi::view2d_testing
