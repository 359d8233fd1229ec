// The 2D view window on screen (offscreen platform): the container draws
// the image boxes into the view's dialog, grey margins around a black empty
// box, and the series' image fitted in its box.  The pictures are saved
// beside the test output.

#include "view2d_test_files.h"
#include "support/message_pump.h"
#include "support/temp_folder.h"

#include "db/preferences/color_lut_base.h"
#include "db/preferences/preference_set_base.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "gui/mfc_dialog.h"
#include "platform/bitmap.h"
#include "platform/message.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "viewer/container/dial_container.h"
#include "viewer/container/ocontainer_wnd_mfc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace {

using namespace vemi;
using namespace vemi::view2d_testing;
using namespace std::chrono_literals;

struct painted_colour
{
    int r = 0, g = 0, b = 0;
    friend bool operator==(const painted_colour&, const painted_colour&) = default;
    int sum() const { return r + g + b; }
};

std::ostream& operator<<(std::ostream& out, const painted_colour& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

painted_colour at(platform::bitmap& b, int x, int y)
{
    painted_colour c;
    if (!b.lock())
        return c;
    const int bytes = b.format() == platform::pixel_format::bgr24 ? 3 : 4;
    const std::uint8_t* p = b.bits() + std::ptrdiff_t(y) * b.stride() + std::ptrdiff_t(x) * bytes;
    c = {p[2], p[1], p[0]};
    b.unlock();
    return c;
}

// The view's dialog after a paint, saved as `name`.
platform::bitmap painted(const std::shared_ptr<view_type_2D_wnd>& view, const char* name)
{
    vemi::testing::pump_for(30ms);
    view->paint();
    platform::bitmap shot = view->get_dialog()->grab_client();
    shot.save(std::filesystem::path(::testing::TempDir()) / name, platform::image_file_type::png);
    return shot;
}

const painted_colour grey{0x40, 0x40, 0x40};
const painted_colour black{0, 0, 0};

TEST(view_type_2D_wnd_paint, an_empty_view_is_one_black_box_in_grey_margins)
{
    view_world w;
    w.owner->show(true, false);
    const auto view = w.make_view(L"L1");
    ASSERT_TRUE(view && view->get_dialog());
    view->set_position(0, 0, 200, 150);
    platform::bitmap shot = painted(view, "view2d_empty.png");
    ASSERT_EQ(shot.width(), 200);
    EXPECT_EQ(at(shot, 0, 75), grey);
    EXPECT_EQ(at(shot, 100, 0), grey);
    EXPECT_EQ(at(shot, 199, 75), grey);
    EXPECT_EQ(at(shot, 100, 75), black);
    EXPECT_EQ(at(shot, 2, 2), black);
}

TEST(view_type_2D_wnd_paint, the_image_of_a_series_fills_its_box_darker_to_brighter)
{
    test::temp_folder folder;
    view_world w;
    w.owner->show(true, false);
    const auto view = w.make_view(L"L1");
    ASSERT_TRUE(view && view->get_dialog());
    view->set_position(0, 0, 240, 240);
    const auto series = make_file_series(w, folder.path(), {"CT", "CT"}, 16);
    ASSERT_TRUE(series);
    view->show_series({series});
    const auto container = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(view->get_active_container());
    ASSERT_TRUE(container);
    container->set_grid(1, 2, 0);
    platform::bitmap shot = painted(view, "view2d_two_images.png");
    ASSERT_EQ(shot.width(), 240);
    // Box 0 on the left, box 1 on the right, each square image fitted in
    // its 118 x 238 box: the ramp runs dark at its top left to bright at its
    // bottom right.
    double x = 0, y = 0, bw = 0, bh = 0;
    for (int box = 0; box < 2; ++box) {
        SCOPED_TRACE(box);
        container->get_box_rect(box, x, y, bw, bh);
        const int cx = int(x + bw / 2), cy = int(y + bh / 2);
        const int half = int(bw / 2) - 12;
        const painted_colour dark = at(shot, cx - half, cy - half);
        const painted_colour middle = at(shot, cx, cy);
        const painted_colour bright = at(shot, cx + half, cy + half);
        EXPECT_LT(dark.sum(), middle.sum());
        EXPECT_LT(middle.sum(), bright.sum());
        EXPECT_EQ(middle.r, middle.g) << "a grey picture";
        // Above and below the fitted square the box stays black.
        EXPECT_EQ(at(shot, cx, int(y) + 3), black);
    }
    // The margin and the gap between the boxes.
    container->get_box_rect(0, x, y, bw, bh);
    EXPECT_EQ(at(shot, 0, 120), grey);
    EXPECT_EQ(at(shot, int(x + bw), 120), grey);
    EXPECT_NE(at(shot, int(x + bw) + 1, 120), grey);
    view->clear();
}

// A colour LUT of the user's set on the image, then deleted in the
// preferences: the announcement of the deleted item (event 102) takes the
// colours off the picture at once, while a change of a LUT still listed
// keeps them.
TEST(view_type_2D_wnd_paint, a_deleted_colour_lut_leaves_the_picture_at_once)
{
    test::temp_folder folder;
    view_world w;
    w.owner->show(true, false);
    w.app->user_set = db::preference_set_base<wchar_t>::create();
    const auto view = w.make_view(L"L1");
    ASSERT_TRUE(view && view->get_dialog());
    view->set_position(0, 0, 200, 200);
    const auto series = make_file_series(w, folder.path(), {"CT"}, 16);
    ASSERT_TRUE(series);
    view->show_series({series});
    const auto container = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(view->get_active_container());
    ASSERT_TRUE(container);
    container->set_grid(1, 1, 0);

    const auto red = db::ocolor_lut_base_1_0_0_0<wchar_t>::create(L"CL", L"1.0.0.0", L"PREF1", L"Red");
    red->set_point(255, 255, 0, 0, true);
    w.app->user_set->groups[L"CL"].push_back(red);
    viewer::ocontainer_wnd::renderer_ptr r;
    container->get_box_renderer(r, 0);
    ASSERT_TRUE(r && r->get_main_image());
    r->get_main_image()->set_color_lut(red);
    double x = 0, y = 0, bw = 0, bh = 0;
    container->get_box_rect(0, x, y, bw, bh);
    const int cx = int(x + bw / 2) + 20, cy = int(y + bh / 2) + 20;
    const auto announce = [&] {
        w.app->broadcast(102, reinterpret_cast<std::intptr_t>(static_cast<db::item_base<wchar_t>*>(red.get())), 0);
    };

    platform::bitmap shot = painted(view, "view2d_colour_lut.png");
    const painted_colour coloured = at(shot, cx, cy);
    EXPECT_GT(coloured.r, 40) << coloured;
    EXPECT_EQ(coloured.g, 0) << coloured;
    announce(); // a change of the listed LUT
    shot = painted(view, "view2d_colour_lut_changed.png");
    EXPECT_EQ(at(shot, cx, cy), coloured);

    // The toolbar's "CL:" box hears of the change of the container.
    int container_changes = 0;
    w.app->add_listener(2822, &container_changes,
                        [](std::shared_ptr<application>&, int, void* data, std::intptr_t, std::intptr_t) {
                            ++*static_cast<int*>(data);
                            return 0;
                        });
    w.app->user_set->groups[L"CL"].clear(); // deleted in the preferences
    announce();
    EXPECT_EQ(container_changes, 1);
    w.app->remove_listener(2822, &container_changes);
    EXPECT_FALSE(r->get_main_image()->get_color_lut()) << "the image dropped the deleted LUT";
    shot = painted(view, "view2d_colour_lut_deleted.png");
    const painted_colour grey_now = at(shot, cx, cy);
    EXPECT_EQ(grey_now.r, grey_now.g) << grey_now;
    EXPECT_EQ(grey_now.g, grey_now.b) << grey_now;
    EXPECT_GT(grey_now.g, 40) << grey_now;
    view->clear();
}

// The container of a view lives in a child window of its own that follows
// the view's size, so that mouse, wheel and key messages reach it: a wheel
// notch over it turns its page, and the view's picture shows the new image.
TEST(view_type_2D_wnd_paint, the_container_has_a_window_of_its_own_that_takes_the_wheel)
{
    test::temp_folder folder;
    view_world w;
    w.owner->show(true, false);
    const auto view = w.make_view(L"L1");
    ASSERT_TRUE(view && view->get_dialog());
    view->set_position(0, 0, 200, 150);
    const auto container = std::dynamic_pointer_cast<viewer::ocontainer_wnd_mfc>(view->get_active_container());
    ASSERT_TRUE(container);
    auto* own = container->get_container_dialog();
    ASSERT_TRUE(own && own->is_window());
    EXPECT_EQ(platform::get_parent(own->handle()), view->get_dialog()->handle());
    platform::rect r = own->client_rect();
    EXPECT_EQ(r.width(), 200);
    EXPECT_EQ(r.height(), 150);
    view->set_position(0, 0, 260, 180);
    r = own->client_rect();
    EXPECT_EQ(r.width(), 260) << "the container's window follows the view";
    EXPECT_EQ(r.height(), 180);

    const auto series = make_file_series(w, folder.path(), {"CT", "CT", "CT"}, 16);
    ASSERT_TRUE(series);
    view->show_series({series});
    vemi::testing::pump_for(30ms);
    ASSERT_EQ(container->get_current_page(), 0);
    // One notch towards the user: the next image.
    platform::send(own->handle(), platform::wm::mouse_wheel, platform::wparam(std::uint16_t(-platform::wheel_delta)) << 16,
                   platform::make_lparam(100, 90));
    vemi::testing::pump_for(30ms);
    EXPECT_EQ(container->get_current_page(), 1);
    view->clear();
}

} // namespace
