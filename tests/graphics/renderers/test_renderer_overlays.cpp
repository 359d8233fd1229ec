// What the 2D renderer draws over the picture and what its probes answer:
// rulers, orientation letters, the scout line, millimetre positions and
// pixel values.

#include "renderer_fixture.h"
#include "support/modality_lut_item.h"

#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "graphics/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

namespace vemi::graphics {
namespace {

using testing::drawn_box;
using testing::grey_pixels;
using testing::is_white;
using testing::renderer_case;

struct overlay_test : ::testing::Test
{
    test::temp_folder folder;
};

// A black picture and black background with white overlay texts and lines.
void dark(renderer_case& c)
{
    c.s.picture->set_window_values(10000, 10);
    c.r().set_background_color_bytes(0, 0, 0, 255);
    c.r().set_show_dicom_info(0, nullptr);
}

// The columns of white pixels on one row, grouped into runs (their centres).
std::vector<double> white_runs(drawn_box& box, int row, int from, int to)
{
    std::vector<double> centres;
    int start = -1;
    for (int x = from; x <= to; ++x) {
        const bool on = x < to && is_white(box.at(x, row));
        if (on && start < 0)
            start = x;
        if (!on && start >= 0) {
            centres.push_back((start + x - 1) / 2.0);
            start = -1;
        }
    }
    return centres;
}

TEST_F(overlay_test, the_ruler_steps_come_from_the_visible_extent)
{
    struct ruler_case
    {
        double extent;
        bool drawn;
        double step;
        int count;
        const wchar_t* unit;
    };
    for (const ruler_case& c :
         {ruler_case{120, true, 10, 4, L"cm"}, ruler_case{40, true, 1, 10, L"mm"}, ruler_case{6000, false, 0, 0, L""},
          ruler_case{2000, true, 100, 8, L"dm"}, ruler_case{9, true, 1, 3, L"mm"}, ruler_case{-5, false, 0, 0, L""},
          ruler_case{std::nan(""), false, 0, 0, L""}}) {
        renderer_2d::ruler r;
        ASSERT_EQ(renderer_2d::ruler_geometry(c.extent, r), c.drawn) << c.extent;
        if (!c.drawn)
            continue;
        EXPECT_EQ(r.step, c.step) << c.extent;
        EXPECT_EQ(r.count, c.count) << c.extent;
        EXPECT_EQ(r.unit, c.unit) << c.extent;
        EXPECT_NEAR(r.start + r.end, c.extent, 1e-9);
        EXPECT_NEAR(r.end - r.start, c.step * c.count, 1e-9);
    }
}

TEST_F(overlay_test, a_calibrated_image_gets_rulers_with_ticks_a_step_apart)
{
    struct drawn_case
    {
        const char* spacing; // mm
        int expected_ticks;
        double tick_gap; // pixels
        int last;        // the column after the last tick, before the label
    };
    int n = 0;
    for (const drawn_case& d : {drawn_case{"0.3\\0.3", 5, 400.0 / 120 * 10, 272},
                                drawn_case{"0.1\\0.1", 11, 400.0 / 40, 256}, drawn_case{nullptr, 0, 0, 390}}) {
        test::element_values values;
        if (d.spacing)
            values[DCM_PixelSpacing] = d.spacing;
        renderer_case c(folder, "ruler" + std::to_string(n++) + ".dcm", values,
                        grey_pixels(400, 300, 1, [](int, int, int) { return 0; }));
        ASSERT_TRUE(c.opened);
        dark(c);
        c.r().fit_to_view(400, 300);
        drawn_box box(c.r(), 400, 300);
        // Ticks rise from 6 to 16 pixels above the bottom edge.
        const std::vector<double> ticks = white_runs(box, 300 - 12, 30, d.last);
        ASSERT_EQ(int(ticks.size()), d.expected_ticks) << (d.spacing ? d.spacing : "none");
        for (std::size_t i = 1; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i] - ticks[i - 1], d.tick_gap, 1.0) << i;
        if (!ticks.empty()) {
            EXPECT_NEAR(ticks.front() + ticks.back(), 400, 2.0); // centred
        }
        // The vertical ruler's line runs 6 pixels from the left edge.
        int vertical = 0;
        for (int y = 0; y < 300; ++y)
            if (is_white(box.at(6, y)))
                ++vertical;
        if (d.spacing)
            EXPECT_GT(vertical, 50);
        else
            EXPECT_EQ(vertical, 0);
    }
}

TEST_F(overlay_test, orientation_letters_follow_the_slice_and_the_camera)
{
    struct letters_case
    {
        const char* orientation;
        double rotate;
        bool flip;
        const wchar_t* expected; // left, top, right, bottom
    };
    int n = 0;
    for (const letters_case& c : {letters_case{"1\\0\\0\\0\\1\\0", 0, false, L"RALP"},
                                  letters_case{"1\\0\\0\\0\\0\\-1", 0, false, L"RHLF"},
                                  letters_case{"0\\1\\0\\0\\0\\-1", 0, false, L"AHPF"},
                                  letters_case{"1\\0\\0\\0\\1\\0", 90, false, L"PRAL"},
                                  letters_case{"1\\0\\0\\0\\1\\0", 0, true, L"LARP"},
                                  letters_case{"1\\0\\0\\1\\0\\0", 0, false, L""},
                                  letters_case{"0\\0\\0\\0\\0\\0", 0, false, L""}}) {
        renderer_case r(folder, "letters" + std::to_string(n++) + ".dcm", {},
                        testing::both(grey_pixels(64, 64, 1, [](int, int, int) { return 0; }),
                             testing::placed("0\\0\\0", c.orientation)));
        ASSERT_TRUE(r.opened);
        const auto camera = r.r().get_camera();
        camera->rotation.z = c.rotate;
        camera->scale.x = c.flip ? -1 : 1;
        camera->update_matrix();
        r.r().fit_to_view(200, 200);
        std::wstring left, top, right, bottom;
        const int ok = r.r().get_orientation_labels(200, 200, &left, &top, &right, &bottom);
        if (std::wstring(c.expected).empty()) {
            EXPECT_EQ(ok, 0) << c.orientation;
            continue;
        }
        ASSERT_EQ(ok, 1) << c.orientation;
        EXPECT_EQ(left + top + right + bottom, c.expected) << c.orientation << " rotated " << c.rotate;
    }
}

// The opened tree of a study with two series, the first showing `file`.
struct study_tree
{
    std::shared_ptr<opened_study> study = opened_study::create();
    std::shared_ptr<opened_series> shown = opened_series::create();
    std::shared_ptr<opened_series> other = opened_series::create();
    study_tree(const std::shared_ptr<opened_image>& image)
    {
        study->add_series(shown);
        study->add_series(other);
        shown->set_image(image, 0, 1);
    }
};

TEST_F(overlay_test, the_scout_line_marks_where_the_other_slice_cuts_the_image)
{
    struct scout_case
    {
        const char* name;
        std::array<double, 16> matrix;
        int row; // -1: no line
    };
    // The shown image: axial at z = 0, 200 x 200 pixels of 1 mm from (-100, -100).
    const scout_case cases[] = {
        // A coronal slice at y = 30: the image's row 130.
        {"coronal", {1, 0, 0, 0, 0, 0, -1, 0, 0, -1, 0, 0, -150, 30, 150, 1}, 130},
        // An axial slice at z = 10: parallel, no line.
        {"parallel", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -150, -150, 10, 1}, -1},
        // A coronal slice above the image (z from 150 to 50 only): no crossing.
        {"missing", {1, 0, 0, 0, 0, 0, -1, 0, 0, -1, 0, 0, -150, 30, 400, 1}, -1},
    };
    for (const scout_case& sc : cases) {
        renderer_case c(folder, std::string(sc.name) + ".dcm", {{DCM_PixelSpacing, "1\\1"}},
                        testing::both(grey_pixels(200, 200, 1, [](int, int, int) { return 0; }),
                             testing::placed("-100\\-100\\0", "1\\0\\0\\0\\1\\0")));
        ASSERT_TRUE(c.opened);
        dark(c);
        c.r().set_show_rulers(0);
        study_tree tree(c.s.source);
        const double size[2] = {300, 300};
        c.r().set_scout_line(1, tree.study, tree.other, sc.matrix.data(), size);
        c.r().fit_to_view(200, 200);
        drawn_box box(c.r(), 200, 200);
        int green_rows = 0, found_row = -1;
        for (int y = 0; y < 200; ++y) {
            const testing::rgba p = box.at(100, y);
            if (p.g > 200 && p.r < 60 && p.b < 60) {
                ++green_rows;
                found_row = y;
            }
        }
        if (sc.row < 0) {
            EXPECT_EQ(green_rows, 0) << sc.name;
            continue;
        }
        EXPECT_GE(green_rows, 1) << sc.name;
        EXPECT_LE(green_rows, 2) << sc.name;
        EXPECT_NEAR(found_row, sc.row, 1) << sc.name;
        for (int x = 0; x < 200; x += 20) {
            const testing::rgba p = box.at(x, found_row);
            EXPECT_GT(p.g, 200) << x;
        }
        // Its own series is no reference for itself.
        c.r().set_scout_line(1, tree.study, tree.shown, sc.matrix.data(), size);
        drawn_box again(c.r(), 200, 200);
        EXPECT_LT(again.at(100, found_row).g, 60);
    }
}

