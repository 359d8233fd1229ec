// The 2D renderer: its types, fit and zoom, the frame and highlight bands,
// clear and clone, the cine clock, status texts, display options and the
// scout-line source.

#include "j2k_loop_fixture.h"
#include "renderer_fixture.h"

#include "dicom/image/dicom_image.h"
#include "entities/opened_image.h"
#include "graphics/group.h"
#include "graphics/image.h"
#include "graphics/omovie_toolbar.h"
#include "graphics/renderers/play_render_2d_info.h"
#include "graphics/renderers/renderer_mammo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace vemi::graphics {
namespace {

using testing::drawn_box;
using testing::grey_pixels;
using testing::j2k_columns;
using testing::j2k_fragments;
using testing::j2k_rows;
using testing::j2k_sample;
using testing::registered_codecs;
using testing::renderer_case;
using testing::rgba;
using testing::write_j2k_loop;

// Fixture shared by every test here; each test writes its DICOM files into this temporary folder,
// so file names only need to differ within one test.
struct renderer_2d_test : ::testing::Test
{
    // Several tests write more than one file in a loop and number the names with a counter, which
    // keeps them apart inside this one folder.
    test::temp_folder folder;
};

// Both registered types are looked up by name, each create_renderer call must give a new object
// tied back to its type, and only the mammo type may give a renderer_mammo.
TEST_F(renderer_2d_test, the_types_answer_their_names_and_make_their_renderers)
{
    render_tool::session s;
    // find_renderer_type takes the exact wide-string name; the two ASSERTs stop the test before
    // any dereference if either lookup fails.
    const auto flat = s.app->manager->find_renderer_type(L"2D RENDERER");
    const auto mammo = s.app->manager->find_renderer_type(L"MAMMO RENDERER");
    ASSERT_TRUE(flat);
    ASSERT_TRUE(mammo);
    EXPECT_EQ(flat->get_name(), L"2D RENDERER");
    EXPECT_EQ(mammo->get_name(), L"MAMMO RENDERER");
    // Two calls on one type must give two objects (EXPECT_NE compares the pointers), yet both
    // report the same type object.
    const auto a = flat->create_renderer(), b = flat->create_renderer();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->get_type(), flat);
    EXPECT_EQ(b->get_type(), flat);
    EXPECT_TRUE(std::dynamic_pointer_cast<renderer_mammo>(mammo->create_renderer()));
    EXPECT_FALSE(std::dynamic_pointer_cast<renderer_mammo>(a));
    // The same defaults are checked on a plain renderer and on a mammo one: reserved_72 is 0,
    // there is no second image, can_seek and can_seek_2 agree for 1, and the view starts unfitted.
    for (const auto& r : {a, mammo->create_renderer()}) {
        EXPECT_EQ(r->reserved_72(), 0);
        EXPECT_FALSE(r->get_second_image());
        EXPECT_EQ(r->can_seek(1), r->can_seek_2(1));
        EXPECT_EQ(r->is_fitted(), 0);
    }
    // A renderer outlives its type: get_type answers empty and clone fails.
    std::shared_ptr<renderer_type> own = create_renderer_2d_type(s.app);
    const std::shared_ptr<renderer> survivor = own->create_renderer();
    EXPECT_EQ(survivor->get_type(), own);
    EXPECT_TRUE(survivor->clone());
    own.reset();
    EXPECT_FALSE(survivor->get_type());
    EXPECT_FALSE(survivor->clone());
}

// A 512 x 512 black image is fitted into cells of several shapes; the camera's ortho_width is the
// visible width in image units.
TEST_F(renderer_2d_test, fit_and_zoom_follow_the_image_and_the_cell)
{
    renderer_case c(folder, "fit.dcm", {}, grey_pixels(512, 512, 1, [](int, int, int) { return 0; }));
    ASSERT_TRUE(c.opened);
    renderer_2d& r = c.r();
    const auto camera = r.get_camera();
    EXPECT_EQ(r.is_fitted(), 0);
    struct fit_case
    {
        double width, height, expected;
    };
    // The expected width is max(512, 512 * width / height): 800 x 600 gives 512 * 4/3 = 682.67,
    // 600 x 800 keeps 512, and 1000 x 100 gives 512 * 10 = 5120, so the whole image height fits a
    // wide cell.
    for (const fit_case& f : {fit_case{800, 600, 512.0 * 800 / 600}, fit_case{600, 800, 512}, fit_case{512, 512, 512},
                              fit_case{1000, 100, 5120}}) {
        ASSERT_EQ(r.fit_to_view(f.width, f.height), 1);
        EXPECT_NEAR(camera->ortho_width, f.expected, 1e-9) << f.width << " x " << f.height;
        EXPECT_EQ(r.is_fitted(), 1);
    }
    // Refit to 800 x 600 so that the next zoom starts from a known width of 682.67.
    r.fit_to_view(800, 600);
    EXPECT_NEAR(camera->ortho_width, 682.6666666, 1e-6);
    // An explicit zoom clears the fitted flag; the translation z staying 0 shows the zoom does not
    // move the camera along z.
    EXPECT_EQ(r.set_zoom(500, 0, 0, 1), 1);
    EXPECT_EQ(r.is_fitted(), 0);
    EXPECT_EQ(camera->translation.z, 0);
    // Pixel to pixel on a 640 x 480 cell sets ortho_width to 640, one image pixel per cell pixel
    // for an image with no physical spacing.
    EXPECT_EQ(r.fit_pixel_to_pixel(640, 480), 1);
    EXPECT_EQ(camera->ortho_width, 640);

    // A flip and a rotation are undone by reset_view, which fits again.
    camera->scale.x = -1;
    camera->rotation.z = 30;
    camera->update_matrix();
    EXPECT_EQ(r.reset_view(400, 300), 1);
    EXPECT_EQ(camera->scale.x, 1);
    EXPECT_EQ(camera->rotation.z, 0);
    EXPECT_EQ(r.is_fitted(), 1);

    // A fitted view follows a resize; a panned one does not.
    r.fit_to_view(400, 300);
    // drawn_box draws the renderer into a box of the given size; drawing a fitted view at 800 x
    // 600 refits it, giving the 682.67 width again.
    drawn_box(r, 800, 600);
    EXPECT_NEAR(camera->ortho_width, 682.6666666, 1e-6);
    // Any pan makes the view count as no longer fitted, so the next draw at 400 x 300 keeps the
    // 682.67 width instead of refitting.
    camera->translation.x = 12;
    camera->update_matrix();
    drawn_box(r, 400, 300);
    EXPECT_NEAR(camera->ortho_width, 682.6666666, 1e-6);
    EXPECT_EQ(r.is_fitted(), 0);

    // A clone copies the fitted state (but keeps a white frame colour).
    r.fit_to_view(400, 300);
    // The red frame colour is set before cloning so the copy's frame colour can be compared; per
    // the comment above, the clone keeps white.
    r.set_frame_color(1, 0, 0, 1);
    const auto copy = std::dynamic_pointer_cast<renderer_2d>(r.clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->is_fitted(), 1);
    EXPECT_EQ(copy->get_camera()->ortho_width, camera->ortho_width);
    EXPECT_NE(copy->get_camera(), camera);
    ASSERT_TRUE(copy->get_current_image());
    EXPECT_NE(copy->get_current_image(), r.get_current_image());
    EXPECT_EQ(copy->get_main_image(), copy->get_current_image());
    EXPECT_EQ(copy->get_images().size(), 1u);
    EXPECT_EQ(copy->get_images_group()->get_parent(), copy->get_root());
}

