// Image creation from files written with the toolkit in the test: windows,
// rescale, multi-frame access, palettes, MONOCHROME1, VOI LUT function,
// video files and failures.

#include "folder_test_support.h"
#include "fragment_layout.h"
#include "frame_fixture.h"
#include "test_file_support.h"

#include "dicom/codec/dicom_codecs.h"
#include "dicom/data/dicom_file.h"
#include "dicom/image/dicom_image.h"
#include "dicom/image/image_creation.h"

#include "platform/bitmap.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcitem.h"
#include "dcmtk/dcmdata/dcsequen.h"
#include "dcmtk/dcmdata/dcuid.h"
#include "dcmtk/dcmjpeg/djrplol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vemi {
namespace {

namespace fs = std::filesystem;

// A grey frame (or frames) of 16-bit signed samples; `edit` adds elements.
struct file_layout
{
    // The defaults give a single 4 x 2 frame. When samples is filled it must hold width x height x
    // frames values, so that the pixel data matches the rows and columns written.
    int width = 4;
    int height = 2;
    int frames = 1;
    // When this is empty, write_and_load writes no pixel description and no pixel data. Edit then
    // has to supply them, as the native-frame test does, or the file has no pixels at all, as in
    // the video test.
    std::vector<std::int16_t> samples; // width x height x frames
    std::string photometric = "MONOCHROME2";
    // This is the transfer syntax passed to saveFile. An encapsulated syntax needs edit to have
    // compressed the pixel data already through chooseRepresentation.
    E_TransferSyntax syntax = EXS_LittleEndianExplicit;
    // Edit runs after the default elements are put, so anything it inserts replaces them. For
    // example, BitsAllocated 8 replaces 16.
    std::function<void(DcmDataset&)> edit;
};

// Each test writes files into the per-test folder m_folder and loads them back through the
// manager, so the image layer reads them exactly as they lie on disk.
class image_creation : public test::dicom_folder_test
{
protected:
    // The codecs are registered once for the whole suite, so encapsulated files can be compressed
    // when written and decoded by create_dicom_image. They are unregistered when the suite ends.
    static void SetUpTestSuite() { register_dicom_codecs(); }
    static void TearDownTestSuite() { unregister_dicom_codecs(); }

    std::shared_ptr<dicom_file> write_and_load(const file_layout& layout)
    {
        DcmFileFormat format;
        DcmDataset& ds = *format.getDataset();
        // This buffer receives the generated SOP Instance UID, and 100 characters covers the
        // 64-character limit for a UID.
        char uid[100];
        ds.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
        ds.putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
        ds.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(layout.height));
        ds.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(layout.width));
        ds.putAndInsertUint16(DCM_SamplesPerPixel, 1);
        ds.putAndInsertString(DCM_PhotometricInterpretation, layout.photometric.c_str());
        // The 16-bit signed pixel description and the pixel data are written only when there are
        // samples. The int16 values are reinterpreted as Uint16 words, so negative samples keep
        // their bit pattern.
        if (!layout.samples.empty()) {
            ds.putAndInsertUint16(DCM_BitsAllocated, 16);
            ds.putAndInsertUint16(DCM_BitsStored, 16);
            ds.putAndInsertUint16(DCM_HighBit, 15);
            ds.putAndInsertUint16(DCM_PixelRepresentation, 1);
            // NumberOfFrames is written only for more than one frame, so a single-frame file has
            // no such element.
            if (layout.frames > 1)
                ds.putAndInsertString(DCM_NumberOfFrames, std::to_string(layout.frames).c_str());
            ds.putAndInsertUint16Array(DCM_PixelData, reinterpret_cast<const Uint16*>(layout.samples.data()),
                                       static_cast<unsigned long>(layout.samples.size()));
        }
        if (layout.edit)
            layout.edit(ds);
        // m_count makes every file name unique within a test (f0.dcm, f1.dcm, ...), so loops that
        // write several files never overwrite an earlier one.
        const fs::path path = m_folder / ("f" + std::to_string(m_count++) + ".dcm");
        // Failures are recorded with EXPECT and not ASSERT, because ASSERT cannot be used in a
        // function that returns a value. The file is still returned, so the caller's own checks
        // report what went wrong.
        EXPECT_TRUE(format.saveFile(path.c_str(), layout.syntax).good()) << path;
        auto file = manager().create_file();
        EXPECT_TRUE(file->load(path.wstring(), 0, 0)) << path;
        return file;
    }

    int m_count = 0;
};

// Returns first, first + step, and so on, count values in all. For example, ramp(8, 24, 500) gives
// 24, 524, ..., 3524. Values are cast to int16, so callers keep them within -32768 ... 32767.
std::vector<std::int16_t> ramp(int count, int first, int step)
{
    std::vector<std::int16_t> v;
    for (int i = 0; i < count; ++i)
        v.push_back(static_cast<std::int16_t>(first + i * step));
    return v;
}