// Scout lines are geometry: a reference slice of another study is drawn
// when both series share their Frame of Reference UID; without a UID on
// either side only a slice of the same study is; differing UIDs never.
TEST_F(overlay_test, the_scout_line_crosses_studies_that_share_the_frame_of_reference)
{
    struct frame_case
    {
        const char* name;
        const char* shown_uid;     // "" none
        const char* reference_uid; // "" none
        bool same_study;
        bool line;
    };
    const frame_case cases[] = {
        {"another study, the same frame of reference", "1.2.826.0.1.7", "1.2.826.0.1.7", false, true},
        {"another study, another frame of reference", "1.2.826.0.1.7", "1.2.826.0.1.8", false, false},
        {"another study, the reference without one", "1.2.826.0.1.7", "", false, false},
        {"another study, neither with one", "", "", false, false},
        {"the same study, another frame of reference", "1.2.826.0.1.7", "1.2.826.0.1.8", true, false},
        {"the same study, neither with one", "", "", true, true},
        {"the same study, the same frame of reference", "1.2.826.0.1.7", "1.2.826.0.1.7", true, true},
    };
    const double coronal[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, -1, 0, 0, -150, 30, 150, 1};
    const double size[2] = {300, 300};
    int n = 0;
    for (const frame_case& fc : cases) {
        SCOPED_TRACE(fc.name);
        const std::string name = "frame" + std::to_string(++n);
        test::element_values shown_values{{DCM_PixelSpacing, "1\\1"}};
        if (*fc.shown_uid)
            shown_values[DCM_FrameOfReferenceUID] = fc.shown_uid;
        renderer_case c(folder, name + ".dcm", shown_values,
                        testing::both(grey_pixels(200, 200, 1, [](int, int, int) { return 0; }),
                                      testing::placed("-100\\-100\\0", "1\\0\\0\\0\\1\\0")));
        ASSERT_TRUE(c.opened);
        dark(c);
        c.r().set_show_rulers(0);
        study_tree tree(c.s.source);
        // The reference series: one coronal image, in this study or in
        // another of the same patient.
        test::element_values reference_values{{DCM_PixelSpacing, "1\\1"}};
        if (*fc.reference_uid)
            reference_values[DCM_FrameOfReferenceUID] = fc.reference_uid;
        test::write_dicom_file(folder.narrow(name + "_reference.dcm"), reference_values, {}, true,
                               testing::both(grey_pixels(4, 4, 1, [](int, int, int) { return 0; }),
                                             testing::placed("-150\\30\\150", "1\\0\\0\\0\\0\\-1")));
        const auto file = c.s.app->dicom->create_file();
        ASSERT_TRUE(file && file->load(folder.path(name + "_reference.dcm").wstring(), 0, 0));
        const auto reference_image = opened_image::create();
        reference_image->set_file(file, 1, -1, -1, 0);
        const auto reference_series = opened_series::create();
        reference_series->set_image(reference_image, 0, 1);
        const auto other_study = opened_study::create();
        const auto reference_study = fc.same_study ? tree.study : other_study;
        reference_study->add_series(reference_series);
        c.r().set_scout_line(1, reference_study, reference_series, coronal, size);
        c.r().fit_to_view(200, 200);
        drawn_box box(c.r(), 200, 200);
        int green = 0;
        for (int y = 125; y < 135; ++y) {
            const testing::rgba p = box.at(100, y);
            green += p.g > 200 && p.r < 60 && p.b < 60 ? 1 : 0;
        }
        EXPECT_EQ(green > 0, fc.line);
    }
}

