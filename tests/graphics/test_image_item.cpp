// The image item: a DICOM frame drawn into a bitmap and checked against the
// toolkit's own converter, the calibrated size, the window chain, the retry
// of a frame that is not ready, the series icon, frames and presets, and the
// renderer's annotation operations over its images.

#include "driver_canvas.h"
#include "entities/entities_test_support.h"
#include "graphics_app.h"

#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/window_level_base.h"
#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/annotation.h"
#include "graphics/driver_image.h"
#include "graphics/image.h"
#include "graphics/mpeg_decoder.h"
#include "graphics/ographic_manager.h"
#include "graphics/render_request.h"
#include "graphics/renderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace vemi::graphics {
namespace {

using testing::ptr;
using testing::recording_application;

// An 8-bit PGM as written by the converter: width, height, grey levels.
struct pgm
{
    // Both stay zero when the header is not an 8-bit binary greyscale map, so a failed read shows
    // up as a size mismatch in the callers' asserts.
    int width = 0;
    int height = 0;
    // One entry per pixel, row by row; a byte past the end of the stream reads as -1 (the int
    // value of end of file from get()), not as a grey level.
    std::vector<int> grey;
};

// Parses the header with stream extraction, then reads width x height raw bytes; a missing file
// leaves magic empty and so also returns an empty result.
pgm read_pgm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    pgm out;
    std::string magic;
    int maximum = 0;
    in >> magic >> out.width >> out.height >> maximum;
    // Consumes the single whitespace byte after the maximum; without it the first pixel would be
    // that separator and every grey level would shift by one place.
    in.get();
    // Only the binary greyscale magic with a maximum of 255 is accepted, so each pixel is exactly
    // one byte.
    if (magic != "P5" || maximum != 255)
        return {};
    // Sized from the header before reading, so the loop below reads exactly width x height bytes.
    out.grey.resize(std::size_t(out.width * out.height));
    for (int& g : out.grey)
        g = in.get();
    return out;
}

// Each test gets a fresh recording application with a DICOM manager built against it; TearDown
// drops the manager explicitly through the application's own pointer.
struct image_fixture : ::testing::Test
{
    void SetUp() override
    {
        app = std::make_shared<recording_application>();
        app->dicom = create_dicom_manager(app);
    }
    void TearDown() override { app->dicom.reset(); }

    // Writes a DICOM file into the temporary folder with the given element values, lets extra edit
    // the dataset before writing (regions, pixel data), then loads it through the manager; on
    // failure it records a non-fatal failure and returns null, which is why callers ASSERT_TRUE
    // the result.
    std::shared_ptr<dicom_file> make_file(const std::string& name, const test::element_values& values,
                                          const std::function<void(DcmDataset&)>& extra = {})
    {
        test::write_dicom_file(folder.narrow(name), values, {}, true, extra);
        auto f = app->dicom->create_file();
        if (!f || !f->load(folder.wide(name), 0, 0)) {
            ADD_FAILURE() << "cannot load " << name;
            return nullptr;
        }
        return f;
    }
    // Wraps the file in an opened image and marks its status with code 0, so items built on it
    // treat the source as loaded without running a real load.
    std::shared_ptr<opened_image> open(const std::shared_ptr<dicom_file>& f)
    {
        auto i = opened_image::create();
        i->set_file(f, 1, -1, -1, 0);
        EXPECT_EQ(i->get_file(), f);
        i->set_status(operation_result{0, 0, {}}); // loaded
        return i;
    }
    // Builds an image item bound to the fixture's application and the given source; since the item
    // keeps the source weakly, callers hold their own shared pointer for as long as the item is
    // used.
    std::shared_ptr<image> item_for(const std::shared_ptr<opened_image>& source)
    {
        auto i = image::create(L"image");
        i->set_application(app);
        i->set_opened_image(source);
        return i;
    }

    test::temp_folder folder;
    std::shared_ptr<recording_application> app;
};

