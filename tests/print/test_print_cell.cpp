// One image box as a hard-copy file: the cell sizes, the text scale, the
// grey pixels, the texts of the true size and the file itself as pydicom
// reads it.

#include "print_test_support.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "tools/render_session.h"

#include "core/text/text_utils.h"
#include "dicom/data/dicom_file.h"
#include "dicom/data/dicom_pixel_data_info.h"
#include "dicom/dicom_manager.h"
#include "dicom/media/hard_copy.h"
#include "graphics/camera.h"
#include "graphics/image.h"
#include "platform/bitmap.h"
#include "print/print_cell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace vemi;
using vemi::test::run_command;
using vemi::test::temp_folder;

TEST(print_cell, sizes_follow_the_box_within_2048_and_4096)
{
    struct row
    {
        int image_width, image_height;
        double box_width, box_height;
        int width, height;
    };
    constexpr row rows[] = {
        {512, 512, 10, 12, 2048, 2457},       {512, 512, 30, 10, 4096, 1365},
        {5000, 4000, 35.56, 35.56, 4096, 4096}, {512, 512, 0, 0, 512, 512},
        {512, 512, 35.56 / 2, 43.18 / 2, 2048, 2486},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.box_width) + " x " + std::to_string(r.box_height));
        print_cell_source source;
        source.width = r.image_width;
        source.height = r.image_height;
        const print_cell_size s = size_print_cell(source, {r.box_width, r.box_height}, 0);
        EXPECT_EQ(s.width, r.width);
        EXPECT_EQ(s.height, r.height);
        if (r.box_width > 0) {
            EXPECT_DOUBLE_EQ(s.spacing_x, r.box_width / r.width);
            EXPECT_DOUBLE_EQ(s.spacing_y, r.box_height / r.height);
        }
    }
    // Texts of 10 points in a 10 x 12 cm cell: 61 pixels.
    print_cell_source ct;
    ct.width = ct.height = 512;
    const print_cell_size cell = size_print_cell(ct, {10, 12}, 0);
    EXPECT_EQ(int(10 * print_text_scale(cell)), 61);
    // Without a box: the image's calibration, or 1.0.
    EXPECT_DOUBLE_EQ(print_text_scale(size_print_cell(ct, {}, 0)), 1.0);
    ct.spacing_x = ct.spacing_y = 0.05;
    ct.physical_width = ct.physical_height = 25.6;
    EXPECT_DOUBLE_EQ(print_text_scale(size_print_cell(ct, {}, 0)), 0.6);
}

TEST(print_cell, true_size_needs_a_physical_size)
{
    print_cell_source plain;
    EXPECT_FALSE(size_print_cell(plain, {10, 12}, 1).true_size);
    EXPECT_FALSE(size_print_cell(plain, {}, 1).true_size);
    print_cell_source calibrated;
    calibrated.width = calibrated.height = 512;
    calibrated.spacing_x = calibrated.spacing_y = 0.07;
    calibrated.physical_width = calibrated.physical_height = 512 * 0.07;
    EXPECT_TRUE(size_print_cell(calibrated, {10, 12}, 1).true_size);
    EXPECT_FALSE(size_print_cell(calibrated, {10, 12}, 0).true_size);
    EXPECT_EQ(print_pixel_spacing_text(10.0 / 2048, 12.0 / 2457), "0.0488281\\0.04884");
    EXPECT_EQ(print_requested_size_text(10.0), "100");
    EXPECT_EQ(print_requested_size_text(17.78), "177.8");
}

TEST(print_cell, grey_is_the_mean_of_the_three_colours)
{
    platform::bitmap picture(3, 2, platform::pixel_format::bgra32_premultiplied);
    ASSERT_TRUE(picture.lock());
    const std::uint8_t colours[6][4] = {{0, 0, 0, 255},    {255, 255, 255, 255}, {30, 60, 91, 255},
                                        {255, 0, 0, 0},    {1, 1, 2, 255},       {10, 20, 30, 128}};
    for (int i = 0; i < 6; ++i)
        std::copy(colours[i], colours[i] + 4, picture.bits() + (i / 3) * picture.stride() + (i % 3) * 4);
    picture.unlock();
    dicom_pixel_data_info pixels;
    ASSERT_TRUE(fill_grey_pixel_data(pixels, picture));
    EXPECT_EQ(pixels.columns, 3);
    EXPECT_EQ(pixels.rows, 2);
    EXPECT_EQ(pixels.photometric_interpretation, L"MONOCHROME2");
    EXPECT_EQ(pixels.bits_allocated, 8);
    ASSERT_EQ(pixels.pixel_data_length, 6u);
    const int expected[6] = {0, 255, 60, 85, 1, 20};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pixels.pixel_data[i], expected[i]) << i;
    platform::bitmap none;
    EXPECT_FALSE(fill_grey_pixel_data(pixels, none));
}