TEST_F(image_creation, ct_window_rescale_and_stored_range)
{
    // Each row gives the window elements to write, with null meaning none at all, and the window
    // the image must report.
    struct window_case
    {
        const char* name;
        const char* centre;
        const char* width;
        double expected_centre;
        double expected_width;
    };
    // Stored 24 ... 3524; converted -1000 ... 2500; without a stored window
    // the window spans the converted range, a 2^20th of it lower, so that
    // -1000 shows black and 2500 white.
    constexpr window_case cases[] = {
        {"two windows: the first", "40\\400", "400\\1500", 40, 400},
        {"no window elements", nullptr, nullptr, 750 - 3500 / 1048576.0, 3500},
        {"centre 0 and width 0 count as absent", "0", "0", 750 - 3500 / 1048576.0, 3500},
        {"width 0 with a centre is a window", "7", "0", 7, 0},
    };
    for (const auto& c : cases) {
        file_layout layout;
        layout.samples = ramp(8, 24, 500);
        // The lambda captures c by reference. This works because write_and_load calls it within
        // the same loop iteration.
        layout.edit = [&](DcmDataset& ds) {
            ds.putAndInsertString(DCM_RescaleIntercept, "-1024");
            ds.putAndInsertString(DCM_RescaleSlope, "1");
            if (c.centre != nullptr) {
                ds.putAndInsertString(DCM_WindowCenter, c.centre);
                ds.putAndInsertString(DCM_WindowWidth, c.width);
            }
        };
        auto file = write_and_load(layout);
        operation_result result;
        // State is preset to a non-zero value, so the check below proves that a successful
        // creation writes 0 and does not merely leave the field alone.
        result.state = 5;
        auto image = create_dicom_image(file, 0, &result);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(result.state, 0);
        EXPECT_EQ(result.status, 0);
        double slope = 0, intercept = 0;
        // Intercept -1024 and slope 1 map stored 24 to -1000 and stored 3524 to 2500.
        image->get_rescale(slope, intercept);
        EXPECT_EQ(slope, 1.0);
        EXPECT_EQ(intercept, -1024.0);
        double centre = 0, width = 0;
        // With the multi-valued "40\\400" and "400\\1500", only the first centre and the first
        // width are taken.
        image->get_window(centre, width);
        EXPECT_DOUBLE_EQ(centre, c.expected_centre) << c.name;
        EXPECT_DOUBLE_EQ(width, c.expected_width) << c.name;
        // For this grey image get_color_window returns 1 and reports the same centre as
        // get_window. The palette test expects 0 instead.
        EXPECT_EQ(image->get_color_window(&centre, &width), 1) << c.name;
        EXPECT_DOUBLE_EQ(centre, c.expected_centre) << c.name;
        double mn = 0, mx = 0;
        // With true the range is given in stored values: 24 and 3524, not the rescaled -1000 and
        // 2500.
        ASSERT_TRUE(image->get_min_max(mn, mx, true));
        EXPECT_EQ(mn, 24);
        EXPECT_EQ(mx, 3524);
        // The image must hand back the very shared pointer it was created from.
        EXPECT_EQ(image->get_file(), file);
        EXPECT_FALSE(image->is_video_frame());
    }
}

// Here the window sits only in the FrameVOILUTSequence item of the shared functional groups. The
// width has two values, to show that only the first one, 250, is taken.
TEST_F(image_creation, window_from_the_shared_functional_groups)
{
    file_layout layout;
    layout.samples = ramp(8, 0, 100);
    layout.edit = [](DcmDataset& ds) {
        DcmItem* shared = nullptr;
        // findOrCreateSequenceItem creates the sequence and its item 0 when they are absent, which
        // is why shared and voi are used unchecked.
        ds.findOrCreateSequenceItem(DCM_SharedFunctionalGroupsSequence, shared, 0);
        DcmItem* voi = nullptr;
        shared->findOrCreateSequenceItem(DCM_FrameVOILUTSequence, voi, 0);
        voi->putAndInsertString(DCM_WindowCenter, "300");
        voi->putAndInsertString(DCM_WindowWidth, "250\\90");
    };
    auto file = write_and_load(layout);
    double centre = 0, width = 0;
    // The window is checked twice: once directly through read_window_center_width and once through
    // the created image. Both must give 300 and 250.
    EXPECT_TRUE(read_window_center_width(*file, centre, width));
    EXPECT_EQ(centre, 300);
    EXPECT_EQ(width, 250);
    auto image = create_dicom_image(file, 0, nullptr);
    ASSERT_NE(image, nullptr);
    image->get_window(centre, width);
    EXPECT_EQ(centre, 300);
    EXPECT_EQ(width, 250);
}