// A new item without a source reports status code 1 with value 111 and no text.
TEST_F(image_fixture, a_fresh_image_reports_1_111)
{
    auto i = image::create(L"fresh");
    const loading_status s = i->get_loading_status();
    EXPECT_EQ(s.code, 1);
    EXPECT_EQ(s.value, 111);
    EXPECT_TRUE(s.text.empty());
    EXPECT_EQ(i->get_type_id(), 2);
    // The width starts at the largest finite double, unlike the reset value image::not_set that
    // later tests compare against.
    EXPECT_EQ(i->window_width, 1.7976931348623157e308);
}

TEST_F(image_fixture, a_4x4_frame_draws_as_the_converter_shows_it)
{
    // The image layer windows over centre -/+ width / 2, the converter over
    // the standard's centre - 0.5 -/+ (width - 1) / 2: a wide window keeps
    // the two within a grey level while it still maps 0..105 to 63..130.
    auto f = make_file("grey.dcm", {{DCM_Columns, "4"}, {DCM_Rows, "4"}, {DCM_WindowCenter, "100"},
                                    {DCM_WindowWidth, "400"}});
    ASSERT_TRUE(f);
    const std::string reference = folder.narrow("grey.pgm");
    // Runs the toolkit's converter on the same file to make the reference map; a non-zero exit
    // stops the test, so the converter must be on the path for it to pass.
    ASSERT_EQ(std::system(("dcm2pnm +Wi 1 +op '" + folder.narrow("grey.dcm") + "' '" + reference + "'").c_str()), 0);
    const pgm expected = read_pgm(reference);
    ASSERT_EQ(expected.width, 4);
    ASSERT_EQ(expected.height, 4);

    auto source = open(f); // the item keeps it weakly
        auto i = item_for(source);
    // Traced with the window in the file: the layer spans 100 - 200 = -100 up to 300, so value 0
    // gives (0 + 100) / 400 x 255 ≈ 63.75 and value 105 gives 205 / 400 x 255 ≈ 130.7, the 63..130
    // of the comment above.
    testing::canvas c(4, 4, platform::pixel_format::bgr24);
    c.use_pixel_projection();
    // With the pixel projection and a scale of 4 (one unit per pixel, uncalibrated), centring the
    // item at (2, 2) makes the 4-unit frame cover the 4 x 4 canvas.
    i->translation = {2, 2, 0};
    render_request request;
    request.context = c.context;
    // Prepare loads the frame: afterwards the status is 0, the scale equals the pixel counts, no
    // redraw is pending and the window is the file's.
    i->prepare(request, 0);
    EXPECT_EQ(i->get_loading_status().code, 0);
    EXPECT_EQ(i->scale.x, 4);
    EXPECT_EQ(i->scale.y, 4);
    EXPECT_EQ(i->needs_redraw(0), 0);
    EXPECT_EQ(i->window_center, 100);
    EXPECT_EQ(i->window_width, 400);
    i->render(c.d, c.info);
    // Present makes the drawn pixels readable through at().
    c.present();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const testing::rgba p = c.at(x, y);
            const int g = expected.grey[std::size_t(y * 4 + x)];
            // Each pixel may differ from the reference by one grey level, the rounding gap between
            // the two windowing formulas.
            EXPECT_NEAR(p.r, g, 1) << x << ", " << y;
            // Guards against a trivial match: a wrongly windowed, all-black frame would fail here
            // even if it matched a black reference.
            EXPECT_GE(g, 60);
            EXPECT_EQ(p.r, p.g);
            EXPECT_EQ(p.r, p.b);
        }
}

// Adds one ultrasound region covering pixels 0..799 by 0..599, the full 800 x 600 frame the
// calibration test writes, with the same units and spacing on both axes.
void add_region(DcmDataset& data, int units, double delta)
{
    DcmItem* item = nullptr;
    // With item number -2 the toolkit appends a new item to the sequence rather than reusing one,
    // so each call adds a region.
    data.findOrCreateSequenceItem(DCM_SequenceOfUltrasoundRegions, item, -2);
    item->putAndInsertUint16(DCM_RegionSpatialFormat, 1);
    item->putAndInsertUint16(DCM_RegionDataType, 1);
    item->putAndInsertUint16(DCM_PhysicalUnitsXDirection, Uint16(units));
    item->putAndInsertUint16(DCM_PhysicalUnitsYDirection, Uint16(units));
    item->putAndInsertFloat64(DCM_PhysicalDeltaX, delta);
    // The Y spacing is negative while the expected height is positive, so the item sizes by the
    // magnitude: 600 x 0.01 = 6.
    item->putAndInsertFloat64(DCM_PhysicalDeltaY, -delta);
    item->putAndInsertUint32(DCM_RegionLocationMinX0, 0);
    item->putAndInsertUint32(DCM_RegionLocationMinY0, 0);
    item->putAndInsertUint32(DCM_RegionLocationMaxX1, 799);
    item->putAndInsertUint32(DCM_RegionLocationMaxY1, 599);
}