// Image > Key Image marks the renderer; the "Key Image" piece of the image
// texts then reads so in its box, and nothing while it is not marked.
TEST_F(overlay_test, a_key_image_reads_so_in_its_image_texts)
{
    renderer_case c(folder, "key.dcm", {}, grey_pixels(64, 64, 1, [](int, int, int) { return 0; }));
    ASSERT_TRUE(c.opened);
    dark(c);
    c.r().set_show_rulers(0);
    auto set = render_tool::annotation_set::create(L"AS", L"1.0.0.0", L"key", L"Key");
    set->reset_modalities();
    set->get_default_modality()->set_orientation(0);
    set->get_default_modality()->get_container(2)->add_item(render_tool::dynamic_line(3));
    c.s.use_annotation_set(set);
    c.r().set_show_dicom_info(1, nullptr);
    c.r().fit_to_view(300, 200);
    // The white pixels of the top right corner and the line's text.
    const auto top_right = [&](std::wstring& text) {
        drawn_box box(c.r(), 300, 200);
        int white = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 150; x < 300; ++x)
                white += is_white(box.at(x, y)) ? 1 : 0;
        text.clear();
        for (const auto& line : c.r().get_info_lines(2))
            if (const auto t = line.text.lock())
                text += t->get_text();
        return white;
    };
    std::wstring text;
    EXPECT_EQ(top_right(text), 0);
    EXPECT_EQ(text, L"");
    c.r().set_key_mark(1);
    EXPECT_GT(top_right(text), 20) << "the mark is drawn";
    EXPECT_EQ(text, L"Key Image");
    c.r().set_key_mark(0);
    EXPECT_EQ(top_right(text), 0);
}

