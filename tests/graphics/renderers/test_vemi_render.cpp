// vemi-render end to end: information boxes laid out by a test annotation
// set, pictures that equal the toolkit's converter at one pixel per pixel,
// and the refusals of bad input.

#include "renderer_fixture.h"

#include "platform/bitmap.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace vemi::graphics {
namespace {

using testing::grey_pixels;
using testing::rgba;

using run_result = test::command_result;

run_result run_render_tool(const std::string& arguments)
{
    // Runs the tool on Qt's offscreen platform with stderr merged into the output. The tool path
    // is single-quoted here, but the arguments must arrive already quoted.
    return test::run_command_with_status("QT_QPA_PLATFORM=offscreen '" VEMI_RENDER_TOOL "' " + arguments + " 2>&1");
}

platform::bitmap load_render_png(const std::filesystem::path& path)
{
    // Reads the whole file into memory and hands the bytes to the bitmap decoder.
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return platform::bitmap::decode(bytes);
}

// A binary PGM (P5) or PPM (P6) of 8-bit samples as the converter writes
// them: width, height and one rgba per pixel.
struct pnm
{
    int width = 0, height = 0;
    std::vector<rgba> pixels;
    rgba at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
};

pnm read_pnm(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    pnm out;
    std::string magic;
    int maximum = 0;
    in >> magic >> out.width >> out.height >> maximum;
    // Consumes the single whitespace byte after the maximum value. Without it, that byte would be
    // read as the first sample and every pixel would shift by one.
    in.get();
    // Only 8-bit P5 and P6 are accepted. Anything else yields an empty pnm of width 0, which the
    // callers' width asserts catch.
    if ((magic != "P5" && magic != "P6") || maximum != 255)
        return {};
    const bool colour = magic == "P6";
    for (int i = 0; i < out.width * out.height; ++i) {
        rgba c;
        c.r = in.get();
        // A grey sample is copied into all three channels, so grey and colour files compare alike.
        c.g = colour ? in.get() : c.r;
        c.b = colour ? in.get() : c.r;
        c.a = 255;
        out.pixels.push_back(c);
    }
    // A file that ends early fails the stream and also yields an empty pnm.
    return in ? out : pnm{};
}

// The largest difference of one channel between a picture of vemi-render
// and one of the converter, and where it is.
struct difference
{
    int worst = 0, x = 0, y = 0;
};

// Walks b's extent and keeps the largest absolute difference over r, g and b, with the first place
// it occurs, because ties do not replace it. For example, (10,20,30) against (11,18,30) gives 2.
difference compare(platform::bitmap& a, const pnm& b)
{
    difference d;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const rgba p = testing::pixel_of(a, x, y), q = b.at(x, y);
            const int e = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            if (e > d.worst)
                d = {e, x, y};
        }
    return d;
}

struct vemi_render_test : ::testing::Test
{
    test::temp_folder folder;
    // Single-quotes the full path so the shell passes it as one argument.
    std::string path(const std::string& name) const { return "'" + folder.narrow(name) + "'"; }
};

// One "box" record printed by --print-overlays: position, centre x and y, width, height and text.
// The text is read with >>, so it holds one word only.
struct printed_line
{
    int position;
    double x, y, w, h;
    std::string text;
};