// An ultrasound region covering the whole 800 x 600 frame, with units code 3 and spacings 0.02 by
// 0.03 per pixel, gives the image a physical size.
TEST_F(renderer_2d_test, one_whole_frame_region_in_centimetres_sizes_the_one_to_one_zoom)
{
    renderer_case c(folder, "us.dcm", {}, [](DcmDataset& d) {
        grey_pixels(800, 600, 1, [](int, int, int) { return 0; })(d);
        DcmItem* item = nullptr;
        // The -2 position asks DCMTK to create and append a new item to the region sequence, and
        // item receives it.
        d.findOrCreateSequenceItem(DCM_SequenceOfUltrasoundRegions, item, -2);
        item->putAndInsertUint16(DCM_RegionSpatialFormat, 1);
        item->putAndInsertUint16(DCM_RegionDataType, 1);
        // Both axes use units code 3, the centimetre units the test name speaks of; a region in
        // other units would not change the scale here.
        item->putAndInsertUint16(DCM_PhysicalUnitsXDirection, 3);
        item->putAndInsertUint16(DCM_PhysicalUnitsYDirection, 3);
        item->putAndInsertFloat64(DCM_PhysicalDeltaX, 0.02);
        item->putAndInsertFloat64(DCM_PhysicalDeltaY, 0.03);
        item->putAndInsertUint32(DCM_RegionLocationMinX0, 0);
        item->putAndInsertUint32(DCM_RegionLocationMinY0, 0);
        item->putAndInsertUint32(DCM_RegionLocationMaxX1, 799);
        item->putAndInsertUint32(DCM_RegionLocationMaxY1, 599);
    });
    ASSERT_TRUE(c.opened);
    // With the region, pixel to pixel gives 640 cell pixels * 0.03 = 19.2, so the one-to-one zoom
    // follows the Y spacing of 0.03 rather than the X spacing of 0.02.
    EXPECT_EQ(c.r().fit_pixel_to_pixel(640, 480), 1);
    EXPECT_NEAR(c.r().get_camera()->ortho_width, 19.2, 1e-9);
    double size[2] = {0, 0};
    // The extent is the image size in physical units: 800 * 0.02 = 16 wide and 600 * 0.03 = 18
    // high.
    EXPECT_EQ(c.r().get_rotated_image_extent(c.s.picture, size), 1);
    EXPECT_NEAR(size[0], 16, 1e-9);
    EXPECT_NEAR(size[1], 18, 1e-9);
}

// The rotated extent of a 512 x 256 image swaps width and height at 90 degrees and keeps them at 0
// and 180.
TEST_F(renderer_2d_test, the_extent_turns_with_the_camera)
{
    renderer_case c(folder, "wide.dcm", {}, grey_pixels(512, 256, 1, [](int, int, int) { return 0; }));
    ASSERT_TRUE(c.opened);
    struct turn
    {
        double degrees, w, h;
    };
    // Only the camera's z rotation is set for each case; the extent is read straight from it, with
    // no draw or update_matrix in between.
    for (const turn& t : {turn{0, 512, 256}, turn{90, 256, 512}, turn{180, 512, 256}}) {
        c.r().get_camera()->rotation.z = t.degrees;
        double size[2] = {0, 0};
        ASSERT_EQ(c.r().get_rotated_image_extent(c.s.picture, size), 1);
        EXPECT_NEAR(size[0], t.w, 1e-9) << t.degrees;
        EXPECT_NEAR(size[1], t.h, 1e-9) << t.degrees;
    }
}

// In a 100 x 100 box the frame is the outer pixel ring and the highlight the two rings inside it;
// everything further in is background, because the image is shrunk away.
TEST_F(renderer_2d_test, frame_and_highlight_bands_lie_where_the_insets_put_them)
{
    renderer_case c(folder, "band.dcm", {}, grey_pixels(16, 16, 1, [](int, int, int) { return 0; }));
    ASSERT_TRUE(c.opened);
    renderer_2d& r = c.r();
    // Annotations and rulers are turned off so that no text or ticks land on the sampled edge
    // pixels.
    r.set_show_dicom_info(0, nullptr);
    r.set_show_rulers(0);
    r.set_frame_visible(1);
    r.set_frame_color_bytes(255, 0, 0, 255);
    r.set_background_color_bytes(0, 0, 255, 255);
    int marker = 0;
    // Any non-null pointer marks the renderer as highlighted; marker only supplies an address.
    r.set_highlight(&marker, nullptr);
    // With the zoom this large the image covers almost none of the box, so the sampled rows show
    // only frame, highlight and background.
    r.set_zoom(1e6, 0, 0, 0); // the image becomes a speck in the middle
    struct band_case
    {
        int mode;
        bool clipping;
    };
    // The highlight colour is not set in this test; yellow is the colour the renderer is expected
    // to draw for it.
    const rgba red{255, 0, 0, 255}, yellow{255, 255, 0, 255}, blue{0, 0, 255, 255};
    // Mode 0 is tested with and without clipping, and mode 2 once; in mode 2 the highlight band
    // must give way to the blue background.
    for (const band_case& b : {band_case{0, false}, band_case{0, true}, band_case{2, false}}) {
        r.set_mode(b.mode, 1.0);
        drawn_box box(r, 100, 100, 0, 0, b.clipping);
        const bool highlight = b.mode == 0;
        // The sampled positions 10, 43, 76 and 89 are spread along each side, away from the
        // corners.
        for (int i : {10, 43, 76, 89}) {
            EXPECT_EQ(box.at(0, i), red) << i;
            EXPECT_EQ(box.at(99, i), red) << i;
            EXPECT_EQ(box.at(i, 0), red) << i;
            EXPECT_EQ(box.at(i, 99), red) << i;
            // Columns 1, 2 and 97 and row 98 fall inside the two-pixel highlight band, just inside
            // the one-pixel red frame.
            EXPECT_EQ(box.at(1, i), highlight ? yellow : blue) << i << " mode " << b.mode;
            EXPECT_EQ(box.at(2, i), highlight ? yellow : blue) << i;
            EXPECT_EQ(box.at(97, i), highlight ? yellow : blue) << i;
            EXPECT_EQ(box.at(i, 98), highlight ? yellow : blue) << i;
            // Columns 3 and 96 lie just past the highlight band on each side and must show the
            // blue background in every mode.
            EXPECT_EQ(box.at(3, i), blue) << i;
            EXPECT_EQ(box.at(96, i), blue) << i;
        }
    }
}

