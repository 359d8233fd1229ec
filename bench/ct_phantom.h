#pragma once

// The benchmarks' CT phantom: a water disc in air with a bone ring and a
// slice-dependent insert, 512 x 512 (or `side`) signed 16-bit, written with
// the toolkit in explicit little endian.

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace vemi::bench {

// The pixel description of signed 16-bit grey frames of columns x rows.
inline void put_signed_16_bit_grey(DcmDataset& d, int columns, int rows)
{
    d.putAndInsertUint16(DCM_Columns, Uint16(columns));
    d.putAndInsertUint16(DCM_Rows, Uint16(rows));
    d.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    d.putAndInsertUint16(DCM_BitsAllocated, 16);
    d.putAndInsertUint16(DCM_BitsStored, 16);
    d.putAndInsertUint16(DCM_HighBit, 15);
    d.putAndInsertUint16(DCM_PixelRepresentation, 1);
}

// Writes slice `z` of the phantom to `path`; false when it cannot be saved.
inline bool write_ct_phantom_slice(const std::filesystem::path& path, int z, int side = 512)
{
    DcmFileFormat file;
    DcmDataset* d = file.getDataset();
    const std::string uid = "1.2.826.0.1.3680043.2.1125.9.31." + std::to_string(z + 1);
    d->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    d->putAndInsertString(DCM_SOPInstanceUID, uid.c_str());
    d->putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.2.1125.9.31");
    d->putAndInsertString(DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.2.1125.9.31.0");
    d->putAndInsertString(DCM_Modality, "CT");
    d->putAndInsertString(DCM_PatientName, "Bench^Container");
    d->putAndInsertString(DCM_InstanceNumber, std::to_string(z + 1).c_str());
    d->putAndInsertString(DCM_PixelSpacing, "0.7\\0.7");
    d->putAndInsertString(DCM_ImagePositionPatient, ("-179\\-179\\" + std::to_string(z)).c_str());
    d->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    d->putAndInsertString(DCM_RescaleIntercept, "0");
    d->putAndInsertString(DCM_RescaleSlope, "1");
    d->putAndInsertString(DCM_WindowCenter, "40");
    d->putAndInsertString(DCM_WindowWidth, "400");
    put_signed_16_bit_grey(*d, side, side);
    std::vector<Sint16> pixels(std::size_t(side) * side);
    const double insert = 40 + 30 * std::sin(z * 0.05);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double r = std::hypot(x - side / 2.0, y - side / 2.0);
            const double q = std::hypot(x - side / 2.0 - 60, y - side / 2.0 + 40);
            Sint16 v = -1000;
            if (r < 220)
                v = r > 205 ? 900 : Sint16(q < insert ? 300 : 30 + (x ^ y ^ z) % 16);
            pixels[std::size_t(y * side + x)] = v;
        }
    // Pixel Data is OW: the signed values go in as their 16-bit words.
    d->putAndInsertUint16Array(DCM_PixelData, reinterpret_cast<const Uint16*>(pixels.data()),
                               static_cast<unsigned long>(pixels.size()));
    return file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
}

// Slices 0 to count - 1 of the phantom in `folder`, written when missing,
// in slice order.
inline std::vector<std::filesystem::path> ct_phantom_series(const std::filesystem::path& folder, int count,
                                                            int side = 512)
{
    std::vector<std::filesystem::path> out;
    std::filesystem::create_directories(folder);
    for (int z = 0; z < count; ++z) {
        const auto path = folder / ("slice_" + std::to_string(z) + ".dcm");
        out.push_back(path);
        if (!std::filesystem::exists(path))
            write_ct_phantom_slice(path, z, side);
    }
    return out;
}

} // namespace vemi::bench