TEST_F(image_fixture, one_region_over_the_whole_frame_sizes_it_in_centimetres)
{
    struct case_t
    {
        int units;
        double w, h;
    };
    // Units 3 and 0 both give 800 x 0.01 = 8 by 600 x 0.01 = 6; units 4 leave the frame at its
    // pixel size, 800 by 600.
    for (const case_t& c : {case_t{3, 8, 6}, case_t{0, 8, 6}, case_t{4, 800, 600}}) {
        // Each case writes its own file name, so no case reloads the previous one's file.
        auto f = make_file("us" + std::to_string(c.units) + ".dcm", {{DCM_Columns, "800"}, {DCM_Rows, "600"}},
                           [&](DcmDataset& d) { add_region(d, c.units, 0.01); });
        ASSERT_TRUE(f);
        auto source = open(f); // the item keeps it weakly
        auto i = item_for(source);
        testing::canvas canvas(8, 8);
        render_request request;
        request.context = canvas.context;
        i->prepare(request, 0);
        EXPECT_NEAR(i->scale.x, c.w, 1e-9) << c.units;
        EXPECT_NEAR(i->scale.y, c.h, 1e-9) << c.units;
        double size[2] = {0, 0};
        // The calibration getter returns 1 and fills the same width and height that prepare put
        // into the scale.
        EXPECT_EQ(i->get_frame_calibration(size), 1);
        EXPECT_NEAR(size[0], c.w, 1e-9);
        EXPECT_NEAR(size[1], c.h, 1e-9);
    }
    double size[2];
    // An item without a source returns 0, so the uninitialised array is never read.
    EXPECT_EQ(image::create(L"none")->get_frame_calibration(size), 0);
}

TEST_F(image_fixture, the_window_comes_from_the_files_first_values)
{
    // Multi-valued window elements: only the first value of each, 40 and 80, is used.
    auto f = make_file("window.dcm", {{DCM_WindowCenter, "40\\400"}, {DCM_WindowWidth, "80\\1500"}});
    ASSERT_TRUE(f);
    auto source = open(f); // the item keeps it weakly
        auto i = item_for(source);
    double c = 0, w = 0;
    ASSERT_EQ(i->get_window(c, w), 1);
    EXPECT_EQ(c, 40);
    EXPECT_EQ(w, 80);
    EXPECT_EQ(i->window_center, 40);
    EXPECT_EQ(i->window_width, 80);

    // An empty preset keeps the values unless told to reset them.
    i->set_window_level(nullptr, 0);
    EXPECT_EQ(i->window_center, 40);
    // A reset with no preset sets both values to image::not_set.
    i->set_window_level(nullptr, 1);
    EXPECT_EQ(i->window_center, image::not_set);
    EXPECT_EQ(i->window_width, image::not_set);

    auto preset = db::owindow_level_base_1_0_0_0<wchar_t>::create(L"WL", L"1.0.0.0", L"W", L"W");
    preset->set_center(300);
    preset->set_width(600);
    i->set_window_level(preset, 0);
    // A preset supplies the window in place of the file's values.
    EXPECT_EQ(i->get_window_level(), preset);
    ASSERT_EQ(i->get_window(c, w), 1);
    EXPECT_EQ(c, 300);
    i->set_window_values(10, 20);
    // Setting values directly drops the preset, so the getter returns null.
    EXPECT_FALSE(i->get_window_level());
    ASSERT_EQ(i->get_window(c, w), 1);
    EXPECT_EQ(w, 20);

    // Without an opened image and values: nothing.
    EXPECT_EQ(image::create(L"bare")->get_window(c, w), 0);
}