TEST_F(image_creation, multi_frame_holds_the_requested_frame_only)
{
    file_layout layout;
    layout.frames = 7;
    // Frame f holds f x 1000 + i, so each value names its frame. Frame 5 therefore starts at 5000
    // and ends at 5007.
    for (int f = 0; f < 7; ++f)
        for (int i = 0; i < 8; ++i)
            layout.samples.push_back(static_cast<std::int16_t>(f * 1000 + i));
    auto file = write_and_load(layout);
    auto image = create_dicom_image(file, 5, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->get_frame_index(), 5);
    std::uint32_t length = 0;
    const auto* pixels = static_cast<const std::int16_t*>(image->get_pixel_data(&length));
    ASSERT_NE(pixels, nullptr);
    // Length is counted in bytes: 8 samples of 2 bytes make 16.
    EXPECT_EQ(length, 16u) << "one frame of 4 x 2 samples";
    std::int32_t is_signed = 0;
    ASSERT_EQ(image->get_pixel_format(is_signed), 16);
    EXPECT_EQ(pixels[0], 5000);
    EXPECT_EQ(pixels[7], 5007);
    // The file has no overlay elements, so each of the 16 overlay slots, 0 ... 15, must be empty.
    for (std::uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(image->get_overlay(i)->data, nullptr);

    // Index 9 is past the seven frames 0 ... 6. The call returns null, with state 1 and status
    // 902.
    operation_result result;
    EXPECT_EQ(create_dicom_image(file, 9, &result), nullptr) << "past the last frame";
    EXPECT_EQ(result.state, 1);
    EXPECT_EQ(result.status, 902);
}

// A frame of a native multi-frame image is decoded from a copy of its own
// samples (or, for frames of an odd byte count, of the whole file): each
// frame holds the samples stored for it, in bytes or words, in either byte
// order.
TEST_F(image_creation, every_native_frame_holds_its_own_samples)
{
    struct native_case
    {
        const char* name;
        int bits;
        int width;
        E_TransferSyntax syntax;
    };
    // A width of 3 with a height of 3 gives 9 samples a frame, so an 8-bit frame is an odd number
    // of bytes. The 16-bit cases with width 3 cover odd sample counts in big-endian and implicit
    // encodings.
    constexpr native_case cases[] = {
        {"16-bit words", 16, 4, EXS_LittleEndianExplicit},
        {"16-bit words, big endian", 16, 3, EXS_BigEndianExplicit},
        {"16-bit words, implicit", 16, 3, EXS_LittleEndianImplicit},
        {"8-bit bytes", 8, 4, EXS_LittleEndianExplicit},
        {"8-bit bytes, odd frames", 8, 3, EXS_LittleEndianExplicit},
    };
    constexpr int height = 3, frames = 5;
    // The 8-bit values frame x 40 + i stay below 256; the largest is 4 x 40 + 11 = 171. The 16-bit
    // values frame x 1000 + i keep the frames apart.
    const auto sample = [](int bits, int frame, int i) { return bits == 8 ? frame * 40 + i : frame * 1000 + i; };
    for (const native_case& c : cases) {
        SCOPED_TRACE(c.name);
        file_layout layout;
        layout.width = c.width;
        layout.height = height;
        layout.syntax = c.syntax;
        // Samples stays empty, so write_and_load writes no pixel elements. This lambda writes the
        // unsigned description and the pixel data itself, at the bit width of the case.
        layout.edit = [&](DcmDataset& ds) {
            ds.putAndInsertUint16(DCM_BitsAllocated, Uint16(c.bits));
            ds.putAndInsertUint16(DCM_BitsStored, Uint16(c.bits));
            ds.putAndInsertUint16(DCM_HighBit, Uint16(c.bits - 1));
            ds.putAndInsertUint16(DCM_PixelRepresentation, 0);
            ds.putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
            const int count = c.width * height * frames;
            if (c.bits == 8) {
                // The byte buffer is padded to an even length: 3 x 3 x 5 = 45 samples take 46
                // bytes, and the pad byte stays 0.
                std::vector<Uint8> bytes(std::size_t(count + count % 2));
                for (int i = 0; i < count; ++i)
                    bytes[std::size_t(i)] = Uint8(sample(8, i / (c.width * height), i % (c.width * height)));
                ds.putAndInsertUint8Array(DCM_PixelData, bytes.data(), static_cast<unsigned long>(bytes.size()));
            }
            else {
                std::vector<Uint16> words(static_cast<std::size_t>(count));
                for (int i = 0; i < count; ++i)
                    words[std::size_t(i)] = Uint16(sample(16, i / (c.width * height), i % (c.width * height)));
                ds.putAndInsertUint16Array(DCM_PixelData, words.data(), static_cast<unsigned long>(words.size()));
            }
        };
        auto file = write_and_load(layout);
        // Each frame is created separately from the same loaded file, so decoding one frame must
        // leave the samples of the next ones intact.
        for (int f = 0; f < frames; ++f) {
            auto image = create_dicom_image(file, std::uint32_t(f), nullptr);
            ASSERT_NE(image, nullptr) << "frame " << f;
            std::uint32_t length = 0;
            std::int32_t is_signed = 0;
            const void* data = image->get_pixel_data(&length);
            const int format = image->get_pixel_format(is_signed);
            ASSERT_NE(data, nullptr) << "frame " << f;
            // Length is in bytes and format is in bits, so length x 8 must equal samples x bits.
            // For example, 4 x 3 words give 24 bytes, and 24 x 8 = 12 x 16.
            ASSERT_EQ(length * 8, std::uint32_t(c.width * height * format)) << "frame " << f;
            for (int i = 0; i < c.width * height; ++i) {
                // Samples are read as bytes or words according to the format the image reports,
                // not the bits written.
                const int value = format == 8 ? static_cast<const std::uint8_t*>(data)[i]
                                              : static_cast<const std::uint16_t*>(data)[i];
                EXPECT_EQ(value, sample(c.bits, f, i)) << "frame " << f << ", sample " << i;
            }
        }
    }
}

// Each frame of an encapsulated multi-frame image holds its own samples
// whatever the fragments of its frames: one a frame, or several placed by
// the offset table or, when there is none or it cannot be trusted (last
// frame first, all zeros, past the fragments, inside a fragment), by the
// code streams' start markers.
TEST_F(image_creation, every_encapsulated_frame_holds_its_own_samples_whatever_its_offset_table)
{
    struct syntax_case
    {
        const char* name;
        E_TransferSyntax syntax;
    };
    constexpr syntax_case syntaxes[] = {{"JPEG 2000", EXS_JPEG2000LosslessOnly},
                                        {"JPEG lossless", EXS_JPEGProcess14SV1}};
    // Each layout is tried with both syntaxes, which makes 14 files of 4 frames each.
    constexpr test::fragment_layout layouts[] = {
        test::fragment_layout::one_a_frame,
        test::fragment_layout::split_with_offset_table,
        test::fragment_layout::split_without_offset_table,
        test::fragment_layout::split_with_reversed_offset_table,
        test::fragment_layout::split_with_zero_offset_table,
        test::fragment_layout::split_with_offset_table_past_end,
        test::fragment_layout::split_with_offset_table_off_items,
    };
    constexpr int side = 64, frames = 4;
    // Noise enough that a frame takes several fragments of 1 KiB.
    const auto sample = [](int frame, int i) { return std::int16_t((i * 7919 + frame * 104729) % 2003 + frame * 10); };
    for (const syntax_case& c : syntaxes) {
        for (const test::fragment_layout layout : layouts) {
            SCOPED_TRACE(std::string(c.name) + ", layout " + std::to_string(int(layout)));
            file_layout written;
            written.width = written.height = side;
            written.frames = frames;
            for (int f = 0; f < frames; ++f)
                for (int i = 0; i < side * side; ++i)
                    written.samples.push_back(sample(f, i));
            written.syntax = c.syntax;
            bool laid_out = false;
            // The samples are compressed and their fragments rearranged inside edit. Because the
            // lambda cannot assert, laid_out records whether both steps succeeded.
            written.edit = [&](DcmDataset& ds) {
                // The same lossless representation parameter is passed for the JPEG 2000 syntax
                // and the JPEG lossless syntax.
                const DJ_RPLossless parameter;
                laid_out = ds.chooseRepresentation(c.syntax, &parameter).good() &&
                           test::lay_out_fragments(ds, c.syntax, &parameter, frames, layout);
            };
            auto file = write_and_load(written);
            // This is checked after saving, so a failed compression or layout stops the case
            // before any frame is read.
            ASSERT_TRUE(laid_out);
            for (int f = 0; f < frames; ++f) {
                auto image = create_dicom_image(file, std::uint32_t(f), nullptr);
                ASSERT_NE(image, nullptr) << "frame " << f;
                std::uint32_t length = 0;
                std::int32_t is_signed = 0;
                const auto* pixels = static_cast<const std::int16_t*>(image->get_pixel_data(&length));
                ASSERT_NE(pixels, nullptr) << "frame " << f;
                ASSERT_EQ(image->get_pixel_format(is_signed), 16) << "frame " << f;
                ASSERT_EQ(length, std::uint32_t(side * side * 2)) << "frame " << f;
                // Mismatches are counted instead of asserting each sample, so a wrong frame gives
                // one failure and not 4096.
                int wrong = 0;
                for (int i = 0; i < side * side; ++i)
                    wrong += pixels[i] == sample(f, i) ? 0 : 1;
                EXPECT_EQ(wrong, 0) << "frame " << f;
            }
        }
    }
}

TEST_F(image_creation, overlay_of_a_single_frame)
{
    file_layout layout;
    layout.width = 8;
    layout.height = 2;
    layout.samples = ramp(16, 0, 10);
    layout.edit = [](DcmDataset& ds) {
        // Overlay group 6000: 2 rows and 8 columns, type "G", origin 1,1, one bit allocated at bit
        // position 0, and the overlay data.
        ds.putAndInsertUint16(DcmTagKey(0x6000, 0x0010), 2);
        ds.putAndInsertUint16(DcmTagKey(0x6000, 0x0011), 8);
        ds.putAndInsertString(DcmTagKey(0x6000, 0x0040), "G");
        const Sint16 origin[2] = {1, 1};
        ds.putAndInsertSint16Array(DcmTagKey(0x6000, 0x0050), origin, 2);
        ds.putAndInsertUint16(DcmTagKey(0x6000, 0x0100), 1);
        ds.putAndInsertUint16(DcmTagKey(0x6000, 0x0102), 0);
        // Bits, least significant first: pixel 0 and pixel 9 (row 1, column 1).
        const Uint16 bits[1] = {static_cast<Uint16>((1u << 0) | (1u << 9))};
        // A single 16-bit word holds all 16 overlay bits of the 8 x 2 frame.
        ds.putAndInsertUint16Array(DcmTag(DcmTagKey(0x6000, 0x3000), EVR_OW), bits, 1);
    };
    auto file = write_and_load(layout);
    auto image = create_dicom_image(file, 0, nullptr);
    ASSERT_NE(image, nullptr);
    const dicom_overlay* overlay = image->get_overlay(0);
    ASSERT_NE(overlay->data, nullptr);
    EXPECT_EQ(overlay->width, 8);
    EXPECT_EQ(overlay->height, 2);
    // An origin of 1,1 is expected to map to a left edge of 0.
    EXPECT_EQ(overlay->left, 0);
    EXPECT_EQ(overlay->active.load(), 0) << "hidden until shown";
    // The overlay keeps one byte a pixel: 255 where a bit is set and 0 elsewhere.
    EXPECT_EQ(overlay->data[0], 255);
    EXPECT_EQ(overlay->data[9], 255);
    EXPECT_EQ(overlay->data[1], 0);

    // Activating overlay 0 makes get_overlaid_pixels burn its set pixels into the samples.
    image->set_overlay_active(0, 1);
    std::uint32_t length = 0;
    const auto burnt = image->get_overlaid_pixels(&length);
    ASSERT_NE(burnt, nullptr);
    // The toolkit keeps stored values 0 ... 150 as 8-bit samples.
    std::int32_t is_signed = 0;
    const std::int32_t bits = image->get_pixel_format(is_signed);
    ASSERT_TRUE(bits == 8 || bits == 16);
    // Reads sample i at the width and signedness the image reports. 16-bit samples are copied with
    // memcpy because the byte buffer may not be aligned for words.
    const auto value = [&](int i) {
        if (bits == 8)
            return is_signed != 0 ? int(static_cast<std::int8_t>(burnt[i])) : int(burnt[i]);
        std::uint16_t v = 0;
        std::memcpy(&v, burnt.get() + 2 * i, 2);
        return is_signed != 0 ? int(static_cast<std::int16_t>(v)) : int(v);
    };
    // Burnt pixels take the largest value of the sample type, such as 255 for unsigned 8-bit
    // samples, while pixel 1 keeps its stored value of 10.
    const int top = bits == 8 ? (is_signed != 0 ? 127 : 255) : (is_signed != 0 ? 32767 : 65535);
    EXPECT_EQ(value(0), top);
    EXPECT_EQ(value(9), top);
    EXPECT_EQ(value(1), 10);
}

TEST_F(image_creation, monochrome1_and_sigmoid)
{
    file_layout layout;
    layout.samples = ramp(8, 0, 100);
    layout.photometric = "MONOCHROME1";
    layout.edit = [](DcmDataset& ds) { ds.putAndInsertString(DCM_VOILUTFunction, "SIGMOID"); };
    auto file = write_and_load(layout);
    auto image = create_dicom_image(file, 0, nullptr);
    ASSERT_NE(image, nullptr);
    // SIGMOID in the file is reported as function 1.
    EXPECT_EQ(image->get_voi_lut_function(), 1);
    EXPECT_TRUE(image->is_monochrome());
    // Turning the function off and setting the window 350/700 over the ramp 0 ... 700 leaves the
    // MONOCHROME1 inversion as the only cause of the ordering checked below.
    image->set_voi_lut_function(0);
    image->set_color_window(350, 700);
    // Rendering at 32 bits takes 4 bytes a pixel for the 8 pixels. buffer[0] is pixel 0 with value
    // 0, and buffer[28] is pixel 7 with value 700.
    std::vector<std::uint8_t> buffer(4 * 8);
    image->render_to_buffer(32, 0, buffer.data());
    EXPECT_GT(buffer[0], buffer[4 * 7]) << "MONOCHROME1: low values bright";
}

// 8-bit PALETTE COLOR frames with 16-bit tables.
TEST_F(image_creation, palettes)
{
    struct palette_case
    {
        const char* name;
        std::array<Uint16, 3> descriptor;
        // Writing 2 values leaves out the bits value of the descriptor.
        unsigned long values; // of the descriptor
        int entries;
        int status; // 0: created
    };
    constexpr palette_case cases[] = {
        {"256 entries of 16 bits", {256, 0, 16}, 3, 256, 0},
        {"128 entries: samples past them take the last", {128, 0, 16}, 3, 128, 0},
        {"bits 12 refused", {256, 0, 12}, 3, 256, 900},
        {"no bits value refused", {256, 0, 0}, 2, 256, 900},
    };
    for (const auto& c : cases) {
        // The file is written here instead of through write_and_load, because the frame is 8-bit
        // and needs the three tables. m_count is still shared for the file names.
        DcmFileFormat format;
        DcmDataset& ds = *format.getDataset();
        ds.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
        ds.putAndInsertString(DCM_SOPInstanceUID, "1.2.3.4");
        test::put_frame<std::uint8_t>(ds, 4, 1, {0, 1, 100, 255}, "PALETTE COLOR");
        const DcmTagKey descriptors[3] = {DCM_RedPaletteColorLookupTableDescriptor,
                                          DCM_GreenPaletteColorLookupTableDescriptor,
                                          DCM_BluePaletteColorLookupTableDescriptor};
        const DcmTagKey data[3] = {DCM_RedPaletteColorLookupTableData, DCM_GreenPaletteColorLookupTableData,
                                   DCM_BluePaletteColorLookupTableData};
        for (int k = 0; k < 3; ++k) {
            // The second descriptor value, 0, is the first sample value the table maps.
            ds.putAndInsertUint16Array(DcmTag(descriptors[k], EVR_US), c.descriptor.data(), c.values);
            std::vector<Uint16> table(static_cast<std::size_t>(c.entries));
            for (int i = 0; i < c.entries; ++i)
                table[static_cast<std::size_t>(i)] = static_cast<Uint16>(k == 0 ? i * 257 : (k == 1 ? 65535 - i * 257 : 40000));
            ds.putAndInsertUint16Array(data[k], table.data(), static_cast<unsigned long>(table.size()));
        }
        const fs::path path = m_folder / ("p" + std::to_string(m_count++) + ".dcm");
        ASSERT_TRUE(format.saveFile(path.c_str(), EXS_LittleEndianExplicit).good());
        auto file = manager().create_file();
        ASSERT_TRUE(file->load(path.wstring(), 0, 0));
        operation_result result;
        auto image = create_dicom_image(file, 0, &result);
        EXPECT_EQ(result.status, c.status) << c.name;
        // A refused palette gives no image and state 1, and the rendering checks are skipped.
        if (c.status != 0) {
            EXPECT_EQ(image, nullptr) << c.name;
            EXPECT_EQ(result.state, 1) << c.name;
            continue;
        }
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_TRUE(image->is_palette_color());
        double centre = 0, width = 0;
        image->get_window(centre, width);
        // A palette image reports centre 128 and width 255, and get_color_window returns 0 below.
        EXPECT_EQ(centre, 128);
        EXPECT_EQ(width, 255);
        EXPECT_EQ(image->get_color_window(nullptr, nullptr), 0) << "no rendering window";
        // Every declared entry is kept as it is in the file.
        const palette_table* red = image->get_palette(0);
        EXPECT_EQ(red->entries, c.entries) << c.name;
        EXPECT_EQ(red->bits, 16) << c.name;
        ASSERT_EQ(red->data.size(), 2u * static_cast<std::size_t>(c.entries)) << c.name;
        // Each red entry must be exactly i x 257, so the table is kept unscaled.
        for (int i = 0; i < c.entries; ++i)
            ASSERT_EQ(red->word(static_cast<std::size_t>(i)), i * 257) << c.name << " entry " << i;
        std::vector<std::uint8_t> buffer(4 * 4);
        image->render_to_buffer(32, 0, buffer.data());
        // Sample s shows entry min(s, entries - 1): red = entry x 257 x 255 /
        // 65535, green = 255 - red, blue = 40000 x 255 / 65535.
        const int samples[4] = {0, 1, 100, 255};
        for (int x = 0; x < 4; ++x) {
            // Samples past the last entry take that entry. With 128 entries, sample 255 shows
            // entry 127: red 127 x 257 x 255 / 65535 = 127, green 128, blue 155.
            const int entry = std::min(samples[x], c.entries - 1);
            // The pixels are in blue, green, red order: byte 2 is red, byte 1 green, byte 0 blue.
            EXPECT_EQ(buffer[4 * x + 2], entry * 257 * 255 / 65535) << c.name << " sample " << samples[x];
            EXPECT_EQ(buffer[4 * x + 1], (65535 - entry * 257) * 255 / 65535) << c.name << " sample " << samples[x];
            EXPECT_EQ(buffer[4 * x + 0], 40000 * 255 / 65535) << c.name << " sample " << samples[x];
        }
    }
}

TEST_F(image_creation, video_files)
{
    struct video_case
    {
        int columns;
        int rows;
        int status;
    };
    // 1920 x 1080 must succeed, while 9000 columns must fail with status 901.
    constexpr video_case cases[] = {{1920, 1080, 0}, {9000, 1080, 901}};
    for (const auto& c : cases) {
        file_layout layout;
        layout.width = c.columns;
        layout.height = c.rows;
        // Samples stays empty, so the file has no pixel data. Creation must still succeed and
        // report the size from the rows and columns.
        layout.syntax = EXS_MPEG4HighProfileLevel4_1;
        layout.photometric = "YBR_PARTIAL_420";
        auto file = write_and_load(layout);
        operation_result result;
        auto image = create_dicom_image(file, 0, &result);
        EXPECT_EQ(result.status, c.status) << c.columns;
        if (c.status != 0) {
            EXPECT_EQ(image, nullptr);
            continue;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->is_video_frame(), 1);
        std::int32_t w = 0, h = 0;
        ASSERT_TRUE(image->get_size(&w, &h));
        EXPECT_EQ(w, 1920);
        EXPECT_EQ(h, 1080);
        EXPECT_EQ(image->get_bits_per_pixel(), 24);
        double centre = 0, width = 0;
        image->get_window(centre, width);
        EXPECT_EQ(centre, 128);
        EXPECT_EQ(width, 255);
    }
}

TEST_F(image_creation, nothing_loaded)
{
    operation_result result;
    // A file from create_file that was never loaded gives null, state 1, status 525 and an empty
    // message.
    EXPECT_EQ(create_dicom_image(manager().create_file(), 0, &result), nullptr);
    EXPECT_EQ(result.state, 1);
    EXPECT_EQ(result.status, 525);
    EXPECT_TRUE(result.message.empty());
}

TEST_F(image_creation, jpeg_baseline_labelled_rgb)
{
    // A baseline JPEG file of YCbCr samples relabelled "RGB", as some
    // writers label them, against the lossless RLE file of the same pattern.
    const fs::path samples = "/usr/lib/python3/dist-packages/pydicom/data/test_files";
    // The sample is copied into the test folder, so dcmodify changes only the copy.
    const fs::path relabelled = m_folder / "rgb_label.dcm";
    fs::copy_file(samples / "SC_rgb_jpeg_dcmtk.dcm", relabelled);
    // dcmodify -m sets Photometric Interpretation (0028,0004) to RGB in place, -nb keeps no backup
    // file, and -q runs it quietly.
    const std::string command = "dcmodify -q -nb -m '(0028,0004)=RGB' '" + relabelled.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto jpeg = manager().create_file();
    ASSERT_TRUE(jpeg->load(relabelled.wstring(), 0, 0));
    auto lossless = manager().create_file();
    ASSERT_TRUE(lossless->load((samples / "SC_rgb_rle.dcm").wstring(), 0, 0));
    auto a = create_dicom_image(jpeg, 0, nullptr);
    auto b = create_dicom_image(lossless, 0, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::string photometric;
    // The element is read again after decoding: the file must still say RGB.
    jpeg->get_raw_string(photometric, 0x00280004, "CS");
    EXPECT_EQ(photometric, "RGB") << "restored after decoding";
    std::int32_t w = 0, h = 0, wb = 0, hb = 0;
    ASSERT_TRUE(a->get_size(&w, &h));
    ASSERT_TRUE(b->get_size(&wb, &hb));
    ASSERT_EQ(w, wb);
    ASSERT_EQ(h, hb);
    std::vector<std::uint8_t> pa(static_cast<std::size_t>(4 * w * h)), pb(pa.size());
    a->render_to_buffer(32, 0, pa.data());
    b->render_to_buffer(32, 0, pb.data());
    double total = 0;
    for (std::size_t i = 0; i < pa.size(); ++i)
        total += std::abs(int(pa[i]) - int(pb[i]));
    // The mean absolute difference per byte, taken over all four bytes of every pixel, must stay
    // below 4 levels.
    EXPECT_LT(total / static_cast<double>(pa.size()), 4.0) << "colours within the JPEG error";
}

} // namespace
} // namespace vemi

