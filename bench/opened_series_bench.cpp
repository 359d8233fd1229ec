// Memory and time of opening a large series through the download path.
//
// 300 slices of a 512 x 512 signed 16-bit CT are written with the toolkit,
// served by a connection of the benchmarks' own (bench/served_series.h),
// received by the application's download scheduler and application-thread
// window (offscreen), and each slice's pixels are decoded and held, as a
// viewed series' container holds every frame it has shown.  With all the
// decoded images held, the heap in use (mallinfo2) may grow by at most 1.2
// times the raw pixel bytes.  For comparison (the anchor) the same files
// are loaded fully by the toolkit alone, its heap growth printed beside.
// Checked: every slice received and decoded, and each decoded slice's
// pixels those the file holds.  Answers as bench/verdict.h says.

#include "bench/served_series.h"
#include "bench/verdict.h"
#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vemi;

// The series is 300 slices of 512 x 512 samples, 2 bytes each. The raw byte count is the
// denominator of the growth ratio, so the 1.2 limit allows 188,743,680 bytes of heap growth.
constexpr int slice_count = 300;
constexpr int side = 512;
constexpr double raw_pixel_bytes = double(slice_count) * side * side * 2; // 157,286,400

// Sums bytes in arena chunks in use with bytes in mmapped blocks. A slice's 524,288 pixel bytes
// may be served by mmap rather than the arena, so leaving out hblkhd could hide most of the
// growth.
std::size_t heap_in_use()
{
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Slice `index` gets instance number index + 1 and z position index. A write failure exits with 2,
// as the other setup failures in main do.
void write_slice(const fs::path& path, int index)
{
    DcmFileFormat file_format;
    DcmDataset* d = file_format.getDataset();
    const std::string uid = "1.2.826.0.1.3680043.2.1143.9." + std::to_string(index);
    d->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    d->putAndInsertString(DCM_SOPInstanceUID, uid.c_str());
    d->putAndInsertString(DCM_Modality, "CT");
    d->putAndInsertString(DCM_InstanceNumber, std::to_string(index + 1).c_str());
    d->putAndInsertString(DCM_ImagePositionPatient, ("0\\0\\" + std::to_string(index)).c_str());
    d->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    d->putAndInsertString(DCM_PixelSpacing, "0.5\\0.5");
    d->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    d->putAndInsertString(DCM_RescaleIntercept, "-1024");
    d->putAndInsertString(DCM_RescaleSlope, "1");
    d->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d->putAndInsertUint16(DCM_Rows, side);
    d->putAndInsertUint16(DCM_Columns, side);
    d->putAndInsertUint16(DCM_BitsAllocated, 16);
    d->putAndInsertUint16(DCM_BitsStored, 16);
    d->putAndInsertUint16(DCM_HighBit, 15);
    d->putAndInsertUint16(DCM_PixelRepresentation, 1);
    std::vector<Uint16> pixels(std::size_t(side) * side);
    // Sample p of slice i is ((p * 13 + i * 7) % 3000) - 1000, so values run from -1000 to 1999.
    // For example, slice 2 has -986 at sample 0 and -973 at sample 1. The check further down
    // relies on this formula.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Uint16(std::int16_t((i * 13 + std::size_t(index) * 7) % 3000) - 1000);
    d->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    if (file_format.saveFile(path.string().c_str(), EXS_LittleEndianExplicit).bad()) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        std::exit(2);
    }
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char folder_pattern[] = "/tmp/vemi_bench_XXXXXX";
    if (!::mkdtemp(folder_pattern))
        return 2;
    const fs::path folder(folder_pattern);
    fs::create_directories(folder / "slices");

    auto start = std::chrono::steady_clock::now();
    std::vector<fs::path> files;
    // Names are numbered from 1000, so all 300 have four digits and sort in slice order.
    for (int i = 0; i < slice_count; ++i) {
        files.push_back(folder / "slices" / ("slice" + std::to_string(1000 + i) + ".dcm"));
        write_slice(files.back(), i);
    }
    std::printf("wrote %d slices of %dx%d in %.2f s\n", slice_count, side, side, seconds_since(start));

    vemi::bench::verdict v;
    double growth_ratio = 0;
    std::string ours_text;
    {
        platform::application gui(argc, argv);
        bench::served_series served(folder, files);
        const std::shared_ptr<opened_series>& series = served.series;

        ::malloc_trim(0);
        // The baseline is taken after the series is set up but before download. Growth therefore
        // covers the received files and the decoded pixels together.
        const std::size_t before = heap_in_use();
        start = std::chrono::steady_clock::now();
        served.download(gui);
        const double download_seconds = seconds_since(start);
        const std::size_t after_download = heap_in_use();

        start = std::chrono::steady_clock::now();
        int count = 0;
        const auto* images = series->get_images(&count);
        // Every decoded image stays referenced here, so the heap measured after the loop includes
        // all of them at once.
        std::vector<std::shared_ptr<dicom_image>> held; // as the renderer's image objects keep them
        held.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            // Null entries from the series are skipped and are not counted as decoded. The slice
            // count check then fails through `decoded`.
            if (!images[i])
                continue;
            operation_result result;
            // Each image is decoded at frame 0, the only frame a single-slice file has.
            if (std::shared_ptr<dicom_image> decoded = images[i]->create_image(0, nullptr, &result))
                held.push_back(std::move(decoded));
        }
        const int decoded = int(held.size());
        const double decode_seconds = seconds_since(start);
        const std::size_t after_pixels = heap_in_use();
        const double growth = double(after_pixels) - double(before);

        std::printf("download path: %d of %d slices received in %.2f s (state %d), heap +%.1f MB\n", count,
                    slice_count, download_seconds, series->get_status().state,
                    (double(after_download) - double(before)) / 1e6);
        std::printf("viewed: %d decoded and held in %.2f s; total %.2f s\n", decoded, decode_seconds,
                    download_seconds + decode_seconds);
        std::printf("heap growth %.1f MB = %.3f x raw pixel bytes (%.0f); limit 1.2 x\n", growth / 1e6,
                    growth / raw_pixel_bytes, raw_pixel_bytes);
        // Download or decode losses show up here. Both counts are in the detail text so the two
        // failures can be told apart.
        v.check("every slice received and decoded", count == slice_count && decoded == slice_count,
                bench::format("%d received, %d decoded of %d", count, decoded, slice_count));
        // Each held slice's samples as written (see write_slice).
        bool same = decoded > 0;
        for (int k = 0; k < decoded && same; ++k) {
            std::uint32_t length = 0;
            const auto* samples = static_cast<const std::int16_t*>(held[std::size_t(k)]->get_pixel_data(&length));
            // Finds which slice this image holds from its first sample, which is (i * 7 % 3000) -
            // 1000. With i below 300, i * 7 stays under 2100, so each slice has a distinct first
            // sample; slice 5, for example, starts with -965. This lets the check work even if the
            // series reorders slices.
            int instance = -1;
            for (int i = 0; i < slice_count && samples; ++i)
                if (samples[0] == std::int16_t(Uint16(std::int16_t((std::size_t(i) * 7) % 3000) - 1000)))
                    instance = i;
            // An image with no data, with a length other than 524,288 bytes, or with an unmatched
            // first sample fails the check.
            same = samples && length == std::uint32_t(side * side * 2) && instance >= 0;
            // Compares 263 samples per slice (indices 0, 997, ..., 261,214) against the formula
            // for the slice found above.
            for (std::size_t p = 0; same && p < std::size_t(side) * side; p += 997)
                same = samples[p] == std::int16_t(Uint16(std::int16_t((p * 13 + std::size_t(instance) * 7) % 3000) - 1000));
        }
        v.check("the decoded pixels those written", same, "every 997th sample of every slice");
        growth_ratio = growth / raw_pixel_bytes;
        ours_text = bench::format("ours +%.1f MB", growth / 1e6);
    }

    // The toolkit alone, every file loaded fully.
    ::malloc_trim(0);
    const std::size_t before = heap_in_use();
    start = std::chrono::steady_clock::now();
    {
        std::vector<std::unique_ptr<DcmFileFormat>> loaded;
        // A file that fails to load is still kept, so `loaded.size()` always reports all 300
        // files.
        for (const auto& f : files) {
            auto ff = std::make_unique<DcmFileFormat>();
            if (ff->loadFile(f.string().c_str()).good())
                ff->loadAllDataIntoMemory();
            loaded.push_back(std::move(ff));
        }
        const double toolkit_seconds = seconds_since(start);
        std::printf("toolkit alone: %zu files loaded fully in %.2f s, heap +%.1f MB\n", loaded.size(),
                    toolkit_seconds, (double(heap_in_use()) - double(before)) / 1e6);
        // Only the download path's ratio is judged against 1.2. The toolkit's growth is measured
        // again at this point, while `loaded` still holds every file, and appears only in the
        // detail text.
        v.at_most("heap growth / raw pixel bytes", growth_ratio, 1.2,
                  bench::format("toolkit alone +%.1f MB, %s, raw %.1f MB",
                                (double(heap_in_use()) - double(before)) / 1e6, ours_text.c_str(),
                                raw_pixel_bytes / 1e6));
    }
    std::error_code error;
    fs::remove_all(folder, error);
    return v.finish(1);
}