// White image texts over a white image: each text stands on a dark shadow,
// so the box holds dark pixels where the texts are, and only there.
TEST_F(overlay_test, image_texts_stay_readable_over_a_white_image)
{
    renderer_case c(folder, "white.dcm", {}, grey_pixels(64, 64, 1, [](int, int, int) { return 255; }));
    ASSERT_TRUE(c.opened);
    c.s.picture->set_window_values(0, 10); // every pixel white
    c.r().set_background_color_bytes(255, 255, 255, 255);
    c.r().set_show_rulers(0);
    auto set = render_tool::annotation_set::create(L"AS", L"1.0.0.0", L"white", L"White");
    set->reset_modalities();
    set->get_default_modality()->set_orientation(0);
    set->get_default_modality()->get_container(0)->add_item(render_tool::text_line(L"WHITE TEXT"));
    c.s.use_annotation_set(set);
    c.r().set_show_dicom_info(1, nullptr);
    c.r().fit_to_view(300, 200);
    drawn_box box(c.r(), 300, 200);
    int dark_top_left = 0, dark_elsewhere = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const testing::rgba p = box.at(x, y);
            const bool dark = p.r < 80 && p.g < 80 && p.b < 80;
            (x < 200 && y < 60 ? dark_top_left : dark_elsewhere) += dark ? 1 : 0;
        }
    EXPECT_GT(dark_top_left, 20) << "the text's shadow";
    EXPECT_EQ(dark_elsewhere, 0);
}

