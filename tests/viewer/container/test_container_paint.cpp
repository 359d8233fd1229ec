#include "container_fixture.h"

#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/drivers/odriver_gdi.h"
#include "graphics/geometry.h"
#include "graphics/render_info.h"
#include "graphics/render_request.h"
#include "graphics/render_target.h"
#include "platform/bitmap.h"
#include "viewer/container/ocontainer_page_slider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <thread>

namespace vemi::viewer::testing {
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

// Fills its whole box with one colour.
class solid_renderer final : public graphics::renderer
{
public:
    solid_renderer(int r, int g, int b) : graphics::renderer(nullptr), m_r(r), m_g(g), m_b(b) {}
    void prepare(graphics::render_request& request) override
    {
        m_w = request.width;
        m_h = request.height;
    }
    void draw(const std::shared_ptr<graphics::driver>& d) override
    {
        graphics::render_info info{nullptr};
        graphics::make_ortho_matrix(info.projection, 0, m_w, 0, m_h, -1, 1);
        graphics::matrix4 local = graphics::identity_matrix4();
        graphics::translate_matrix4(local, {m_w * 0.5 - 0.5, m_h * 0.5 + 0.5, 0}); // whole pixels
        info.multiply_model_matrix(local);
        d->set_color_bytes(m_r, m_g, m_b, 255);
        d->fill_rect(info, m_w, m_h);
    }

private:
    int m_r, m_g, m_b;
    double m_w = 0, m_h = 0;
};

// A container over a bitmap surface of w x h.
struct painted
{
    painted(int w, int h, int renderers) : setup(w, h, 0)
    {
        target = std::make_shared<platform::bitmap>(w, h, platform::pixel_format::bgra32_premultiplied);
        driver = graphics::create_gdi_driver(nullptr);
        graphics::render_target t;
        t.bitmap = target;
        context = driver->create_context(t);
        for (int i = 0; i < renderers; ++i)
            setup.controller->renderers.push_back(
                std::make_shared<solid_renderer>(40 + 20 * i, 200 - 15 * i, 60 + 10 * i));
        setup.container->set_driver(driver, context);
    }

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

    container_setup setup;
    std::shared_ptr<platform::bitmap> target;
    std::shared_ptr<graphics::driver> driver;
    std::shared_ptr<graphics::driver_context> context;
};

const rgb grey{0x40, 0x40, 0x40};
const rgb black{0, 0, 0};
const rgb bar{255, 201, 14};

TEST(ContainerPaint, MarginsAreGreyEmptyBoxesBlackAndRenderersDrawInTheirBoxes)
{
    painted p(101, 100, 1);
    p.setup.container->set_grid(1, 2, 0);
    p.setup.container->paint();
    // Cells of 49 x 98: box 0 at (1, 1), box 1 at (51, 1); one pixel of
    // rounding is left over on the right.
    EXPECT_EQ(p.at(0, 50), grey);   // left margin
    EXPECT_EQ(p.at(50, 50), grey);  // gap between the boxes
    EXPECT_EQ(p.at(10, 0), grey);   // top margin
    EXPECT_EQ(p.at(10, 99), grey);  // bottom margin
    EXPECT_EQ(p.at(25, 50), (rgb{40, 200, 60}));
    EXPECT_EQ(p.at(1, 1), (rgb{40, 200, 60}));
    EXPECT_EQ(p.at(49, 98), (rgb{40, 200, 60}));
    EXPECT_EQ(p.at(75, 50), black); // empty box
    EXPECT_EQ(p.at(99, 50), black); // empty box's last column
    EXPECT_EQ(p.at(100, 50), grey); // right margin: the leftover pixel is split 0 / 1
}

TEST(ContainerPaint, BlackBandsOnlyWhereRoundingLeftThem)
{
    {
        // 3 columns on 102 pixels: cells 32 wide, first box at 2.
        painted p(102, 50, 3);
        p.setup.container->set_grid(1, 3, 0);
        p.setup.container->paint();
        EXPECT_EQ(p.at(0, 25), black);
        EXPECT_EQ(p.at(1, 25), grey);
        EXPECT_EQ(p.at(2, 25), (rgb{40, 200, 60}));
        EXPECT_EQ(p.at(100, 25), grey);
        EXPECT_EQ(p.at(101, 25), black);
    }
    {
        // 1 x 1 on 101 x 100: no leftover, no band.
        painted p(101, 100, 1);
        p.setup.container->show_page(0, 1);
        EXPECT_EQ(p.at(0, 0), grey);
        EXPECT_EQ(p.at(100, 99), grey);
        EXPECT_EQ(p.at(1, 1), (rgb{40, 200, 60}));
        EXPECT_EQ(p.at(99, 98), (rgb{40, 200, 60}));
    }
}

TEST(ContainerPaint, ProgressBarAlongTheTop)
{
    painted p(400, 100, 1);
    p.setup.controller->progress = 0.5;
    p.setup.container->set_show_progress(1);
    p.setup.container->paint();
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(p.at(0, y), bar) << y;
        EXPECT_EQ(p.at(199, y), bar) << y;
        EXPECT_NE(p.at(200, y), bar) << y;
    }
    EXPECT_NE(p.at(100, 3), bar);
}

