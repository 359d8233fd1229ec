// The JPEG 2000 codecs through the toolkit's codec registry: round trips of
// generated frames, partial access to multi-frame data, refusal of streams
// that do not fit the data set, pydicom's JPEG 2000 files against their
// uncompressed twins, and the encoding plan's worked examples.

#include "recording_logger.h"

#include "core/runtime/logger.h"
#include "core/runtime/thread.h"
#include "dicom/codec/codec_log.h"
#include "dicom/codec/dicom_codecs.h"
#include "dicom/codec/j2k_engine.h"
#include "dicom/codec/j2k_siz.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmjpeg/djrplol.h>
#include <dcmtk/dcmjpeg/djrploss.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace vemi {
namespace {

namespace fs = std::filesystem;

// pydicom's installed test files, read in place; a test that needs one fails its load assertion if
// the file is not at this path.
const fs::path pydicom_files = "/usr/lib/python3/dist-packages/pydicom/data/test_files";

using test::recording_logger;

// One logger for the whole program. The fixture registers the codecs with it, and the logging test
// sets it again before reading the lines it collected.
std::shared_ptr<recording_logger> g_log = std::make_shared<recording_logger>();

class j2k_codec_test : public ::testing::Test
{
protected:
    // Codecs are registered once, before the fixture's first test; each later test uses the same
    // registry.
    static void SetUpTestSuite() { register_dicom_codecs(g_log); }

    void SetUp() override
    {
        // Each test gets its own folder, named by process id and test name. It is removed first so
        // files from an earlier run cannot be read, created, and removed again in TearDown.
        m_folder = fs::temp_directory_path() /
                   ("vemi_j2k_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path m_folder;
};

// An image of `frames` frames; samples are given as 32-bit values and
// stored in the width Bits Allocated asks for.
struct image_shape
{
    const char* name;
    // pixel_representation follows DICOM: 0 for unsigned samples, 1 for two's-complement signed
    // ones.
    Uint16 columns, rows, samples, bits_allocated, bits_stored, pixel_representation;
    const char* photometric;
    Sint32 frames;
};

std::vector<std::int32_t> make_samples(const image_shape& shape)
{
    // One value per sample of every frame: columns × rows × samples × frames.
    const std::size_t count = std::size_t{shape.columns} * shape.rows * shape.samples * shape.frames;
    std::vector<std::int32_t> values(count);
    // The stored range follows Bits Stored: for example, signed 12 bits gives -2048 to 2047, and
    // unsigned 12 bits gives 0 to 4095.
    const std::int64_t low = shape.pixel_representation ? -(std::int64_t{1} << (shape.bits_stored - 1)) : 0;
    const std::int64_t high = shape.pixel_representation ? (std::int64_t{1} << (shape.bits_stored - 1)) - 1
                                                        : (std::int64_t{1} << shape.bits_stored) - 1;
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        // A linear congruential step; only the bits from 16 up feed the noise, which lies between
        // -3 and 3.
        noise = noise * 1103515245u + 12345u;
        // A ramp over the whole range with some noise, reaching both ends.
        std::int64_t value = low + static_cast<std::int64_t>((high - low) * (i % 97) / 96);
        value += static_cast<std::int64_t>((noise >> 16) % 7) - 3;
        // The clamp keeps the noisy value inside the range, so the encoder never sees a sample
        // that Bits Stored cannot hold.
        values[i] = static_cast<std::int32_t>(std::clamp(value, low, high));
    }
    // The first two samples are set to exactly the range's ends, so every shape puts both extremes
    // through the codec.
    values[0] = static_cast<std::int32_t>(low);
    values[1] = static_cast<std::int32_t>(high);
    return values;
}

void put_image(DcmDataset& dataset, const image_shape& shape, const std::vector<std::int32_t>& values)
{
    // ASSERT inside a void function returns only from put_image; the caller goes on with a
    // half-filled data set, and its own checks then fail.
    ASSERT_TRUE(dataset.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage).good());
    char uid[100];
    ASSERT_TRUE(dataset.putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid)).good());
    ASSERT_TRUE(dataset.putAndInsertUint16(DCM_Columns, shape.columns).good());
    ASSERT_TRUE(dataset.putAndInsertUint16(DCM_Rows, shape.rows).good());
    ASSERT_TRUE(dataset.putAndInsertUint16(DCM_SamplesPerPixel, shape.samples).good());
    ASSERT_TRUE(dataset.putAndInsertUint16(DCM_BitsAllocated, shape.bits_allocated).good());
    ASSERT_TRUE(dataset.putAndInsertUint16(DCM_BitsStored, shape.bits_stored).good());
    // High Bit is Bits Stored - 1, with samples sitting in the low bits.
    ASSERT_TRUE(dataset.putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(shape.bits_stored - 1)).good());
    ASSERT_TRUE(dataset.putAndInsertUint16(DCM_PixelRepresentation, shape.pixel_representation).good());
    ASSERT_TRUE(dataset.putAndInsertString(DCM_PhotometricInterpretation, shape.photometric).good());
    // Planar Configuration 0, interleaved samples, is set only when there is more than one sample
    // per pixel.
    if (shape.samples > 1) {
        ASSERT_TRUE(dataset.putAndInsertUint16(DCM_PlanarConfiguration, 0).good());
    }
    // Number of Frames is written only for multi-frame images; readers treat a missing one as a
    // single frame.
    if (shape.frames > 1) {
        ASSERT_TRUE(dataset.putAndInsertString(DCM_NumberOfFrames, std::to_string(shape.frames).c_str()).good());
    }
    // Values are truncated to the allocated width, so negative samples keep their two's-complement
    // bits; for example, -5 in 16 bits is stored as 0xFFFB.
    if (shape.bits_allocated == 8) {
        std::vector<Uint8> bytes(values.size());
        std::transform(values.begin(), values.end(), bytes.begin(), [](std::int32_t v) { return static_cast<Uint8>(v); });
        ASSERT_TRUE(dataset.putAndInsertUint8Array(DCM_PixelData, bytes.data(), static_cast<unsigned long>(bytes.size())).good());
    } else {
        std::vector<Uint16> words(values.size());
        std::transform(values.begin(), values.end(), words.begin(), [](std::int32_t v) { return static_cast<Uint16>(v); });
        ASSERT_TRUE(dataset.putAndInsertUint16Array(DCM_PixelData, words.data(), static_cast<unsigned long>(words.size())).good());
    }
}

