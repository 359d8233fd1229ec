#include "viewer_test_support.h"

#include "core/managers/node_base.h"
#include "db/items/records.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/drivers/odriver_gdi.h"
#include "graphics/render_target.h"
#include "platform/bitmap.h"
#include "viewer/page/history_strip.h"
#include "viewer/page/history_tree.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

struct rgb
{
    int r = 0, g = 0, b = 0;
    friend bool operator==(const rgb&, const rgb&) = default;
};

std::ostream& operator<<(std::ostream& out, const rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A strip drawn into a bitmap, the patient of one study with `series`
// series (and a second study without series).
struct strip_fixture
{
    explicit strip_fixture(int series, int width = 300, int height = 600)
    {
        app = std::make_shared<viewer_application>();
        app->theme = new gui_dark_black_theme();
        tree = std::make_unique<history_tree>(app);
        patient = opened_patient::create();
        auto record = db::patient_base::create();
        record->header().id = L"P";
        patient->set_record(record);
        for (int i = 0; i < 2; ++i) {
            auto study = opened_study::create();
            study->set_record(db::study_base::create());
            patient->add_study(study);
            studies.push_back(study);
        }
        for (int i = 0; i < series; ++i) {
            auto s = opened_series::create();
            s->set_record(db::series_base::create());
            s->set_icon_state(1); // requested: the box stays black
            studies[0]->add_series(s);
            this->series.push_back(s);
        }
        tree->add_patients({patient});
        strip = std::make_unique<history_strip>(app, *tree, 1.0);
        driver = graphics::create_gdi_driver(nullptr);
        target = std::make_shared<platform::bitmap>(width, height, platform::pixel_format::bgra32_premultiplied);
        graphics::render_target t;
        t.bitmap = target;
        context = driver->create_context(t);
        strip->set_driver(driver, context);
        strip->set_size(width, height);
    }
    ~strip_fixture() { app->release(); }

    rgb at(int x, int y)
    {
        rgb c;
        if (!target->lock())
            return c;
        const std::uint8_t* p = target->bits() + std::ptrdiff_t(y) * target->stride() + std::ptrdiff_t(x) * 4;
        c = {p[2], p[1], p[0]};
        target->unlock();
        return c;
    }

    std::shared_ptr<viewer_application> app;
    std::unique_ptr<history_tree> tree;
    std::shared_ptr<opened_patient> patient;
    std::vector<std::shared_ptr<opened_study>> studies;
    std::vector<std::shared_ptr<opened_series>> series;
    std::unique_ptr<history_strip> strip;
    std::shared_ptr<graphics::driver> driver;
    std::shared_ptr<platform::bitmap> target;
    std::shared_ptr<graphics::driver_context> context;
};

TEST(history_strip, draws_headers_blocks_marks_and_the_scroll_track)
{
    strip_fixture f(2);
    f.tree->find_series_element(f.series[0].get())->shown_in_active_view = 1;
    f.tree->find_series_element(f.series[1].get())->shown_elsewhere = 1;
    f.strip->redraw();
    f.target->save(std::string(VEMI_BINARY_DIR) + "/history_strip.png", platform::image_file_type::png);

    // Background of the dark theme, the track's first and last columns.
    EXPECT_EQ(f.at(200, 590), (rgb{60, 60, 60}));
    EXPECT_EQ(f.at(0, 300), (rgb{0xE4, 0xE4, 0xE4}));
    EXPECT_EQ(f.at(15, 300), (rgb{0xB1, 0xB1, 0xB1}));
    // The first header: 54 high from y 5, centred at x 150 + 8, 278 wide,
    // grey 77 inside a grey 150 outline.  The driver's filled rectangles
    // may land one pixel right of and below their exact edges: each edge is
    // looked for within that pixel.
    const auto first_row_of = [&](int x, int from, rgb colour) {
        for (int y = from; y < from + 3; ++y)
            if (f.at(x, y) == colour)
                return y;
        return -1;
    };
    const auto first_column_of = [&](int y, int from, rgb colour) {
        for (int x = from; x < from + 3; ++x)
            if (f.at(x, y) == colour)
                return x;
        return -1;
    };
    const rgb outline{150, 150, 150}, filling{77, 77, 77}, yellow{255, 255, 0}, green{0, 200, 0};
    const int top = first_row_of(158, 4, outline);
    EXPECT_TRUE(top == 5 || top == 6) << top;
    EXPECT_EQ(f.at(158, top + 1), filling);
    EXPECT_EQ(f.at(158, top + 53), outline) << "54 high";
    EXPECT_NE(f.at(158, top + 54), outline);
    const int left = first_column_of(30, 18, outline);
    EXPECT_TRUE(left == 19 || left == 20) << left;
    EXPECT_EQ(f.at(left + 1, 30), filling);
    EXPECT_EQ(f.at(left + 277, 30), outline) << "278 wide";
    EXPECT_EQ(f.at(left + 278, 30), (rgb{60, 60, 60}));
    // The block: its top at y 54; the first box 96 square from y 71 in a
    // yellow border (active view), the second 101 lower in green.
    EXPECT_EQ(f.at(158, 119), (rgb{0, 0, 0}));
    const int box_left = first_column_of(119, 108, yellow);
    EXPECT_TRUE(box_left == 109 || box_left == 110) << box_left;
    EXPECT_EQ(f.at(box_left + 1, 119), (rgb{0, 0, 0}));
    EXPECT_EQ(f.at(box_left + 97, 119), yellow) << "98 wide with the border";
    const int box_top = first_row_of(158, 69, yellow);
    EXPECT_TRUE(box_top == 70 || box_top == 71) << box_top;
    EXPECT_EQ(f.at(box_left, 220), green);
    // The pointer of the block's top-right picture (26 x 12, centred at
    // x 297 - 13, y 54 + 6): its row 1 holds "OO" at columns 8 and 9 over
    // the header, which shows through the transparent pixels around it.
    EXPECT_EQ(f.at(271 + 8, 55), outline);
    EXPECT_EQ(f.at(271 + 9, 55), outline);
    EXPECT_EQ(f.at(271 + 7, 55), filling);
    EXPECT_EQ(f.at(271 + 10, 55), filling);
    // Its row 4: "O", six "F", "O" from column 5.
    EXPECT_EQ(f.at(271 + 5, 58), outline);
    EXPECT_EQ(f.at(271 + 6, 58), filling);
    EXPECT_EQ(f.at(271 + 12, 58), outline);
    EXPECT_EQ(f.at(158, 220), (rgb{0, 0, 0}));
    // Between the boxes: the block's fill.
    EXPECT_EQ(f.at(158, 169), (rgb{77, 77, 77}));
}

TEST(history_strip, hit_test_locate_fold_and_scroll)
{
    strip_fixture f(6, 300, 400);
    f.strip->redraw();
    const double bh = 5 * 6 + 5 + 96 * 6;
    // Header 54, block (+5, -16 - bh), gap 5, second header, its empty block
    // (5 high), gap, bottom margin 20.
    const double expected = 54 - 5 + 16 + bh + 5 + 54 - 5 + 16 + 5 + 5 + 20;
    EXPECT_DOUBLE_EQ(f.strip->content_height, expected);
    EXPECT_DOUBLE_EQ(f.strip->scroll, 200);

    const auto header = f.strip->hit_test(158, 30);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->study(), f.studies[0]);
    const auto box = f.strip->hit_test(158, 119);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->series(), f.series[0]);
    EXPECT_EQ(f.strip->hit_test(158, 169), nullptr) << "between boxes";
    EXPECT_EQ(f.strip->hit_test(8, 30), nullptr) << "the track";

    graphics::point2 position, size;
    ASSERT_TRUE(f.strip->locate(f.series[1], position, size));
    EXPECT_DOUBLE_EQ(position.x, 8);
    EXPECT_DOUBLE_EQ(position.y, 200 - 5 - 54 + 5 - 17 - 101 - 48);
    EXPECT_DOUBLE_EQ(size.x, 98);
    EXPECT_FALSE(f.strip->locate(opened_series::create(), position, size));

    // The thumb: never shorter than 30; T^2 / C otherwise.
    const double track = 400 - 10;
    EXPECT_DOUBLE_EQ(f.strip->get_thumb_length(), std::max(30.0, track * track / expected));
    // A notch forward never goes above the start; backwards stops at the end.
    f.strip->on_wheel(120);
    EXPECT_DOUBLE_EQ(f.strip->scroll, 200);
    for (int i = 0; i < 20; ++i)
        f.strip->on_wheel(-120);
    EXPECT_DOUBLE_EQ(f.strip->scroll, expected - 200);
    // A press inside the track outside the thumb does nothing.
    f.strip->on_wheel(1200);
    EXPECT_EQ(f.strip->on_button_down(8, 395), nullptr);
    EXPECT_EQ(f.strip->dragging_thumb, 0);
    // Dragging the thumb by its gap scrolls the whole extra height.
    const double length = f.strip->get_thumb_length();
    EXPECT_EQ(f.strip->on_button_down(8, 200 - f.strip->thumb_y), nullptr);
    ASSERT_EQ(f.strip->dragging_thumb, 1);
    f.strip->on_mouse_move(200 - f.strip->thumb_y + (track - length));
    EXPECT_DOUBLE_EQ(f.strip->scroll, expected - 200);
    f.strip->on_button_up();

    // Folding the first study hides its block.
    f.strip->on_wheel(10000);
    f.strip->on_double_click(158, 30);
    EXPECT_EQ(f.tree->find_study_element(f.studies[0].get())->expanded, 0);
    EXPECT_EQ(f.strip->hit_test(158, 119), nullptr);
    f.strip->on_double_click(158, 30);
    EXPECT_EQ(f.tree->find_study_element(f.studies[0].get())->expanded, 1);
}

} // namespace
} // namespace vemi::test
