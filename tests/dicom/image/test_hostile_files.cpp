// Files nobody here wrote: a file that makes the toolkit throw while it
// loads, RLE frames whose segment offsets leave their fragment, frames
// larger than memory or cut short in the file, values stored as UN, and the
// toolkit's log lines.  Each must load or fail with a status; none may take
// the process down.  The shared hostile fixtures are read in place from the
// folder named at build time (VEMI_HOSTILE_FIXTURES) when it is present.

#include "folder_test_support.h"
#include "recording_logger.h"
#include "tags/allocation_counter.h"

#include "dicom/codec/dicom_codecs.h"
#include "dicom/data/dicom_file.h"
#include "dicom/image/dicom_image.h"
#include "dicom/image/image_creation.h"
#include "dicom/toolkit_guard.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcpixel.h"
#include "dcmtk/dcmdata/dcpixseq.h"
#include "dcmtk/dcmdata/dcpxitem.h"
#include "dcmtk/dcmdata/dcmetinf.h"
#include "dcmtk/dcmdata/dcrlerp.h"
#include "dcmtk/dcmdata/dcuid.h"
#include "dcmtk/dcmdata/dcvrobow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace vemi {
namespace {

namespace fs = std::filesystem;

#ifdef VEMI_HOSTILE_FIXTURES
const fs::path hostile_fixtures = VEMI_HOSTILE_FIXTURES;
#else
const fs::path hostile_fixtures;
#endif
const fs::path hostile_pydicom_files = "/usr/lib/python3/dist-packages/pydicom/data/test_files";

class hostile_files : public test::dicom_folder_test
{
protected:
    static void SetUpTestSuite() { register_dicom_codecs(); }
    static void TearDownTestSuite() { unregister_dicom_codecs(); }

    void SetUp() override
    {
        test::dicom_folder_test::SetUp();
        m_log = std::make_shared<test::recording_logger>();
        set_dicom_logger(m_log);
    }
    void TearDown() override
    {
        set_dicom_logger(nullptr);
        test::dicom_folder_test::TearDown();
    }

    fs::path save(DcmFileFormat& format, E_TransferSyntax syntax, const std::string& name)
    {
        const fs::path path = m_folder / name;
        EXPECT_TRUE(format.saveFile(path.c_str(), syntax).good()) << path;
        return path;
    }

    std::shared_ptr<dicom_file> load(const fs::path& path)
    {
        auto file = manager().create_file();
        EXPECT_TRUE(file->load(path.wstring(), 0, 0)) << path;
        return file;
    }