// After clear the renderer has no camera or root, so fitting fails with 0 and drawing leaves the
// box's starting white untouched.
TEST_F(renderer_2d_test, a_cleared_renderer_leaves_the_bitmap_alone)
{
    renderer_case c(folder, "clear.dcm", {}, grey_pixels(16, 16, 1, [](int x, int, int) { return x * 16; }));
    ASSERT_TRUE(c.opened);
    renderer_2d& r = c.r();
    // Clearing releases the scene while the renderer object stays usable for calls, which must
    // then do nothing.
    r.clear();
    EXPECT_FALSE(r.get_camera());
    EXPECT_FALSE(r.get_root());
    EXPECT_EQ(r.fit_to_view(100, 100), 0);
    // Every seventh pixel in both directions is sampled, enough to catch any part of the 16 x 16
    // gradient that got drawn.
    drawn_box box(r, 50, 50);
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 50; x += 7)
            EXPECT_EQ(box.at(x, y), testing::white) << x << ", " << y;
}

// render_to_bitmap must draw into a new picture of the asked size while leaving the renderer's own
// camera and ready flag as they were.
TEST_F(renderer_2d_test, render_to_bitmap_draws_a_clone_without_changing_the_renderer)
{
    renderer_case c(folder, "bitmap.dcm", {}, grey_pixels(64, 64, 1, [](int, int, int) { return 255; }));
    ASSERT_TRUE(c.opened);
    renderer_2d& r = c.r();
    r.set_show_dicom_info(0, nullptr);
    r.set_background_color_bytes(0, 128, 0, 255);
    // A 64 x 64 image fitted into 256 x 128 fills the middle 128 columns and leaves green bars of
    // 64 columns on each side.
    r.fit_to_view(256, 128);
    const double before = r.get_camera()->ortho_width;
    const auto picture = r.render_to_bitmap(256, 128);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 256);
    EXPECT_EQ(picture->height(), 128);
    // Column 5 lies in the left bar and shows the green background; column 128 is the centre of
    // the white image.
    EXPECT_EQ(testing::pixel_of(*picture, 5, 64), (rgba{0, 128, 0, 255}));
    EXPECT_NE(testing::pixel_of(*picture, 128, 64), (rgba{0, 128, 0, 255})); // the picture
    EXPECT_EQ(r.get_camera()->ortho_width, before);
    EXPECT_EQ(r.is_first_frame_ready(), 0); // only the clone was prepared
}

// ---- cine ----

struct cine_case
{
    // Builds an 8 x 8 grey loop of the given number of frames in which frame f has value f * 20; a
    // null rate leaves out Recommended Display Frame Rate altogether.
    cine_case(const test::temp_folder& folder, const std::string& name, int frames, const char* rate)
        : c(folder, name, rate ? test::element_values{{DCM_RecommendedDisplayFrameRate, rate}} : test::element_values{},
            grey_pixels(8, 8, frames, [](int, int, int f) { return f * 20; }))
    {
        // The renderer and the application each get a clock that reads now, so a test moves time
        // by assigning now and drawing again.
        c.r().set_clock([this] { return now; });
        // The lambdas capture this, so a cine_case must not be copied or moved while the renderer
        // can still call them.
        c.s.app->clock = [this] { return now; };
    }
    renderer_case c;
    // Starts at 100 s rather than 0, which lets a test set a time before the origin, as the
    // backwards-clock step does.
    double now = 100.0;
};

// Ten frames at 10 per second, started from frame 3, show frame (3 + floor(elapsed * 10)) mod 10
// for the elapsed time since the clock's origin.
TEST_F(renderer_2d_test, a_cine_loop_shows_the_frame_its_clock_gives)
{
    cine_case cine(folder, "cine.dcm", 10, "10");
    ASSERT_TRUE(cine.c.opened);
    renderer_2d& r = cine.c.r();
    image& picture = *cine.c.s.picture;
    ASSERT_EQ(picture.get_frame_count(), 10);
    // Playing starts from the current frame, so setting frame 3 first fixes where the loop begins.
    picture.set_current_frame(3);
    EXPECT_EQ(r.play(1), 0);
    ASSERT_TRUE(r.get_play_state());
    EXPECT_EQ(r.get_play_state()->frame_total, 10);
    // Preparation decodes one frame per pass, then the clock starts at frame 3.
    const double cursor = std::numeric_limits<double>::max();
    int passes = 0;
    // Each draw lets preparation go one step; the 20-pass cap only keeps a stalled buffer from
    // looping forever.
    while (r.get_buffering_state(nullptr) && passes < 20) {
        drawn_box(r, 32, 32, cursor, cursor);
        ++passes;
    }
    // At most ten passes for ten frames, in line with one frame decoded per pass.
    EXPECT_LE(passes, 10);
    EXPECT_EQ(r.get_play_state()->prepared_frames, 10);
    drawn_box(r, 32, 32, cursor, cursor); // takes the origin
    EXPECT_EQ(picture.get_current_frame(), 3);
    struct step
    {
        double elapsed;
        int frame;
    };
    // Times below are offsets from the origin taken by the previous draw, not from the last step.
    const double origin = cine.now;
    // Traced: 0.05 s gives 3 + 0 = 3; 0.25 s gives 3 + 2 = 5; 1.0 s gives 13 mod 10 = 3; 0.74 s
    // gives 3 + 7 = 10 mod 10 = 0; 3.39 s gives 3 + 33 = 36 mod 10 = 6. Going from 1.0 back to
    // 0.74 still works because each frame comes from the origin.
    for (const step& s : {step{0.05, 3}, step{0.25, 5}, step{1.0, 3}, step{0.74, 0}, step{3.39, 6}}) {
        cine.now = origin + s.elapsed;
        drawn_box(r, 32, 32, cursor, cursor);
        EXPECT_EQ(picture.get_current_frame(), s.frame) << s.elapsed;
    }
    EXPECT_EQ(r.needs_continuous_redraw(), 1);

    // A cursor of (0, 0) never advances the loop.
    cine.now += 0.5;
    // The frame is read before the checks below so both can compare against it.
    const int still = picture.get_current_frame();
    drawn_box(r, 32, 32, 0, 0);
    EXPECT_EQ(picture.get_current_frame(), still);
    // A clock that runs backwards keeps the frame.
    cine.now = origin - 50;
    drawn_box(r, 32, 32, cursor, cursor);
    EXPECT_EQ(picture.get_current_frame(), still);

    // Pausing by the user stops the play and also turns auto play off.
    EXPECT_EQ(r.pause(1), 0);
    EXPECT_EQ(r.is_playing(), 0);
    EXPECT_EQ(r.get_auto_play(), 0);
}