// The stored sample values of an uncompressed data set, interpreted with its
// own Pixel Representation and Bits Stored.
std::vector<std::int32_t> read_samples(DcmDataset& dataset)
{
    // Missing attributes keep these defaults, so a data set without Samples per Pixel or Number of
    // Frames counts as one sample and one frame.
    Uint16 bits_allocated = 0, bits_stored = 0, representation = 0;
    dataset.findAndGetUint16(DCM_BitsAllocated, bits_allocated);
    dataset.findAndGetUint16(DCM_BitsStored, bits_stored);
    dataset.findAndGetUint16(DCM_PixelRepresentation, representation);
    Uint16 rows = 0, columns = 0, samples = 1;
    Sint32 frames = 1;
    dataset.findAndGetUint16(DCM_Rows, rows);
    dataset.findAndGetUint16(DCM_Columns, columns);
    dataset.findAndGetUint16(DCM_SamplesPerPixel, samples);
    dataset.findAndGetSint32(DCM_NumberOfFrames, frames);
    // The expected count caps the read, so bytes past the frames, such as padding to an even
    // length, are not returned as samples.
    const unsigned long expected = static_cast<unsigned long>(rows) * columns * samples * std::max<Sint32>(frames, 1);
    std::vector<std::int32_t> values;
    // Keeps the low Bits Stored bits and sign-extends them when the representation is signed: with
    // 16 bits, raw 0xFFFB is 65531 - 65536 = -5; unsigned, it stays 65531.
    auto widen = [&](std::uint32_t raw) {
        raw &= (1u << bits_stored) - 1u;
        std::int32_t value = static_cast<std::int32_t>(raw);
        if (representation && (raw & (1u << (bits_stored - 1))))
            value -= static_cast<std::int32_t>(1u << bits_stored);
        return value;
    };
    if (bits_allocated == 8) {
        const Uint8* bytes = nullptr;
        unsigned long count = 0;
        DcmElement* element = nullptr;
        if (dataset.findAndGetElement(DCM_PixelData, element).bad())
            return values;
        Uint8* data = nullptr;
        element->getUint8Array(data);
        bytes = data;
        // getLength gives bytes, which for 8-bit data is also the sample count.
        count = element->getLength();
        for (unsigned long i = 0; i < std::min(count, expected); ++i)
            values.push_back(widen(bytes[i]));
    } else {
        const Uint16* words = nullptr;
        unsigned long count = 0;
        if (dataset.findAndGetUint16Array(DCM_PixelData, words, &count).bad())
            return values;
        for (unsigned long i = 0; i < std::min(count, expected); ++i)
            values.push_back(widen(words[i]));
    }
    return values;
}

// Encodes `dataset` into `syntax`, saves it, loads it again and decodes it.
// Returns the decoded samples (empty on failure).
std::vector<std::int32_t> round_trip(DcmDataset& dataset, E_TransferSyntax syntax,
                                     const DcmRepresentationParameter* parameter, const fs::path& path,
                                     DcmFileFormat& reloaded)
{
    // chooseRepresentation encodes in memory, and canWriteXfer confirms that the data set can then
    // be written in that syntax.
    if (dataset.chooseRepresentation(syntax, parameter).bad() || !dataset.canWriteXfer(syntax))
        return {};
    DcmFileFormat file(&dataset);
    if (file.saveFile(path.c_str(), syntax).bad())
        return {};
    if (reloaded.loadFile(path.c_str()).bad())
        return {};
    // The reloaded file must report the requested syntax as its original transfer syntax, which
    // shows the pixel data went to disk compressed.
    if (reloaded.getDataset()->getOriginalXfer() != syntax)
        return {};
    // Decodes to explicit little endian. Any failure along the way returns an empty vector, which
    // the callers' size assertion catches.
    if (reloaded.getDataset()->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad())
        return {};
    return read_samples(*reloaded.getDataset());
}

// Covers signed and unsigned samples, Bits Stored below Bits Allocated, MONOCHROME1, 8-bit RGB, a
// one-row image and three frames.
constexpr image_shape lossless_cases[] = {
    {"signed 16-bit CT", 64, 48, 1, 16, 16, 1, "MONOCHROME2", 1},
    {"signed 12-bit in 16", 33, 17, 1, 16, 12, 1, "MONOCHROME2", 1},
    {"unsigned 16-bit", 40, 30, 1, 16, 16, 0, "MONOCHROME2", 1},
    {"unsigned 12-bit", 40, 30, 1, 16, 12, 0, "MONOCHROME1", 1},
    {"unsigned 8-bit", 21, 13, 1, 8, 8, 0, "MONOCHROME2", 1},
    {"RGB 8-bit", 24, 16, 3, 8, 8, 0, "RGB", 1},
    {"tiny 6x1", 6, 1, 1, 16, 16, 1, "MONOCHROME2", 1},
    {"three signed frames", 32, 32, 1, 16, 16, 1, "MONOCHROME2", 3},
};