// Rows long enough for the sixteen-pixel steps and a tail: every byte
// value in every channel, each pixel the mean of its own three colours.
TEST(print_cell, grey_of_long_rows_is_the_mean_of_each_pixel)
{
    constexpr int width = 16 * 5 + 7;
    constexpr int height = 4;
    platform::bitmap picture(width, height, platform::pixel_format::bgra32_premultiplied);
    ASSERT_TRUE(picture.lock());
    unsigned seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 4; ++x) {
            seed = seed * 1103515245u + 12345u;
            picture.bits()[y * picture.stride() + x] = std::uint8_t(x < 4 ? 255 : seed >> 16);
        }
    std::vector<int> expected;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = picture.bits() + y * picture.stride() + x * 4;
            expected.push_back((p[0] + p[1] + p[2]) / 3);
        }
    picture.unlock();
    dicom_pixel_data_info pixels;
    ASSERT_TRUE(fill_grey_pixel_data(pixels, picture));
    ASSERT_EQ(pixels.pixel_data_length, std::uint32_t(width * height));
    EXPECT_EQ(expected.front(), 255);
    for (int i = 0; i < width * height; ++i)
        ASSERT_EQ(pixels.pixel_data[i], expected[std::size_t(i)]) << "pixel " << i;
}

// A DICOM manager and the pydicom CT sample as the source of a cell file.
struct ct_source_world
{
    temp_folder folder;
    std::shared_ptr<print_testing::print_application> app = std::make_shared<print_testing::print_application>();
    std::shared_ptr<dicom_manager> manager = app->dicom = create_dicom_manager(app);
    std::shared_ptr<dicom_file> source = manager->create_file();
    ~ct_source_world() { app->dicom.reset(); }
    bool load() { return source->load(L"/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm", 0, 0); }
    // Writes the cell file of `picture`; its path, empty on failure.
    std::wstring write(platform::bitmap& picture, const print_cell_size& size)
    {
        return write_print_cell_file(*manager, source, picture, size, folder.wide("cell.dcm"));
    }
    // What the Python `lines` print of the cell file, read by pydicom as `d`.
    std::string pydicom_says(const std::string& lines) const
    {
        const std::string script = "import pydicom,sys\nd=pydicom.dcmread(sys.argv[1])\n" + lines;
        return run_command("/usr/bin/python3 -c \"" + script + "\" " + to_utf8(folder.wide("cell.dcm")) + " 2>&1");
    }
};

// A film's cell file takes the eight patient attributes of its source and
// nothing else of the patient, and is dated once: its acquisition, series
// and content date-times are one same moment.
TEST(print_cell, a_cell_file_copies_the_patient_and_is_dated_once)
{
    ct_source_world world;
    ASSERT_TRUE(world.load());
    // What the sample lacks of the eight, and one patient attribute that is
    // not among them.
    ASSERT_TRUE(world.source->set_raw_string(0x00101020, "DS", "1.75", 1));
    ASSERT_TRUE(world.source->set_raw_string(0x00100030, "DA", "19700102", 1));
    ASSERT_TRUE(world.source->set_raw_string(0x00100032, "TM", "101500", 1));
    ASSERT_TRUE(world.source->set_raw_string(0x00102160, "SH", "NOTCOPIED", 1));
    print_cell_source cell;
    cell.width = cell.height = 16;
    const print_cell_size size = size_print_cell(cell, {}, 0);
    platform::bitmap picture(size.width, size.height, platform::pixel_format::bgra32_premultiplied);
    ASSERT_TRUE(picture.lock());
    std::fill(picture.bits(), picture.bits() + std::ptrdiff_t(picture.stride()) * size.height, std::uint8_t(255));
    picture.unlock();
    ASSERT_EQ(world.write(picture, size), world.folder.wide("cell.dcm"));
    const std::string out = world.pydicom_says(
        "print(d.PatientID, d.PatientName, d.PatientSex, d.PatientAge, float(d.PatientSize), float(d.PatientWeight),"
        " d.PatientBirthDate, d.PatientBirthTime, (0x00102160 in d))\n"
        "a=d.AcquisitionDate+d.AcquisitionTime\n"
        "print(len(d.AcquisitionDate)==8 and len(d.AcquisitionTime)>=6,"
        " a==d.SeriesDate+d.SeriesTime, a==d.ContentDate+d.ContentTime)\n");
    EXPECT_EQ(out, "1CT1 CompressedSamples^CT1 O 000Y 1.75 0.0 19700102 101500 False\nTrue True True");
}

