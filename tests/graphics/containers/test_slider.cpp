// The slider item: thumb geometry, drawing (read back from a driver that
// logs its calls), comparison and cloning.

#include "call_driver.h"

#include "graphics/containers/slider.h"
#include "graphics/render_info.h"

#include <gtest/gtest.h>

namespace vemi::graphics {
namespace {

using testing::call_driver;

// The thumb rectangle as centre x, centre y, width and height, copied into a vector so whole
// rectangles compare in one assertion.
std::vector<double> thumb_of(const slider& s)
{
    double r[4];
    s.get_thumb_rect(r);
    return {r[0], r[1], r[2], r[3]};
}

TEST(slider, a_new_slider_has_the_default_range_and_a_10_long_thumb)
{
    auto s = slider::create(L"pages");
    // Default range 1..362 at value 300.
    EXPECT_EQ(s->get_type_id(), 3);
    EXPECT_EQ(s->minimum, 1.0);
    EXPECT_EQ(s->maximum, 362.0);
    EXPECT_EQ(s->value, 300.0);
    EXPECT_EQ(s->pressed, 0);
    const auto r = thumb_of(*s);
    EXPECT_EQ(r[3], 10.0);
    EXPECT_EQ(r[2], 30.0);
    // The thumb is 10 long here. Its centre moves over the 200-long track minus its own length:
    // (300 − 1) × 190 / 361 − 100 + 5.
    EXPECT_DOUBLE_EQ(r[1], 299.0 * 190.0 / 361.0 - 100.0 + 5.0);
}

TEST(slider, thumb_rectangles)
{
    struct row
    {
        const char* name;
        double minimum, maximum, value;
        int visible, orientation;
        std::vector<double> expected;
    };
    // On 0..3 the thumb is 50 long and its centre moves over 150, so value v gives y = −75 + 50 v,
    // for example −25 at 1. An empty range, a reversed range, a hidden slider and orientation 0
    // all give an all-zero rectangle.
    const row rows[] = {
        {"0..3 at 0", 0, 3, 0, 1, 1, {0, -75, 30, 50}},
        {"0..3 at 3", 0, 3, 3, 1, 1, {0, 75, 30, 50}},
        {"0..3 at 1", 0, 3, 1, 1, 1, {0, -25, 30, 50}},
        {"1..1", 1, 1, 1, 1, 1, {0, 0, 0, 0}},
        {"reversed range", 3, 0, 1, 1, 1, {0, 0, 0, 0}},
        {"hidden", 0, 3, 1, 0, 1, {0, 0, 0, 0}},
        {"horizontal", 0, 3, 1, 1, 0, {0, 0, 0, 0}},
    };
    for (const row& r : rows) {
        auto s = slider::create(L"s");
        s->set_range(r.minimum, r.maximum);
        s->set_value(r.value, 1);
        s->visible = r.visible;
        s->orientation = r.orientation;
        EXPECT_EQ(thumb_of(*s), r.expected) << r.name;
    }
}

struct drawn
{
    std::vector<testing::logged_call> calls;
};

// Renders into a driver that logs every call and returns the log in call order.
drawn draw(slider& s)
{
    auto d = std::make_shared<call_driver>();
    render_info info(nullptr);
    s.render(d, info);
    return {d->calls};
}

// Value 1 on 0..3 puts the thumb between y −50 and 0. The tracks run from −100 up to the thumb's
// bottom and from its top to 100. The marks come last, mirrored: mark 0 is drawn at 75 and mark 2
// at −25, where the thumb would sit for values 3 and 1.
TEST(slider, draws_the_thumb_the_tracks_off_their_ends_and_reversed_marks)
{
    auto s = slider::create(L"s");
    s->set_range(0, 3);
    s->set_value(1, 0);
    s->marks = {0, 2};
    const auto out = draw(*s);
    ASSERT_EQ(out.calls.size(), 7u);
    EXPECT_EQ(out.calls[0].what, "line_width");
    EXPECT_EQ(out.calls[0].values, (std::vector<double>{1.0}));
    EXPECT_EQ(out.calls[1].what, "rect");
    EXPECT_EQ(out.calls[1].values, (std::vector<double>{-15, -50, 15, 0}));
    EXPECT_EQ(out.calls[2].what, "line");
    EXPECT_EQ(out.calls[2].values, (std::vector<double>{0, -100, 0, -50}));
    EXPECT_EQ(out.calls[3].what, "line");
    EXPECT_EQ(out.calls[3].values, (std::vector<double>{0, 0, 0, 100}));
    EXPECT_EQ(out.calls[4].what, "point_size");
    EXPECT_EQ(out.calls[4].values, (std::vector<double>{5.0}));
    // Only the coordinates of the two mark calls are checked, not their kind.
    EXPECT_EQ(out.calls[5].values, (std::vector<double>{0, 75}));
    EXPECT_EQ(out.calls[6].values, (std::vector<double>{0, -25}));
}

TEST(slider, no_track_below_at_the_minimum_nor_above_at_the_maximum)
{
    auto s = slider::create(L"s");
    s->set_range(0, 3);
    s->set_value(0, 0);
    auto lines = [](const drawn& d) {
        std::vector<std::vector<double>> out;
        for (const auto& c : d.calls)
            if (c.what == "line")
                out.push_back(c.values);
        return out;
    };
    // At the minimum the thumb covers −100 to −50, so only the track above it is drawn. At the
    // maximum only the track below it is drawn.
    EXPECT_EQ(lines(draw(*s)), (std::vector<std::vector<double>>{{0, -50, 0, 100}}));
    s->set_value(3, 0);
    EXPECT_EQ(lines(draw(*s)), (std::vector<std::vector<double>>{{0, -100, 0, 50}}));
}

TEST(slider, an_empty_range_draws_nothing_but_a_hidden_one_still_draws_its_tracks)
{
    auto s = slider::create(L"s");
    s->set_range(1, 1);
    EXPECT_TRUE(draw(*s).calls.empty());
    // Hidden: the thumb rectangle is empty, the rest is drawn from it.
    auto h = slider::create(L"h");
    h->set_range(0, 3);
    h->set_value(1, 0);
    h->visible = 0;
    // A hidden slider's thumb rectangle is empty (see thumb_rectangles), yet it still makes
    // drawing calls.
    EXPECT_FALSE(draw(*h).calls.empty());
}

TEST(slider, equality_and_a_clone_that_keeps_the_constructor_range)
{
    auto a = slider::create(L"s");
    auto b = slider::create(L"s");
    EXPECT_EQ(a->equals(b), 1);
    b->marks = {1};
    // The marks take part in equality, and so does the value.
    EXPECT_EQ(a->equals(b), 0);
    b->marks.clear();
    b->set_value(4, 0);
    EXPECT_EQ(a->equals(b), 0);

    a->set_range(0, 3);
    a->translation = {5, 6, 0};
    // The clone keeps the name and translation, but its range is back to the constructor's 1..362,
    // so it no longer equals a, which was set to 0..3.
    auto copy = std::dynamic_pointer_cast<slider>(a->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get_name(), L"s");
    EXPECT_EQ(copy->translation.x, 5);
    EXPECT_EQ(copy->minimum, 1.0);
    EXPECT_EQ(copy->maximum, 362.0);
    EXPECT_EQ(a->equals(copy), 0);
}

} // namespace
} // namespace vemi::graphics