TEST_F(j2k_codec_test, lossless_round_trip_is_bit_exact)
{
    const DJ_RPLossless lossless(6, 0);
    // Quality 0 under the general JPEG 2000 syntax is expected to be reversible too;
    // precision_and_rate shows it planned with rate 0.
    const DJ_RPLossy quality_zero(0);
    struct syntax_case
    {
        E_TransferSyntax syntax;
        const DcmRepresentationParameter* parameter;
        const char* name;
    };
    // The lossless-only syntax is reversible whatever parameter comes with it.
    const DJ_RPLossy lossy_asked(1);
    const syntax_case syntaxes[] = {
        {EXS_JPEG2000LosslessOnly, &lossless, "lossless only"},
        {EXS_JPEG2000LosslessOnly, &lossy_asked, "lossless only, lossy parameter"},
        {EXS_JPEG2000, &quality_zero, "JPEG 2000 quality 0"},
    };
    int n = 0;
    for (const image_shape& shape : lossless_cases) {
        for (const syntax_case& syntax : syntaxes) {
            SCOPED_TRACE(std::string(shape.name) + " / " + syntax.name);
            const auto values = make_samples(shape);
            DcmDataset dataset;
            put_image(dataset, shape, values);
            DcmFileFormat reloaded;
            const auto decoded =
                round_trip(dataset, syntax.syntax, syntax.parameter, m_folder / ("f" + std::to_string(n++)), reloaded);
            ASSERT_EQ(decoded.size(), values.size());
            EXPECT_EQ(decoded, values);
            OFString lossy, derivation;
            reloaded.getDataset()->findAndGetOFString(DCM_LossyImageCompression, lossy);
            reloaded.getDataset()->findAndGetOFString(DCM_DerivationDescription, derivation);
            // A reversible coding must not set Lossy Image Compression to 01. The derivation text
            // still begins with the syntax's wording, and quality 0 is worded as lossy compression
            // at quality 0.
            EXPECT_NE(lossy, "01");
            EXPECT_EQ(derivation.find(syntax.syntax == EXS_JPEG2000LosslessOnly
                                          ? "LossLess compression with JPEG 2K, compression ratio "
                                          : "Lossy compression with JPEG 2K 0, compression ratio "),
                      0u)
                << derivation;
        }
    }
}

// A smooth picture over most of the stored range, as lossy coding expects.
std::vector<std::int32_t> make_smooth_samples(const image_shape& shape)
{
    // The values stay between 10 % and 90 % of the span above low, because the sine and cosine
    // product scales 0.5 ± 0.4; unsigned 12 bits spans about 409 to 3685. Only one frame is
    // generated.
    const double low = shape.pixel_representation ? -std::ldexp(1.0, shape.bits_stored - 1) : 0.0;
    const double span = std::ldexp(1.0, shape.bits_stored) - 1.0;
    std::vector<std::int32_t> values;
    for (int y = 0; y < shape.rows; ++y)
        for (int x = 0; x < shape.columns; ++x)
            for (int s = 0; s < shape.samples; ++s)
                values.push_back(static_cast<std::int32_t>(
                    low + span * (0.5 + 0.4 * std::sin(0.11 * x + s) * std::cos(0.07 * y))));
    return values;
}

TEST_F(j2k_codec_test, lossy_round_trip_stays_within_tolerance)
{
    constexpr image_shape cases[] = {
        {"signed 13-bit", 128, 128, 1, 16, 13, 1, "MONOCHROME2", 1},
        {"unsigned 12-bit", 128, 96, 1, 16, 12, 0, "MONOCHROME2", 1},
        {"RGB 8-bit", 64, 64, 3, 8, 8, 0, "RGB", 1},
    };
    int n = 0;
    for (const image_shape& shape : cases) {
        for (int quality : {1, 2, 3}) {
            SCOPED_TRACE(std::string(shape.name) + " quality " + std::to_string(quality));
            const auto values = make_smooth_samples(shape);
            DcmDataset dataset;
            put_image(dataset, shape, values);
            const DJ_RPLossy parameter(quality);
            DcmFileFormat reloaded;
            const auto decoded = round_trip(dataset, EXS_JPEG2000, &parameter, m_folder / ("l" + std::to_string(n++)),
                                            reloaded);
            ASSERT_EQ(decoded.size(), values.size());
            // Mean absolute error under 1 % of the stored range; at the
            // highest ratio no longer a lossless copy.
            const double range = std::ldexp(1.0, shape.bits_stored);
            double error = 0;
            for (std::size_t i = 0; i < values.size(); ++i)
                error += std::abs(decoded[i] - values[i]);
            EXPECT_LT(error / static_cast<double>(values.size()), 0.01 * range);
            if (quality == 3) {
                // Quality 3 is planned at rate 16, the highest of the three, and must lose
                // something.
                EXPECT_NE(decoded, values);
            }
            DcmDataset& result = *reloaded.getDataset();
            OFString flag, method, derivation;
            result.findAndGetOFString(DCM_LossyImageCompression, flag);
            result.findAndGetOFString(DCM_LossyImageCompressionMethod, method);
            result.findAndGetOFString(DCM_DerivationDescription, derivation);
            // A lossy round trip sets the flag to 01 and names ISO_15444_1 as the method.
            EXPECT_EQ(flag, "01");
            EXPECT_EQ(method, "ISO_15444_1");
            EXPECT_EQ(derivation.find("Lossy compression with JPEG 2K " + std::to_string(quality) +
                                      ", compression ratio "),
                      0u)
                << derivation;
        }
    }
}