TEST_F(vemi_render_test, the_boxes_of_a_layout_sit_where_their_positions_put_them)
{
    // One or two text lines at each of the eight positions of the default layout.
    auto set = render_tool::annotation_set::create(L"AS", L"1.0.0.0", L"test-layout", L"Test");
    set->reset_modalities();
    auto layout = set->get_default_modality();
    layout->set_orientation(0);
    // 2+1+1+2+2+1+2+1 lines make the 12 records expected below.
    const std::map<int, std::vector<std::wstring>> texts = {
        {0, {L"TopLeft1", L"TopLeft2"}}, {1, {L"TopCentre"}},   {2, {L"TopRight"}},
        {3, {L"Right1", L"Right2"}},     {4, {L"BR1", L"BR2"}}, {5, {L"BottomCentre"}},
        {6, {L"BL1", L"BL2"}},           {7, {L"Left"}}};
    for (const auto& [p, lines] : texts)
        for (const std::wstring& t : lines)
            layout->get_container(p)->add_item(render_tool::text_line(t));
    // The set is saved as a preferences file in the folder, and the tool is pointed at that file
    // through --prefs.
    auto prefs = db::preference_set_base<wchar_t>::create();
    prefs->groups[L"AS"].push_back(set);
    ASSERT_TRUE(db::save_preference_set_file(*prefs, folder.path()));
    test::write_dicom_file(folder.narrow("black.dcm"), {}, {}, true,
                           grey_pixels(64, 64, 1, [](int, int, int) { return 0; }));

    const int W = 500, H = 400;
    const run_result r = run_render_tool(path("black.dcm") + " -o " + path("boxes.png") + " --size 500x400 --prefs " +
                                  path(db::local_preferences_file) + " --window 1000/10 --print-overlays");
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<printed_line> lines;
    std::istringstream in(r.output);
    std::string word;
    // Every word other than "box" is skipped, so other output from the tool does not disturb the
    // parse.
    while (in >> word) {
        if (word != "box")
            continue;
        printed_line l;
        in >> l.position >> l.x >> l.y >> l.w >> l.h >> l.text;
        lines.push_back(l);
    }
    ASSERT_EQ(lines.size(), 12u) << r.output;
    // Top-down reading order per position equals the layout order.
    std::map<int, std::vector<printed_line>> by_position;
    for (const printed_line& l : lines)
        by_position[l.position].push_back(l);
    for (auto& [p, list] : by_position) {
        std::sort(list.begin(), list.end(), [](const printed_line& a, const printed_line& b) { return a.y < b.y; });
        ASSERT_EQ(list.size(), texts.at(p).size()) << p;
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i].text, std::string(texts.at(p)[i].begin(), texts.at(p)[i].end())) << p;
    }
    // The centres as the margins (25, 20) and the stacking give them.
    for (const auto& [p, list] : by_position) {
        // total is the stacked height of all lines at one position. It is needed to centre the
        // middle stacks and to lift the bottom stacks.
        double total = 0;
        for (const printed_line& l : list)
            total += l.h;
        double above = 0; // heights of the lines above, top-down
        for (const printed_line& l : list) {
            double x = 0, y = 0;
            // Positions 0, 6 and 7 sit 25 from the left edge, 1 and 5 are centred, and 2, 3 and 4
            // sit 25 from the right edge.
            switch (p) {
            case 0: x = l.w / 2 + 25; break;
            case 1: case 5: x = W / 2.0; break;
            case 2: case 3: case 4: x = W - l.w / 2 - 25; break;
            default: x = l.w / 2 + 25; break;
            }
            // Top stacks start 20 below the top, 3 and 7 are centred on H / 2, and bottom stacks
            // end 20 above the bottom. For example, two bottom lines of height 15 centre at 400 −
            // 20 − 30 + 7.5 = 357.5 and 372.5.
            if (p <= 2)
                y = l.h / 2 + above + 20;
            else if (p == 3 || p == 7)
                y = H / 2.0 - total / 2 + above + l.h / 2;
            else
                y = H - 20 - total + above + l.h / 2;
            EXPECT_NEAR(l.x, x, 0.01) << p << " " << l.text;
            EXPECT_NEAR(l.y, y, 0.01) << p << " " << l.text;
            above += l.h;
        }
    }
    // Every box holds light text pixels on the black picture.
    platform::bitmap png = load_render_png(folder.path("boxes.png"));
    ASSERT_EQ(png.width(), W);
    for (const printed_line& l : lines) {
        int light = 0;
        // The box rectangle is truncated to whole pixels before its white pixels are counted.
        for (int y = int(l.y - l.h / 2); y < int(l.y + l.h / 2); ++y)
            for (int x = int(l.x - l.w / 2); x < int(l.x + l.w / 2); ++x)
                if (testing::is_white(testing::pixel_of(png, x, y)))
                    ++light;
        EXPECT_GT(light, 5) << l.text;
    }
    // Without --print-overlays nothing is printed, and --no-info draws no box.
    const run_result quiet = run_render_tool(path("black.dcm") + " -o " + path("plain.png") + " --size 500x400 --prefs " +
                                      path(db::local_preferences_file) + " --window 1000/10 --no-info");
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    platform::bitmap plain = load_render_png(folder.path("plain.png"));
    // With --no-info, the centre pixel of every former box must be black on the all-zero picture.
    for (const printed_line& l : lines)
        EXPECT_TRUE(testing::is_black(testing::pixel_of(plain, int(l.x), int(l.y)))) << l.text;
}