TEST(ContainerPaint, HookFourteenSkipsABox)
{
    painted p(101, 100, 2);
    p.setup.container->set_grid(1, 2, 0);
    std::vector<std::intptr_t> drawn;
    p.setup.container->set_box_callback(
        14, [&](ocontainer_wnd&, std::intptr_t box, const std::shared_ptr<object>&) { return box == 0 ? 0 : 1; },
        {});
    p.setup.container->set_box_callback(
        15,
        [&](ocontainer_wnd&, std::intptr_t box, const std::shared_ptr<object>&) {
            drawn.push_back(box);
            return 0;
        },
        {});
    p.setup.container->paint();
    EXPECT_EQ(drawn, (std::vector<std::intptr_t>{1}));
    EXPECT_EQ(p.at(25, 50), grey); // box 0 left as cleared
    EXPECT_EQ(p.at(75, 50), (rgb{60, 185, 70}));
}

TEST(ContainerPaint, SavesAThreeByThreePicture)
{
    painted p(600, 450, 12);
    p.setup.container->set_grid(3, 3, 0);
    p.setup.controller->progress = 0.4;
    p.setup.container->set_show_progress(1);
    p.setup.container->place_page_slider(8);
    p.setup.container->get_page_slider()->box_index = 8;
    p.setup.container->paint();
    const auto out = std::filesystem::path(::testing::TempDir()) / "container_3x3.png";
    ASSERT_TRUE(p.target->save(out, platform::image_file_type::png));
    EXPECT_EQ(p.at(0, 1), bar);
    EXPECT_EQ(p.at(239, 1), bar);
    EXPECT_NE(p.at(240, 1), bar);
    // Box 8 holds the slider near its right edge (white track).
    double x = 0, y = 0, w = 0, h = 0;
    p.setup.container->get_box_rect(8, x, y, w, h);
    EXPECT_EQ(p.at(int(x + 10), int(y + h / 2)), (rgb{200, 80, 140}));
}

TEST(ContainerTimers, ProgressWatchEndsOnItsFirstTickWithoutImages)
{
    container_setup s(200, 200, 0);
    s.controller->progress = -1.0;
    s.container->start_progress_watch();
    EXPECT_EQ(s.container->on_progress_tick(), 0);
    EXPECT_EQ(s.controller->preloads, 1);
    EXPECT_EQ(s.container->is_progress_watch_on(), 0);
}

TEST(ContainerTimers, ProgressWatchRunsWhileLoading)
{
    struct tick_case
    {
        double progress;
        int loading;
        int keeps_running;
    };
    const tick_case cases[] = {{0.5, 0, 1}, {1.0, 1, 1}, {1.0, 0, 0}, {-1.0, 0, 0}, {0.999999, 0, 1}};
    for (const auto& c : cases) {
        container_setup s(200, 200, 1);
        s.controller->progress = c.progress;
        s.controller->loading = c.loading;
        s.container->start_progress_watch();
        EXPECT_EQ(s.container->on_progress_tick(), c.keeps_running) << c.progress << " " << c.loading;
    }
}

TEST(ContainerJobs, EveryJobRunsOnceInOrderPerWorker)
{
    container_setup s(200, 200, 0);
    constexpr int workers = 4;
    constexpr int per_worker = 1000;
    std::vector<std::vector<int>> seen(workers);
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; i < per_worker; ++i)
                s.container->post_controller_job([&seen, w, i](ocontainer_wnd&) { seen[std::size_t(w)].push_back(i); });
        });
    // The GUI thread handles one job per message while the workers post.
    int handled = 0;
    while (handled < workers * per_worker) {
        if (s.container->get_pending_job_count() > 0) {
            s.container->on_controller_job_message();
            ++handled;
        } else {
            std::this_thread::yield();
        }
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(s.container->get_pending_job_count(), 0u);
    for (int w = 0; w < workers; ++w) {
        ASSERT_EQ(seen[std::size_t(w)].size(), std::size_t(per_worker));
        for (int i = 0; i < per_worker; ++i)
            ASSERT_EQ(seen[std::size_t(w)][std::size_t(i)], i);
    }
}

TEST(ContainerJobs, AJobIsDroppedWhenItsMessageCannotBePosted)
{
    container_setup s(200, 200, 0);
    s.container->post_succeeds = 0;
    int runs = 0;
    EXPECT_EQ(s.container->post_controller_job([&](ocontainer_wnd&) { ++runs; }), 0);
    EXPECT_EQ(s.container->get_pending_job_count(), 0u);
    s.container->on_controller_job_message();
    EXPECT_EQ(runs, 0);
}

} // namespace
} // namespace vemi::viewer::testing