TEST_F(j2k_codec_test, frames_decode_one_at_a_time)
{
    const image_shape shape{"frames", 48, 40, 1, 16, 16, 1, "MONOCHROME2", 4};
    const auto values = make_samples(shape);
    // 48 × 40 samples per frame, and there are four frames.
    const std::size_t frame_samples = 48 * 40;
    // One frame per fragment (with the offset table) and frames split over
    // several fragments (without), found by their end-of-stream markers.
    for (bool split : {false, true}) {
        SCOPED_TRACE(split ? "split fragments" : "one fragment each");
        DcmDataset dataset;
        put_image(dataset, shape, values);
        const DJ_RPLossless parameter(6, 0);
        ASSERT_TRUE(dataset.chooseRepresentation(EXS_JPEG2000LosslessOnly, &parameter).good());
        if (split) {
            // Re-pack every frame into fragments of 1 KiB.
            DcmElement* element = nullptr;
            ASSERT_TRUE(dataset.findAndGetElement(DCM_PixelData, element).good());
            auto* pixel_data = static_cast<DcmPixelData*>(element);
            DcmPixelSequence* sequence = nullptr;
            ASSERT_TRUE(pixel_data->getEncapsulatedRepresentation(EXS_JPEG2000LosslessOnly, &parameter, sequence).good());
            std::vector<std::vector<Uint8>> frames;
            // Item 0 of the pixel sequence is the offset table, so the frames are items 1 onward.
            for (unsigned long i = 1; i < sequence->card(); ++i) {
                DcmPixelItem* item = nullptr;
                Uint8* data = nullptr;
                sequence->getItem(item, i);
                item->getUint8Array(data);
                frames.emplace_back(data, data + item->getLength());
            }
            auto* repacked = new DcmPixelSequence(DcmTag(DCM_PixelData, EVR_OB));
            // The first item inserted is an empty offset table; storeCompressedFrame then adds
            // each frame's fragments and its offset.
            repacked->insert(new DcmPixelItem(DcmTag(DCM_Item, EVR_OB)));
            DcmOffsetList offsets;
            for (auto& frame : frames)
                ASSERT_TRUE(repacked->storeCompressedFrame(offsets, frame.data(), static_cast<Uint32>(frame.size()), 1).good());
            // More items than frames plus the table shows that at least one frame was split.
            ASSERT_GT(repacked->card(), frames.size() + 1);
            auto* fresh = new DcmPixelData(DcmTag(DCM_PixelData, EVR_OB));
            fresh->putOriginalRepresentation(EXS_JPEG2000LosslessOnly, nullptr, repacked);
            // insert with replace set swaps the new Pixel Data element in for the one that was
            // encoded.
            ASSERT_TRUE(dataset.insert(fresh, true).good());
        }
        DcmFileFormat file(&dataset);
        const fs::path path = m_folder / (split ? "split.dcm" : "whole.dcm");
        ASSERT_TRUE(file.saveFile(path.c_str(), EXS_JPEG2000LosslessOnly).good());
        DcmFileFormat reloaded;
        ASSERT_TRUE(reloaded.loadFile(path.c_str()).good());
        DcmDataset& loaded = *reloaded.getDataset();
        DcmElement* element = nullptr;
        ASSERT_TRUE(loaded.findAndGetElement(DCM_PixelData, element).good());
        auto* pixel_data = static_cast<DcmPixelData*>(element);
        Uint32 frame_size = 0;
        ASSERT_TRUE(pixel_data->getUncompressedFrameSize(&loaded, frame_size).good());
        // 48 × 40 samples of 2 bytes each: 3840 bytes per frame.
        ASSERT_EQ(frame_size, frame_samples * 2);
        // Frames are asked for out of order, so each must be found on its own rather than by
        // reading on from the previous one.
        for (Uint32 frame : {2u, 0u, 3u, 1u}) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            std::vector<Uint16> buffer(frame_samples);
            Uint32 start = 0;
            OFString color_model;
            ASSERT_TRUE(pixel_data->getUncompressedFrame(&loaded, frame, start, buffer.data(), frame_size, color_model).good());
            EXPECT_EQ(color_model, "MONOCHROME2");
            for (std::size_t i = 0; i < frame_samples; ++i)
                ASSERT_EQ(static_cast<Sint16>(buffer[i]), values[frame * frame_samples + i]) << i;
        }
    }
}

// A stream whose image does not match the data set is refused, nothing is
// written past the frame buffer, and the data set stays as it was.
TEST_F(j2k_codec_test, decoder_refuses_streams_that_do_not_fit)
{
    struct mismatch
    {
        const char* name;
        image_shape encoded;
        Uint16 claimed_columns, claimed_rows, claimed_samples, claimed_bits_allocated;
    };
    // Each case encodes one image and then rewrites the loaded attributes to another geometry. The
    // frame buffer is sized from the rewritten attributes, not from the stream.
    constexpr mismatch cases[] = {
        {"wider than claimed", {"", 32, 8, 1, 16, 16, 0, "MONOCHROME2", 1}, 16, 8, 1, 16},
        {"narrower than claimed", {"", 8, 8, 1, 16, 16, 0, "MONOCHROME2", 1}, 16, 8, 1, 16},
        {"taller than claimed", {"", 8, 16, 1, 16, 16, 0, "MONOCHROME2", 1}, 8, 8, 1, 16},
        {"three components for one", {"", 8, 8, 3, 8, 8, 0, "RGB", 1}, 8, 8, 1, 8},
        {"one component for three", {"", 8, 8, 1, 8, 8, 0, "MONOCHROME2", 1}, 8, 8, 3, 8},
        {"16-bit samples into bytes", {"", 8, 8, 1, 16, 16, 0, "MONOCHROME2", 1}, 8, 8, 1, 8},
    };
    int n = 0;
    for (const mismatch& c : cases) {
        SCOPED_TRACE(c.name);
        DcmDataset dataset;
        put_image(dataset, c.encoded, make_samples(c.encoded));
        const DJ_RPLossless parameter(6, 0);
        ASSERT_TRUE(dataset.chooseRepresentation(EXS_JPEG2000LosslessOnly, &parameter).good());
        DcmFileFormat file(&dataset);
        const fs::path path = m_folder / ("m" + std::to_string(n++));
        ASSERT_TRUE(file.saveFile(path.c_str(), EXS_JPEG2000LosslessOnly).good());
        DcmFileFormat reloaded;
        ASSERT_TRUE(reloaded.loadFile(path.c_str()).good());
        DcmDataset& loaded = *reloaded.getDataset();
        loaded.putAndInsertUint16(DCM_Columns, c.claimed_columns);
        loaded.putAndInsertUint16(DCM_Rows, c.claimed_rows);
        loaded.putAndInsertUint16(DCM_SamplesPerPixel, c.claimed_samples);
        loaded.putAndInsertUint16(DCM_BitsAllocated, c.claimed_bits_allocated);
        loaded.putAndInsertUint16(DCM_BitsStored, c.claimed_bits_allocated);
        loaded.putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(c.claimed_bits_allocated - 1));
        loaded.putAndInsertString(DCM_PhotometricInterpretation, c.claimed_samples == 3 ? "RGB" : "MONOCHROME2");

        DcmElement* element = nullptr;
        ASSERT_TRUE(loaded.findAndGetElement(DCM_PixelData, element).good());
        auto* pixel_data = static_cast<DcmPixelData*>(element);
        // For example, wider than claimed: the claim is 16 × 8 × 1 × 2 = 256 bytes, while the
        // stream holds 32 × 8 two-byte samples, 512 bytes.
        const std::size_t frame_size = std::size_t{c.claimed_columns} * c.claimed_rows * c.claimed_samples *
                                       (c.claimed_bits_allocated / 8);
        // A guard zone after the frame must stay untouched.
        std::vector<Uint8> buffer(frame_size + 256, 0xA5);
        Uint32 start = 0;
        OFString color_model;
        EXPECT_TRUE(pixel_data->getUncompressedFrame(&loaded, 0, start, buffer.data(), static_cast<Uint32>(frame_size),
                                                     color_model).bad());
        EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(frame_size), buffer.end(),
                                [](Uint8 b) { return b == 0xA5; }));
        // A full decode of the data set is refused as well, and its original transfer syntax
        // remains the lossless JPEG 2000 one.
        EXPECT_TRUE(loaded.chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad());
        EXPECT_EQ(loaded.getOriginalXfer(), EXS_JPEG2000LosslessOnly);
    }
}