// The image texts of a CT layout in boxes from roomy to narrow: no two laid
// out lines overlap (nor come out of the box's sides), the text of each
// line is drawn inside its rectangle only, a shortened line is the start of
// its text and an ellipsis, and in a box about 230 pixels wide every
// corner's first line stays whole (the window line thus over the
// thickness, the layout's third line of its corner) while two second lines
// share their row.  In a roomy box every line stays whole.
TEST_F(overlay_test, image_texts_never_overlap_in_small_boxes)
{
    renderer_case c(folder, "texts.dcm", {},
                    testing::both(grey_pixels(64, 64, 1, [](int, int, int) { return 0; }),
                                  testing::placed("0\\0\\0", "1\\0\\0\\0\\1\\0")));
    ASSERT_TRUE(c.opened);
    dark(c);
    c.r().set_show_rulers(0);
    auto set = render_tool::annotation_set::create(L"AS", L"1.0.0.0", L"ct", L"CT");
    set->reset_modalities();
    const auto layout = set->get_default_modality();
    layout->set_orientation(1); // R, A, L, P at the edges' middles
    const std::map<int, std::vector<std::wstring>> lines{
        {0, {L"DOE^JOHN", L"ID: P001", L"19600101"}},
        {2, {L"20240102", L"CT THORAX ABDOMEN"}},
        {6, {L"Se: 3", L"Im: 12", L"Thk: 2.5 mm", L"TR: 3000 TE: 100"}},
        {4, {L"WL: 40 WW: 400", L"Zoom: 90%"}},
    };
    for (const auto& [position, texts] : lines)
        for (const auto& text : texts)
            layout->get_container(position)->add_item(render_tool::text_line(text));
    c.s.use_annotation_set(set);
    c.r().set_show_dicom_info(1, nullptr);
    const auto is_whole_line = [&](const std::wstring& text) {
        for (const auto& [position, texts] : lines)
            if (std::find(texts.begin(), texts.end(), text) != texts.end())
                return true;
        return text.size() == 1; // an orientation letter
    };
    const auto is_shortened = [&](const std::wstring& text) {
        if (text.size() < 2 || text.back() != L'\u2026')
            return false;
        const std::wstring start = text.substr(0, text.size() - 1);
        for (const auto& [position, texts] : lines)
            for (const auto& whole : texts)
                if (whole.starts_with(start))
                    return true;
        return false;
    };

    struct box_case
    {
        int width, height;
        bool all_whole;       // every line drawn whole
        bool first_lines_whole; // each corner's first line and the window line drawn whole
    };
    for (const box_case& b : {box_case{640, 480, true, true}, box_case{230, 220, false, true},
                              box_case{160, 160, false, false}, box_case{90, 120, false, false}}) {
        SCOPED_TRACE(std::to_string(b.width) + " x " + std::to_string(b.height));
        c.r().fit_to_view(b.width, b.height);
        drawn_box box(c.r(), b.width, b.height);
        const auto placed = c.r().layout_info_boxes(box.c.d, {0, 0, double(b.width), double(b.height)});
        ASSERT_FALSE(placed.empty());
        std::set<std::wstring> drawn;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const auto& l = placed[i];
            const std::wstring text = l.text->get_text();
            drawn.insert(text);
            EXPECT_TRUE(is_whole_line(text) || is_shortened(text)) << test::narrow(text);
            EXPECT_GE(l.x - l.width / 2, 0.0) << test::narrow(text);
            EXPECT_LE(l.x + l.width / 2, double(b.width)) << test::narrow(text);
            for (std::size_t k = 0; k < i; ++k) {
                const auto& o = placed[k];
                const bool apart = l.x + l.width / 2 <= o.x - o.width / 2 || o.x + o.width / 2 <= l.x - l.width / 2 ||
                                   l.y + l.height / 2 <= o.y - o.height / 2 || o.y + o.height / 2 <= l.y - l.height / 2;
                EXPECT_TRUE(apart) << test::narrow(text) << " over " << test::narrow(o.text->get_text());
            }
        }
        // The white pixels are the texts': each lies in a laid-out rectangle
        // (rows counted from the top; a pixel of slack for antialiasing).
        int white = 0, stray = 0;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                if (!is_white(box.at(x, y)))
                    continue;
                ++white;
                const double px = x + 0.5, py = b.height - (y + 0.5);
                const bool inside = std::any_of(placed.begin(), placed.end(), [&](const auto& l) {
                    return std::fabs(px - l.x) <= l.width / 2 + 1.5 && std::fabs(py - l.y) <= l.height / 2 + 1.5;
                });
                stray += inside ? 0 : 1;
            }
        EXPECT_GT(white, 50);
        EXPECT_EQ(stray, 0) << "text pixels outside the laid-out lines";
        std::size_t whole = 0;
        for (const auto& [position, texts] : lines)
            whole += texts.size();
        whole += 4; // the letters
        if (b.all_whole) {
            EXPECT_EQ(placed.size(), whole);
            for (const auto& l : placed)
                EXPECT_TRUE(is_whole_line(l.text->get_text())) << test::narrow(l.text->get_text());
        }
        if (b.first_lines_whole) {
            for (const std::wstring first : {L"DOE^JOHN", L"20240102", L"Se: 3", L"WL: 40 WW: 400"})
                EXPECT_TRUE(drawn.count(first)) << test::narrow(first) << " is not drawn whole";
        }
        if (b.first_lines_whole && !b.all_whole) {
            // The two second lines of the top share their row: the short
            // one stays whole, the long one is shortened, not left out.
            EXPECT_TRUE(drawn.count(L"ID: P001"));
            EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const std::wstring& t) {
                return t.starts_with(L"CT TH") && t.back() == L'\u2026';
            })) << "the study description is not shortened";
        }
    }
}