// An image whose source is not ready at the first ask.
class late_image final : public image
{
public:
    late_image() : image(L"late") {}
    int asks = 0;

protected:
    std::shared_ptr<dicom_image> fetch_frame(opened_image& source, int frame, int& state,
                                             loading_status& status) override
    {
        if (++asks == 1) {
            state = 1;
            status = {3, 0, {}};
            return nullptr;
        }
        return image::fetch_frame(source, frame, state, status);
    }
};

// The test thread acts as the GUI thread here; a second thread checks the case where prepare runs
// elsewhere.
TEST_F(image_fixture, a_frame_not_ready_is_asked_once_more_after_event_60_on_the_gui_thread_only)
{
    auto f = make_file("late.dcm", {});
    ASSERT_TRUE(f);
    auto source = open(f);
    auto r = std::make_shared<renderer>(app);
    testing::canvas c(4, 4);
    render_request request;
    request.context = c.context;
    request.renderer = r;

    auto i = std::make_shared<late_image>();
    i->set_application(app);
    i->set_opened_image(source);
    // The first fetch fails, the item asks once more in the same prepare, so two asks and a frame
    // in the end.
    i->prepare(request, 0);
    EXPECT_EQ(i->asks, 2);
    // Exactly one event 60 is posted, naming the request's renderer with argument 0; of() filters
    // the recording by event id.
    EXPECT_EQ(app->of(60), (std::vector<recording_application::event>{{60, ptr(r.get()), 0}}));
    std::shared_ptr<dicom_image> data;
    EXPECT_TRUE(i->get_frame_data(0, data, nullptr));

    // Elsewhere than on the GUI thread: no event, no retry.
    app->events.clear();
    auto off = std::make_shared<late_image>();
    off->set_application(app);
    off->set_opened_image(source);
    // Joined before the checks, so the counts below are settled.
    std::thread([&] { off->prepare(request, 0); }).join();
    EXPECT_EQ(off->asks, 1);
    EXPECT_TRUE(app->of(60).empty());
    EXPECT_FALSE(off->get_frame_data(0, data, nullptr));
    // With no retry the not-ready code 3 of the first fetch stays as the item's status.
    EXPECT_EQ(off->get_loading_status().code, 3);
}

TEST_F(image_fixture, the_series_icon_is_made_once_on_the_gui_thread_and_announced)
{
    auto f = make_file("icon.dcm", {{DCM_Columns, "8"}, {DCM_Rows, "6"}});
    ASSERT_TRUE(f);
    auto source = open(f);
    auto series = opened_series::create();
    // Links the source to the series, so an item on the source can reach the series to set its
    // icon.
    series->set_image(source, 0, 1);
    ASSERT_EQ(source->get_series(), series);
    auto r = std::make_shared<renderer>(app);
    testing::canvas c(4, 4);
    render_request request;
    request.context = c.context;
    request.renderer = r;

    // Not in state 3: no icon.
    auto i = item_for(source);
    // The series has not yet been put in the finished icon state, so prepare makes no icon.
    i->prepare(request, 0);
    EXPECT_FALSE(series->get_icon());

    series->set_icon_state(opened_series::icon_finished);
    // Off the GUI thread: none either.
    auto off = item_for(source);
    // Off the GUI thread, even a finished series gets no icon and no event 80.
    std::thread([&] { off->prepare(request, 0); }).join();
    EXPECT_FALSE(series->get_icon());
    EXPECT_TRUE(app->of(80).empty());

    auto on = item_for(source);
    on->prepare(request, 0);
    const auto icon = series->get_icon();
    ASSERT_TRUE(icon);
    // The 8 x 6 frame becomes 100 x 75: the same 4 : 3 ratio, 8 / 6 = 100 / 75.
    EXPECT_EQ(icon->width(), 100);
    EXPECT_EQ(icon->height(), 75);
    // One event 80 announces the icon, naming the series with argument 0.
    EXPECT_EQ(app->of(80), (std::vector<recording_application::event>{{80, ptr(series.get()), 0}}));
    auto again = item_for(source);
    again->prepare(request, 0);
    // A later item on the same source finds the icon made and posts nothing more.
    EXPECT_EQ(app->of(80).size(), 1u);
}

