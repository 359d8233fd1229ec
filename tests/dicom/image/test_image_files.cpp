// Image creation and rendering over the sample files that ship with pydicom:
// every image either renders or fails with a clear status; a handful are
// compared with the toolkit's own command-line renderer.

#include "dicom_test_support.h"

#include "dicom/codec/dicom_codecs.h"
#include "dicom/data/dicom_file.h"
#include "dicom/image/dicom_image.h"
#include "dicom/image/image_creation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace vemi {
namespace {

namespace fs = std::filesystem;

// These are the pydicom sample files. The first test asserts that the folder exists.
const fs::path sample_folder = "/usr/lib/python3/dist-packages/pydicom/data/test_files";

class image_files : public test::dicom_test
{
protected:
    static void SetUpTestSuite() { register_dicom_codecs(); }
    static void TearDownTestSuite() { unregister_dicom_codecs(); }

    // Returns null instead of failing when loading fails, so that callers can skip files that are
    // not DICOM.
    std::shared_ptr<dicom_file> load(const fs::path& path)
    {
        auto file = manager().create_file();
        if (!file->load(path.wstring(), 0, 0))
            return nullptr;
        return file;
    }
};

// Sets width and height from the image and renders into a zeroed buffer of matching size.
std::vector<std::uint8_t> render(dicom_image& image, int bits, int& width, int& height)
{
    image.get_size(&width, &height);
    // A 24-bit row takes 3 bytes a pixel plus width % 4 padding, which always makes the row a
    // multiple of 4; for example, width 5 gives 15 + 1 = 16. A 32-bit row takes 4 bytes a pixel.
    const std::size_t row = bits == 24 ? static_cast<std::size_t>(3 * width + width % 4)
                                       : static_cast<std::size_t>(4 * width);
    std::vector<std::uint8_t> buffer(row * static_cast<std::size_t>(height), 0);
    // render_to_buffer must return the buffer it was given.
    EXPECT_EQ(image.render_to_buffer(bits, 0, buffer.data()), buffer.data());
    return buffer;
}

// The files whose pixels must decode: each transfer syntax and colour model
// the layer handles.
const std::set<std::string> must_render = {
    "CT_small.dcm",          "MR_small.dcm",          "MR_small_bigendian.dcm", "MR_small_implicit.dcm",
    "MR_small_RLE.dcm",      "MR_small_jpeg_ls_lossless.dcm", "MR_small_jp2klossless.dcm", "JPEG2000.dcm",
    "JPGExtended.dcm",       "JPEG-lossy.dcm",        "image_dfl.dcm",          "SC_rgb_rle.dcm",
    "SC_rgb_jpeg_dcmtk.dcm", "SC_ybr_full_422_uncompressed.dcm", "rtdose.dcm", "SC_rgb_rle_2frame.dcm",
    "ExplVR_BigEnd.dcm",     "liver_1frame.dcm",
};

TEST_F(image_files, every_sample_renders_or_fails_cleanly)
{
    ASSERT_TRUE(fs::is_directory(sample_folder));
    int rendered = 0;
    std::set<std::string> seen;
    for (const auto& entry : fs::directory_iterator(sample_folder)) {
        if (!entry.is_regular_file())
            continue;
        const std::string name = entry.path().filename().string();
        auto file = load(entry.path());
        if (!file)
            continue; // not DICOM (json, dumps, gzip, truncated beyond reading)
        if (!file->has_pixel_data())
            continue;
        operation_result result;
        // State is preset to a non-zero value, so both outcomes prove that it was written.
        result.state = 5;
        auto image = create_dicom_image(file, 0, &result);
        if (!image) {
            EXPECT_EQ(result.state, 1) << name;
            // A failure is allowed only with state 1 and one of statuses 3, 900, 901 or 902, and
            // never for a must_render file.
            EXPECT_TRUE(result.status == 3 || result.status == 900 || result.status == 901 || result.status == 902)
                << name << " status " << result.status;
            EXPECT_EQ(must_render.count(name), 0u) << name << " failed with " << result.status;
            continue;
        }
        EXPECT_EQ(result.state, 0) << name;
        EXPECT_EQ(result.status, 0) << name;
        seen.insert(name);
        int width = 0, height = 0;
        // Each image is rendered at both 24 and 32 bits.
        for (int bits : {24, 32}) {
            const auto buffer = render(*image, bits, width, height);
            EXPECT_GT(width, 0) << name;
            EXPECT_GT(height, 0) << name;
        }
        ++rendered;
    }
    // Every must_render file has to appear in seen, so a must_render file that is absent from the
    // folder also fails.
    for (const auto& name : must_render)
        EXPECT_EQ(seen.count(name), 1u) << name << " did not render";
    EXPECT_GE(rendered, static_cast<int>(must_render.size()));
}

struct oracle_case
{
    const char* tool; // the toolkit's renderer that reads the file's syntax
    const char* file;
    double centre; // modality units
    double width;
};

// Our grey equals the toolkit renderer's within one level: the toolkit uses
// the standard's linear function (centre - 0.5, width - 1) where our table
// uses centre +- width / 2, so values inside the window may land one level
// apart; everything outside the window is 0 or 255 in both.
TEST_F(image_files, grey_matches_the_toolkit_renderer)
{
    constexpr oracle_case cases[] = {
        {"dcm2pnm", "CT_small.dcm", 40, 400},
        {"dcm2pnm", "CT_small.dcm", 1000, 3000},
        {"dcm2pnm", "MR_small.dcm", 600, 1200},
        {"dcm2pnm", "MR_small_bigendian.dcm", 300, 500},
        {"dcm2pnm", "MR_small_RLE.dcm", 600, 1200},
        {"dcml2pnm", "MR_small_jpeg_ls_lossless.dcm", 600, 1200},
        {"dcmj2pnm", "JPGExtended.dcm", 1500, 2000},
    };
    // The process id in the folder name keeps concurrent runs from sharing an output file.
    const fs::path folder = fs::temp_directory_path() / ("vemi_render_oracle_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (const auto& c : cases) {
        auto file = load(sample_folder / c.file);
        ASSERT_NE(file, nullptr) << c.file;
        auto image = create_dicom_image(file, 0, nullptr);
        ASSERT_NE(image, nullptr) << c.file;
        image->set_color_window(c.centre, c.width);
        int width = 0, height = 0;
        const auto ours = render(*image, 32, width, height);

        const fs::path out = folder / "out.pgm";
        // +Ww gives the toolkit renderer the window centre and width, and -q runs it quietly.
        const std::string command = std::string(c.tool) + " -q +Ww " + std::to_string(c.centre) + " " + std::to_string(c.width) +
                                    " '" + (sample_folder / c.file).string() + "' '" + out.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream pgm(out, std::ios::binary);
        std::string magic;
        int w = 0, h = 0, max = 0;
        // The PGM header holds the magic, the width, the height and the maximum value. get() then
        // consumes the single whitespace byte before the pixels.
        pgm >> magic >> w >> h >> max;
        pgm.get();
        ASSERT_EQ(magic, "P5") << c.file;
        ASSERT_EQ(w, width) << c.file;
        ASSERT_EQ(h, height) << c.file;
        ASSERT_EQ(max, 255) << c.file;
        std::vector<char> theirs(static_cast<std::size_t>(w * h));
        pgm.read(theirs.data(), static_cast<std::streamsize>(theirs.size()));
        ASSERT_TRUE(pgm) << c.file;

        int off_by_one = 0, worse = 0, saturated_mismatch = 0;
        for (int i = 0; i < w * h; ++i) {
            // Only the first byte of each of our 32-bit pixels is compared with their grey byte.
            const int a = ours[static_cast<std::size_t>(4 * i)];
            const int b = static_cast<std::uint8_t>(theirs[static_cast<std::size_t>(i)]);
            const int d = std::abs(a - b);
            off_by_one += d == 1;
            worse += d > 1;
            // Where their pixel is 0 or 255, any difference above one level is counted again on
            // its own.
            saturated_mismatch += (b == 0 || b == 255) && d > 1;
        }
        EXPECT_EQ(worse, 0) << c.file << " " << c.centre << "/" << c.width << " (" << off_by_one << " off by one)";
        EXPECT_EQ(saturated_mismatch, 0) << c.file;
    }
    // The folder is removed only when every case passes, because a failing ASSERT returns early.
    fs::remove_all(folder);
}

} // namespace
} // namespace vemi