// The code stream's header is read before anything is allocated for the
// frames: a data set that declares frames far larger than its code streams
// (here 2 x 30000 x 30000 16-bit samples for two 8 x 8 streams, 3.6 GB) is
// refused by the header check, and a stored precision other than Bits
// Stored (16 against 12) still decodes.
TEST_F(j2k_codec_test, frame_geometry_comes_from_the_header)
{
    struct claim
    {
        const char* name;
        Uint16 columns, rows, bits_stored;
        Sint32 frames;
        bool decodes;
    };
    constexpr claim cases[] = {
        {"as encoded", 8, 8, 16, 2, true},
        {"bits stored 12 under a 16-bit stream", 8, 8, 12, 2, true},
        {"huge declared frames", 30000, 30000, 16, 2, false},
        {"one column more", 9, 8, 16, 2, false},
    };
    const image_shape encoded{"", 8, 8, 1, 16, 16, 0, "MONOCHROME2", 2};
    int n = 0;
    for (const claim& c : cases) {
        SCOPED_TRACE(c.name);
        DcmDataset dataset;
        put_image(dataset, encoded, make_samples(encoded));
        const DJ_RPLossless parameter(6, 0);
        ASSERT_TRUE(dataset.chooseRepresentation(EXS_JPEG2000LosslessOnly, &parameter).good());
        DcmFileFormat file(&dataset);
        const fs::path path = m_folder / ("h" + std::to_string(n++));
        ASSERT_TRUE(file.saveFile(path.c_str(), EXS_JPEG2000LosslessOnly).good());
        DcmFileFormat reloaded;
        ASSERT_TRUE(reloaded.loadFile(path.c_str()).good());
        DcmDataset& loaded = *reloaded.getDataset();
        loaded.putAndInsertUint16(DCM_Columns, c.columns);
        loaded.putAndInsertUint16(DCM_Rows, c.rows);
        // High Bit follows the claimed Bits Stored, so the 12-bit case is consistent in itself and
        // differs only from the stream's 16-bit precision.
        loaded.putAndInsertUint16(DCM_BitsStored, c.bits_stored);
        loaded.putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(c.bits_stored - 1));
        loaded.putAndInsertString(DCM_NumberOfFrames, std::to_string(c.frames).c_str());
        // One column more, 9 against 8, is enough for a refusal.
        EXPECT_EQ(loaded.chooseRepresentation(EXS_LittleEndianExplicit, nullptr).good(), c.decodes);
    }
}

// pydicom's JPEG 2000 files, read in place.  Where pydicom ships the
// uncompressed twin, the decoded pixels equal the twin's.
TEST_F(j2k_codec_test, pydicom_files_decode)
{
    struct file_case
    {
        const char* file;
        const char* twin; // null: no uncompressed twin shipped
        Uint16 columns, rows, samples;
        bool decodes;
        const char* photometric; // after decoding
    };
    constexpr file_case cases[] = {
        {"MR_small_jp2klossless.dcm", "MR_small.dcm", 64, 64, 1, true, "MONOCHROME2"},
        {"693_J2KI.dcm", nullptr, 512, 512, 1, true, "MONOCHROME2"},
        {"J2K_pixelrep_mismatch.dcm", nullptr, 512, 512, 1, true, "MONOCHROME2"},
        {"JPEG2000.dcm", nullptr, 256, 1024, 1, true, "MONOCHROME2"},
        // A JP2 file whose code stream carries the reversible colour transform.
        {"GDCMJ2K_TextGBR.dcm", nullptr, 400, 400, 3, true, "RGB"},
        // Its code stream's image size bytes are overwritten with a sequence
        // delimiter, so the stream does not describe the data set's frame.
        {"JPEG2000-embedded-sequence-delimiter.dcm", nullptr, 256, 1024, 1, false, ""},
    };
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.file);
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile((pydicom_files / c.file).c_str()).good());
        DcmDataset& dataset = *file.getDataset();
        // Files that must not decode are only checked for refusal; no samples are read from them.
        if (!c.decodes) {
            EXPECT_TRUE(dataset.chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad());
            continue;
        }
        ASSERT_TRUE(dataset.chooseRepresentation(EXS_LittleEndianExplicit, nullptr).good());
        OFString photometric;
        dataset.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
        EXPECT_EQ(photometric, c.photometric);
        const auto decoded = read_samples(dataset);
        // One frame each, so the sample count is columns × rows × samples.
        ASSERT_EQ(decoded.size(), std::size_t{c.columns} * c.rows * c.samples);
        // Not a blank frame.
        EXPECT_NE(*std::min_element(decoded.begin(), decoded.end()), *std::max_element(decoded.begin(), decoded.end()));
        if (c.twin) {
            DcmFileFormat twin;
            ASSERT_TRUE(twin.loadFile((pydicom_files / c.twin).c_str()).good());
            EXPECT_EQ(decoded, read_samples(*twin.getDataset()));
        }
    }
}