TEST_F(image_fixture, frames_count_once_and_stay_in_range)
{
    auto i = image::create(L"frames");
    // A count of zero does not fix the count: the later 3 is taken, and once set the 5 after it is
    // ignored.
    i->set_frame_count(0);
    EXPECT_EQ(i->get_frame_count(), 0);
    i->set_frame_count(3);
    i->set_frame_count(5);
    EXPECT_EQ(i->get_frame_count(), 3);
    // Frames outside 0..count - 1 are refused with 0 and leave the current frame as it was.
    EXPECT_EQ(i->set_current_frame(3), 0);
    EXPECT_EQ(i->set_current_frame(-1), 0);
    i->set_needs_redraw(0);
    // An accepted change returns 1 and marks the item for redraw, undoing the cleared flag above.
    EXPECT_EQ(i->set_current_frame(2), 1);
    EXPECT_EQ(i->get_current_frame(), 2);
    EXPECT_EQ(i->needs_redraw(0), 1);
    std::shared_ptr<dicom_image> data;
    int state = 0;
    // Frame 7 is out of range and frame 1 has no data yet; both report state 1.
    i->get_frame_data(7, data, &state);
    EXPECT_EQ(state, 1);
    i->get_frame_data(1, data, &state);
    EXPECT_EQ(state, 1);
    // Stored state 4 with no image comes back as given.
    i->set_frame_data(1, 4, nullptr);
    i->get_frame_data(1, data, &state);
    EXPECT_EQ(state, 4);
}

TEST_F(image_fixture, presets_are_kept_weakly_and_copied_with_the_values)
{
    auto i = image::create(L"presets");
    auto lut = db::ocolor_lut_base_1_0_0_0<wchar_t>::create(L"CL", L"1.0.0.0", L"C", L"C");
    i->set_needs_redraw(0);
    // Setting a colour LUT marks the item for redraw.
    i->set_color_lut(lut);
    EXPECT_EQ(i->needs_redraw(0), 1);
    EXPECT_EQ(i->get_color_lut(), lut);
    i->set_window_values(12, 34);
    i->set_smooth(1);
    i->source_index = 5;
    i->set_overlays_visible(1);
    // The clone copies the LUT reference, window values, smoothing, source index and overlay
    // visibility.
    auto copy = std::dynamic_pointer_cast<image>(i->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get_color_lut(), lut);
    EXPECT_EQ(copy->window_center, 12);
    EXPECT_EQ(copy->window_width, 34);
    EXPECT_EQ(copy->get_smooth(), 1);
    EXPECT_EQ(copy->source_index, 5);
    EXPECT_EQ(copy->get_overlays_visible(), 1);
    lut.reset();
    // The item holds the LUT weakly: with the test's last strong reference gone, the getter
    // returns null.
    EXPECT_FALSE(i->get_color_lut());
}