// With no rate in the file the rate is -1 and the duration 0, and each draw steps one frame on,
// wrapping after the last.
TEST_F(renderer_2d_test, without_a_frame_rate_each_pass_shows_the_next_frame)
{
    cine_case cine(folder, "norate.dcm", 3, nullptr);
    ASSERT_TRUE(cine.c.opened);
    renderer_2d& r = cine.c.r();
    image& picture = *cine.c.s.picture;
    // -1 is the renderer's value for no frame rate at all, as opposed to a fallback rate.
    EXPECT_EQ(r.get_frame_rate(), -1.0);
    EXPECT_EQ(r.get_duration(), 0.0);
    // All three frames are decoded before play so there is nothing left to buffer when play
    // starts.
    for (int f = 0; f < 3; ++f)
        r.decode_frame(f);
    r.play(1);
    EXPECT_EQ(r.get_buffering_state(nullptr), 0);
    const double cursor = std::numeric_limits<double>::max();
    // Starting from frame 0, four draws show 1, 2, then wrap to 0, then 1.
    for (int expected : {1, 2, 0, 1}) {
        drawn_box(r, 32, 32, cursor, cursor);
        EXPECT_EQ(picture.get_current_frame(), expected);
    }
}

// Ten frames at 25 per second last 10 / 25 = 0.4 s; seek takes a fraction of the loop, and the
// step calls move one frame and report whether they could.
TEST_F(renderer_2d_test, seeking_and_stepping_a_cine_image)
{
    cine_case cine(folder, "seek.dcm", 10, "25");
    ASSERT_TRUE(cine.c.opened);
    renderer_2d& r = cine.c.r();
    image& picture = *cine.c.s.picture;
    EXPECT_EQ(r.is_playable(), 1);
    EXPECT_EQ(r.is_video(), 0);
    EXPECT_EQ(r.get_frame_rate(), 25.0);
    // Duration is frames / rate: 10 / 25 = 0.4.
    EXPECT_NEAR(r.get_duration(), 0.4, 1e-12);
    // seek(0.5) lands on frame 0.5 * 10 = 5, whose position is 5 / 25 = 0.2 s.
    EXPECT_EQ(r.seek(0.5), 0);
    EXPECT_EQ(picture.get_current_frame(), 5);
    EXPECT_NEAR(r.get_position(), 0.2, 1e-12);
    // A seek to 1.0 and a seek to NaN both leave the frame at 5.
    r.seek(1.0);
    EXPECT_EQ(picture.get_current_frame(), 5);
    r.seek(std::nan(""));
    EXPECT_EQ(picture.get_current_frame(), 5);
    picture.set_current_frame(9);
    // From the last frame step_forward still answers 1, and the frame stays 9.
    EXPECT_EQ(r.step_forward(), 1);
    EXPECT_EQ(picture.get_current_frame(), 9);
    picture.set_current_frame(0);
    // From frame 0 step_backward answers 0; from 4 it answers 1 and moves to 3.
    EXPECT_EQ(r.step_backward(), 0);
    picture.set_current_frame(4);
    EXPECT_EQ(r.step_backward(), 1);
    EXPECT_EQ(picture.get_current_frame(), 3);
}

// The recommended rate text is accepted above 0 and below 300; "0", "300", "abc", "inf" and "-5"
// all fall back to 1, and set_frame_rate then overrides whatever was read.
TEST_F(renderer_2d_test, the_frame_rate_text_is_read_once)
{
    struct rate_case
    {
        const char* text;
        double expected;
    };
    int n = 0;
    // 299 is the highest value in this table that is still taken as given.
    for (const rate_case& c : {rate_case{"25", 25}, rate_case{"0", 1}, rate_case{"300", 1}, rate_case{"abc", 1},
                               rate_case{"inf", 1}, rate_case{"-5", 1}, rate_case{"299", 299}}) {
        cine_case cine(folder, "rate" + std::to_string(n++) + ".dcm", 2, c.text);
        ASSERT_TRUE(cine.c.opened);
        EXPECT_EQ(cine.c.r().read_frame_rate(), c.expected) << c.text;
        EXPECT_EQ(cine.c.r().get_frame_rate(), c.expected) << c.text;
        // After an explicit set, get_frame_rate reports 7 rather than the value read from the
        // file.
        cine.c.r().set_frame_rate(7);
        EXPECT_EQ(cine.c.r().get_frame_rate(), 7);
    }
}

// Loops that carry no Recommended Display Frame Rate play at the rate they
// were taken at: the Cine Rate, else 1000 / the Frame Time in milliseconds;
// the recommended rate goes first.  With none of them each pass shows the
// next frame (rate -1).
TEST_F(renderer_2d_test, a_loop_without_a_recommended_rate_plays_at_its_cine_rate_or_frame_time)
{
    // Fields left null are simply not written, so each case tests which of the three elements
    // wins.
    struct rate_case
    {
        const char* recommended;
        const char* cine_rate;
        const char* frame_time;
        double expected;
    };
    int n = 0;
    // Traced: a cine rate of 30 beats a frame time of 33; a frame time of 40 ms gives 1000 / 40 =
    // 25; a recommended 12 beats both; zero or negative values give 1; none at all gives -1.
    for (const rate_case& c : {rate_case{nullptr, "30", "33", 30}, rate_case{nullptr, nullptr, "40", 25},
                               rate_case{nullptr, nullptr, "33.3333", 1000 / 33.3333},
                               rate_case{"12", "30", "33", 12}, rate_case{nullptr, "0", nullptr, 1},
                               rate_case{nullptr, nullptr, "0", 1}, rate_case{nullptr, nullptr, "-5", 1},
                               rate_case{nullptr, nullptr, nullptr, -1}}) {
        // element_values maps tags to their text; only the present fields go into the file.
        test::element_values values;
        if (c.recommended)
            values[DCM_RecommendedDisplayFrameRate] = c.recommended;
        if (c.cine_rate)
            values[DCM_CineRate] = c.cine_rate;
        if (c.frame_time)
            values[DCM_FrameTime] = c.frame_time;
        renderer_case r(folder, "taken" + std::to_string(n++) + ".dcm", values,
                        grey_pixels(8, 8, 4, [](int, int, int f) { return f * 20; }));
        ASSERT_TRUE(r.opened);
        EXPECT_DOUBLE_EQ(r.r().read_frame_rate(), c.expected)
            << (c.recommended ? c.recommended : "-") << " " << (c.cine_rate ? c.cine_rate : "-") << " "
            << (c.frame_time ? c.frame_time : "-");
    }
}