TEST_F(overlay_test, the_scout_line_takes_the_users_colour)
{
    renderer_case c(folder, "colour.dcm", {{DCM_PixelSpacing, "1\\1"}},
                    testing::both(grey_pixels(200, 200, 1, [](int, int, int) { return 0; }),
                                  testing::placed("-100\\-100\\0", "1\\0\\0\\0\\1\\0")));
    ASSERT_TRUE(c.opened);
    dark(c);
    c.r().set_show_rulers(0);
    auto colours = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_FONTS_COLORS", L"Colours");
    auto viewer = property_map_base<wchar_t>::create(L"VIEWER_FONTS_COLORS", true, -1, 0);
    viewer->set_int(L"SC", static_cast<int>(0xFF0000FFu)); // red in the low byte
    colours->add_group(viewer);
    c.s.app->user_set->groups[L"PS"].push_back(colours);
    study_tree tree(c.s.source);
    const double coronal[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, -1, 0, 0, -150, 30, 150, 1};
    const double size[2] = {300, 300};
    c.r().set_scout_line(1, tree.study, tree.other, coronal, size);
    c.r().fit_to_view(200, 200);
    drawn_box box(c.r(), 200, 200);
    int red = 0;
    for (int y = 125; y < 135; ++y) {
        const testing::rgba p = box.at(100, y);
        red += p.r > 200 && p.g < 60 ? 1 : 0;
    }
    EXPECT_GE(red, 1);
}