// The presets chosen for an image reach the pixels it draws, whatever the
// image layer keeps of them: an edge 0 | 255 through a red colour LUT, a
// 3 x 3 smoothing filter, and both (the filter acts on the values, the LUT
// colours the windowed grey).
TEST_F(image_fixture, a_colour_lut_and_a_smoothing_filter_reach_the_drawn_pixels)
{
    auto f = make_file("edge.dcm", {{DCM_Columns, "6"}, {DCM_Rows, "3"}, {DCM_WindowCenter, "128"},
                                    {DCM_WindowWidth, "256"}},
                       [](DcmDataset& data) {
                           // Columns 0..2 of each row stay 0 and columns 3..5 are 255, a vertical
                           // edge between columns 2 and 3.
                           std::vector<Uint8> pixels(18, 0);
                           for (int y = 0; y < 3; ++y)
                               for (int x = 3; x < 6; ++x)
                                   pixels[std::size_t(y * 6 + x)] = 255;
                           data.putAndInsertUint8Array(DCM_PixelData, pixels.data(), 18);
                       });
    ASSERT_TRUE(f);
    auto source = open(f);
    auto red = db::ocolor_lut_base_1_0_0_0<wchar_t>::create(L"CL", L"1.0.0.0", L"RED", L"Red");
    red->set_point(255, 255, 0, 0, true); // black to red
    auto smooth = db::oconvolution_filter_base_1_0_0_0<wchar_t>::create(L"CF", L"1.0.0.0", L"S", L"Smooth");
    // All-ones 3 x 3 kernel; expected values assume it is divided by its sum, 9.
    const double ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(smooth->set_kernel(3, ones, 9));

    struct case_t
    {
        const char* name;
        bool lut, filter;
        testing::rgba left_of_edge, right_of_edge; // columns 2 and 3 of the middle row
    };
    // The window maps v to v (0 -> 0, 255 -> 255 within a level); the filter
    // gives 255 / 3 = 85 left of the edge and 2 x 255 / 3 = 170 right of it.
    const case_t cases[] = {
        {"none", false, false, {0, 0, 0, 255}, {255, 255, 255, 255}},
        {"red LUT", true, false, {0, 0, 0, 255}, {255, 0, 0, 255}},
        {"smoothing", false, true, {85, 85, 85, 255}, {170, 170, 170, 255}},
        {"both", true, true, {85, 0, 0, 255}, {170, 0, 0, 255}},
    };
    for (const case_t& c : cases) {
        // A new item per case, so a preset from one case never carries into the next.
        auto i = item_for(source);
        i->set_color_lut(c.lut ? red : nullptr);
        i->set_convolution_filter(c.filter ? smooth : nullptr);
        testing::canvas canvas(6, 3, platform::pixel_format::bgr24);
        canvas.use_pixel_projection();
        // Centres the 6 x 3 frame on the 6 x 3 canvas under the pixel projection.
        i->translation = {3, 1.5, 0};
        render_request request;
        request.context = canvas.context;
        i->prepare(request, 0);
        ASSERT_EQ(i->get_loading_status().code, 0) << c.name;
        i->render(canvas.d, canvas.info);
        canvas.present();
        // One grey level of tolerance per colour channel; alpha is not compared.
        const auto near = [](const testing::rgba& a, const testing::rgba& b) {
            return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
        };
        EXPECT_PRED2(near, canvas.at(2, 1), c.left_of_edge) << c.name;
        EXPECT_PRED2(near, canvas.at(3, 1), c.right_of_edge) << c.name;
    }
}

// ---- video ----

// A player that notes how the image sets it up.
class noting_player final : public mpeg_decoder
{
public:
    int open(const std::shared_ptr<dicom_file>& f) override
    {
        file = f;
        path = f ? f->get_path() : std::wstring();
        return 0;
    }
    // Clears the path, so get_file_path is empty after a close.
    void close() override
    {
        ++closed;
        path.clear();
    }
    std::wstring get_file_path() override { return path; }
    void play() override {}
    void pause() override {}
    void step_frame() override {}
    void flip_pause() override {}
    void refresh() override {}
    void set_loop_playback(int l) override { loop = l; }
    void seek_fraction(double) override {}
    void seek_relative(double) override {}
    void set_frame_callback(frame_callback c, void* u) override
    {
        on_frame = c;
        user = u;
    }
    void set_state_callback(state_callback c, void*) override { on_state = c; }
    void set_open_callback(open_callback c, void*) override { on_open = c; }
    void refresh_display(double*) override {}
    std::shared_ptr<platform::bitmap> get_first_picture(int) override { return nullptr; }
    void nothing_17(int) override {}
    void nothing_18(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t) override
    {
    }
    double get_value_19() override { return -1; }
    double get_value_20() override { return -1; }
    int get_value_21() override { return -1; }
    void nothing_22() override {}
    void get_values_23(int*, double*, double*, double*, int*) override {}
    bool is_open() override { return false; }
    int is_paused() override { return 1; }
    int get_buffering_state(double*) override { return 0; }
    int get_force_refresh() override { return 0; }
    int get_loop_playback() override { return loop; }
    double get_position() override { return 0; }
    double get_duration() override { return 0; }
    int get_download_progress(std::int64_t*, std::int64_t*) override { return 0; }
    int get_video_bit_rate() override { return 0; }
    void nothing_33(int) override {}
    int get_value_34() override { return -1; }
    void nothing_35(int) override {}
    int get_value_36() override { return 0; }
    bool has_audio() override { return false; }
    void stop_audio() override {}
    void start_audio() override {}