// Frames 0 and 2 decoded before play count as prepared, yet the reported progress stays 0, so
// progress covers only the decoding that play itself does.
TEST_F(renderer_2d_test, play_counts_the_frames_already_decoded)
{
    cine_case cine(folder, "three.dcm", 3, "10");
    ASSERT_TRUE(cine.c.opened);
    renderer_2d& r = cine.c.r();
    // Decoding out of order leaves a gap at frame 1, which is what buffering still has to fill.
    r.decode_frame(0);
    r.decode_frame(2);
    EXPECT_EQ(r.play(0), 0);
    ASSERT_TRUE(r.get_play_state());
    EXPECT_EQ(r.get_play_state()->frame_total, 3);
    EXPECT_EQ(r.get_play_state()->prepared_frames, 2);
    double progress = -1;
    // Buffering answers 1 while frame 1 is still missing.
    EXPECT_EQ(r.get_buffering_state(&progress), 1);
    EXPECT_EQ(progress, 0.0);
    EXPECT_EQ(r.is_playing(), 1);
}

// ---- cine buffering of a JPEG 2000 loop ----

// The first sample of frame `frame` of `item` that differs from the loop's
// own; -1 when all are alike, -2 when the frame has no 16-bit data.
long first_wrong_sample(const image& item, int frame)
{
    // get_frame_data leaves data empty for a frame that is not decoded, and the helper then
    // answers -2.
    std::shared_ptr<dicom_image> data;
    // The last argument is passed as null; only the frame's data is wanted here.
    item.get_frame_data(frame, data, nullptr);
    return testing::first_wrong_j2k_sample(data.get(), frame);
}

// The buffering decodes the frames side by side: each pass takes what is
// decoded (at least a frame), the progress only grows and reaches 1, the
// loop plays once every frame is in, and every frame holds the loop's own
// samples, as a frame decoded alone does, and draws as one.  An offset
// table that cannot be trusted is not used: the frames are found as
// without one.
TEST_F(renderer_2d_test, a_jpeg_2000_loop_buffers_every_frame_side_by_side)
{
    // JPEG 2000 decoding needs the codecs registered; this object keeps them registered for the
    // whole test.
    registered_codecs codecs;
    struct layout_case
    {
        j2k_fragments layout;
        const char* name;
    };
    constexpr int frames = 12;
    const double cursor = std::numeric_limits<double>::max();
    // Seven fragment layouts: one fragment a frame, split frames with a good table, with none, and
    // with tables that are reversed, all zero, past the end or pointing inside a fragment; every
    // layout must decode the same.
    for (const layout_case& c : {layout_case{j2k_fragments::one_a_frame, "one fragment a frame"},
                                 layout_case{j2k_fragments::split_with_offset_table, "split, offset table"},
                                 layout_case{j2k_fragments::split_without_offset_table, "split, no table"},
                                 layout_case{j2k_fragments::split_with_reversed_offset_table, "split, reversed table"},
                                 layout_case{j2k_fragments::split_with_zero_offset_table, "split, table of zeros"},
                                 layout_case{j2k_fragments::split_with_offset_table_past_end, "split, table past the end"},
                                 layout_case{j2k_fragments::split_with_offset_table_off_items,
                                             "split, table inside a fragment"}}) {
        SCOPED_TRACE(c.name);
        const std::string name = "loop" + std::to_string(int(c.layout)) + ".dcm";
        ASSERT_TRUE(write_j2k_loop(folder, name, frames, c.layout));
        // The same file is opened twice: one session buffers through play, the other decodes each
        // frame alone as the reference.
        render_tool::session buffered, alone;
        ASSERT_TRUE(buffered.open(folder.path(name))) << buffered.error;
        ASSERT_TRUE(alone.open(folder.path(name))) << alone.error;
        renderer_2d& r = *buffered.renderer;
        // Only the buffered session gets the test clock; the alone session is never played.
        double now = 100.0;
        r.set_clock([&now] { return now; });
        buffered.app->clock = [&now] { return now; };

        r.fit_to_view(j2k_columns, j2k_rows);
        alone.renderer->fit_to_view(j2k_columns, j2k_rows);
        EXPECT_EQ(r.play(1), 0);
        EXPECT_EQ(r.is_playing(), 1);
        double progress = -1, last = 0;
        int passes = 0;
        // The cap of frames + 1 passes bounds the loop; the check after it asks for at most frames
        // passes.
        while (r.get_buffering_state(&progress) && passes <= frames) {
            EXPECT_GE(progress, last);
            last = progress;
            drawn_box(r, 48, 40, cursor, cursor);
            ++passes;
        }
        // Each pass must bring at least one frame, so twelve frames take at most twelve passes.
        EXPECT_LE(passes, frames);
        EXPECT_EQ(r.get_buffering_state(&progress), 0);
        EXPECT_EQ(r.get_play_state()->prepared_frames, frames);
        EXPECT_EQ(r.get_play_state()->preparation_progress, 1.0);
        // The decoder is gone once buffering ends, and the use counts match so no worker still
        // holds the source.
        EXPECT_FALSE(r.get_play_state()->decoder);
        EXPECT_EQ(buffered.source.use_count(), alone.source.use_count()); // the workers let it go

        // Every frame of both sessions must hold the loop's own samples, so the buffered decode
        // matches a frame decoded alone.
        for (int f = 0; f < frames; ++f) {
            alone.renderer->decode_frame(f);
            EXPECT_EQ(first_wrong_sample(*buffered.picture, f), -1) << "frame " << f;
            EXPECT_EQ(first_wrong_sample(*alone.picture, f), -1) << "frame " << f;
        }
        // Played: the clock takes its origin, then 0.25 s at 10 frames a
        // second shows frame 2 (from 0), drawn (by the pass after the one
        // that stepped to it) as the frame decoded alone.
        drawn_box(r, 48, 40, cursor, cursor);
        now += 0.25;
        drawn_box(r, 48, 40, cursor, cursor);
        drawn_box shown(r, 48, 40, cursor, cursor);
        EXPECT_EQ(buffered.picture->get_current_frame(), 2);
        alone.picture->set_current_frame(2);
        drawn_box expected(*alone.renderer, 48, 40);
        // Counts pixels that differ from the reference and pixels that are not black.
        int differing = 0, lit = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x) {
                differing += shown.at(x, y) == expected.at(x, y) ? 0 : 1;
                lit += testing::is_black(shown.at(x, y)) ? 0 : 1;
            }
        EXPECT_EQ(differing, 0);
        // More than half the box lit makes sure the match is not just two blank boxes.
        EXPECT_GT(lit, 48 * 40 / 2);
    }
}

