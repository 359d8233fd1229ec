// Frames shown through the file's own lookup tables (palettes of any size,
// Modality LUT Sequence, VOI LUT Sequence) and the first window of frames
// without one, compared with the toolkit's command-line renderer over files
// written by pydicom and dcmquant.

#include "dicom_test_support.h"

#include "dicom/codec/dicom_codecs.h"
#include "dicom/data/dicom_file.h"
#include "dicom/image/dicom_image.h"
#include "dicom/image/image_creation.h"
#include "dicom/image/lookup_table.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcitem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace vemi {
namespace {

namespace fs = std::filesystem;

// A PGM (grey) or PPM (RGB) picture as the toolkit's renderer writes it.
struct lut_picture
{
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> samples;

    int at(int i, int channel) const { return samples[static_cast<std::size_t>(i * channels + channel)]; }
};

lut_picture read_lut_picture(const fs::path& path)
{
    lut_picture p;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    in >> magic >> p.width >> p.height >> max;
    in.get();
    p.channels = magic == "P6" ? 3 : (magic == "P5" ? 1 : 0);
    if (p.channels == 0 || max != 255)
        return {};
    p.samples.resize(static_cast<std::size_t>(p.width * p.height * p.channels));
    in.read(reinterpret_cast<char*>(p.samples.data()), static_cast<std::streamsize>(p.samples.size()));
    return in ? p : lut_picture{};
}

class lookup_tables : public test::dicom_test
{
protected:
    static void SetUpTestSuite()
    {
        register_dicom_codecs();
        folder = fs::temp_directory_path() / ("vemi_lookup_tables_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string script =
            std::string("/usr/bin/python3 ") + VEMI_SOURCE_DIR + "/tests/dicom/image/lookup_table_files.py '" +
            folder.string() + "'";
        made = std::system(script.c_str()) == 0 &&
               std::system(("dcmquant -q +pe +pc 4096 '" + (folder / "rgb.dcm").string() + "' '" +
                            (folder / "palette_4096.dcm").string() + "'")
                               .c_str()) == 0;
    }
    static void TearDownTestSuite()
    {
        fs::remove_all(folder);
        unregister_dicom_codecs();
    }

    std::shared_ptr<dicom_image> open(const std::string& name)
    {
        auto file = manager().create_file();
        if (!file->load((folder / name).wstring(), 0, 0))
            return nullptr;
        return create_dicom_image(file, 0, nullptr);
    }

    // The toolkit's picture of `name` with the given options.
    static lut_picture theirs(const std::string& name, const std::string& options)
    {
        const fs::path out = folder / (name + ".pnm");
        const std::string command =
            "dcmj2pnm -q " + options + " '" + (folder / name).string() + "' '" + out.string() + "'";
        if (std::system(command.c_str()) != 0)
            return {};
        return read_lut_picture(out);
    }

    // Our 32-bit rendering: blue, green, red, alpha per pixel.
    static std::vector<std::uint8_t> ours(dicom_image& image, int& width, int& height)
    {
        image.get_size(&width, &height);
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(4 * width * height), 0);
        EXPECT_EQ(image.render_to_buffer(32, 0, buffer.data()), buffer.data());
        return buffer;
    }

    // The largest difference of one channel between our rendering and the
    // toolkit's picture.
    static int worst_difference(dicom_image& image, const lut_picture& reference)
    {
        int width = 0;
        int height = 0;
        const auto buffer = ours(image, width, height);
        EXPECT_EQ(width, reference.width);
        EXPECT_EQ(height, reference.height);
        if (width != reference.width || height != reference.height || reference.channels == 0)
            return 256;
        int worst = 0;
        for (int i = 0; i < width * height; ++i)
            for (int c = 0; c < 3; ++c) {
                // Ours is blue, green, red; the toolkit's red, green, blue.
                const int mine = buffer[static_cast<std::size_t>(4 * i + 2 - c)];
                const int other = reference.at(i, reference.channels == 3 ? c : 0);
                worst = std::max(worst, std::abs(mine - other));
            }
        return worst;
    }

