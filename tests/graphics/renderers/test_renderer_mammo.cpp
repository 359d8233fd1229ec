// The mammography renderer: side alignment, the ruler's side, the boxes it
// leaves out, the marker lines, blanking in print modes and its frame clock.

#include "renderer_fixture.h"

#include "graphics/driver_text.h"
#include "graphics/image.h"
#include "graphics/renderers/renderer_mammo.h"

#include <gtest/gtest.h>

namespace vemi::graphics {
namespace {

using testing::drawn_box;
using testing::grey_pixels;
using testing::is_black;
using testing::is_white;
using testing::renderer_case;

// Each test gets its own temp_folder, which every case receives together with its own file name.
struct mammo_test : ::testing::Test
{
    test::temp_folder folder;
};

// A dynamic_cast on a reference throws std::bad_cast when the case opened some other renderer, so
// using the wrong renderer fails the test at once.
renderer_mammo& mammo(renderer_case& c) { return dynamic_cast<renderer_mammo&>(c.r()); }

// A white breast image of 100 x 200 pixels (0.5 mm).
std::unique_ptr<renderer_case> breast(const test::temp_folder& folder, const std::string& name,
                                      const std::wstring& label, const test::element_values& values = {},
                                      const std::function<void(DcmDataset&)>& extra = {})
{
    // The copy lets the spacing be forced without touching the caller's map; any spacing passed in
    // is overwritten.
    test::element_values v = values;
    // At 0.5 mm a pixel, the 100 x 200 image is 5 x 10 cm, and the camera widths checked below are
    // in those centimetres.
    v[DCM_PixelSpacing] = "0.5\\0.5";
    // The pixels are written first and the optional extra runs after, so extra can add elements
    // such as a view code to a dataset that already has its image.
    auto c = std::make_unique<renderer_case>(folder, name, v, [extra](DcmDataset& d) {
        grey_pixels(100, 200, 1, [](int, int, int) { return 255; })(d);
        if (extra)
            extra(d);
    }, L"MAMMO RENDERER", label);
    // Every pixel is 255, and with these window values the picture draws white, which the pixel
    // checks rely on.
    c->s.picture->set_window_values(128, 256);
    // An opaque black background makes any spot outside the image read as black.
    c->r().set_background_color_bytes(0, 0, 0, 255);
    // Info text starts off so only image and background reach the pixels; the marker and skip
    // tests turn it back on.
    c->r().set_show_dicom_info(0, nullptr);
    return c;
}

// Each label's first letter decides the side: R puts the breast on the right edge, while L, an
// empty label and an unknown letter such as X all put it on the left, so everything but R is
// treated as left.
TEST_F(mammo_test, the_breast_lies_against_its_sides_edge)
{
    struct side_case
    {
        std::wstring label;
        bool right;
    };
    int n = 0;
    for (const side_case& s : {side_case{L"RCC", true}, side_case{L"LMLO", false}, side_case{L"", false},
                               side_case{L"XCC", false}}) {
        auto c = breast(folder, "side" + std::to_string(n++) + ".dcm", s.label);
        ASSERT_TRUE(c->opened);
        renderer_mammo& r = mammo(*c);
        c->r().set_show_rulers(0);
        ASSERT_EQ(r.fit_to_view(400, 200), 1);
        EXPECT_EQ(r.is_fitted(), 1);
        // Anchor 4 is the middle of the right edge and 8 the middle of the left, as the inline
        // note says.
        EXPECT_EQ(r.get_anchor(), s.right ? 4 : 8); // the middle of the edge it lies against
        // The image is 10 cm tall and the view is 2:1, so fitting the height makes the view 2 x 10
        // = 20 cm wide.
        EXPECT_NEAR(r.get_camera()->ortho_width, 20, 1e-9); // the full height fills the view
        drawn_box box(r, 400, 200);
        // The image is 100 pixels wide at this zoom.
        const int inside = s.right ? 350 : 50, outside = s.right ? 50 : 350;
        EXPECT_TRUE(is_white(box.at(inside, 100))) << std::string(s.label.begin(), s.label.end());
        EXPECT_TRUE(is_black(box.at(outside, 100))) << std::string(s.label.begin(), s.label.end());
        // These probe one pixel just inside the image's outer edge and one just past its inner
        // edge (298 is left of 300, 101 is right of 99).
        EXPECT_TRUE(is_white(box.at(s.right ? 398 : 1, 100)));
        EXPECT_TRUE(is_black(box.at(s.right ? 298 : 101, 100)));
        // A pan leaves the fitted state.
        r.get_camera()->translation.x += 1;
        EXPECT_EQ(r.is_fitted(), 0);
    }
}

TEST_F(mammo_test, a_rotated_camera_fits_as_the_2d_renderer)
{
    auto c = breast(folder, "rotated.dcm", L"RCC");
    ASSERT_TRUE(c->opened);
    renderer_mammo& r = mammo(*c);
    r.get_camera()->rotation.z = 90;
    ASSERT_EQ(r.fit_to_view(400, 200), 1);
    // A turned camera is centred like the plain 2D renderer, with no sideways shift toward an
    // edge.
    EXPECT_EQ(r.get_camera()->translation.x, 0);
    // Turned, the image is 10 x 5 cm: the width fills the 2:1 view.
    EXPECT_NEAR(r.get_camera()->ortho_width, 10, 1e-9);
    EXPECT_EQ(r.is_fitted(), 1);
    r.get_camera()->rotation.z = 0;
    // A view of zero height cannot be fitted, so the call returns 0.
    EXPECT_EQ(r.fit_to_view(400, 0), 0);
}

TEST_F(mammo_test, the_vertical_ruler_moves_right_for_a_left_breast)
{
    for (const std::wstring label : {L"LCC", L"RCC"}) {
        auto c = breast(folder, std::string(label.begin(), label.end()) + ".dcm", label);
        ASSERT_TRUE(c->opened);
        // These window values draw the picture black, so only the white ruler marks can give white
        // pixels.
        c->s.picture->set_window_values(10000, 10); // black picture
        // All four bytes set means white with full alpha, passed as an int through a pointer.
        const int white = static_cast<int>(0xFFFFFFFFu);
        c->r().set_font(0, L"DejaVu Sans", 10, &white);
        c->r().fit_to_view(400, 200);
        drawn_box box(c->r(), 400, 200);
        int left = 0, right = 0;
        // Counts white pixels down columns 6 and 395; more than 40 hits marks the column where the
        // ruler is drawn.
        for (int y = 0; y < 200; ++y) {
            left += is_white(box.at(6, y)) ? 1 : 0;
            right += is_white(box.at(395, y)) ? 1 : 0;
        }
        if (label[0] == L'L') {
            EXPECT_EQ(left, 0);
            EXPECT_GT(right, 40);
        } else {
            EXPECT_GT(left, 40);
            EXPECT_EQ(right, 0);
        }
    }
}

// A layout with a line at each position, a "Mammo Marker" text at 0, 4
// and 5, and a window-level and a zoom line at 1.
std::shared_ptr<render_tool::annotation_set> marker_layout()
{
    auto set = render_tool::annotation_set::create(L"AS", L"1.0.0.0", L"mammo", L"Mammo");
    set->reset_modalities();
    auto layout = set->get_default_modality();
    layout->set_orientation(0);
    // Each of the 8 positions gets its own P line, so an empty box shows it was left out, not just
    // blank.
    for (int p = 0; p < 8; ++p)
        layout->get_container(p)->add_item(render_tool::text_line(L"P" + std::to_wstring(p)));
    for (int p : {0, 4, 5})
        layout->get_container(p)->add_item(render_tool::text_line(L"Mammo Marker"));
    // These add the window-level and zoom lines, which follow P1 in box 1.
    layout->get_container(1)->add_item(render_tool::dynamic_line(2));
    layout->get_container(1)->add_item(render_tool::dynamic_line(4));
    return set;
}

std::vector<std::wstring> texts(renderer_2d& r, int p)
{
    std::vector<std::wstring> out;
    // If the line's text object has expired it is reported as <gone>; otherwise a non-empty
    // fixed_text is preferred over the object's own text.
    for (const auto& line : r.get_info_lines(p)) {
        const auto t = line.text.lock();
        out.push_back(t ? (line.fixed_text.empty() ? t->get_text() : line.fixed_text) : L"<gone>");
    }
    return out;
}

int font_size(renderer_2d& r, int p, std::size_t index)
{
    auto it = r.get_info_lines(p).begin();
    std::advance(it, index);
    int size = 0;
    // An expired text object leaves the size at 0.
    if (const auto t = it->text.lock())
        t->get_font(nullptr, &size);
    return size;
}

void view_code(DcmDataset& d, const char* value, const char* scheme, const char* meaning)
{
    DcmItem* item = nullptr;
    // In DCMTK an item number of -2 appends a new item to the sequence, so each call adds one code
    // item.
    d.findOrCreateSequenceItem(DCM_ViewCodeSequence, item, -2);
    item->putAndInsertString(DCM_CodeValue, value);
    item->putAndInsertString(DCM_CodingSchemeDesignator, scheme);
    item->putAndInsertString(DCM_CodeMeaning, meaning);
}

TEST_F(mammo_test, the_marker_shows_laterality_and_view_in_large_type)
{
    auto c = breast(folder, "marker.dcm", L"", {{DCM_ImageLaterality, "R"}},
                    [](DcmDataset& d) { view_code(d, "R-10226", "SRT", "medio-lateral oblique"); });
    ASSERT_TRUE(c->opened);
    c->s.use_annotation_set(marker_layout());
    c->r().set_show_dicom_info(1, nullptr);
    c->r().fit_to_view(400, 300);
    // Drawing is what fills the info lines; the texts are read only after it.
    drawn_box box(c->r(), 400, 300); // its context holds the texts
    renderer_2d& r = c->r();
    using lines = std::vector<std::wstring>;
    // The marker expands into a spacer, the laterality and the view, and the coded meaning becomes
    // MLO; box 0 pads with a leading space, box 4 with a trailing one, and box 5 with none.
    EXPECT_EQ(texts(r, 0), (lines{L"P0", L" ", L" R", L" MLO"}));
    // Bottom lists are filled in reverse layout order and stack upward.
    EXPECT_EQ(texts(r, 4), (lines{L" ", L"R ", L"MLO ", L"P4"}));
    EXPECT_EQ(texts(r, 5), (lines{L" ", L"R", L"MLO", L"P5"}));
    // The spacer keeps size 10, the top marker uses 20, and the bottom markers grow to 30.
    EXPECT_EQ(font_size(r, 0, 1), 10);
    EXPECT_EQ(font_size(r, 0, 2), 20);
    EXPECT_EQ(font_size(r, 0, 3), 20);
    EXPECT_EQ(font_size(r, 4, 1), 30);
    EXPECT_EQ(font_size(r, 5, 2), 30);
    // Mode 1 blanks the window level, not the zoom.
    ASSERT_EQ(texts(r, 1).size(), 3u);
    EXPECT_FALSE(texts(r, 1)[1].empty());
    r.set_mode(1, 1.0);
    // The blanking is checked only after a redraw in mode 1.
    drawn_box printed(r, 400, 300);
    EXPECT_TRUE(texts(r, 1)[1].empty());
    EXPECT_FALSE(texts(r, 1)[2].empty());
}

TEST_F(mammo_test, an_unknown_view_leaves_one_empty_marker_line)
{
    struct view_case
    {
        const char* value;
        const char* scheme;
        const char* meaning;
        const char* position; // View Position, used without a code item
    };
    int n = 0;
    // The meaning must match the expected text exactly under the SRT scheme: a change of case,
    // another scheme or no item all fail to give a view.
    for (const view_case& v : {view_case{"R-10226", "SRT", "Medio-lateral oblique", nullptr},
                               view_case{"R-10226", "LN", "medio-lateral oblique", nullptr},
                               view_case{nullptr, nullptr, nullptr, nullptr}}) {
        auto c = breast(folder, "view" + std::to_string(n++) + ".dcm", L"", {{DCM_ImageLaterality, "L"}},
                        [v](DcmDataset& d) {
                            if (v.value)
                                view_code(d, v.value, v.scheme, v.meaning);
                        });
        ASSERT_TRUE(c->opened);
        c->s.use_annotation_set(marker_layout());
        c->r().set_show_dicom_info(1, nullptr);
        drawn_box box(c->r(), 400, 300);
        // With no recognised view the marker shrinks to one empty line and the laterality is not
        // shown either; n, already incremented, tags the failing case.
        EXPECT_EQ(texts(c->r(), 0), (std::vector<std::wstring>{L"P0", L""})) << n;
    }
    // The View Position stands in for a missing code item.
    auto c = breast(folder, "position.dcm", L"", {{DCM_ImageLaterality, "L"}, {DCM_ViewPosition, "CC"}});
    ASSERT_TRUE(c->opened);
    c->s.use_annotation_set(marker_layout());
    c->r().set_show_dicom_info(1, nullptr);
    drawn_box box(c->r(), 400, 300);
    // Without a code item, the View Position CC gives the view line.
    EXPECT_EQ(texts(c->r(), 5), (std::vector<std::wstring>{L" ", L"L", L"CC", L"P5"}));
}

TEST_F(mammo_test, the_boxes_on_the_breasts_side_are_left_out)
{
    struct skip_case
    {
        std::wstring label;
        std::vector<int> skipped;
    };
    int n = 0;
    // LMLO drops boxes 0, 6 and 7 and RCC drops 2, 3 and 4, while an empty label drops none.
    for (const skip_case& s : {skip_case{L"LMLO", {0, 6, 7}}, skip_case{L"RCC", {2, 3, 4}}, skip_case{L"", {}}}) {
        auto c = breast(folder, "skip" + std::to_string(n++) + ".dcm", s.label);
        ASSERT_TRUE(c->opened);
        c->s.use_annotation_set(marker_layout());
        c->r().set_show_dicom_info(1, nullptr);
        drawn_box box(c->r(), 400, 300);
        // Laying out the full 400 x 300 rect on the drawn context must place a line in every kept
        // box and none in a skipped one.
        const auto placed = c->r().layout_info_boxes(box.c.d, {0, 0, 400, 300});
        for (int p = 0; p < 8; ++p) {
            const bool skipped = std::find(s.skipped.begin(), s.skipped.end(), p) != s.skipped.end();
            EXPECT_EQ(c->r().get_info_lines(p).empty(), skipped) << p;
            const bool drawn = std::any_of(placed.begin(), placed.end(), [p](const auto& l) { return l.position == p; });
            EXPECT_EQ(drawn, !skipped) << p;
        }
    }
}

TEST_F(mammo_test, the_frame_clock_steps_by_rate_and_elapsed_time)
{
    renderer_case c(folder, "frames.dcm", {{DCM_RecommendedDisplayFrameRate, "5"}},
                    grey_pixels(8, 8, 10, [](int, int, int f) { return f; }), L"MAMMO RENDERER");
    ASSERT_TRUE(c.opened);
    renderer_mammo& r = mammo(c);
    EXPECT_EQ(r.get_frame_count(), 10);
    // A start of -1 means the clock has not started.
    EXPECT_EQ(r.get_frame_clock_start(), -1.0);
    // Before the clock starts: one frame a call, wrapping; dry runs change nothing.
    r.set_current_frame(9);
    // With the second argument 1, the call reports a step without moving the frame.
    EXPECT_EQ(r.advance_frame(0, 1), 1);
    EXPECT_EQ(r.get_current_frame(), 9);
    EXPECT_EQ(r.advance_frame(0, 0), 1);
    // Without a clock, one step wraps frame 9 to 0.
    EXPECT_EQ(r.get_current_frame(), 0);
    r.set_current_frame(2);
    const double t = 1000;
    // Once started, the frame is worked out from the frame at the start, not stepped: at 5 frames
    // a second, 1 s gives 2 + 5 = 7, and 2 s gives (2 + 10) mod 10 = 2.
    r.start_frame_clock(t);
    EXPECT_EQ(r.advance_frame(t + 1.0, 0), 1);
    EXPECT_EQ(r.get_current_frame(), 7);
    EXPECT_EQ(r.advance_frame(t + 2.0, 0), 1);
    EXPECT_EQ(r.get_current_frame(), 2);
    // Reading the same time again changes nothing and returns 0.
    EXPECT_EQ(r.advance_frame(t + 2.0, 0), 0);
    // A clock read before the start keeps the frame.
    EXPECT_EQ(r.advance_frame(t - 5.0, 0), 0);
    EXPECT_EQ(r.get_current_frame(), 2);
    // Frame 10 is out of range for 10 frames and is ignored.
    r.set_current_frame(10);
    EXPECT_EQ(r.get_current_frame(), 2);
    EXPECT_EQ(r.has_missing_frames(), 1);
    // Each frame has to be decoded before none are reported missing.
    for (int f = 0; f < 10; ++f)
        r.decode_frame(f);
    EXPECT_EQ(r.has_missing_frames(), 0);
    EXPECT_EQ(r.is_playable(), 1);
    // Play is refused even though the frames are playable.
    EXPECT_EQ(r.play(1), 0);
    EXPECT_EQ(r.is_playing(), 0);
    r.set_current_frame(9);
    // Stepping forward from the last frame returns 1 but stays on frame 9 rather than wrapping.
    EXPECT_EQ(r.step_forward(), 1);
    EXPECT_EQ(r.get_current_frame(), 9);
    // A clone keeps the clock's frame but not its start.
    const auto copy = std::dynamic_pointer_cast<renderer_mammo>(r.clone());
    ASSERT_TRUE(copy);
    // The clone starts with its clock stopped.
    EXPECT_EQ(copy->get_frame_clock_start(), -1.0);
}

TEST_F(mammo_test, the_playback_slots_give_fixed_answers)
{
    auto c = breast(folder, "fixed.dcm", L"RCC");
    ASSERT_TRUE(c->opened);
    renderer_mammo& r = mammo(*c);
    // A single-frame image reads a rate of 1.0 and reports buffering 0 with progress 1.0.
    EXPECT_EQ(r.read_frame_rate(), 1.0);
    double progress = 0;
    EXPECT_EQ(r.get_buffering_state(&progress), 0);
    EXPECT_EQ(progress, 1.0);
    EXPECT_EQ(r.is_playable(), 0);
    EXPECT_EQ(r.is_video(), 0);
    EXPECT_EQ(r.get_auto_play(), 0);
    renderer::item_list bars;
    r.add_movie_toolbar(bars, 0);
    EXPECT_TRUE(bars.empty());
    drawn_box(r, 100, 100, 50, 50);
    // Even after drawing, no movie toolbar appears, matching the empty toolbar list above.
    EXPECT_FALSE(r.get_movie_toolbar());
    EXPECT_EQ(r.needs_continuous_redraw(), 0);
}

} // namespace
} // namespace vemi::graphics