// Buffering left half way: pausing keeps the frames decoded and the next
// play decodes the rest, whichever they are; a cell that shows another image drops the
// decoding of the first; a renderer closed mid-way waits for its workers
// and lets the image go.
TEST_F(renderer_2d_test, a_buffering_left_half_way_ends_safely)
{
    // Sixteen frames, one fragment each, are enough for a first pass to leave buffering
    // unfinished.
    registered_codecs codecs;
    constexpr int frames = 16;
    ASSERT_TRUE(write_j2k_loop(folder, "left.dcm", frames, j2k_fragments::one_a_frame));
    const double cursor = std::numeric_limits<double>::max();
    // Counts the frames whose data is decoded, by asking for each and checking that data was
    // filled.
    const auto frames_in = [](const image& item) {
        int count = 0;
        for (int f = 0; f < item.get_frame_count(); ++f) {
            std::shared_ptr<dicom_image> data;
            item.get_frame_data(f, data, nullptr);
            count += data ? 1 : 0;
        }
        return count;
    };
    {
        render_tool::session s;
        ASSERT_TRUE(s.open(folder.path("left.dcm"))) << s.error;
        renderer_2d& r = *s.renderer;
        // One play and one draw start buffering and decode at least one frame.
        r.play(1);
        drawn_box(r, 48, 40, cursor, cursor);
        EXPECT_GE(frames_in(*s.picture), 1);
        r.pause(1);
        EXPECT_FALSE(r.get_play_state()->decoder);
        // Frames decoded before the pause are kept, and the next play counts them as prepared.
        const int kept = frames_in(*s.picture);
        EXPECT_EQ(r.get_buffering_state(nullptr), 0);
        r.play(1);
        // prepared_frames after the second play equals the frames kept, so nothing is decoded
        // twice.
        EXPECT_EQ(r.get_play_state()->prepared_frames, kept);
        for (int pass = 0; pass <= frames && r.get_buffering_state(nullptr); ++pass)
            drawn_box(r, 48, 40, cursor, cursor);
        EXPECT_EQ(r.get_buffering_state(nullptr), 0);
        for (int f = 0; f < frames; ++f)
            EXPECT_EQ(first_wrong_sample(*s.picture, f), -1) << "frame " << f;
    }
    {
        // Frames decoded before the play (0 and 2) leave no gap behind.
        render_tool::session s;
        ASSERT_TRUE(s.open(folder.path("left.dcm"))) << s.error;
        renderer_2d& r = *s.renderer;
        // Decoding 0 and 2 by hand leaves gaps that buffering must fill, including frame 1 between
        // them.
        r.decode_frame(0);
        r.decode_frame(2);
        r.play(1);
        for (int pass = 0; pass <= frames && r.get_buffering_state(nullptr); ++pass)
            drawn_box(r, 48, 40, cursor, cursor);
        EXPECT_EQ(r.get_buffering_state(nullptr), 0);
        EXPECT_EQ(frames_in(*s.picture), frames);
    }
    {
        render_tool::session s;
        ASSERT_TRUE(s.open(folder.path("left.dcm"))) << s.error;
        renderer_2d& r = *s.renderer;
        r.play(1);
        drawn_box(r, 48, 40, cursor, cursor);
        // Switching the renderer to another image mid-way must drop the decoder of the first
        // image.
        auto other = image::create(L"other");
        other->set_application(s.app);
        other->set_parent(r.get_images_group());
        r.set_current_image(other);
        drawn_box(r, 48, 40, cursor, cursor);
        EXPECT_FALSE(r.get_play_state()->decoder);
    }
    // Run once closed straight away and once cleared first; both must give the image back.
    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "cleared, then closed" : "closed");
        render_tool::session s;
        ASSERT_TRUE(s.open(folder.path("left.dcm"))) << s.error;
        // held is the source's use count before play; any worker still holding the image would
        // raise it.
        const long held = s.source.use_count();
        s.renderer->play(1);
        drawn_box(*s.renderer, 48, 40, cursor, cursor);
        if (cleared)
            s.renderer->clear();
        s.renderer.reset();
        s.picture.reset();
        // With the renderer and picture released, the count must be back to held, so every worker
        // has finished and let go.
        EXPECT_EQ(s.source.use_count(), held) << "a worker still holds the image";
    }
}

// A single-frame image gives no play state and is not playable; download progress answers 0 and
// sets both outputs to 0.
TEST_F(renderer_2d_test, a_single_frame_image_does_not_play)
{
    renderer_case c(folder, "single.dcm", {});
    ASSERT_TRUE(c.opened);
    EXPECT_EQ(c.r().play(1), 0);
    EXPECT_FALSE(c.r().get_play_state());
    EXPECT_EQ(c.r().is_playing(), 0);
    EXPECT_EQ(c.r().is_playable(), 0);
    // Both outputs start at 5 so the test can see they were written.
    std::int64_t received = 5, total = 5;
    EXPECT_EQ(c.r().get_download_progress(&received, &total), 0);
    EXPECT_EQ(received, 0);
    EXPECT_EQ(total, 0);
}

// Each transfer syntax UID written with a 4 x 4 image decides whether the renderer counts it as
// video and playable before any frame is decoded; the first three are expected to count, the last
// not.
TEST_F(renderer_2d_test, one_frame_in_a_video_syntax_is_a_video_before_it_is_decoded)
{
    struct syntax_case
    {
        const char* uid;
        int video;
    };
    int n = 0;
    // For the fourth UID is_video and is_playable must both answer 0.
    for (const syntax_case& c : {syntax_case{"1.2.840.10008.1.2.4.102", 1}, syntax_case{"1.2.840.10008.1.2.4.100", 1},
                                 syntax_case{"1.2.840.10008.1.2.4.103", 1}, syntax_case{"1.2.840.10008.1.2.1", 0}}) {
        const std::string name = "video" + std::to_string(n++) + ".dcm";
        // The final false is passed through to write_dicom_file as given.
        test::write_dicom_file(folder.narrow(name), {{DCM_Columns, "4"}, {DCM_Rows, "4"}}, c.uid, false);
        render_tool::session s;
        ASSERT_TRUE(s.open(folder.path(name)));
        EXPECT_EQ(s.renderer->is_video(), c.video) << c.uid;
        EXPECT_EQ(s.renderer->is_playable(), c.video) << c.uid;
    }
}

