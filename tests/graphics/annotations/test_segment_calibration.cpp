// The segment calibration on images written by pydicom: when the action is
// offered, what the dialog shows, the pixel size it writes into the opened
// image's region, the images of the series that follow, and a cancel.

#include "segment_calibration_fixture.h"

#include "graphics/annotations/windows/oannotation_2d_action_segment_calibration_wnd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace vemi::graphics::testing {
namespace {

using calibration_wnd = oannotation_2d_action_segment_calibration_wnd;

// Reads a whole file as raw bytes, so a test can check that a calibration leaves the image file on
// disk untouched.
std::string bytes_of(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct segment_calibration : segment_calibration_fixture
{
    // Runs the action on box 0; `answer` sees the dialog and ends it.
    void execute(const std::function<void(dial_annotation_2d_action_segment_calibration&)>& answer)
    {
        // The answer is set up first, so it is in place when execute shows the dialog.
        when_calibration_dialog_shows(answer);
        EXPECT_EQ(action->execute(c, 0), 1);
    }
};

TEST_F(segment_calibration, offered_for_one_selected_segment_in_a_suitable_region)
{
    // Each value spoils an otherwise valid setup in one way; plain_setup spoils nothing.
    enum setup
    {
        plain_setup,
        second_annotation_selected,
        annotation_not_selected,
        no_controller,
        no_target,
        other_box,
    };
    struct case_t
    {
        const char* what;
        std::string file;
        std::vector<pixel_segment> segments;
        std::vector<int> flagged;
        setup how;
        int available;
    };
    // In this table the action is offered only with one flagged segment in one selected
    // annotation, lying inside a single region of suitable units and of nonzero length. An image
    // without pixel spacing is still offered and measured in pixels.
    const case_t cases[] = {
        {"pixel spacing, one segment", "half.dcm", {{20, 10, 220, 10}}, {0}, plain_setup, 1},
        {"no spacing: pixels", "plain.dcm", {{0, 0, 30, 40}}, {0}, plain_setup, 1},
        {"one of two regions", "two_regions.dcm", {{10, 10, 100, 30}}, {0}, plain_setup, 1},
        {"second of two segments", "half.dcm", {{20, 10, 120, 10}, {150, 40, 200, 40}}, {1}, plain_setup, 1},
        {"no segment selected", "half.dcm", {{20, 10, 220, 10}}, {}, plain_setup, 0},
        {"two segments selected", "half.dcm", {{20, 10, 120, 10}, {150, 40, 200, 40}}, {0, 1}, plain_setup, 0},
        {"two annotations selected", "half.dcm", {{20, 10, 220, 10}}, {0}, second_annotation_selected, 0},
        {"annotation not selected", "half.dcm", {{20, 10, 220, 10}}, {0}, annotation_not_selected, 0},
        {"no controller", "half.dcm", {{20, 10, 220, 10}}, {0}, no_controller, 0},
        {"no annotation target", "half.dcm", {{20, 10, 220, 10}}, {0}, no_target, 0},
        {"a box without renderer", "half.dcm", {{20, 10, 220, 10}}, {0}, other_box, 0},
        {"across two regions", "two_regions.dcm", {{10, 10, 200, 30}}, {0}, plain_setup, 0},
        {"spatial format 2", "unsuitable.dcm", {{5, 5, 50, 40}}, {0}, plain_setup, 0},
        {"units centimetre and none", "unsuitable.dcm", {{70, 5, 120, 40}}, {0}, plain_setup, 0},
        {"units of time", "unsuitable.dcm", {{140, 5, 250, 40}}, {0}, plain_setup, 0},
        {"no length", "half.dcm", {{50, 20, 50, 20}}, {0}, plain_setup, 0},
    };
    for (const case_t& k : cases) {
        // Each case gets a fresh container, so one case's selection, controller or target changes
        // do not carry into the next.
        c = std::make_shared<calibration_container>(app);
        auto r = box(k.file);
        // The last argument leaves the annotation unselected only for annotation_not_selected.
        auto a = laid(r, k.segments, k.flagged, k.how != annotation_not_selected);
        // Checking that segments exist makes sure an unavailable result comes from the setup, not
        // from an empty annotation.
        ASSERT_FALSE(a->get_segments(r).empty()) << k.what;
        if (k.how == second_annotation_selected)
            laid(r, {{10, 50, 60, 50}}, {0});
        if (k.how == no_controller)
            c->controller.reset();
        if (k.how == no_target)
            c->has_target = false;
        // Cell 1 is the box without a renderer; every other case asks about box 0.
        const int cell = k.how == other_box ? 1 : 0;
        EXPECT_EQ(action->is_available(c, cell), k.available) << k.what;
    }
    // A null container is refused with 0 rather than dereferenced.
    EXPECT_EQ(action->is_available(nullptr, 0), 0);
}

TEST_F(segment_calibration, the_dialog_shows_the_length_and_the_entered_length_sets_the_pixel_size)
{
    struct case_t
    {
        const char* what;
        std::string file;
        pixel_segment segment;
        std::wstring shown;
        std::wstring unit;
        std::wstring typed;
        double size; // centimetres per pixel
    };
    const case_t cases[] = {
        // 200 pixels of 0.5 mm; the true length 50 mm halves the pixel size.
        {"pixel spacing", "half.dcm", {20, 10, 220, 10}, L"100.0000", L"mm", L"50", 50.0 / 10 / 200},
        // 50 pixels; the new length is read in millimetres all the same.
        {"pixels", "plain.dcm", {0, 0, 30, 40}, L"50.0000", L"px", L"1e1", 1.0 / 50},
    };
    for (const case_t& k : cases) {
        c = std::make_shared<calibration_container>(app);
        auto r = box(k.file);
        auto a = laid(r, {k.segment}, {0});
        // Another annotation of the same image, measured before and after.
        auto other = laid(r, {{10, 60, 40, 20}}, {}, false);
        const auto before = region_of(r);
        ASSERT_TRUE(before) << k.what;
        const image_region file_values = *before;
        const double other_before = length_of(r, other);
        const double segment_before = length_of(r, a);
        // The file bytes are kept so the test can show the calibration never writes back to disk.
        const std::string file_bytes = bytes_of(folder.narrow(k.file));

        // The dialog shows the current length and its unit, always offers mm for the new length,
        // and keeps the calibrate button disabled before a length is entered.
        execute([&](dial_annotation_2d_action_segment_calibration& d) {
            EXPECT_EQ(d.control(calibration_wnd::current_edit)->get_text(), k.shown) << k.what;
            EXPECT_EQ(d.control(calibration_wnd::current_unit)->get_text(), k.unit) << k.what;
            EXPECT_EQ(d.control(calibration_wnd::new_unit)->get_text(), L"mm") << k.what;
            EXPECT_FALSE(d.control(calibration_wnd::calibrate_button)->is_enabled()) << k.what;
            enter_new_length(d, k.typed);
        });

        const auto after = region_of(r);
        ASSERT_TRUE(after) << k.what;
        // For half.dcm, 50 mm over 200 pixels gives 5 cm / 200 = 0.025 cm per pixel. For
        // plain.dcm, 1e1 mm = 1 cm over 50 pixels gives 0.02.
        EXPECT_NEAR(after->delta_x, k.size, 1e-15) << k.what;
        EXPECT_NEAR(after->delta_y, k.size, 1e-15) << k.what;
        // Both directions end with units code 3, even for plain.dcm, whose dialog showed px.
        EXPECT_EQ(after->units_x, 3) << k.what;
        EXPECT_EQ(after->units_y, 3) << k.what;
        // The file's values stay, in the record and on disk.
        EXPECT_EQ(after->current_delta_x, file_values.current_delta_x) << k.what;
        EXPECT_EQ(after->current_delta_y, file_values.current_delta_y) << k.what;
        EXPECT_EQ(after->current_units_x, file_values.current_units_x) << k.what;
        EXPECT_EQ(after->current_units_y, file_values.current_units_y) << k.what;
        EXPECT_EQ(bytes_of(folder.narrow(k.file)), file_bytes) << k.what;
        // Every length of the image follows: the segment is now the length
        // entered, the other annotation in proportion.
        const double typed_cm = std::stod(std::string(k.typed.begin(), k.typed.end())) / 10;
        EXPECT_NEAR(length_of(r, a), typed_cm, 1e-12) << k.what;
        // The other annotation's length must scale by the same ratio as the segment's.
        const double ratio = typed_cm / segment_before;
        EXPECT_NEAR(length_of(r, other), other_before * ratio, 1e-12) << k.what;
        // The box redrawn, the action over.
        EXPECT_EQ(c->redraws, std::vector<int>{0}) << k.what;
        EXPECT_EQ(action->active, 0) << k.what;
        EXPECT_FALSE(c->current.lock()) << k.what;
    }
}

TEST_F(segment_calibration, the_images_of_the_series_in_other_boxes_follow_a_single_region)
{
    auto series = opened_series::create();
    // Four single-region images and one two-region image join the same series, each in its own
    // box, at indexes 0 to 4 of 5.
    const char* names[] = {"half.dcm", "half1.dcm", "half2.dcm", "half3.dcm", "two_regions.dcm"};
    std::vector<std::shared_ptr<cell_renderer>> boxes;
    for (const char* name : names)
        boxes.push_back(box(name));
    for (std::size_t i = 0; i < boxes.size(); ++i)
        series->set_image(boxes[i]->picture->get_opened_image(), int(i), int(boxes.size()));
    // A box of another series, and one whose image is not in any.
    auto stranger = box("half.dcm");
    auto other_series = opened_series::create();
    other_series->set_image(stranger->picture->get_opened_image(), 0, 1);
    auto loose = box("half1.dcm");
    auto a = laid(boxes[0], {{20, 10, 220, 10}}, {0});

    execute([](dial_annotation_2d_action_segment_calibration& d) { enter_new_length(d, L"50"); });

    // The same 0.025 cm per pixel as for 50 mm typed over the 200-pixel segment.
    const double size = 50.0 / 10 / 200;
    // The four single-region images of the series, the calibrated one included, all take the new
    // size.
    for (std::size_t i = 0; i < 4; ++i) {
        const auto region = region_of(boxes[i]);
        ASSERT_TRUE(region) << names[i];
        EXPECT_NEAR(region->delta_x, size, 1e-15) << names[i];
        EXPECT_NEAR(region->delta_y, size, 1e-15) << names[i];
        EXPECT_EQ(region->units_x, 3) << names[i];
    }
    // Two regions on an image of the series: it keeps its own.
    for (int i = 0; i < 2; ++i)
        EXPECT_DOUBLE_EQ(region_of(boxes[4], i)->delta_x, 0.05) << "region " << i;
    // A box in another series and a box in no series keep the file's 0.05.
    for (const auto& untouched : {stranger, loose})
        EXPECT_NEAR(region_of(untouched)->delta_x, 0.05, 1e-9);
}

TEST_F(segment_calibration, with_two_regions_only_that_image_changes)
{
    auto series = opened_series::create();
    auto r = box("two_regions.dcm");
    auto follower = box("half1.dcm");
    series->set_image(r->picture->get_opened_image(), 0, 2);
    series->set_image(follower->picture->get_opened_image(), 1, 2);
    // 100 pixels across the right-hand region.
    auto a = laid(r, {{140, 20, 240, 20}}, {0});

    // 100 pixels at 0.05 cm make 5 cm, shown as 50 mm.
    execute([](dial_annotation_2d_action_segment_calibration& d) {
        EXPECT_EQ(d.control(calibration_wnd::current_edit)->get_text(), L"50.0000");
        // 20 mm is 2 cm over 100 pixels, which gives 0.02 cm per pixel in region 1 only.
        enter_new_length(d, L"20");
    });

    EXPECT_DOUBLE_EQ(region_of(r, 0)->delta_x, 0.05) << "the other region stays";
    EXPECT_NEAR(region_of(r, 1)->delta_x, 2.0 / 100, 1e-15);
    EXPECT_NEAR(region_of(r, 1)->delta_y, 2.0 / 100, 1e-15);
    // With two regions on the calibrated image, no other image of the series follows.
    EXPECT_NEAR(region_of(follower)->delta_x, 0.05, 1e-9) << "no image follows";
    EXPECT_NEAR(length_of(r, a), 2.0, 1e-12);
}

TEST_F(segment_calibration, cancel_and_escape_change_nothing)
{
    struct case_t
    {
        const char* what;
        std::function<void(dial_annotation_2d_action_segment_calibration&)> answer;
    };
    // Both answers type 50 first, then send an id_cancel command. One gives the cancel button's
    // handle, like a click; the other gives no control, the form an Escape press takes.
    const case_t cases[] = {
        {"Cancel",
         [](dial_annotation_2d_action_segment_calibration& d) {
             d.edit(calibration_wnd::new_edit)->set_text(L"50");
             auto* cancel = d.control(calibration_wnd::cancel_button);
             platform::send_message(d.handle(), platform::wm::command, platform::make_wparam(platform::id_cancel, 0),
                                    platform::lparam(cancel->handle().value));
         }},
        {"Escape",
         [](dial_annotation_2d_action_segment_calibration& d) {
             d.edit(calibration_wnd::new_edit)->set_text(L"50");
             platform::send_message(d.handle(), platform::wm::command, platform::make_wparam(platform::id_cancel, 0),
                                    platform::lparam(0));
         }},
    };
    for (const case_t& k : cases) {
        c = std::make_shared<calibration_container>(app);
        auto r = box("half.dcm");
        auto follower = box("half1.dcm");
        auto series = opened_series::create();
        series->set_image(r->picture->get_opened_image(), 0, 2);
        series->set_image(follower->picture->get_opened_image(), 1, 2);
        auto a = laid(r, {{20, 10, 220, 10}}, {0});
        const auto before = region_of(r);
        const auto follower_before = region_of(follower);

        execute(k.answer);

        // Comparing pointers shows the region object was not even replaced, let alone changed.
        EXPECT_EQ(region_of(r), before) << k.what << ": the same region, unchanged";
        EXPECT_EQ(region_of(follower), follower_before) << k.what;
        EXPECT_NEAR(before->delta_x, 0.05, 1e-9) << k.what;
        // 200 pixels at 0.05 cm still measure 10 cm.
        EXPECT_NEAR(length_of(r, a), 10.0, 1e-6) << k.what;
        // A cancel still redraws box 0 once and ends the action.
        EXPECT_EQ(c->redraws, std::vector<int>{0}) << k.what;
        EXPECT_EQ(action->active, 0) << k.what;
    }
}

TEST_F(segment_calibration, without_a_segment_no_dialog_opens_and_the_action_finishes)
{
    auto r = box("half.dcm");
    // No segment is flagged, so execute shows no dialog yet still returns 1, redraws and ends.
    laid(r, {{20, 10, 220, 10}}, {});
    EXPECT_EQ(action->execute(c, 0), 1);
    EXPECT_EQ(c->redraws, std::vector<int>{0});
    EXPECT_EQ(action->active, 0);
    EXPECT_FALSE(c->current.lock());
}

TEST_F(segment_calibration, a_length_that_is_not_positive_and_finite_writes_nothing)
{
    auto r = box("half.dcm");
    laid(r, {{20, 10, 220, 10}}, {0});
    const auto before = region_of(r);
    // Zero, negative, infinite and NaN lengths are each refused with 0, and the region object
    // stays the same one. 50 is then accepted and puts a new region object in its place.
    const double lengths[] = {0.0, -5.0, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    for (const double length : lengths) {
        EXPECT_EQ(apply_segment_calibration(c, 0, length), 0) << length;
        EXPECT_EQ(region_of(r), before) << length;
    }
    EXPECT_EQ(apply_segment_calibration(c, 0, 50.0), 1);
    EXPECT_NE(region_of(r), before);
}

TEST_F(segment_calibration, a_replaced_region_is_not_written_over)
{
    auto r = box("half.dcm");
    const auto source = r->picture->get_opened_image();
    const auto stale = region_of(r);
    // Handing in the region last read lets the call go ahead; it swaps in a copy rather than
    // editing that object.
    ASSERT_TRUE(source->set_region_calibration(0, 0.01, 0.01, 3, 3, stale.get()));
    const auto current = region_of(r);
    EXPECT_NE(current, stale) << "a copy replaces the region";
    EXPECT_NEAR(stale->delta_x, 0.05, 1e-9) << "the object handed out stays as it was";
    // Handing in the stale object again fails, since the current region is no longer it, and the
    // current region stays.
    EXPECT_FALSE(source->set_region_calibration(0, 0.02, 0.02, 3, 3, stale.get()));
    EXPECT_EQ(region_of(r), current);
    // half.dcm has a single region, so indexes 1 and -1 are refused.
    EXPECT_FALSE(source->set_region_calibration(1, 0.02, 0.02, 3, 3));
    EXPECT_FALSE(source->set_region_calibration(-1, 0.02, 0.02, 3, 3));
    // After the refused calls, the one accepted calibration of 0.01 is still in place.
    EXPECT_DOUBLE_EQ(region_of(r)->delta_x, 0.01);
}

} // namespace
} // namespace vemi::graphics::testing