TEST_F(overlay_test, window_points_map_to_the_patient_as_the_file_places_them)
{
    const std::string file = "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm";
    // pydicom's placement of three points of the picture.  Window rows count
    // from -1 at the top edge (the drawing convention of the scene graph):
    // row y lies (y + 1) / 256 down the cell.
    const std::string script =
        "import pydicom\n"
        "d = pydicom.dcmread('" + file + "')\n"
        "p = [float(v) for v in d.ImagePositionPatient]\n"
        "o = [float(v) for v in d.ImageOrientationPatient]\n"
        "s = [float(v) for v in d.PixelSpacing]\n"
        "for fx, fy in ((128 / 256, 129 / 256), (0.0, 1 / 256), (64 / 256, 193 / 256)):\n"
        "    X = fx * d.Columns * s[1]\n"
        "    Y = fy * d.Rows * s[0]\n"
        "    print(' '.join('%.6f' % (p[i] + o[i] * X + o[3 + i] * Y) for i in range(3)))\n";
    std::FILE* pipe = ::popen(("/usr/bin/python3 -c \"" + script + "\"").c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    ASSERT_EQ(::pclose(pipe), 0) << text;
    std::istringstream in(text);
    render_tool::session s;
    ASSERT_TRUE(s.open(file));
    renderer_2d& r = *s.renderer;
    r.fit_to_view(256, 256);
    drawn_box(r, 256, 256); // decodes the frame
    const double points[3][2] = {{128, 128}, {0, 0}, {64, 192}};
    for (const auto& pt : points) {
        double x = 0, y = 0, z = 0;
        in >> x >> y >> z;
        point3 out;
        ASSERT_EQ(r.window_to_region_point(256, 256, pt[0], pt[1], out, 1), 1);
        EXPECT_NEAR(out.x, x, 1e-3) << pt[0] << ", " << pt[1];
        EXPECT_NEAR(out.y, y, 1e-3);
        EXPECT_NEAR(out.z, z, 1e-3);
    }
    point3 out;
    r.set_zoom(r.get_camera()->ortho_width * 2, 0, 0, 0);
    EXPECT_EQ(r.window_to_region_point(256, 256, 2, 2, out, 1), 0);
    EXPECT_EQ(r.window_to_region_point(256, 256, 2, 2, out, 0), 1);
    EXPECT_EQ(r.window_to_region_point(0, 256, 2, 2, out, 0), 0);
}

TEST_F(overlay_test, the_pixel_probe_reads_values_and_colours)
{
    struct probe_case
    {
        const char* name;
        std::function<void(DcmDataset&)> pixels;
        test::element_values values;
        double x, y; // window point in a 100 x 100 cell
        int column, row;
        int grey;
        double value;
        std::array<int, 3> rgb;
    };
    const auto ct = grey_pixels(4, 4, 1, [](int x, int y, int) { return x == 3 && y == 0 ? -1000 : x * 10 + y; },
                                16, true);
    const auto rgb = [](DcmDataset& d) {
        d.putAndInsertUint16(DCM_Columns, 2);
        d.putAndInsertUint16(DCM_Rows, 2);
        d.putAndInsertUint16(DCM_SamplesPerPixel, 3);
        d.putAndInsertString(DCM_PhotometricInterpretation, "RGB");
        d.putAndInsertUint16(DCM_PlanarConfiguration, 0);
        const Uint8 pixels[12] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 200, 210, 220};
        d.putAndInsertUint8Array(DCM_PixelData, pixels, 12);
    };
    const auto palette = [](DcmDataset& d) {
        grey_pixels(2, 2, 1, [](int x, int y, int) { return x == 1 && y == 1 ? 200 : x + 2 * y; })(d);
        d.putAndInsertString(DCM_PhotometricInterpretation, "PALETTE COLOR");
        for (const auto& [descriptor, data, scale] :
             {std::tuple{DCM_RedPaletteColorLookupTableDescriptor, DCM_RedPaletteColorLookupTableData, 1},
              std::tuple{DCM_GreenPaletteColorLookupTableDescriptor, DCM_GreenPaletteColorLookupTableData, 2},
              std::tuple{DCM_BluePaletteColorLookupTableDescriptor, DCM_BluePaletteColorLookupTableData, 3}}) {
            const Uint16 desc[3] = {4, 0, 16};
            d.putAndInsertUint16Array(descriptor, desc, 3);
            const Uint16 entries[4] = {Uint16(0), Uint16(257 * 10 * scale), Uint16(257 * 20 * scale),
                                       Uint16(257 * 30 * scale)};
            d.putAndInsertUint16Array(data, entries, 4);
        }
    };
    // The same values through a Modality LUT Sequence (no rescale): stored
    // v (0 ... 63) reads 5000 + v x v.
    const auto ct_through_lut = [ct](DcmDataset& d) {
        ct(d);
        std::vector<Uint16> entries(64);
        for (int v = 0; v < 64; ++v)
            entries[std::size_t(v)] = Uint16(5000 + v * v);
        test::add_modality_lut(d, 0, entries);
    };
    const probe_case cases[] = {
        {"modality_lut", ct_through_lut, {}, 60, 60, 2, 2, 1, 5000 + 22 * 22, {0, 0, 0}},
        // -1000 with intercept -1024 at the top-right pixel.
        {"ct", ct, {{DCM_RescaleIntercept, "-1024"}, {DCM_RescaleSlope, "1"}}, 90, 10, 3, 0, 1, -2024, {0, 0, 0}},
        {"ct_plain", ct, {{DCM_RescaleIntercept, "0"}, {DCM_RescaleSlope, "2"}}, 60, 60, 2, 2, 1, 44, {0, 0, 0}},
        // The right edge itself is inside, clamped to the last column.
        {"edge", ct, {}, 100, 10, 3, 0, 1, -1000, {0, 0, 0}},
        {"rgb", rgb, {}, 75, 75, 1, 1, 0, 0, {200, 210, 220}},
        {"rgb0", rgb, {}, 25, 25, 0, 0, 0, 0, {10, 20, 30}},
        {"palette", palette, {}, 75, 25, 1, 0, 0, 0, {10, 20, 30}},
        // Index 200 lies beyond the 4 entries: the last one.
        {"palette_beyond", palette, {}, 75, 75, 1, 1, 0, 0, {30, 60, 90}},
    };
    for (const probe_case& p : cases) {
        renderer_case c(folder, std::string(p.name) + ".dcm", p.values, p.pixels);
        ASSERT_TRUE(c.opened) << p.name;
        c.r().fit_to_view(100, 100);
        drawn_box(c.r(), 100, 100);
        pixel_position at;
        at.third = 0;
        int grey = -1;
        double value = 0;
        unsigned char colour[3] = {0, 0, 0};
        ASSERT_EQ(c.r().get_pixel_value(100, 100, p.x, p.y, at, &grey, &value, colour), 1) << p.name;
        EXPECT_EQ(at.column, p.column) << p.name;
        EXPECT_EQ(at.row, p.row) << p.name;
        EXPECT_EQ(at.third, 2147483647) << p.name;
        EXPECT_EQ(grey, p.grey) << p.name;
        if (p.grey) {
            EXPECT_EQ(value, p.value) << p.name;
        } else {
            EXPECT_EQ(colour[0], p.rgb[0]) << p.name;
            EXPECT_EQ(colour[1], p.rgb[1]) << p.name;
            EXPECT_EQ(colour[2], p.rgb[2]) << p.name;
        }
        // Outside the picture there is nothing to probe.
        c.r().set_zoom(c.r().get_camera()->ortho_width * 4, 0, 0, 0);
        EXPECT_EQ(c.r().get_pixel_value(100, 100, 1, 1, at, &grey, &value, colour), 0) << p.name;
    }
}

} // namespace
} // namespace vemi::graphics