    static inline fs::path folder;
    static inline bool made = false;
};

// Each file drawn as it comes, with the display its own tables give, beside
// the toolkit's renderer told to use the same display.
TEST_F(lookup_tables, files_draw_as_the_toolkit_renderer_draws_them)
{
    ASSERT_TRUE(made) << "the fixtures could not be written";
    struct drawing
    {
        const char* file;
        const char* options;
    };
    constexpr drawing cases[] = {
        // 16-bit indices into 4096 entries of 16 bits.
        {"palette_4096.dcm", ""},
        // The modality table in place of a rescale; no window: the window
        // spans the table's outputs over the frame's values.
        {"ct_modality_lut.dcm", "+Wm"},
        // No window: the first VOI table is the display.
        {"mr_voi_lut.dcm", "+Wl 1"},
        // No window: the frame's smallest value black, its largest white.
        {"one_bit.dcm", "+Wm"},
    };
    for (const drawing& c : cases) {
        auto image = open(c.file);
        ASSERT_NE(image, nullptr) << c.file;
        const lut_picture reference = theirs(c.file, c.options);
        ASSERT_GT(reference.width, 0) << c.file;
        EXPECT_LE(worst_difference(*image, reference), 1) << c.file;
    }
}

TEST_F(lookup_tables, a_window_set_later_replaces_the_voi_table_until_the_own_window_comes_back)
{
    ASSERT_TRUE(made);
    auto image = open("mr_voi_lut.dcm");
    ASSERT_NE(image, nullptr);
    double centre = 0;
    double width = 0;
    image->get_window(centre, width);
    // The window kept for the users spans the table's inputs (200 ... 2247).
    EXPECT_DOUBLE_EQ(centre, (200 + 2247) / 2.0);
    EXPECT_DOUBLE_EQ(width, 2047);

    image->set_color_window(600, 1600);
    EXPECT_LE(worst_difference(*image, theirs("mr_voi_lut.dcm", "+Ww 600 1600")), 1);

    image->set_color_window(centre, width);
    EXPECT_LE(worst_difference(*image, theirs("mr_voi_lut.dcm", "+Wl 1")), 1);
}

TEST_F(lookup_tables, a_window_over_the_modality_table_works_in_its_output_units)
{
    ASSERT_TRUE(made);
    auto image = open("ct_modality_lut.dcm");
    ASSERT_NE(image, nullptr);
    double low = 0;
    double high = 0;
    ASSERT_TRUE(image->get_min_max(low, high, false));
    // The table's outputs for the stored 128 ... 2191: entries 28 ... 2091
    // of 65535 x sqrt(i / 4095).
    EXPECT_EQ(low, 5419);
    EXPECT_EQ(high, 46830);
    image->set_color_window(30000, 20000);
    EXPECT_LE(worst_difference(*image, theirs("ct_modality_lut.dcm", "+Ww 30000 20000")), 1);
}

TEST_F(lookup_tables, a_one_bit_frame_shows_black_and_white_only)
{
    ASSERT_TRUE(made);
    auto image = open("one_bit.dcm");
    ASSERT_NE(image, nullptr);
    int width = 0;
    int height = 0;
    const auto buffer = ours(*image, width, height);
    ASSERT_EQ(width, 24);
    ASSERT_EQ(height, 16);
    std::set<int> greys;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int grey = buffer[static_cast<std::size_t>(4 * (y * width + x))];
            greys.insert(grey);
            // The fixture's checkerboard of 4 x 4 squares, set where the
            // square's row and column differ in parity.
            EXPECT_EQ(grey, (x / 4 + y / 4) % 2 ? 255 : 0) << x << ", " << y;
        }
    EXPECT_EQ(greys, (std::set<int>{0, 255}));
}