// The registered codecs are shared: several threads decode at once.
TEST_F(j2k_codec_test, threads_decode_at_once)
{
    DcmFileFormat twin;
    ASSERT_TRUE(twin.loadFile((pydicom_files / "MR_small.dcm").c_str()).good());
    const auto expected = read_samples(*twin.getDataset());
    // Four threads each decode the same file five times and count matches in their own slot of
    // matches, so no lock guards the vector.
    constexpr int thread_count = 4, rounds = 5;
    std::vector<int> matches(thread_count, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                DcmFileFormat file;
                // A failed load or decode skips the round, which leaves the thread's count short
                // and fails the check below.
                if (file.loadFile((pydicom_files / "MR_small_jp2klossless.dcm").c_str()).bad())
                    continue;
                if (file.getDataset()->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad())
                    continue;
                if (read_samples(*file.getDataset()) == expected)
                    ++matches[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < thread_count; ++t)
        EXPECT_EQ(matches[t], rounds) << "thread " << t;
}

TEST_F(j2k_codec_test, codec_messages_go_to_the_logger_not_stdout)
{
    const image_shape shape{"", 32, 32, 1, 16, 16, 0, "MONOCHROME2", 1};
    DcmDataset dataset;
    put_image(dataset, shape, make_samples(shape));
    const DJ_RPLossless parameter(6, 0);
    ASSERT_TRUE(dataset.chooseRepresentation(EXS_JPEG2000LosslessOnly, &parameter).good());
    DcmElement* element = nullptr;
    ASSERT_TRUE(dataset.findAndGetElement(DCM_PixelData, element).good());
    DcmPixelSequence* sequence = nullptr;
    ASSERT_TRUE(static_cast<DcmPixelData*>(element)
                    ->getEncapsulatedRepresentation(EXS_JPEG2000LosslessOnly, &parameter, sequence)
                    .good());
    DcmPixelItem* item = nullptr;
    Uint8* data = nullptr;
    ASSERT_TRUE(sequence->getItem(item, 1).good());
    item->getUint8Array(data);
    // A stream cut after its header fails in the library, which complains.
    std::vector<Uint8> cut(data, data + std::min<Uint32>(item->getLength(), 120));
    DJCodecParameter codec_parameter(ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_default, EPC_default);
    DJDecompressIJG2kBit engine(codec_parameter, OFFalse);
    engine.set_expected_frame(32, 32, 1, 2);
    // Room for 32 × 32 two-byte samples, 2048 bytes, the frame the engine was told to expect.
    std::vector<Uint8> out(32 * 32 * 2);
    // The layer's logger is the process's: a test run before this one in
    // the same process may have left another there.
    set_codec_logger(g_log);
    // Only lines logged after this count are searched, so messages from earlier tests cannot
    // satisfy the check.
    const std::size_t before = g_log->lines().size();
    ::testing::internal::CaptureStdout();
    const OFCondition result = engine.decode(cut.data(), static_cast<Uint32>(cut.size()), out.data(),
                                             static_cast<Uint32>(out.size()), OFFalse);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(result.bad());
    EXPECT_STREQ(result.text(), "JPEG-2000 decode error");
    // Nothing may reach standard output; the library's complaint must arrive only through the
    // logger, with its error prefix.
    EXPECT_EQ(printed, "");
    const auto lines = g_log->lines();
    ASSERT_GT(lines.size(), before);
    EXPECT_TRUE(std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(),
                            [](const std::string& line) { return line.rfind("JPEG2000 error  : ", 0) == 0; }));
}

TEST(j2k_stream_format, first_bytes_tell_the_container)
{
    struct format_case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        j2k_stream_format expected;
    };
    std::vector<std::uint8_t> codestream = {0xFF, 0x4F, 0xFF, 0x51};
    // The stream is padded to 24 bytes. The 23-byte case below shows that even a bare code stream
    // is not recognised from fewer bytes.
    codestream.resize(24, 0);
    std::vector<std::uint8_t> jp2 = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A,
                                     0x00, 0x00, 0x00, 0x14, 0x66, 0x74, 0x79, 0x70, 0x6A, 0x70, 0x32, 0x20};
    std::vector<std::uint8_t> mj2 = jp2;
    // Motion JPEG 2000 differs from the JP2 bytes only in bytes 20 to 23.
    mj2[20] = 0x6D, mj2[21] = 0x6A, mj2[22] = 0x70, mj2[23] = 0x32;
    std::vector<std::uint8_t> short_stream(codestream.begin(), codestream.begin() + 23);
    std::vector<std::uint8_t> other(24, 0x11);
    const format_case cases[] = {
        {"code stream", codestream, j2k_stream_format::codestream},
        {"JP2", jp2, j2k_stream_format::jp2},
        {"Motion JPEG 2000", mj2, j2k_stream_format::mj2},
        {"23 bytes", short_stream, j2k_stream_format::none},
        {"no signature", other, j2k_stream_format::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detect_j2k_stream_format(c.bytes), c.expected) << c.name;
}