// ---- the movie toolbar ----

TEST_F(renderer_2d_test, the_movie_toolbar_is_made_on_demand_and_hit_on_its_box)
{
    // The toolbar does not exist until asked for; a call made with 1 creates it but adds nothing
    // while the toolbar is hidden, and a call made with 0 adds it anyway.
    renderer_case c(folder, "bar.dcm", {});
    ASSERT_TRUE(c.opened);
    renderer::item_list shown;
    // With 1 only visible toolbars go into the list, so shown stays empty for the hidden new bar.
    c.r().add_movie_toolbar(shown, 1);
    EXPECT_TRUE(shown.empty());
    const auto bar = c.r().get_movie_toolbar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->visible, 0);
    // get_type_id answers 5 for the movie toolbar.
    EXPECT_EQ(bar->get_type_id(), 5);
    renderer::item_list all;
    c.r().add_movie_toolbar(all, 0);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front(), bar);
    struct hit
    {
        double x, y;
        int expected;
    };
    // In an 800 x 600 cell the hit band is 435 wide, centred on x = 400 (182.5 hits, 182.4 misses,
    // 617.4 hits, 617.5 misses), and runs from y = 515 up to below 579.
    for (const hit& h : {hit{400, 560, 1}, hit{400, 579, 0}, hit{400, 580, 0}, hit{182.5, 560, 1},
                         hit{182.4, 560, 0}, hit{617.4, 560, 1}, hit{617.5, 560, 0}, hit{400, 515, 1}, hit{400, 514, 0}})
        EXPECT_EQ(bar->hit_test(0, 0, 800, 600, h.x, h.y), h.expected) << h.x << ", " << h.y;
}

// Drawing with the cursor inside a cine cell shows the toolbar; a cursor at (0, 0) hides it, and
// mode 1 keeps it hidden even with the cursor inside.
TEST_F(renderer_2d_test, the_cursor_over_a_cine_cell_shows_the_toolbar_except_in_print_modes)
{
    cine_case cine(folder, "show.dcm", 4, "10");
    ASSERT_TRUE(cine.c.opened);
    renderer_2d& r = cine.c.r();
    // The toolbar is created during this draw, which is why the ASSERT after it can expect one.
    drawn_box(r, 500, 300, 100, 100);
    ASSERT_TRUE(r.get_movie_toolbar());
    EXPECT_EQ(r.get_movie_toolbar()->visible, 1);
    drawn_box(r, 500, 300, 0, 0);
    EXPECT_EQ(r.get_movie_toolbar()->visible, 0);
    // Mode 1 is one of the print modes named in the test, in which the toolbar stays hidden.
    r.set_mode(1, 1.0);
    drawn_box(r, 500, 300, 120, 100);
    EXPECT_EQ(r.get_movie_toolbar()->visible, 0);
}

// ---- options, status texts, scout source ----

TEST_F(renderer_2d_test, fonts_and_scope_keep_what_they_are_given)
{
    // Fonts keep what set_font gave them, and the scope keeps its zoom and shows once a point is
    // set.
    renderer_case c(folder, "opts.dcm", {});
    ASSERT_TRUE(c.opened);
    renderer_2d& r = c.r();
    int size = 77, colour = 77;
    // A font that was never set answers an empty name and leaves size and colour untouched at 77.
    EXPECT_EQ(r.get_font(2, &size, &colour), L"");
    EXPECT_EQ(size, 77);
    EXPECT_EQ(colour, 77);
    const int red = 0xFF0000FF;
    r.set_font(-1, L"X", 3, &red);
    r.set_font(1, L"Serif", 14, &red);
    EXPECT_EQ(r.get_font(1, &size, &colour), L"Serif");
    EXPECT_EQ(size, 14);
    EXPECT_EQ(colour, red);
    // The scope starts hidden; setting a point after hide_scope shows it again.
    EXPECT_EQ(r.is_scope_hidden(), 1);
    r.set_scope_point(10.3, 20.7);
    r.hide_scope();
    r.set_scope_point(10.3, 20.7);
    EXPECT_EQ(r.is_scope_hidden(), 0);
    r.set_scope_zoom(1.5);
    EXPECT_EQ(r.get_scope_zoom(), 1.5);
}

// Status texts are held per owner object; removing with an empty text clears every entry of that
// owner.
TEST_F(renderer_2d_test, status_texts_are_kept_once_per_object)
{
    renderer_case c(folder, "status.dcm", {});
    ASSERT_TRUE(c.opened);
    renderer_2d& r = c.r();
    auto a = std::make_shared<object>(), b = std::make_shared<object>();
    // Removing from an empty list answers 0.
    EXPECT_EQ(r.remove_status_text({}, L""), 0);
    r.add_status_text(a, L"one");
    r.add_status_text(a, L"one");
    r.add_status_text(b, L"one");
    r.add_status_text(a, L"two");
    r.add_status_text(a, L"");
    r.add_status_text({}, L"three");
    // The empty text removes all of a's entries at once, so the later remove of "one" for a finds
    // nothing.
    EXPECT_EQ(r.remove_status_text(a, L""), 1);
    // Answers 0 because a's "one" went with the previous removal.
    EXPECT_EQ(r.remove_status_text(a, L"one"), 0);
    EXPECT_EQ(r.remove_status_text(b, L"one"), 1);
    EXPECT_EQ(r.remove_status_text(b, L"one"), 0);
    // This entry and the one with no owner are what the final removals find.
    r.add_status_text(a, L"x");
    // The first call finds something to remove and answers 1; the second finds nothing and answers
    // 0.
    EXPECT_EQ(r.remove_status_text({}, L""), 1);
    EXPECT_EQ(r.remove_status_text({}, L""), 0);
}

// An error status on the source draws a block with white text in the middle of the cell, while the
// corner keeps the black background.
TEST_F(renderer_2d_test, an_error_status_shows_a_centred_block)
{
    renderer_case c(folder, "error.dcm", {});
    ASSERT_TRUE(c.opened);
    renderer_2d& r = c.r();
    r.set_show_dicom_info(0, nullptr);
    r.set_background_color_bytes(0, 0, 0, 255);
    // The status is set on the source, not the renderer; 404 is the code that appears in the drawn
    // text.
    c.s.source->set_status(operation_result{1, 404, {}});
    r.fit_to_view(300, 200);
    // The huge zoom pushes the image out of sight, so any white in the middle comes from the error
    // block.
    r.set_zoom(1e6, 0, 0, 0);
    drawn_box box(r, 300, 200);
    int light = 0;
    // The sampled area is a 100 x 20 strip around the centre of the 300 x 200 box.
    for (int x = 100; x < 200; ++x)
        for (int y = 90; y < 110; ++y)
            if (testing::is_white(box.at(x, y)))
                ++light;
    EXPECT_GT(light, 10); // "Error 404" in white on the block
    EXPECT_TRUE(testing::is_black(box.at(5, 5)));
}