    bool logged(std::string_view text) const
    {
        const auto lines = m_log->lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    std::shared_ptr<test::recording_logger> m_log;
};

fs::path fixture(const char* name)
{
    return hostile_fixtures.empty() ? fs::path() : hostile_fixtures / name;
}

// A `side` x `side` RGB picture of `frames` frames, each frame's pixels a
// different shade, in an uncompressed data set.
void put_rgb_frames(DcmDataset& ds, int frames, Uint16 side = 4)
{
    char uid[100];
    ds.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    ds.putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    ds.putAndInsertUint16(DCM_Rows, side);
    ds.putAndInsertUint16(DCM_Columns, side);
    ds.putAndInsertUint16(DCM_SamplesPerPixel, 3);
    ds.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    ds.putAndInsertString(DCM_PhotometricInterpretation, "RGB");
    ds.putAndInsertUint16(DCM_BitsAllocated, 8);
    ds.putAndInsertUint16(DCM_BitsStored, 8);
    ds.putAndInsertUint16(DCM_HighBit, 7);
    ds.putAndInsertUint16(DCM_PixelRepresentation, 0);
    ds.putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
    const std::size_t frame_bytes = std::size_t{side} * side * 3;
    std::vector<Uint8> pixels(frame_bytes * static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<Uint8>(40 * (i / frame_bytes) + i % 3 * 10);
    ds.putAndInsertUint8Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
}

// Rewrites the 64-byte RLE header of fragment `index` (1 = first frame).
void patch_rle_header(DcmDataset& ds, const DcmRepresentationParameter& parameter, unsigned long index,
                      const std::vector<std::uint32_t>& header)
{
    DcmElement* element = nullptr;
    ASSERT_TRUE(ds.findAndGetElement(DCM_PixelData, element).good());
    DcmPixelSequence* sequence = nullptr;
    ASSERT_TRUE(static_cast<DcmPixelData*>(element)
                    ->getEncapsulatedRepresentation(EXS_RLELossless, &parameter, sequence)
                    .good());
    DcmPixelItem* item = nullptr;
    ASSERT_TRUE(sequence->getItem(item, index).good());
    Uint8* bytes = nullptr;
    ASSERT_TRUE(item->getUint8Array(bytes).good());
    std::vector<Uint8> copy(bytes, bytes + item->getLength());
    ASSERT_GE(copy.size(), 64u);
    std::fill(copy.begin(), copy.begin() + 64, Uint8{0});
    for (std::size_t k = 0; k < header.size() && k < 16; ++k)
        for (int b = 0; b < 4; ++b)
            copy[4 * k + static_cast<std::size_t>(b)] = static_cast<Uint8>(header[k] >> (8 * b));
    ASSERT_TRUE(item->putUint8Array(copy.data(), static_cast<Uint32>(copy.size())).good());
}

// The fixture whose Directory Record Sequence makes the toolkit throw
// std::out_of_range while it loads: the load fails with a status and one log
// line instead of aborting the process.
TEST_F(hostile_files, toolkit_exception_while_loading_is_a_failed_load)
{
    const fs::path path = fixture("directory-record-type.dcm");
    if (path.empty() || !fs::exists(path))
        GTEST_SKIP() << "the hostile fixtures are not at " << hostile_fixtures;
    auto file = manager().create_file();
    EXPECT_FALSE(file->load(path.wstring(), 0, 0));
    EXPECT_FALSE(file->is_loaded());
    EXPECT_TRUE(file->get_path().empty());
    EXPECT_TRUE(logged("Loading a DICOM file failed")) << "no log line for the exception";
    // The object stays usable.
    operation_result result;
    EXPECT_EQ(create_dicom_image(file, 0, &result), nullptr);
    EXPECT_EQ(result.status, 525);
}

// The fixture with RLE segment offsets outside their fragment (the first
// frame's third segment starts far past it): it loads, the first frame fails
// image creation with a status and its reason, the sound second frame shows.
TEST_F(hostile_files, rle_fixture_frames_fail_with_a_status)
{
    const fs::path path = fixture("rle-segment-offsets.dcm");
    if (path.empty() || !fs::exists(path))
        GTEST_SKIP() << "the hostile fixtures are not at " << hostile_fixtures;
    auto file = load(path);
    operation_result result;
    EXPECT_EQ(create_dicom_image(file, 0, &result), nullptr);
    EXPECT_EQ(result.state, 1);
    EXPECT_EQ(result.status, 902);
    EXPECT_NE(result.message.find(L"RLE"), std::wstring::npos);
    auto second = create_dicom_image(file, 1, &result);
    ASSERT_NE(second, nullptr) << result.status;
    EXPECT_NE(second->make_bitmap(24, 0, nullptr), nullptr);
}

// RLE frames made in the test, one header fault at a time in the second
// frame: the first frame still shows, the second fails before the toolkit's
// decoder reads it.
TEST_F(hostile_files, rle_headers_are_checked_before_decoding)
{
    struct header_case
    {
        const char* name;
        std::vector<std::uint32_t> header; // count, then offsets; 0 = use the encoder's own
        bool decodes;
    };
    const std::vector<header_case> cases = {
        {"the encoder's own header", {}, true},
        {"no segments", {0, 64}, false},
        {"sixteen segments", {16, 64, 70, 80}, false},
        {"two segments for three samples", {2, 64, 70}, false},
        {"first segment not at 64", {3, 60, 70, 80}, false},
        {"offsets not increasing", {3, 64, 80, 70}, false},
        {"an offset past the fragment", {3, 64, 70, 0x7FFFFFF0}, false},
        {"an offset equal to a former one", {3, 64, 64, 80}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DcmFileFormat format;
        put_rgb_frames(*format.getDataset(), 2);
        const DcmRLERepresentationParameter rle;
        ASSERT_TRUE(format.getDataset()->chooseRepresentation(EXS_RLELossless, &rle).good());
        if (!c.header.empty())
            patch_rle_header(*format.getDataset(), rle, 2, c.header);
        auto file = load(save(format, EXS_RLELossless, "rle" + std::to_string(n++) + ".dcm"));

        operation_result result;
        auto first = create_dicom_image(file, 0, &result);
        ASSERT_NE(first, nullptr) << result.status;
        EXPECT_NE(first->make_bitmap(24, 0, nullptr), nullptr);
        auto second = create_dicom_image(file, 1, &result);
        EXPECT_EQ(second != nullptr, c.decodes) << result.status;
        if (!c.decodes) {
            EXPECT_EQ(result.status, 902);
            EXPECT_NE(result.message.find(L"RLE"), std::wstring::npos);
        }
    }
}

// A frame is refused before the toolkit allocates it when its decoded size
// is above 1 GiB or its sample count describes no picture; one of exactly
// 1 GiB passes that check (and then fails as cut short, its pixel data being
// a few bytes).
TEST_F(hostile_files, frames_above_one_gigabyte_are_refused)
{
    struct size_case
    {
        const char* name;
        Uint16 rows, columns, samples, bits;
        const wchar_t* reason;
    };
    constexpr size_case cases[] = {
        {"65535 x 65535 RGB 16-bit", 65535, 65535, 3, 16, L"1 GiB"},
        {"62979 samples per pixel (630 MB)", 100, 100, 62979, 8, L"Samples per Pixel"},
        {"two samples per pixel", 4, 4, 2, 8, L"Samples per Pixel"},
        {"16384 x 16384 x 4 bytes + 1 row", 16385, 16384, 1, 32, L"1 GiB"},
        {"exactly 1 GiB", 16384, 16384, 1, 32, L"cut short"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DcmFileFormat format;
        DcmDataset& ds = *format.getDataset();
        ds.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
        ds.putAndInsertUint16(DCM_Rows, c.rows);
        ds.putAndInsertUint16(DCM_Columns, c.columns);
        ds.putAndInsertUint16(DCM_SamplesPerPixel, c.samples);
        ds.putAndInsertString(DCM_PhotometricInterpretation, c.samples == 3 ? "RGB" : "MONOCHROME2");
        ds.putAndInsertUint16(DCM_BitsAllocated, c.bits);
        ds.putAndInsertUint16(DCM_BitsStored, c.bits);
        ds.putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(c.bits - 1));
        ds.putAndInsertUint16(DCM_PixelRepresentation, 0);
        const Uint16 few[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        ds.putAndInsertUint16Array(DCM_PixelData, few, 8);
        auto file = load(save(format, EXS_LittleEndianExplicit, "big" + std::to_string(n++) + ".dcm"));
        operation_result result;
        EXPECT_EQ(create_dicom_image(file, 0, &result), nullptr);
        EXPECT_EQ(result.status, 902);
        EXPECT_NE(result.message.find(c.reason), std::wstring::npos) << std::string(result.message.begin(), result.message.end());
    }
}

// Uncompressed pixel data that stops inside a frame: the frames wholly
// present show, the others fail with the reason; whether the value is short
// in a sound file or the file itself is cut off (which the toolkit alone
// refuses to read at all).
TEST_F(hostile_files, frames_cut_short_fail_and_complete_ones_show)
{
    constexpr int frames = 3;
    // 4 x 4 frames stay small values; 64 x 64 ones are above the size the
    // toolkit reads at once.
    struct cut_case
    {
        bool truncate_file;
        Uint16 side;
    };
    constexpr cut_case cases[] = {{false, 4}, {true, 4}, {true, 64}};
    for (const auto& [truncate_file, side] : cases) {
        SCOPED_TRACE(std::string(truncate_file ? "file cut off, " : "value short, ") + std::to_string(side));
        const std::size_t frame_bytes = std::size_t{side} * side * 3;
        DcmFileFormat format;
        put_rgb_frames(*format.getDataset(), frames, side);
        if (!truncate_file) {
            // Two and a half frames, stored as a sound element.
            std::vector<Uint8> pixels(frame_bytes * 5 / 2, 77);
            format.getDataset()->putAndInsertUint8Array(DCM_PixelData, pixels.data(),
                                                        static_cast<unsigned long>(pixels.size()));
        }
        const fs::path path = save(format, EXS_LittleEndianExplicit,
                                   (truncate_file ? "cut" : "short") + std::to_string(side) + ".dcm");
        if (truncate_file)
            fs::resize_file(path, fs::file_size(path) - frame_bytes / 2);
        auto file = manager().create_file();
        ASSERT_TRUE(file->load(path.wstring(), 0, 0));
        for (std::uint32_t frame = 0; frame < frames; ++frame) {
            operation_result result;
            auto image = create_dicom_image(file, frame, &result);
            if (frame < 2) {
                ASSERT_NE(image, nullptr) << frame << " status " << result.status;
                EXPECT_NE(image->make_bitmap(24, 0, nullptr), nullptr);
            } else {
                EXPECT_EQ(image, nullptr);
                EXPECT_EQ(result.status, 902);
                EXPECT_NE(result.message.find(L"cut short"), std::wstring::npos);
            }
        }
    }
}

// Replaces an element by the same bytes stored as UN, as converters that do
// not know the tag write it.
void store_as_un(DcmDataset& ds, const DcmTagKey& key)
{
    DcmElement* element = nullptr;
    ASSERT_TRUE(ds.findAndGetElement(key, element).good()) << key.toString();
    OFString text;
    ASSERT_TRUE(element->getOFStringArray(text).good());
    std::string raw(text.c_str(), text.length());
    if (raw.size() % 2)
        raw.push_back(' ');
    auto* un = new DcmOtherByteOtherWord(DcmTag(key, EVR_UN));
    ASSERT_TRUE(un->putUint8Array(reinterpret_cast<const Uint8*>(raw.data()), static_cast<unsigned long>(raw.size()))
                    .good());
    ASSERT_TRUE(ds.insert(un, OFTrue).good());
}

// A CT whose window, rescale, name and date are stored as UN reads and
// renders as the original does.
TEST_F(hostile_files, values_stored_as_un_read_by_the_dictionary)
{
    const fs::path ct = hostile_pydicom_files / "CT_small.dcm";
    if (!fs::exists(ct))
        GTEST_SKIP() << "pydicom's CT_small.dcm is missing";
    DcmFileFormat original;
    ASSERT_TRUE(original.loadFile(ct.c_str()).good());
    original.loadAllDataIntoMemory();
    DcmDataset& ds = *original.getDataset();
    ds.putAndInsertString(DCM_WindowCenter, "40");
    ds.putAndInsertString(DCM_WindowWidth, "400");
    const fs::path plain = save(original, EXS_LittleEndianExplicit, "plain.dcm");
    for (const DcmTagKey& key : {DCM_WindowCenter, DCM_WindowWidth, DCM_RescaleIntercept, DCM_RescaleSlope,
                                 DCM_PatientName, DCM_StudyDate})
        store_as_un(ds, key);
    const fs::path un = save(original, EXS_LittleEndianExplicit, "un.dcm");

    auto a = load(plain);
    auto b = load(un);
    struct text_case
    {
        std::uint32_t tag;
        const char* vr;
    };
    constexpr text_case texts[] = {{0x00281050, "DS"}, {0x00281051, "DS"}, {0x00281052, "DS"},
                                   {0x00281053, "DS"}, {0x00100010, "PN"}, {0x00080020, "DA"}};
    for (const auto& t : texts) {
        std::string expected, actual;
        EXPECT_TRUE(a->get_element_string(expected, t.tag, t.vr));
        EXPECT_TRUE(b->get_element_string(actual, t.tag, t.vr));
        EXPECT_EQ(actual, expected) << std::hex << t.tag;
    }
    operation_result result;
    auto image_a = create_dicom_image(a, 0, &result);
    auto image_b = create_dicom_image(b, 0, &result);
    ASSERT_NE(image_a, nullptr);
    ASSERT_NE(image_b, nullptr);
    std::unique_ptr<std::uint8_t[]> pixels_a(image_a->render_to_buffer(24, 0, nullptr));
    std::unique_ptr<std::uint8_t[]> pixels_b(image_b->render_to_buffer(24, 0, nullptr));
    ASSERT_NE(pixels_a, nullptr);
    ASSERT_NE(pixels_b, nullptr);
    const std::size_t size = 128 * (3 * 128 + 128 % 4);
    EXPECT_EQ(std::memcmp(pixels_a.get(), pixels_b.get(), size), 0);
    // Not a white picture: the window took effect.
    EXPECT_LT(std::count(pixels_b.get(), pixels_b.get() + size, std::uint8_t{255}), static_cast<long>(size / 2));
}

// The toolkit's warnings while loading reach our logger, not standard error.
TEST_F(hostile_files, toolkit_log_lines_go_to_the_logger)
{
    DcmFileFormat format;
    put_rgb_frames(*format.getDataset(), 1);
    const fs::path path = save(format, EXS_LittleEndianExplicit, "meta.dcm");
    // A meta header element of another group makes the toolkit warn.
    {
        DcmFileFormat broken;
        ASSERT_TRUE(broken.loadFile(path.c_str()).good());
        broken.getMetaInfo()->putAndInsertString(DcmTagKey(0x0002, 0x0013), "VEMI");
        broken.getMetaInfo()->insert(new DcmOtherByteOtherWord(DcmTag(DcmTagKey(0x0020, 0x0020), EVR_UN)));
        ASSERT_TRUE(broken.saveFile(path.c_str(), EXS_LittleEndianExplicit, EET_ExplicitLength, EGL_withoutGL,
                                    EPD_noChange, 0, 0, EWM_dontUpdateMeta)
                        .good());
    }
    ::testing::internal::CaptureStderr();
    auto file = manager().create_file();
    file->load(path.wstring(), 0, 0);
    const std::string error_output = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(logged("W: DcmMetaInfo")) << "no toolkit warning in the log";
    EXPECT_EQ(error_output.find("DcmMetaInfo"), std::string::npos) << error_output;
}

// A damaged file can make the toolkit warn for every element: a message
// repeated is counted, not written again, and the next line written says how
// many were held back.
TEST_F(hostile_files, a_repeated_toolkit_message_is_written_once)
{
    const fs::path repeating = fixture("rle-segment-offsets.dcm");
    const fs::path other = fixture("load-3gb-value.dcm");
    ASSERT_TRUE(fs::exists(repeating) && fs::exists(other));
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 30; ++i)
        manager().create_file()->load(repeating.wstring(), 0, 0);
    manager().create_file()->load(other.wstring(), 0, 0);
    const std::string error_output = ::testing::internal::GetCapturedStderr();
    const auto lines = m_log->lines();
    const auto count = [&](std::string_view text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("Invalid Element (0020,0020) found in Meta Information Header"), 1);
    EXPECT_GE(count("toolkit messages held back"), 1);
    EXPECT_TRUE(error_output.empty()) << error_output;
}

// An image with an overlay plane: the plane is taken from the data set (the
// toolkit's own overlay data cannot be freed safely, which a sanitizer build
// reports on every such image), one byte a pixel for each bit set.
TEST_F(hostile_files, overlay_planes_come_from_the_data_set)
{
    const fs::path path = fixture("overlay-plane.dcm");
    ASSERT_TRUE(fs::exists(path));
    DcmFileFormat reference;
    ASSERT_TRUE(reference.loadFile(path.c_str()).good());
    Uint16 rows = 0, columns = 0;
    ASSERT_TRUE(reference.getDataset()->findAndGetUint16(DcmTagKey(0x6000, 0x0010), rows).good());
    ASSERT_TRUE(reference.getDataset()->findAndGetUint16(DcmTagKey(0x6000, 0x0011), columns).good());
    // The fixture's plane is OW: words in the host's order, little-endian.
    const Uint16* words = nullptr;
    unsigned long count = 0;
    ASSERT_TRUE(reference.getDataset()->findAndGetUint16Array(DcmTagKey(0x6000, 0x3000), words, &count).good());
    const auto* bits = reinterpret_cast<const Uint8*>(words);
    const std::size_t size = std::size_t{rows} * columns;
    ASSERT_GE(count * 16, size);
    std::size_t set = 0;
    for (std::size_t i = 0; i < size; ++i)
        set += (bits[i / 8] >> (i % 8)) & 1;

    auto image = create_dicom_image(load(path), 0, nullptr);
    ASSERT_NE(image, nullptr);
    const dicom_overlay* overlay = image->get_overlay(0);
    ASSERT_NE(overlay->data, nullptr);
    EXPECT_EQ(overlay->width, columns);
    EXPECT_EQ(overlay->height, rows);
    EXPECT_EQ(static_cast<std::size_t>(std::count(overlay->data.get(), overlay->data.get() + size, 255)), set);
    EXPECT_EQ(static_cast<std::size_t>(std::count(overlay->data.get(), overlay->data.get() + size, 0)), size - set);
}

// The three ways a file is read: by path, by path up to its pixel data, and
// through a descriptor the scan opened.  Answers whether each succeeded.
struct read_outcomes
{
    bool loaded = false, header = false, header_from_descriptor = false;
};

read_outcomes read_three_ways(dicom_file& file, const fs::path& path)
{
    read_outcomes out;
    out.loaded = file.load(path.wstring(), 0, 0);
    out.header = file.load_header(path.wstring());
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        out.header_from_descriptor = file.load_header_from(fd, path.wstring());
        ::close(fd);
    }
    return out;
}

#if !defined(__SANITIZE_ADDRESS__)
// Elements that declare gigabytes in files of a few hundred bytes, also in
// deflated data and in the reread of a file cut short: every reading path
// fails without allocating what the element declares.  (The allocation
// counter replaces operator new, which the address sanitizer's build keeps
// for itself: there its own allocator limit applies, and this case is not
// built.)
TEST_F(hostile_files, declared_lengths_never_size_an_allocation)
{
    for (const char* name : {"cut-short-huge-length.dcm", "dicom-image-timeout.dcm", "load-3gb-value.dcm"}) {
        const fs::path path = fixture(name);
        ASSERT_TRUE(fs::exists(path)) << path;
        auto file = manager().create_file();
        test::start_counting_allocations();
        const read_outcomes outcomes = read_three_ways(*file, path);
        test::stop_counting_allocations();
        EXPECT_LT(test::largest_counted_allocation(), std::size_t{16} << 20) << name;
        EXPECT_FALSE(outcomes.loaded) << name;
    }
}
#endif

// A zero-filled file (a copy that never got its data) is refused at its
// first bytes by every reading path, without a toolkit message.
TEST_F(hostile_files, zero_filled_files_are_refused_at_their_first_bytes)
{
    const fs::path path = m_folder / "zeros.dcm";
    { std::ofstream(path, std::ios::binary); }
    fs::resize_file(path, std::uintmax_t{64} << 20);
    auto file = manager().create_file();
    const read_outcomes outcomes = read_three_ways(*file, path);
    EXPECT_FALSE(outcomes.loaded);
    EXPECT_FALSE(outcomes.header);
    EXPECT_FALSE(outcomes.header_from_descriptor);
    EXPECT_FALSE(logged("DcmItem")) << "the toolkit parsed the zeros";
}

// A busy header (a preamble, "DICM", then zeros: an interrupted download)
// read by a scan that is then abandoned from another thread: the read ends
// at the stream's next use and reports no file, however much the file still
// declares; one abandoned before it starts reads nothing.
TEST_F(hostile_files, an_abandoned_header_read_ends_with_no_file)
{
    const fs::path path = m_folder / "busy.dcm";
    {
        std::ofstream out(path, std::ios::binary);
        const std::string preamble(128, '\0');
        out << preamble << "DICM";
    }
    fs::resize_file(path, std::uintmax_t{3} << 30);
    for (const bool abandon_first : {true, false}) {
        SCOPED_TRACE(abandon_first ? "abandoned before the read" : "abandoned while reading");
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        auto file = manager().create_file();
        std::atomic<bool> abandon{abandon_first};
        std::atomic<bool> started{false};
        bool loaded = true;
        std::thread reader([&] {
            started = true;
            loaded = file->load_header_from(fd, path.wstring(), &abandon);
        });
        while (!started)
            std::this_thread::yield();
        abandon = true;
        reader.join();
        ::close(fd);
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(file->is_loaded());
    }
}

// The Pixel Data value of a data set as bytes (OW words in the host's order).
std::vector<Uint8> pixel_bytes(DcmDataset& dataset)
{
    DcmElement* element = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, element).bad() || !element)
        return {};
    const std::size_t size = element->getLength();
    const Uint8* bytes = nullptr;
    Uint8* b8 = nullptr;
    Uint16* b16 = nullptr;
    if (element->getVR() == EVR_OW ? element->getUint16Array(b16).good() : element->getUint8Array(b8).good())
        bytes = b16 ? reinterpret_cast<const Uint8*>(b16) : b8;
    return bytes ? std::vector<Uint8>(bytes, bytes + size) : std::vector<Uint8>();
}

// Values left in the file by a header read through a descriptor, or by a
// load of deflated data, read later as they are in the file: the same bytes
// as the toolkit's own complete read, after the caller closed its descriptor.
TEST_F(hostile_files, values_left_in_the_file_read_the_same_later)
{
    for (const char* name : {"CT_small.dcm", "image_dfl.dcm"}) {
        const fs::path path = hostile_pydicom_files / name;
        if (!fs::exists(path))
            GTEST_SKIP() << "python3-pydicom's test files are missing";
        DcmFileFormat reference;
        ASSERT_TRUE(reference.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, DCM_MaxReadLength).good());
        const std::vector<Uint8> expected = pixel_bytes(*reference.getDataset());
        ASSERT_GT(expected.size(), 4096u) << name;

        for (bool through_descriptor : {false, true}) {
            auto file = manager().create_file();
            if (through_descriptor) {
                const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                ASSERT_TRUE(file->load_header_from(fd, path.wstring())) << name;
                ::close(fd);
            }
            else {
                ASSERT_TRUE(file->load(path.wstring(), 0, 0)) << name;
            }
            EXPECT_EQ(file->get_path(), path.wstring());
            auto* format = dynamic_cast<DcmFileFormat*>(file->get_toolkit_dataset());
            ASSERT_NE(format, nullptr);
            EXPECT_EQ(pixel_bytes(*format->getDataset()), expected) << name << " " << through_descriptor;
        }
    }
}

} // namespace
} // namespace vemi