// SOC and a SIZ marker declaring `width` x `height` samples of `components`
// components in tiles of `tile` x `tile`, then EOC.
std::vector<std::uint8_t> siz_stream(std::uint32_t width, std::uint32_t height, std::uint32_t tile,
                                     std::uint16_t components)
{
    std::vector<std::uint8_t> out = {0xFF, 0x4F, 0xFF, 0x51};
    auto put16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v >> 16);
        put16(v & 0xFFFF);
    };
    // Marker length 38 + 3 per component: 2 for the length itself, 2 for the zero written next, 32
    // for eight 32-bit fields, 2 for the component count and 3 for each component. One component
    // gives 41.
    put16(38 + 3u * components);
    put16(0);
    // Width and height, two zeros, the tile's width and height, and two more zeros.
    for (std::uint32_t v : {width, height, 0u, 0u, tile, tile, 0u, 0u})
        put32(v);
    put16(components);
    for (std::uint16_t c = 0; c < components; ++c) {
        out.push_back(7);
        out.push_back(1);
        out.push_back(1);
    }
    put16(0xFFD9);
    return out;
}

// The size a code stream declares is read before the library sees it (the
// library builds every declared tile while reading the header): a size
// other than the data set's, or tiles far smaller than the image needs, is
// refused; so is a malformed marker.
TEST(j2k_declared_size, sizes_and_tile_counts_are_checked_before_the_library)
{
    std::vector<std::uint8_t> bad_length = siz_stream(64, 64, 64, 1);
    // Bytes 4 and 5 hold the SIZ length, so adding 3 to the low byte makes the length disagree
    // with the bytes that follow.
    bad_length[5] += 3;
    std::vector<std::uint8_t> zero_tile = siz_stream(64, 64, 0, 1);
    std::vector<std::uint8_t> jp2 = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A,
                                     0x00, 0x00, 0x00, 0x14, 0x66, 0x74, 0x79, 0x70, 0x6A, 0x70, 0x32, 0x20,
                                     0x00, 0x00, 0x00, 0x00, 0x6A, 0x70, 0x32, 0x20};
    const std::vector<std::uint8_t> inner = siz_stream(300, 200, 512, 3);
    // The box length counts the box's own 8-byte header, the length and jp2c, as well as the code
    // stream inside it.
    const std::uint32_t box = 8 + static_cast<std::uint32_t>(inner.size());
    for (std::uint32_t v : {box >> 24, box >> 16, box >> 8, box})
        jp2.push_back(static_cast<std::uint8_t>(v));
    jp2.insert(jp2.end(), {'j', 'p', '2', 'c'});
    jp2.insert(jp2.end(), inner.begin(), inner.end());

    struct size_case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool readable;
        std::uint64_t tiles;
        std::uint16_t columns, rows, samples; // the data set's (samples 0: none)
        bool acceptable;
    };
    // Tile counts are width ÷ tile × height ÷ tile, rounded up: 1024 / 64 = 16 per side gives 256,
    // and 16 / 8 = 2 per side gives 4. 458760 / 8 = 57345 tiles across an 8-high image is refused
    // with no data set, and 128 × 128 = 16384 eight-sample tiles over 1024 × 1024 is refused too.
    // The JP2 case is 300 × 200 in one 512 tile.
    const size_case cases[] = {
        {"one tile, as the data set", siz_stream(512, 512, 512, 1), true, 1, 512, 512, 1, true},
        {"other width", siz_stream(512, 512, 512, 1), true, 1, 256, 512, 1, false},
        {"other components", siz_stream(512, 512, 512, 1), true, 1, 512, 512, 3, false},
        {"64 x 64 tiles", siz_stream(1024, 1024, 64, 1), true, 256, 1024, 1024, 1, true},
        {"8 x 8 tiles of a small image", siz_stream(16, 16, 8, 1), true, 4, 16, 16, 1, true},
        {"tile bomb, no data set", siz_stream(458760, 8, 8, 1), true, 57345, 0, 0, 0, false},
        {"8 x 8 tiles of a large image", siz_stream(1024, 1024, 8, 1), true, 16384, 1024, 1024, 1, false},
        {"JP2 box", jp2, true, 1, 300, 200, 3, true},
        {"marker length off", bad_length, false, 0, 0, 0, 0, false},
        {"zero tile", zero_tile, false, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        j2k_declared_size size;
        // The detected format is handed to read_j2k_size, so the same call handles a bare code
        // stream and the JP2 box around one.
        const bool read = read_j2k_size(c.bytes, detect_j2k_stream_format(c.bytes), size);
        ASSERT_EQ(read, c.readable) << c.name;
        if (!read)
            continue;
        EXPECT_EQ(size.tiles, c.tiles) << c.name;
        EXPECT_EQ(j2k_size_acceptable(size, c.columns, c.rows, c.samples), c.acceptable) << c.name;
    }
}

// The 208-byte stream that once made the library allocate 57,345 tiles.
TEST(j2k_declared_size, the_tile_bomb_fixture_is_refused)
{
#ifdef VEMI_HOSTILE_FIXTURES
    const fs::path path = fs::path(VEMI_HOSTILE_FIXTURES) / "j2k-57345-tiles.j2k";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    j2k_declared_size size;
    ASSERT_TRUE(read_j2k_size(bytes, j2k_stream_format::codestream, size));
    EXPECT_EQ(size.width, 458760u);
    EXPECT_EQ(size.tiles, 57345u);
    // The fixture is refused both without a data set and against an 8 × 8 single-sample one.
    EXPECT_FALSE(j2k_size_acceptable(size, 0, 0, 0));
    EXPECT_FALSE(j2k_size_acceptable(size, 8, 8, 1));
#else
    GTEST_SKIP() << "no hostile fixtures";
#endif
}