    std::shared_ptr<dicom_file> file;
    std::wstring path;
    int closed = 0;
    int loop = 0;
    frame_callback on_frame = nullptr;
    state_callback on_state = nullptr;
    open_callback on_open = nullptr;
    void* user = nullptr;
};

TEST_F(image_fixture, a_single_frame_video_gets_a_player_other_images_none)
{
    // The factory adds a new player on each call, so the vector's size counts how many players the
    // manager requested.
    std::vector<std::shared_ptr<noting_player>> players;
    graphic_manager_factories factories;
    factories.video_decoder = [&](const std::shared_ptr<application>&) {
        players.push_back(std::make_shared<noting_player>());
        return players.back();
    };
    // Installs the manager with the factory on the application before any item is made, so items
    // can get a player from it.
    app->manager = std::make_shared<ographic_manager>(app, factories);

    // Encapsulated syntaxes: the files carry no pixel data of their own.
    const test::element_values size{{DCM_Columns, "4"}, {DCM_Rows, "3"}};
    // The first file's syntax is one the item plays as video and the second one it shows as a
    // still image.
    test::write_dicom_file(folder.narrow("video.dcm"), size, "1.2.840.10008.1.2.4.102", false);
    test::write_dicom_file(folder.narrow("jpeg.dcm"), size, "1.2.840.10008.1.2.4.50", false);
    std::vector<std::shared_ptr<opened_image>> sources;
    for (const char* name : {"video.dcm", "jpeg.dcm"}) {
        auto f = app->dicom->create_file();
        ASSERT_TRUE(f->load(folder.wide(name), 0, 0)) << name;
        sources.push_back(open(f));
    }
    auto i = item_for(sources[0]);
    // Binding the video source creates exactly one player, and the item keeps it.
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(i->get_mpeg_decoder(), players[0]);
    EXPECT_EQ(players[0]->file, sources[0]->get_file());
    EXPECT_EQ(players[0]->loop, 1);
    // The player loops, and its frame callback gets the item itself as user pointer; all three
    // callbacks are set.
    EXPECT_EQ(players[0]->user, i.get());
    EXPECT_NE(players[0]->on_frame, nullptr);
    EXPECT_NE(players[0]->on_state, nullptr);
    EXPECT_NE(players[0]->on_open, nullptr);

    // Another image closes the player and makes none for a still image.
    i->set_opened_image(sources[1]);
    // Rebinding to a still image closes the player once, leaves the item with none and requests no
    // new one.
    EXPECT_EQ(players[0]->closed, 1);
    EXPECT_FALSE(i->get_mpeg_decoder());
    EXPECT_EQ(players.size(), 1u);
    // Drops the manager before TearDown releases the DICOM manager.
    app->manager.reset();
}

// ---- annotations ----

class note final : public annotation
{
public:
    // Each note is made selectable.
    explicit note(const std::wstring& n) : annotation(n) { selectable = 1; }
};

// A renderer whose images are a fixed pair of items, counting the calls to update annotation
// intersections.
class two_image_renderer final : public renderer
{
public:
    explicit two_image_renderer(std::shared_ptr<application> app) : renderer(std::move(app)) {}
    image_list get_images() override { return images; }
    void update_annotation_intersections() override { ++updates; }
    image_list images{image::create(L"one"), image::create(L"two")};
    int updates = 0;
};