// The toolkit's converter and vemi-render at one pixel per pixel.
TEST_F(vemi_render_test, one_pixel_per_pixel_equals_the_converter)
{
    // The pydicom sample files are expected at this system path; the test fails if they are
    // absent.
    const std::string data = "/usr/lib/python3/dist-packages/pydicom/data/test_files/";
    // A 16x12 interleaved RGB frame whose channels are x*16, y*20 and 255 − x*8. These stay within
    // 0..240, 0..220 and 135..255.
    test::write_dicom_file(folder.narrow("rgb.dcm"), {}, {}, true, [](DcmDataset& d) {
        d.putAndInsertUint16(DCM_Columns, 16);
        d.putAndInsertUint16(DCM_Rows, 12);
        d.putAndInsertUint16(DCM_SamplesPerPixel, 3);
        d.putAndInsertString(DCM_PhotometricInterpretation, "RGB");
        d.putAndInsertUint16(DCM_PlanarConfiguration, 0);
        std::vector<Uint8> pixels;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                pixels.push_back(Uint8(x * 16));
                pixels.push_back(Uint8(y * 20));
                pixels.push_back(Uint8(255 - x * 8));
            }
        d.putAndInsertUint8Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    });
    test::write_dicom_file(folder.narrow("palette.dcm"), {}, {}, true, [](DcmDataset& d) {
        // Indices (x + y) % 4 run 0..3, so each pixel uses one of the four palette entries. Index
        // 3 has the same value in all three channels.
        grey_pixels(16, 16, 1, [](int x, int y, int) { return (x + y) % 4; })(d);
        d.putAndInsertString(DCM_PhotometricInterpretation, "PALETTE COLOR");
        const Uint16 desc[3] = {4, 0, 16};
        const Uint16 red[4] = {0, 65535, 0, 32896}, green[4] = {0, 0, 65535, 32896}, blue[4] = {65535, 0, 0, 32896};
        d.putAndInsertUint16Array(DCM_RedPaletteColorLookupTableDescriptor, desc, 3);
        d.putAndInsertUint16Array(DCM_GreenPaletteColorLookupTableDescriptor, desc, 3);
        d.putAndInsertUint16Array(DCM_BluePaletteColorLookupTableDescriptor, desc, 3);
        d.putAndInsertUint16Array(DCM_RedPaletteColorLookupTableData, red, 4);
        d.putAndInsertUint16Array(DCM_GreenPaletteColorLookupTableData, green, 4);
        d.putAndInsertUint16Array(DCM_BluePaletteColorLookupTableData, blue, 4);
    });
    struct compare_case
    {
        std::string file;
        int width, height;
        std::string window; // C/W, empty for colour
    };
    const compare_case cases[] = {
        {data + "CT_small.dcm", 128, 128, "40/400"},
        {data + "MR_small.dcm", 64, 64, "600/1200"},
        {folder.narrow("rgb.dcm"), 16, 12, ""},
        {folder.narrow("palette.dcm"), 16, 16, ""},
    };
    int n = 0;
    for (const compare_case& c : cases) {
        const std::string ours = "ours" + std::to_string(n) + ".png", theirs = "theirs" + std::to_string(n) + ".pnm";
        ++n;
        std::string convert = "dcm2pnm +op ";
        std::string window;
        // A "C/W" window is split at the slash, so "40/400" becomes "+Ww 40 400" for the converter
        // and is passed unchanged to --window.
        if (!c.window.empty()) {
            const std::size_t slash = c.window.find('/');
            convert += "+Ww " + c.window.substr(0, slash) + " " + c.window.substr(slash + 1) + " ";
            window = " --window " + c.window;
        }
        ASSERT_EQ(std::system((convert + "'" + c.file + "' " + path(theirs) + " 2>/dev/null").c_str()), 0) << c.file;
        // --zoom 1 with a size equal to the image, and neither info nor rulers, so each output
        // pixel is one image pixel.
        const run_result r = run_render_tool("'" + c.file + "' -o " + path(ours) + " --zoom 1 --no-info --no-rulers --size " +
                                      std::to_string(c.width) + "x" + std::to_string(c.height) + window);
        ASSERT_EQ(r.status, 0) << r.output;
        platform::bitmap a = load_render_png(folder.path(ours));
        const pnm b = read_pnm(folder.path(theirs));
        ASSERT_EQ(a.width(), c.width);
        ASSERT_EQ(b.width, c.width) << c.file;
        ASSERT_EQ(b.height, c.height) << c.file;
        // At most one level of difference per channel is allowed anywhere in the picture.
        const difference d = compare(a, b);
        EXPECT_LE(d.worst, 1) << c.file << " at " << d.x << ", " << d.y << ": " << testing::pixel_of(a, d.x, d.y)
                              << " against " << b.at(d.x, d.y);
    }
}