namespace vemi {
namespace {

// The decoded values of frame 0 as signed integers, whatever width the
// decoder chose for them.
std::vector<std::int64_t> decoded_values(const std::shared_ptr<dicom_file>& file)
{
    // If no image can be created, the result is an empty vector.
    std::vector<std::int64_t> values;
    const auto image = create_dicom_image(file, 0, nullptr);
    if (!image)
        return values;
    std::int32_t is_signed = 0;
    const int bits = image->get_pixel_format(is_signed);
    std::uint32_t length = 0;
    const auto* data = static_cast<const std::uint8_t*>(image->get_pixel_data(&length));
    // The step is the number of bytes a sample takes at the reported width: 8 bits give 1, 16 give
    // 2, and any other width is read as 4. The loop stops at the last whole sample, and it reads
    // nothing when data is null or step is 0.
    const std::size_t step = std::size_t(bits / 8);
    for (std::size_t at = 0; data && step > 0 && at + step <= length; at += step) {
        std::int64_t v = 0;
        if (step == 1)
            v = is_signed ? std::int64_t(std::int8_t(data[at])) : data[at];
        else if (step == 2) {
            std::uint16_t w;
            // memcpy avoids unaligned word reads from the byte buffer.
            std::memcpy(&w, data + at, 2);
            v = is_signed ? std::int64_t(std::int16_t(w)) : w;
        } else {
            std::uint32_t w;
            std::memcpy(&w, data + at, 4);
            v = is_signed ? std::int64_t(std::int32_t(w)) : w;
        }
        values.push_back(v);
    }
    return values;
}

TEST_F(image_creation, native_grey_frame_holds_the_decoded_values)
{
    // Files whose stored samples are the decoded values are read as they
    // are, in every native byte order and VR encoding; any other is left to
    // the decoder.
    const struct
    {
        const char* name;
        bool taken;
    } files[] = {
        {"CT_small.dcm", true},          {"MR_small.dcm", true},  {"MR_small_bigendian.dcm", true},
        {"MR_small_implicit.dcm", true}, {"MR_small_RLE.dcm", false},
    };
    for (const auto& c : files) {
        SCOPED_TRACE(c.name);
        auto file = manager().create_file();
        ASSERT_TRUE(file->load(std::filesystem::path(test::pydicom_file(c.name)).wstring(), 0, 0));
        native_grey_frame native;
        // Only the natively stored files are taken. The RLE file is refused and leaves samples
        // null.
        ASSERT_EQ(read_native_grey_frame(*file, native), c.taken);
        if (!c.taken) {
            EXPECT_EQ(native.samples, nullptr);
            continue;
        }
        // The expected values come from the full image path. They are compared with the native
        // samples read as int16.
        const std::vector<std::int64_t> expected = decoded_values(file);
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(std::size_t(native.columns) * std::size_t(native.rows), expected.size());
        // Native length is in bytes, two for each sample.
        ASSERT_EQ(native.length, expected.size() * 2);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            std::int16_t v;
            std::memcpy(&v, native.samples.get() + i * 2, 2);
            ASSERT_EQ(v, expected[i]) << "sample " << i;
        }
        // The file keeps its pixels: a second read gives the same samples.
        native_grey_frame again;
        ASSERT_TRUE(read_native_grey_frame(*file, again));
        EXPECT_EQ(std::memcmp(again.samples.get(), native.samples.get(), native.length), 0);
    }

    // Samples narrower than their words, and frames of a multi-frame file,
    // are not the stored words.
    const struct
    {
        const char* name;
        file_layout layout;
    } refused[] = {
        {"12 of 16 bits", {.width = 2, .height = 2, .samples = ramp(4, -3, 1000), .edit = [](DcmDataset& ds) {
                               // BitsStored 12 and HighBit 11 replace the 16 and 15 that
                               // write_and_load put in.
                               ds.putAndInsertUint16(DCM_BitsStored, 12);
                               ds.putAndInsertUint16(DCM_HighBit, 11);
                           }}},
        {"two frames", {.width = 2, .height = 2, .frames = 2, .samples = ramp(8, 0, 7), .edit = {}}},
        {"palette", {.width = 2, .height = 2, .samples = ramp(4, 0, 1), .photometric = "PALETTE COLOR", .edit = {}}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        native_grey_frame native;
        // Each refused file is written, loaded and then asked for its native frame. The call must
        // fail and leave samples null.
        EXPECT_FALSE(read_native_grey_frame(*write_and_load(c.layout), native));
        EXPECT_EQ(native.samples, nullptr);
    }
}

} // namespace
} // namespace vemi