TEST_F(image_fixture, annotations_attach_once_and_filter_by_selection)
{
    auto i = image::create(L"annotated");
    auto a = std::make_shared<note>(L"a");
    auto child = std::make_shared<note>(L"child");
    EXPECT_EQ(i->add_annotation(a, nullptr), 1);
    // Adding the same annotation twice returns 0 the second time.
    EXPECT_EQ(i->add_annotation(a, nullptr), 0);
    EXPECT_EQ(i->add_annotation(child, a), 1);
    EXPECT_EQ(child->get_parent(), a);
    // An annotation that already has a parent cannot also be added at the top level.
    EXPECT_EQ(i->add_annotation(child, nullptr), 0); // it has a parent
    // The search reaches annotations nested under another one.
    EXPECT_EQ(i->has_annotation(child), 1);
    EXPECT_EQ(i->has_annotation(std::make_shared<note>(L"stranger")), 0);

    auto r = std::make_shared<renderer>(app);
    // Selection goes through the renderer and returns 1 on a change.
    EXPECT_EQ(child->set_selected(1, r), 1);
    std::list<std::shared_ptr<annotation>> all;
    // Mode 2 collects everything, parents before their children.
    i->collect_annotations(all, 2, r);
    EXPECT_EQ(all, (std::list<std::shared_ptr<annotation>>{a, child}));
    // Entries already in the list are filtered too.
    auto outsider = std::make_shared<note>(L"outsider");
    std::list<std::shared_ptr<annotation>> selected{outsider};
    i->collect_annotations(selected, 1, r);
    // Mode 1 keeps only selected ones: the unselected outsider already in the list is dropped and
    // only the child is added.
    EXPECT_EQ(selected, (std::list<std::shared_ptr<annotation>>{child}));
    std::list<std::shared_ptr<annotation>> unselected{outsider};
    i->collect_annotations(unselected, 0, r);
    // Mode 0 keeps unselected ones: the outsider stays in front and a follows; the selected child
    // is left out.
    EXPECT_EQ(unselected, (std::list<std::shared_ptr<annotation>>{outsider, a}));

    // The first call clears the child's selection and returns 1; with nothing selected the second
    // returns 0.
    EXPECT_EQ(i->deselect_annotations(r), 1);
    EXPECT_EQ(i->deselect_annotations(r), 0);
    i->remove_annotation(child);
    // Removing a child clears its parent link.
    EXPECT_FALSE(child->get_parent());
    i->remove_annotation(a);
    EXPECT_TRUE(i->get_annotations().empty());
}

TEST_F(image_fixture, the_renderer_collects_deselects_and_deletes_over_its_images)
{
    auto r = std::make_shared<two_image_renderer>(app);
    auto& one = r->images.front();
    auto& two = r->images.back();
    auto chosen = std::make_shared<note>(L"chosen");
    auto plain = std::make_shared<note>(L"plain");
    auto other = std::make_shared<note>(L"other");
    one->add_annotation(chosen, nullptr);
    one->add_annotation(plain, nullptr);
    two->add_annotation(other, nullptr);
    chosen->set_selected(1, r);

    std::list<std::shared_ptr<annotation>> all;
    r->collect_annotations(all, 2);
    // The renderer collects over its images in order, the first image's annotations before the
    // second's.
    EXPECT_EQ(all, (std::list<std::shared_ptr<annotation>>{chosen, plain, other}));
    EXPECT_EQ(r->has_annotations(1), 1);
    EXPECT_EQ(r->has_annotations(2), 1);

    // Only the first image has a selected one.
    EXPECT_EQ(r->delete_annotations(1), 2);
    // The delete triggers one intersection update.
    EXPECT_EQ(r->updates, 1);
    EXPECT_EQ(r->has_annotations(1), 0);
    // With nothing selected left the delete removes nothing and returns 0.
    EXPECT_EQ(r->delete_annotations(1), 0);

    // Two images, the first with a selected one, the second without: 1.
    one->add_annotation(chosen, nullptr);
    chosen->set_selected(1, r);
    EXPECT_EQ(r->delete_annotations(2), 1);
    // The next two deletes together add two more intersection updates.
    EXPECT_EQ(r->updates, 3);
    EXPECT_EQ(r->has_annotations(2), 0);

    two->add_annotation(other, nullptr);
    other->set_selected(1, r);
    // The renderer deselects over all its images: 1 while one was selected, 0 after.
    EXPECT_EQ(r->deselect_annotations(), 1);
    EXPECT_EQ(r->deselect_annotations(), 0);
}

} // namespace
} // namespace vemi::graphics