// Files whose display comes from their own tables, opened as the viewer
// opens them and left at their first display: a 4096-entry palette, a
// Modality LUT Sequence without rescale, a VOI LUT Sequence without window,
// and a 1-bit frame without window (black and white).
TEST_F(vemi_render_test, files_show_their_own_tables_as_the_converter_does)
{
    // The script writes its test files into the folder, and path("") names that folder.
    ASSERT_EQ(std::system(("/usr/bin/python3 '" VEMI_SOURCE_DIR "/tests/dicom/image/lookup_table_files.py' " +
                           path("")).c_str()),
              0);
    // dcmquant turns the rgb.dcm from the script into a palette.dcm with up to 4096 entries.
    ASSERT_EQ(std::system(("dcmquant -q +pe +pc 4096 " + path("rgb.dcm") + " " + path("palette.dcm")).c_str()), 0);
    struct table_case
    {
        std::string file;
        int width, height;
        std::string converter_options;
    };
    const table_case cases[] = {
        {"palette.dcm", 96, 80, ""},
        {"ct_modality_lut.dcm", 128, 128, "+Wm"},
        {"mr_voi_lut.dcm", 64, 64, "+Wl 1"},
        {"one_bit.dcm", 24, 16, "+Wm"},
    };
    for (const table_case& c : cases) {
        const std::string ours = c.file + ".png", theirs = c.file + ".pnm";
        // dcmj2pnm gets each case's own options, so the reference is drawn from the file's tables.
        ASSERT_EQ(std::system(("dcmj2pnm -q " + c.converter_options + " " + path(c.file) + " " + path(theirs)).c_str()),
                  0)
            << c.file;
        const run_result r = run_render_tool(path(c.file) + " -o " + path(ours) + " --zoom 1 --no-info --no-rulers --size " +
                                      std::to_string(c.width) + "x" + std::to_string(c.height));
        ASSERT_EQ(r.status, 0) << r.output;
        platform::bitmap a = load_render_png(folder.path(ours));
        const pnm b = read_pnm(folder.path(theirs));
        ASSERT_EQ(a.width(), c.width) << c.file;
        ASSERT_EQ(b.width, c.width) << c.file;
        ASSERT_EQ(b.height, c.height) << c.file;
        const difference d = compare(a, b);
        EXPECT_LE(d.worst, 1) << c.file << " at " << d.x << ", " << d.y << ": " << testing::pixel_of(a, d.x, d.y)
                              << " against " << b.at(d.x, d.y);
    }
}