TEST(print_cell, a_cell_file_as_pydicom_reads_it)
{
    ct_source_world world;
    ASSERT_TRUE(world.load());
    print_cell_source ct;
    ct.width = ct.height = 128;
    ct.spacing_x = ct.spacing_y = 0.0661468;
    ct.physical_width = ct.physical_height = 128 * 0.0661468;
    const print_cell_size size = size_print_cell(ct, {10, 12}, 1);
    platform::bitmap picture(size.width, size.height, platform::pixel_format::bgra32_premultiplied);
    ASSERT_TRUE(picture.lock());
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            std::uint8_t* p = picture.bits() + y * picture.stride() + x * 4;
            p[0] = std::uint8_t(x % 256);
            p[1] = std::uint8_t(y % 256);
            p[2] = 30;
            p[3] = 255;
        }
    picture.unlock();
    ASSERT_EQ(world.write(picture, size), world.folder.wide("cell.dcm"));
    const std::string out = world.pydicom_says(
        "p=d.PixelData\n"
        "print(d.file_meta.TransferSyntaxUID, d.SOPClassUID, d.Modality, '|'.join(d.ImageType), d.PhotometricInterpretation,"
        " d.Rows, d.Columns, d.WindowCenter, d.WindowWidth, d.PatientName, d.PatientID,"
        " d[0x00280030].value[0], d.RequestedImageSize, d.RequestedDecimateCropBehavior,"
        " d.HardcopyDeviceManufacturer, p[5*d.Columns+7], p[300*d.Columns+1000], len(p))\n");
    // Grey of (B x, G y, R 30): (7 + 5 + 30) / 3 = 14; (1000 % 256 + 300 % 256 + 30) / 3 = 102.
    EXPECT_EQ(out, "1.2.840.10008.1.2.1 1.2.840.10008.5.1.1.4 HC DERIVED|SECONDARY MONOCHROME2 2457 2048 128 256 "
                   "CompressedSamples^CT1 1CT1 0.0488281 100 CROP VALDERIX 14 102 5031936");
}

// Where a world point lands, relative to the view (0..1 both ways).
struct relative_place
{
    double x = 0;
    double y = 0;
};

relative_place place_in_view(graphics::renderer& r, const graphics::point3& local, double width, double height)
{
    graphics::point3 world;
    double x = -1, y = -1;
    EXPECT_TRUE(r.get_current_image()->local_to_world(local, world));
    EXPECT_TRUE(r.get_camera()->project_point(width, height, world, x, y));
    return {x / width, y / height};
}

// A panned and zoomed mammogram keeps the middle of the edge it lies against
// where it was on screen (a 400 x 200 view) in a 1000 x 2000 cell; what is
// not anchored, fitted or rotated keeps its camera.
TEST(print_cell, the_anchored_edge_keeps_its_place_on_paper)
{
    struct anchor_case
    {
        const wchar_t* type;
        const wchar_t* label;
        double anchor_x; // the anchor's x in the image item, 0 when none
        bool fitted;
        double camera_rotation;
        double reference_width;
        bool moves;
    };
    const anchor_case cases[] = {
        {L"MAMMO RENDERER", L"RCC", 0.5, false, 0, 400, true},   {L"MAMMO RENDERER", L"LMLO", -0.5, false, 0, 400, true},
        {L"MAMMO RENDERER", L"RCC", 0.5, true, 0, 400, false},   {L"MAMMO RENDERER", L"RCC", 0.5, false, 90, 400, false},
        {L"MAMMO RENDERER", L"RCC", 0.5, false, 0, 0, false},    {L"2D RENDERER", L"", 0, false, 0, 400, false},
    };
    for (const anchor_case& c : cases) {
        SCOPED_TRACE(to_utf8(std::wstring(c.type) + L" " + c.label) + (c.fitted ? " fitted" : "") +
                     " rotation " + std::to_string(c.camera_rotation) + " reference " +
                     std::to_string(c.reference_width));
        render_tool::session s;
        ASSERT_TRUE(s.open("/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm", c.type, c.label))
            << s.error;
        ASSERT_TRUE(s.renderer->fit_to_view(400, 200));
        ASSERT_TRUE(s.renderer->render_to_bitmap(400, 200)); // gives the image item its size
        const auto cam = s.renderer->get_camera();
        if (!c.fitted) {
            cam->ortho_width *= 0.6;
            cam->translation.y += 1.5;
        }
        cam->rotation.z = c.camera_rotation;
        cam->update_matrix();
        const graphics::point3 before = cam->translation;
        const graphics::point3 anchor{c.anchor_x, 0, 0};
        const relative_place on_screen = place_in_view(*s.renderer, anchor, 400, 200);
        EXPECT_EQ(anchor_print_camera(*s.renderer, c.reference_width, 200, 1000, 2000), c.moves ? 1 : 0);
        if (c.moves) {
            const relative_place on_paper = place_in_view(*s.renderer, anchor, 1000, 2000);
            EXPECT_NEAR(on_paper.x, on_screen.x, 1e-9);
            EXPECT_NEAR(on_paper.y, on_screen.y, 1e-9);
            EXPECT_NE(cam->translation.y, before.y); // the height of the view changed in world units
        } else {
            EXPECT_EQ(cam->translation.x, before.x);
            EXPECT_EQ(cam->translation.y, before.y);
        }
    }
}

} // namespace