namespace vemi::graphics {
namespace {

// A grey ramp across 256 columns, fitted to a 256 x 256 cell: the grey of
// a cell column is its column number, and a magnifier shows a flatter ramp.
TEST_F(overlay_test, the_magnifier_shows_the_ramp_four_times_larger_around_the_scope_point)
{
    struct scope_case
    {
        std::wstring type;
        double sx, sy;
        int x, y;    // probed cell pixel
        int expected; // its grey, within 3
    };
    const scope_case cases[] = {
        {L"2D RENDERER", 128, 128, 228, 128, 128 + 100 / 4},
        {L"2D RENDERER", 128, 128, 1, 128, 1}, // outside the 250-pixel square (3..252): the cell itself
        {L"2D RENDERER", 0, 0, 100, 100, 100 / 4},       // the corner square keeps its clipped part
        {L"2D RENDERER", 0, 0, 200, 200, 200},           // and nothing beyond it
        {L"MAMMO RENDERER", 128, 128, 20, 128, 128 - 108 / 4}, // the band spans the whole width
        {L"MAMMO RENDERER", 128, 128, 20, 1, 20},              // above the band (3..252)
    };
    int n = 0;
    for (const scope_case& sc : cases) {
        renderer_case c(folder, "ramp" + std::to_string(n++) + ".dcm", {},
                        grey_pixels(256, 256, 1, [](int x, int, int) { return x; }), sc.type);
        ASSERT_TRUE(c.opened);
        c.s.picture->set_window_values(128, 256);
        c.r().set_show_dicom_info(0, nullptr);
        c.r().fit_to_view(256, 256);
        c.r().set_scope_zoom(4);
        c.r().set_scope_point(sc.sx, sc.sy);
        drawn_box box(c.r(), 256, 256);
        EXPECT_NEAR(box.at(sc.x, sc.y).r, sc.expected, 3) << n;
    }
}

} // namespace
} // namespace vemi::graphics
