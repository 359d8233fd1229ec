#include "paint_fixture.h"

#include "graphics/container_toolbar.h"
#include "graphics/containers/container_synchro_item.h"
#include "viewer/container/container_toolbar_sync_item.h"
#include "viewer/container/ocontainer_page_slider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <thread>

namespace vemi::viewer::testing {
namespace {

// c over `under` at alpha a (0..255), as the driver blends.
rgb over(rgb c, int a, rgb under)
{
    auto mix = [a](int top, int bottom) { return bottom + (top - bottom) * a / 255; };
    return {mix(c.r, under.r), mix(c.g, under.g), mix(c.b, under.b)};
}

bool near(rgb a, rgb b)
{
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

// The face colour of the sync icons: green, amber while the entry waits.
rgb sync_face(int icon) { return icon >= 4 ? rgb{205, 145, 30} : rgb{40, 140, 70}; }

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
    p.setup.container->start_progress_watch();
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
    // Images 3, 7 and 11 hold annotations: marks on the slider's track.
    int index = 0;
    for (auto& r : p.setup.controller->renderers) {
        if (index == 3 || index == 7 || index == 11)
            r = std::make_shared<solid_renderer>(40 + 20 * index, 200 - 15 * index, 60 + 10 * index, 1);
        ++index;
    }
    p.setup.container->set_grid(3, 3, 0);
    p.setup.controller->progress = 0.4;
    p.setup.container->start_progress_watch();
    p.setup.container->place_page_slider(8);
    p.setup.container->get_page_slider()->box_index = 8;
    auto group = std::make_shared<graphics::container_synchro_item>(nullptr, L"group");
    group->set_mode(3);
    p.setup.container->set_synchro_item(group);
    group->add_container(p.setup.container, 1, 1, 0, nullptr, 0.0);
    p.setup.container->get_toolbar()->visible = 1;
    p.setup.container->get_toolbar()->enabled = 1;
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
    EXPECT_EQ(p.setup.container->get_page_slider()->marks, (std::vector<double>{3, 7, 11}));
    // The sync icon at the top right.
    EXPECT_TRUE(near(p.at(600 - 24 + 3, 6), sync_face(2))) << p.at(600 - 24 + 3, 6);
}

// White pixels (the slider's track and thumb) in the columns x0..x1 of the
// rows y0..y1.
int white_in(painted& p, int x0, int x1, int y0, int y1)
{
    int n = 0;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            const rgb c = p.at(x, y);
            n += c.r >= 250 && c.g >= 250 && c.b >= 250 ? 1 : 0;
        }
    return n;
}

// The columns around the slider's track in a box: 5 pixels from its right
// edge plus half the slider's 15-pixel thickness.
struct track_columns
{
    int x0, x1, y0, y1;
};

track_columns slider_place(painted& p, int box)
{
    double x = 0, y = 0, w = 0, h = 0;
    p.setup.container->get_box_rect(box, x, y, w, h);
    const int centre = int(x + w - 12.5);
    return {centre - 8, centre + 8, int(y + h / 4), int(y + h * 3 / 4)};
}

TEST(ContainerPaint, ThePageSliderIsPlacedAgainForEveryPaint)
{
    painted p(400, 400, 12);
    p.setup.container->set_grid(2, 2, 0);
    p.setup.container->place_page_slider(0);
    p.setup.container->get_page_slider()->box_index = 0;
    p.setup.container->paint();
    const track_columns small = slider_place(p, 0);
    EXPECT_GT(white_in(p, small.x0, small.x1, small.y0, small.y1), 20) << "no slider at box 0's right edge";
    // One box now: the slider stands at the new box's right edge, not where
    // the old box ended (the middle of the new one).
    p.setup.container->set_grid(1, 1, 0);
    p.setup.container->paint();
    const track_columns big = slider_place(p, 0);
    EXPECT_GT(white_in(p, big.x0, big.x1, big.y0, big.y1), 20) << "no slider at the new box's right edge";
    EXPECT_EQ(white_in(p, small.x0, small.x1, 0, 399), 0) << "the slider still stands where box 0 used to end";
}

TEST(ContainerPaint, NoPageSliderOverASeriesOfOnePage)
{
    // A slider left over from a series of many pages, with its old range.
    painted p(300, 300, 1);
    p.setup.container->set_grid(1, 1, 0);
    auto slider = p.setup.container->get_page_slider();
    slider->box_index = 0;
    slider->set_range(0, 119);
    slider->set_value(60, 0);
    p.setup.container->paint();
    EXPECT_EQ(white_in(p, 0, 299, 0, 299), 0) << "a slider over a single page";
}

TEST(ContainerPaint, TheRubberBandIsDrawnOverItsBox)
{
    // 1 x 1 on 102 x 102: the box is 100 x 100 at (1, 1).
    painted p(102, 102, 1);
    p.setup.container->set_rubber_band(0, 10, 20, 6, 4);
    p.setup.container->paint();
    const rgb image{40, 200, 60};
    const rgb band = over({255, 255, 255}, 100, image);
    // Centre (10, 20) in the box, y down (drawn at (10, 79) with y up):
    // columns 7..12 and rows 18..21 of the box.
    for (int y = 18; y < 22; ++y)
        for (int x = 7; x < 13; ++x)
            EXPECT_TRUE(near(p.at(1 + x, 1 + y), band)) << x << " " << y << " " << p.at(1 + x, 1 + y);
    EXPECT_EQ(p.at(1 + 6, 1 + 20), image);
    EXPECT_EQ(p.at(1 + 13, 1 + 20), image);
    EXPECT_EQ(p.at(1 + 10, 1 + 17), image);
    EXPECT_EQ(p.at(1 + 10, 1 + 22), image);

    p.setup.container->set_rubber_band(-1, 10, 20, 6, 4);
    p.setup.container->paint();
    EXPECT_EQ(p.at(1 + 10, 1 + 20), image);
}

TEST(ContainerPaint, TheDropHighlightCoversTheBoxes)
{
    painted p(101, 100, 2);
    p.setup.container->set_grid(1, 2, 0);
    int marker = 0;
    const std::uint32_t colour = 0x800000FF; // red at half opacity
    p.setup.container->set_drop_highlight(&marker, &colour, 0);
    std::uint32_t read = 0;
    EXPECT_EQ(p.setup.container->get_drop_highlight(&read), &marker);
    EXPECT_EQ(read, colour);
    p.setup.container->paint();
    EXPECT_TRUE(near(p.at(25, 50), over({255, 0, 0}, 128, {40, 200, 60}))) << p.at(25, 50);
    EXPECT_TRUE(near(p.at(75, 50), over({255, 0, 0}, 128, {60, 185, 70}))) << p.at(75, 50);
    EXPECT_EQ(p.at(50, 50), grey); // the gap is not covered

    // Activating the container clears it.
    p.setup.container->activate();
    EXPECT_EQ(p.setup.container->get_drop_highlight(nullptr), nullptr);
    p.setup.container->paint();
    EXPECT_EQ(p.at(25, 50), (rgb{40, 200, 60}));
}

TEST(ContainerPaint, TheToolbarIsDrawnOnlyWithBothDisplayFlags)
{
    painted p(200, 120, 1);
    auto group = std::make_shared<graphics::container_synchro_item>(nullptr, L"group");
    group->set_mode(3);
    p.setup.container->set_synchro_item(group);
    group->add_container(p.setup.container, 1, 1, 0, nullptr, 0.0);
    auto toolbar = p.setup.container->get_toolbar();
    auto sync = std::dynamic_pointer_cast<container_toolbar_sync_item>(toolbar->find_item(L"SYNC"));
    ASSERT_TRUE(sync);
    const int icon = sync->get_icon_index();
    ASSERT_EQ(icon, 2);
    // The right group ends 4 pixels from the right edge; the bar hangs 3
    // pixels from the top: the 20 x 20 icon covers (176..195, 3..22).
    const int ix = 176 + 3, iy = 3 + 3;
    for (const auto& [visible, enabled] : {std::pair{1, 0}, std::pair{0, 1}}) {
        toolbar->visible = visible;
        toolbar->enabled = enabled;
        p.setup.container->paint();
        EXPECT_EQ(p.at(ix, iy), (rgb{40, 200, 60})) << visible << enabled;
    }
    toolbar->visible = toolbar->enabled = 1;
    p.setup.container->paint();
    EXPECT_TRUE(sync->get_icons().get(icon));
    EXPECT_TRUE(near(p.at(ix, iy), sync_face(icon))) << p.at(ix, iy);
    EXPECT_EQ(p.at(174, iy), (rgb{40, 200, 60}));
    // The close item stays hidden outside a split view layout.
    EXPECT_EQ(toolbar->find_item(L"CLOSE")->visible, 0);
    EXPECT_EQ(p.at(4 + 3, iy), (rgb{40, 200, 60}));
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
