// A DICOM video file's encapsulated stream: a fixed header (a meta header of
// the MPEG-4 syntax and a short data set, written by the toolkit), then the
// Pixel Data element of undefined length, then the input as its items.  The
// file is loaded, its fragments listed from the item headers in the file
// (the fragment reader), located and copied out as the plain stream; the
// stream copied must be as long as the fragments listed.

#include "fuzz_support.h"

#include "core/application.h"
#include "core/text/native_path.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The file's bytes up to the Pixel Data, made once.
const std::string& video_header()
{
    static const std::string header = [] {
        DcmFileFormat format;
        DcmDataset& ds = *format.getDataset();
        ds.putAndInsertString(DCM_SOPClassUID, UID_VideoPhotographicImageStorage);
        ds.putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1143.7");
        ds.putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.2.1143.8");
        ds.putAndInsertString(DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.2.1143.9");
        ds.putAndInsertUint16(DCM_Rows, 16);
        ds.putAndInsertUint16(DCM_Columns, 16);
        ds.putAndInsertUint16(DCM_SamplesPerPixel, 3);
        ds.putAndInsertString(DCM_PhotometricInterpretation, "YBR_PARTIAL_420");
        ds.putAndInsertUint16(DCM_BitsAllocated, 8);
        ds.putAndInsertUint16(DCM_BitsStored, 8);
        ds.putAndInsertUint16(DCM_HighBit, 7);
        ds.putAndInsertUint16(DCM_PixelRepresentation, 0);
        ds.putAndInsertString(DCM_NumberOfFrames, "2");
        // Written in explicit little endian (no pixel data to encode), the
        // meta header then made to name the MPEG-4 syntax.
        const std::wstring path = vemi::fuzz::write_scratch_file(nullptr, 0, "hdr");
        format.getMetaInfo()->putAndInsertString(DCM_TransferSyntaxUID, UID_MPEG4HighProfileLevel4_1TransferSyntax);
        if (format.saveFile(vemi::native_path(path).c_str(), EXS_LittleEndianExplicit, EET_ExplicitLength,
                            EGL_recalcGL, EPD_noChange, 0, 0, EWM_dontUpdateMeta)
                .bad())
            std::abort();
        std::ifstream in(vemi::native_path(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return header;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vemi;
    auto app = fuzz::fuzz_application();
    static const std::uint8_t pixel_data[] = {0xE0, 0x7F, 0x10, 0x00, 'O', 'B', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    std::string bytes = video_header();
    bytes.append(reinterpret_cast<const char*>(pixel_data), sizeof pixel_data);
    bytes.append(reinterpret_cast<const char*>(data), size);
    auto file = app->get_dicom_manager()->create_file();
    const std::wstring path =
        fuzz::write_scratch_file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "mpeg.dcm");
    if (!file->load(path, 0, 0))
        return 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> fragments;
    const bool listed = file->list_fragments(fragments);
    std::uint64_t first = 0, end = 0;
    file->locate_pixel_data(&first, &end);
    std::uint64_t listed_bytes = 0;
    for (const auto& [offset, length] : fragments) {
        if (offset + length > bytes.size())
            std::abort(); // a fragment beyond the file
        listed_bytes += length;
    }
    const std::wstring stream = fuzz::scratch_folder() + L"/stream.mp4";
    if (file->save_video_stream(stream) && listed) {
        std::error_code error;
        const auto copied = std::filesystem::file_size(native_path(stream), error);
        if (!error && copied != listed_bytes)
            std::abort();
    }
    return 0;
}