TEST(j2k_encode_plan, precision_and_rate)
{
    struct plan_case
    {
        const char* name;
        int quality;
        std::uint16_t columns, rows;
        int width;
        std::uint16_t representation;
        double minimum, maximum;
        bool lossless_only;
        int rate, precision;
        bool is_signed;
    };
    // Precision is the bits the value range needs: 0 to 4095 needs 12 and 4096 needs 13; signed
    // -1024 to 3071 needs 13. Quality 1 gives rate 4, quality 2 gives 6 at 512 and 8 at 1024, and
    // quality 3 gives 16. Quality 0 and any quality above 3 give rate 0. A maximum of 65000 or
    // 70000 forces rate 0 at precision 16 even at quality 1, and lossless_only gives rate 0
    // whatever the quality.
    constexpr plan_case cases[] = {
        {"12-bit range", 0, 512, 512, 16, 0, 0, 4095, false, 0, 12, false},
        {"4096 needs 13 bits", 0, 512, 512, 16, 0, 0, 4096, false, 0, 13, false},
        {"small range still 9 bits", 0, 512, 512, 16, 0, 0, 300, false, 0, 9, false},
        {"70000 forces lossless 16", 1, 512, 512, 16, 0, 0, 70000, false, 0, 16, false},
        {"65000 forces lossless", 1, 512, 512, 16, 0, 0, 65000, false, 0, 16, false},
        {"signed CT", 0, 512, 512, 16, 1, -1024, 3071, false, 0, 13, true},
        {"signed full range", 1, 512, 512, 16, 1, -32768, 32767, false, 0, 16, true},
        {"signed, only negatives", 0, 8, 8, 16, 1, -2000, -5, false, 0, 12, true},
        {"quality 1", 1, 512, 512, 16, 0, 0, 4095, false, 4, 12, false},
        {"quality 2 at 512", 2, 512, 512, 16, 0, 0, 4095, false, 6, 12, false},
        {"quality 2 at 1024", 2, 1024, 1024, 16, 0, 0, 4095, false, 8, 12, false},
        {"quality 3", 3, 512, 512, 16, 0, 0, 4095, false, 16, 12, false},
        {"quality 90 lossless", 90, 512, 512, 16, 0, 0, 4095, false, 0, 12, false},
        {"lossless only ignores quality", 3, 512, 512, 16, 0, 0, 4095, true, 0, 12, false},
        {"8-bit", 1, 64, 64, 8, 0, 0, 255, false, 4, 8, false},
    };
    for (const auto& c : cases) {
        const j2k_encode_plan plan = plan_j2k_encoding(c.quality, c.columns, c.rows, c.width, c.representation,
                                                       c.minimum, c.maximum, c.lossless_only);
        EXPECT_EQ(plan.rate, c.rate) << c.name;
        EXPECT_EQ(plan.precision, c.precision) << c.name;
        EXPECT_EQ(plan.is_signed, c.is_signed) << c.name;
        // unknown_quality is set for a quality above 3, except when the syntax is lossless only.
        EXPECT_EQ(plan.unknown_quality, c.quality > 3 && !c.lossless_only) << c.name;
    }
}

// Every codec of the registry is there after registration and gone after
// clean-up.
TEST(dicom_codecs, registration_and_clean_up)
{
    struct change
    {
        E_TransferSyntax from, to;
    };
    // Both directions for each family, except JPEG, which is checked only decoding baseline and
    // encoding lossless.
    constexpr change changes[] = {
        {EXS_JPEGProcess1, EXS_LittleEndianExplicit},       {EXS_LittleEndianExplicit, EXS_JPEGProcess14SV1},
        {EXS_JPEGLSLossless, EXS_LittleEndianExplicit},      {EXS_LittleEndianExplicit, EXS_JPEGLSLossless},
        {EXS_RLELossless, EXS_LittleEndianExplicit},         {EXS_LittleEndianExplicit, EXS_RLELossless},
        {EXS_JPEG2000, EXS_LittleEndianExplicit},            {EXS_JPEG2000LosslessOnly, EXS_LittleEndianExplicit},
        {EXS_LittleEndianExplicit, EXS_JPEG2000},            {EXS_LittleEndianExplicit, EXS_JPEG2000LosslessOnly},
    };
    register_dicom_codecs(g_log);
    for (const auto& c : changes)
        EXPECT_TRUE(DcmCodecList::canChangeCoding(c.from, c.to)) << DcmXfer(c.from).getXferName() << " -> "
                                                                  << DcmXfer(c.to).getXferName();
    unregister_dicom_codecs();
    for (const auto& c : changes)
        EXPECT_FALSE(DcmCodecList::canChangeCoding(c.from, c.to)) << DcmXfer(c.from).getXferName() << " -> "
                                                                   << DcmXfer(c.to).getXferName();
    // Registers again, so later tests in the same process still find the codecs.
    register_dicom_codecs(g_log);
    EXPECT_TRUE(DcmCodecList::canChangeCoding(EXS_JPEG2000, EXS_LittleEndianExplicit));
}

// The library's own threads only for frames large enough for them to pay; a
// number given by the caller is taken as it is.
TEST(j2k_decoder_threads, library_threads_only_for_large_frames)
{
    DJCodecParameter parameter(ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_default, EPC_default);
    DJDecompressIJG2kBit engine(parameter, OFFalse);
    // At least 1, so the expected count is never 0 even when no usable cores are reported.
    const int cores = std::max(1, core::usable_cores());
    const std::uint64_t limit = DJDecompressIJG2kBit::j2k_library_threads_min_samples;
    struct row
    {
        int asked;
        std::uint64_t samples;
        int expected;
    };
    // With 0 asked, frames below j2k_library_threads_min_samples get one thread and frames from
    // the limit up get every usable core; a million samples is still below the limit. A nonzero
    // ask comes back unchanged: 1 for a large frame, 3 for a small one.
    const row rows[] = {
        {0, 512 * 512, 1},      {0, 1000 * 1000, 1}, {0, limit - 1, 1}, {0, limit, cores},
        {0, 4096 * 4096, cores}, {1, 4096 * 4096, 1},     {3, 512 * 512, 3},
    };
    for (const row& r : rows) {
        engine.set_threads(r.asked);
        EXPECT_EQ(engine.threads_for(r.samples), r.expected) << r.asked << " threads asked, " << r.samples;
    }
}

} // namespace
} // namespace vemi