// Tables read from a data set: packed 8-bit entries, a signed first value,
// entries past the data, values wider than the declared bits.
TEST_F(lookup_tables, tables_are_read_as_their_descriptors_and_data_say)
{
    struct table_case
    {
        const char* name;
        std::vector<Uint16> descriptor;
        std::vector<Uint16> data;
        bool signed_input;
        bool read;
        std::int32_t first_mapped;
        std::int32_t bits;
        std::vector<std::uint16_t> entries;
    };
    const table_case cases[] = {
        {"16-bit entries", {3, 10, 16}, {100, 200, 300}, false, true, 10, 16, {100, 200, 300}},
        {"8-bit entries two to a word", {4, 0, 8}, {0x0201, 0x0403}, false, true, 0, 8, {1, 2, 3, 4}},
        {"8-bit entries one to a word", {2, 0, 8}, {7, 9}, false, true, 0, 8, {7, 9}},
        {"signed first value", {2, 0xFC00, 12}, {0, 4095}, true, true, -1024, 12, {0, 4095}},
        {"unsigned first value", {2, 0xFC00, 12}, {0, 4095}, false, true, 64512, 12, {0, 4095}},
        {"values wider than declared", {2, 0, 8}, {0, 4095}, false, true, 0, 12, {0, 4095}},
        {"more data than entries", {2, 0, 16}, {5, 6, 7}, false, true, 0, 16, {5, 6}},
        {"bits 0 refused", {2, 0, 0}, {5, 6}, false, false, 0, 16, {}},
        {"no data refused", {2, 0, 16}, {}, false, false, 0, 16, {}},
    };
    for (const table_case& c : cases) {
        DcmDataset dataset;
        DcmItem* item = nullptr;
        ASSERT_TRUE(dataset.findOrCreateSequenceItem(DCM_VOILUTSequence, item, -2).good());
        item->putAndInsertUint16Array(DCM_LUTDescriptor, c.descriptor.data(),
                                      static_cast<unsigned long>(c.descriptor.size()));
        if (!c.data.empty())
            item->putAndInsertUint16Array(DCM_LUTData, c.data.data(), static_cast<unsigned long>(c.data.size()));
        lookup_table table;
        EXPECT_EQ(read_lookup_table(dataset, 0x3010, c.signed_input, table), c.read) << c.name;
        EXPECT_EQ(table.first_mapped, c.first_mapped) << c.name;
        EXPECT_EQ(table.bits, c.bits) << c.name;
        EXPECT_EQ(table.entries, c.entries) << c.name;
    }
    lookup_table absent;
    DcmDataset empty;
    EXPECT_FALSE(read_lookup_table(empty, 0x3000, false, absent));
}

// The range of modality values each file's stored samples can give: the
// stored range through the rescale, else through the Modality LUT Sequence;
// none for colour.  And the kind of those values, which decides what images
// share a window.
TEST_F(lookup_tables, modality_ranges_follow_the_transform_the_frame_is_drawn_with)
{
    ASSERT_TRUE(made);
    struct case_t
    {
        fs::path file;
        bool grey;
        double low, high;
        modality_output kind;
    };
    const fs::path samples = "/usr/lib/python3/dist-packages/pydicom/data/test_files";
    const case_t cases[] = {
        // Signed 16-bit stored values, intercept -1024.
        {samples / "CT_small.dcm", true, -32768.0 - 1024.0, 32767.0 - 1024.0, modality_output::signed_values},
        // Signed 16-bit, no rescale; unsigned 12-bit, no rescale.
        {samples / "MR_small.dcm", true, -32768.0, 32767.0, modality_output::signed_values},
        {samples / "JPGExtended.dcm", true, 0.0, 4095.0, modality_output::non_negative},
        // The table's first and last entries (0 and 65535) bound the outputs.
        {folder / "ct_modality_lut.dcm", true, 0.0, 65535.0, modality_output::table},
        {folder / "one_bit.dcm", true, 0.0, 1.0, modality_output::one_bit},
        {folder / "rgb.dcm", false, 0.0, 0.0, modality_output::colour},
    };
    for (const case_t& c : cases) {
        auto file = manager().create_file();
        ASSERT_TRUE(file->load(c.file.wstring(), 0, 0)) << c.file;
        EXPECT_EQ(read_modality_output(*file), c.kind) << c.file;
        double low = -1.0, high = -1.0;
        ASSERT_EQ(read_modality_range(*file, low, high), c.grey) << c.file;
        if (!c.grey)
            continue;
        EXPECT_EQ(low, c.low) << c.file;
        EXPECT_EQ(high, c.high) << c.file;
    }
}

TEST(lookup_table, inputs_outside_the_table_take_its_ends_and_outputs_spread_over_grey)
{
    lookup_table table;
    table.first_mapped = -2;
    table.bits = 12;
    table.entries = {0, 1000, 4095, 2000};
    struct lookup
    {
        double input;
        std::uint16_t output;
        std::uint8_t grey;
    };
    constexpr lookup cases[] = {
        {-100, 0, 0}, {-2, 0, 0}, {-1, 1000, 62}, {-0.5, 1000, 62}, {0, 4095, 255}, {1, 2000, 125}, {70000, 2000, 125},
    };
    for (const lookup& c : cases) {
        EXPECT_EQ(table.at(c.input), c.output) << c.input;
        EXPECT_EQ(table.grey(c.input), c.grey) << c.input;
    }
    double min = 0;
    double max = 0;
    table.output_range(-1, 5, min, max);
    EXPECT_EQ(min, 1000);
    EXPECT_EQ(max, 4095);
    table.output_range(-50, -2, min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 0);
}

} // namespace
} // namespace vemi