TEST_F(vemi_render_test, a_right_mammogram_lies_against_the_right_edge_with_its_marker)
{
    test::write_dicom_file(folder.narrow("mg.dcm"),
                           {{DCM_Modality, "MG"}, {DCM_ImageLaterality, "R"}, {DCM_PixelSpacing, "0.1\\0.1"},
                            {DCM_WindowCenter, "128"}, {DCM_WindowWidth, "256"}, {DCM_PatientName, "Test^Mammo"}},
                           {}, true, [](DcmDataset& d) {
                               // A half disc of value 200, centred on the last column x = 149 at y
                               // = 150. Its flat side is the image's right edge, and everything
                               // outside the disc is 0.
                               grey_pixels(150, 300, 1, [](int x, int y, int) {
                                   const double dx = (149 - x) / 150.0, dy = (y - 150) / 150.0;
                                   return dx * dx + dy * dy < 1 ? 200 : 0;
                               })(d);
                               DcmItem* item = nullptr;
                               d.findOrCreateSequenceItem(DCM_ViewCodeSequence, item, -2);
                               item->putAndInsertString(DCM_CodeValue, "R-10226");
                               item->putAndInsertString(DCM_CodingSchemeDesignator, "SRT");
                               item->putAndInsertString(DCM_CodeMeaning, "medio-lateral oblique");
                           });
    // The picture is written under the build tree rather than the temporary folder, so it remains
    // after the test.
    const std::filesystem::path shots = std::filesystem::path(VEMI_BINARY_DIR) / "test_output" / "renderers";
    std::filesystem::create_directories(shots);
    const std::string out = (shots / "mammo_rmlo.png").string();
    const run_result r =
        run_render_tool(path("mg.dcm") + " -o '" + out + "' --size 600x300 --renderer MAMMO --label RMLO --print-overlays");
    ASSERT_EQ(r.status, 0) << r.output;
    platform::bitmap png = load_render_png(out);
    // The breast's flat side meets the right edge; the left of the box is empty.
    EXPECT_TRUE(testing::is_white(testing::pixel_of(png, 597, 150)) || testing::pixel_of(png, 597, 150).r > 150);
    EXPECT_TRUE(testing::is_black(testing::pixel_of(png, 300, 150)));
    // The marker: laterality and view in the top-left box, none at the right.
    EXPECT_NE(r.output.find("box 0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" R\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" MLO\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("box 2"), std::string::npos) << r.output;
}

TEST_F(vemi_render_test, bad_input_is_refused_without_a_picture)
{
    folder.make_file("text.dcm", "this is no DICOM file");
    test::write_dicom_file(folder.narrow("one.dcm"), {}, {}, true);
    const std::string ok = path("one.dcm") + " -o " + path("out.png");
    struct refusal
    {
        std::string arguments;
        int status;
    };
    // Status 1 is used for unreadable or missing files and for --frame 1 on this file. Status 2 is
    // used for bad arguments: a zero or too large size, a size without a height, an unknown
    // option, a window without a width, a non-number zoom, an unknown renderer, or no -o.
    const refusal cases[] = {
        {path("text.dcm") + " -o " + path("out.png"), 1},
        {path("missing.dcm") + " -o " + path("out.png"), 1},
        {ok + " --frame 1", 1},
        {ok + " --size 0x10", 2},
        {ok + " --size 8193x10", 2},
        {ok + " --size 10", 2},
        {ok + " --bogus", 2},
        {ok + " --window 40", 2},
        {ok + " --zoom sideways", 2},
        {ok + " --renderer 3D", 2},
        {path("one.dcm"), 2},
    };
    // Each refusal must print something and must not leave out.png. This holds only because the
    // accepted run comes after the loop.
    for (const refusal& c : cases) {
        const run_result r = run_render_tool(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.output;
        EXPECT_FALSE(r.output.empty()) << c.arguments;
        EXPECT_FALSE(folder.exists("out.png")) << c.arguments;
    }
    // 8192 is accepted while 8193 was refused, so the width limit is inclusive.
    const run_result fine = run_render_tool(ok + " --size 8192x1");
    EXPECT_EQ(fine.status, 0) << fine.output;
    EXPECT_TRUE(folder.exists("out.png"));
}

// Compressed pixel data (JPEG baseline, JPEG-LS, JPEG 2000, RLE) decode as
// the program decodes them: the picture shows the image, not an error.
TEST_F(vemi_render_test, compressed_frames_decode)
{
    const std::string data = "/usr/lib/python3/dist-packages/pydicom/data/test_files/";
    for (const char* name : {"SC_rgb_jpeg_dcmtk.dcm", "MR_small_jpeg_ls_lossless.dcm", "JPEG2000.dcm",
                             "MR_small_RLE.dcm", "JPEG-lossy.dcm"}) {
        // Sample files that are not installed are skipped rather than failed.
        if (!std::filesystem::exists(data + name))
            continue;
        const std::string out = "out.png";
        // The previous file's picture is removed first, so a stale out.png cannot pass for this
        // one.
        std::filesystem::remove(folder.path(out));
        const run_result r = run_render_tool("'" + data + name + "' -o " + path(out) + " --size 64x64");
        EXPECT_EQ(r.status, 0) << name << "\n" << r.output;
        platform::bitmap picture = load_render_png(folder.path(out));
        ASSERT_EQ(picture.width(), 64) << name;
        int lit = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                lit += testing::is_black(testing::pixel_of(picture, x, y)) ? 0 : 1;
        // More than 64 of the 4096 pixels must be non-black for the picture to count as showing an
        // image.
        EXPECT_GT(lit, 64) << name << ": the picture shows no image";
    }
}

} // namespace
} // namespace vemi::graphics