// set_scout_line answers 1 only when the matrix, the size or the on/off state changes; a call that
// repeats the last values answers 0.
TEST_F(renderer_2d_test, set_scout_line_answers_whether_the_source_changed)
{
    renderer_case c(folder, "scout.dcm", {});
    ASSERT_TRUE(c.opened);
    renderer_2d& r = c.r();
    // Column-major 4 x 4 matrices: moved differs from identity only in element 12, an x
    // translation of 5.
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    const double zero[2] = {0, 0}, some[2] = {100, 50};
    EXPECT_EQ(r.set_scout_line(1, {}, {}, identity, zero), 1);
    EXPECT_EQ(r.set_scout_line(1, {}, {}, identity, zero), 0);
    EXPECT_EQ(r.set_scout_line(1, {}, {}, identity, some), 1);
    EXPECT_EQ(r.set_scout_line(1, {}, {}, identity, some), 0); // the size did not change
    // Passing a null size after size 100 x 50 counts as a change.
    EXPECT_EQ(r.set_scout_line(1, {}, {}, identity, nullptr), 1);
    // A new matrix with the earlier size is also a change, and get_scout_line then returns this
    // matrix and size.
    EXPECT_EQ(r.set_scout_line(1, {}, {}, moved, some), 1);
    std::shared_ptr<opened_study> study;
    std::shared_ptr<opened_series> series;
    double m[16] = {}, size[2] = {};
    EXPECT_EQ(r.get_scout_line(study, series, m, size), 1);
    EXPECT_EQ(m[12], 5);
    EXPECT_EQ(size[0], 100);
    // Turning the scout line off is a change, and afterwards get_scout_line answers 0.
    EXPECT_EQ(r.set_scout_line(0, {}, {}, identity, nullptr), 1);
    EXPECT_EQ(r.get_scout_line(study, series, m, size), 0);
}

// update_first_frame_ready answers 1 only on the call that first finds frame 0 decoded; a draw
// sets the flag again after it was cleared.
TEST_F(renderer_2d_test, the_first_frame_is_ready_once_decoded)
{
    renderer_case c(folder, "first.dcm", {});
    ASSERT_TRUE(c.opened);
    renderer_2d& r = c.r();
    // Nothing is decoded yet, so there is no first frame to report.
    EXPECT_EQ(r.update_first_frame_ready(), 0);
    r.decode_frame(0);
    EXPECT_EQ(r.update_first_frame_ready(), 1);
    EXPECT_EQ(r.update_first_frame_ready(), 0);
    EXPECT_EQ(r.is_first_frame_ready(), 1);
    // Clearing the flag by hand does not stick: the next draw finds the frame decoded and sets it
    // back to 1.
    r.set_first_frame_ready(0);
    drawn_box(r, 20, 20);
    EXPECT_EQ(r.is_first_frame_ready(), 1);
}

} // namespace
} // namespace vemi::graphics

namespace vemi::graphics {
namespace {

// decode_frame decodes images up to 1024 pixels a side and leaves frames with 1025 on either side
// undecoded.
TEST_F(renderer_2d_test, decode_frame_stops_above_1024_pixels_a_side)
{
    struct size_case
    {
        int columns, rows;
        bool decoded;
    };
    int n = 0;
    // 1025 on either axis alone is enough to stop the decode; 8 x 8 is a small case that must
    // still decode.
    for (const size_case& c : {size_case{1024, 1024, true}, size_case{1025, 512, false}, size_case{512, 1025, false},
                               size_case{8, 8, true}}) {
        renderer_case r(folder, "size" + std::to_string(n++) + ".dcm", {},
                        grey_pixels(c.columns, c.rows, 1, [](int, int, int) { return 1; }));
        ASSERT_TRUE(r.opened);
        r.r().decode_frame(0);
        std::shared_ptr<dicom_image> data;
        r.s.picture->get_frame_data(0, data, nullptr);
        EXPECT_EQ(data != nullptr, c.decoded) << c.columns << " x " << c.rows;
    }
}

// Setting a host turns auto play off as a user pause does; dropping the shown set brings back the
// one found in the user's annotation set.
TEST_F(renderer_2d_test, the_host_pauses_as_the_user_and_the_annotation_set_is_found_again)
{
    renderer_case c(folder, "host.dcm", {});
    ASSERT_TRUE(c.opened);
    renderer_2d& r = c.r();
    int host = 0;
    EXPECT_EQ(r.get_auto_play(), 1);
    // The host pointer is stored as given and read back unchanged.
    r.set_host(&host);
    EXPECT_EQ(r.get_host(), &host);
    EXPECT_EQ(r.get_auto_play(), 0);

    // The first set is made the session's own set, which get_show_dicom_info then reports.
    const auto first = render_tool::default_annotation_set();
    c.s.use_annotation_set(first);
    renderer::annotation_set_ptr found;
    EXPECT_EQ(r.get_show_dicom_info(&found), 1);
    EXPECT_EQ(found, first);
    const auto other = render_tool::default_annotation_set();
    r.set_show_dicom_info(1, other);
    EXPECT_EQ(r.get_show_dicom_info(&found), 1);
    EXPECT_EQ(found, other);
    r.set_show_dicom_info(0, nullptr);
    EXPECT_EQ(r.get_show_dicom_info(&found), 0);
    EXPECT_EQ(found, first); // the user set's first "AS" item again
}

// An entry whose owner is gone is dropped on the next draw, not at once.
TEST_F(renderer_2d_test, status_entries_of_gone_objects_leave_at_the_next_pass)
{
    renderer_case c(folder, "gone.dcm", {}, grey_pixels(16, 16, 1, [](int, int, int) { return 0; }));
    ASSERT_TRUE(c.opened);
    renderer_2d& r = c.r();
    auto owner = std::make_shared<object>();
    r.add_status_text(owner, L"temporary");
    // Releasing the last owner leaves its entry in the list until a draw runs.
    owner.reset();
    auto kept = std::make_shared<object>();
    r.add_status_text(kept, L"kept");
    // The draw drops the gone owner's entry; afterwards removing kept's entry answers 1 and
    // nothing remains for a catch-all remove.
    drawn_box(r, 32, 32);
    EXPECT_EQ(r.remove_status_text(kept, L""), 1);
    EXPECT_EQ(r.remove_status_text({}, L""), 0); // the gone object's entry left with the pass
}

} // namespace
} // namespace vemi::graphics
