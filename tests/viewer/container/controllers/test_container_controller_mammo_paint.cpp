// A mammography container on screen (offscreen platform): four generated
// views hung in their boxes, each breast against its chest-wall side.  The
// picture is saved in the build folder as "mammo_container.png".
#include "mammo_fixture.h"

#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/drivers/odriver_gdi.h"
#include "graphics/render_target.h"
#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vemi::viewer::testing {
namespace {

int brightness(platform::bitmap& b, int x, int y)
{
    if (!b.lock())
        return -1;
    const std::uint8_t* p = b.bits() + std::ptrdiff_t(y) * b.stride() + std::ptrdiff_t(x) * 4;
    const int sum = p[0] + p[1] + p[2];
    b.unlock();
    return sum / 3;
}

TEST(ContainerControllerMammoPaint, SavesFourViewsHungInTheirBoxes)
{
    if (!have_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    test::temp_folder folder;
    const int width = 480, height = 400;
    controller_world w(width, height, L"MAMMO CONTROLLER");
    auto target = std::make_shared<platform::bitmap>(width, height, platform::pixel_format::bgra32_premultiplied);
    auto driver = graphics::create_gdi_driver(w.app);
    graphics::render_target t;
    t.bitmap = target;
    w.container->set_driver(driver, driver->create_context(t));
    w.container->set_grid(2, 2, 0);

    // Each view a shade of its own, so that a box showing another view's
    // image is seen; arrival order differs from the box order.
    const auto files = write_and_open(
        w, folder.path(),
        {{"lmlo", R"("laterality": "L", "code": ["R-10226", "SRT", "medio-lateral oblique"], "size": 128, "shade": 130)"},
         {"rcc", R"("laterality": "R", "position": "CC", "size": 128, "shade": 250)"},
         {"rmlo", R"("laterality": "R", "position": "MLO", "size": 128, "shade": 160)"},
         {"lcc", R"("laterality": "L", "position": "CC", "size": 128, "shade": 220)"}});
    ASSERT_EQ(files.size(), 4u);
    const auto s = mammo_series(files, 0);
    w.controller->add_series(s, 0, nullptr, 0);
    EXPECT_EQ(w.shown_images(),
              (std::vector<opened_image*>{files[1].get(), files[3].get(), files[2].get(), files[0].get()}));
    w.container->show_page(0, 1);
    w.container->paint();
    ASSERT_TRUE(target->save(std::string(VEMI_BINARY_DIR) + "/mammo_container.png", platform::image_file_type::png));

    // Box order RCC, LCC, RMLO, LMLO with their shades; the right breasts
    // lie against the box's right edge, the left ones against its left edge.
    const int shades[4] = {250, 220, 160, 130};
    const bool right_side[4] = {true, false, true, false};
    for (int box = 0; box < 4; ++box) {
        SCOPED_TRACE(box);
        double x = 0, y = 0, bw = 0, bh = 0;
        w.container->get_box_rect(box, x, y, bw, bh);
        const int cy = int(y + bh / 2);
        const int near_wall = right_side[box] ? int(x + bw) - 6 : int(x) + 6;
        const int far_side = right_side[box] ? int(x) + 6 : int(x + bw) - 6;
        EXPECT_NEAR(brightness(*target, near_wall, cy), shades[box], 12);
        EXPECT_LT(brightness(*target, far_side, cy), 30);
    }
}

} // namespace
} // namespace vemi::viewer::testing
