#include "mammo_fixture.h"
#include "preload_fixture.h"

#include "dicom/image/dicom_image.h"

#include <gtest/gtest.h>

#include <sched.h>

namespace vemi::viewer::testing {
namespace {

using images = std::vector<std::shared_ptr<opened_image>>;

struct size_case
{
    int columns;
    int rows;
    int pixel_bytes; // -1: as the size needs
    bool decoded;
};

std::ostream& operator<<(std::ostream& out, const size_case& c)
{
    return out << c.columns << " x " << c.rows << " (" << c.pixel_bytes << " bytes)";
}

class PreloadSize : public ::testing::TestWithParam<size_case>
{
};

// The first image is in the container's only box; the second is decoded
// ahead when its size allows, and counts as prepared either way.
TEST_P(PreloadSize, DecodesWithinTheLimitAndPreparesEveryImage)
{
    const size_case c = GetParam();
    preload_world w;
    auto s = preload_world::series({w.image(4, 4), w.image(c.columns, c.rows, 0, c.pixel_bytes)});
    w.controller->add_series(s, 0, nullptr, 0);
    EXPECT_EQ(w.deliver_all(), 1);
    EXPECT_EQ(w.prepared_flags(), (std::vector<int>{0, 1}));
    int state = -1;
    const auto data = w.frame_0(1, &state);
    EXPECT_EQ(data != nullptr, c.decoded);
    EXPECT_EQ(state, c.decoded ? 0 : 1);
    if (data) {
        std::int32_t width = 0, height = 0;
        data->get_size(&width, &height);
        EXPECT_EQ(width, c.columns);
        EXPECT_EQ(height, c.rows);
    }
    // The boxed one was left to its box, which counted it when it drew.
    EXPECT_EQ(w.controller->find_series_entry(s)->images_received, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PreloadSize,
    ::testing::Values(size_case{1920, 1080, -1, true}, size_case{1921, 1080, -1, false},
                      size_case{1920, 1081, -1, false}, size_case{0, 16, -1, false}, size_case{16, 0, -1, false},
                      size_case{-1, 16, 0, false}, size_case{16, -1, 0, false},
                      // Corrupt pixels: far fewer bytes than the size needs.
                      size_case{64, 64, 10, false}));

// A mammography container decodes ahead up to 1024 x 1024: on a 1 x 1
// grid the right CC view is in the box, the three others are decoded ahead
// when their size allows, and every one of them counts as prepared.
TEST(ContainerPreload, MammographyDecodesUpTo1024Square)
{
    preload_world w(100, 100, L"MAMMO CONTROLLER");
    ASSERT_TRUE(mammo_of(w));
    w.container->set_grid(1, 1, 0);
    const auto view = [&](int columns, int rows, const char* laterality, const char* position) {
        return w.image(columns, rows, 0, -1,
                       {{DCM_Modality, "MG"}, {DCM_ImageLaterality, laterality}, {DCM_ViewPosition, position}});
    };
    const auto s = mammo_series({view(4, 4, "R", "CC"), view(1024, 1024, "L", "CC"), view(1025, 1024, "R", "MLO"),
                                 view(1024, 1025, "L", "MLO")},
                                0);
    w.controller->add_series(s, 0, nullptr, 0);
    ASSERT_EQ(w.controller->get_renderers()->size(), 4u);
    ASSERT_EQ(w.controller->get_preload_thread() != nullptr, true);
    EXPECT_EQ(w.deliver_all(), 3);
    EXPECT_EQ(w.prepared_flags(), (std::vector<int>{0, 1, 1, 1}));
    int state = -1;
    const auto decoded = w.frame_0(1, &state);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(state, 0);
    std::int32_t width = 0, height = 0;
    decoded->get_size(&width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 1024);
    for (const int index : {2, 3}) {
        state = -1;
        EXPECT_EQ(w.frame_0(index, &state), nullptr) << index;
        EXPECT_EQ(state, 1) << index;
    }
    // The same 1025-wide image is within a 2D container's limits.
    preload_world flat;
    const auto t = preload_world::series({flat.image(4, 4), flat.image(1025, 1024)});
    flat.controller->add_series(t, 0, nullptr, 0);
    EXPECT_EQ(flat.deliver_all(), 1);
    EXPECT_NE(flat.frame_0(1), nullptr);
}

TEST(ContainerPreload, CorruptPixelsDoNotStopTheChain)
{
    preload_world w;
    auto s = preload_world::series({w.image(4, 4), w.image(64, 64, 0, 10), w.image(8, 8)});
    w.controller->add_series(s, 0, nullptr, 0);
    EXPECT_EQ(w.preparation_order(), (std::vector<int>{1, 2}));
    EXPECT_EQ(w.frame_0(1), nullptr);
    EXPECT_NE(w.frame_0(2), nullptr);
    EXPECT_EQ(w.controller->find_series_entry(s)->images_received, 3);
}

// The same contracts on one worker and on several.
class PreloadWorkers : public ::testing::TestWithParam<int>
{
};

TEST_P(PreloadWorkers, OrderRunsFromTheListStartWhateverThePage)
{
    const int workers = GetParam();
    preload_world w; // 1 x 1
    w.pin_preload_workers(workers);
    // Still downloading when added: nothing to preload yet.
    images list;
    for (int i = 0; i < 5; ++i)
        list.push_back(w.image(4, 4, 8));
    auto s = preload_world::series(list);
    w.controller->add_series(s, 0, nullptr, 0);
    EXPECT_FALSE(w.controller->get_preload_thread());
    w.container->show_page(4, 0);
    for (const auto& i : list)
        i->set_status(operation_result{0, 0, {}});
    EXPECT_EQ(w.controller->preload_next(), 1);
    // One request per worker; a further one waits for a result.
    EXPECT_EQ(w.controller->get_preload_in_flight(), std::min(workers, 4));
    EXPECT_EQ(w.controller->preload_next(), 0);
    EXPECT_EQ(w.controller->get_preload_thread()->get_queue_size() <= std::size_t(workers), true);
    EXPECT_LE(w.controller->get_preload_thread()->get_worker_count(), workers);
    EXPECT_EQ(w.preparation_order(), (std::vector<int>{0, 1, 2, 3}));
    // The last one is in the box: left to it.
    EXPECT_EQ(w.controller->preload_next(), 0);
}

TEST(ContainerPreload, HiddenRenderersComeLastInListOrder)
{
    preload_world w;
    images list;
    for (int i = 0; i < 5; ++i)
        list.push_back(w.image(4, 4, 8));
    auto s = preload_world::series(list);
    w.controller->add_series(s, 0, nullptr, 0);
    w.renderer_at(1)->set_hidden(1);
    w.renderer_at(3)->set_hidden(1);
    for (const auto& i : list)
        i->set_status(operation_result{0, 0, {}});
    w.controller->preload_next();
    // 0 is in the box; the shown 2 and 4 first, then the hidden 1 and 3.
    EXPECT_EQ(w.preparation_order(), (std::vector<int>{2, 4, 1, 3}));
}

TEST(ContainerPreload, NothingToPrepareStartsNoThread)
{
    preload_world w;
    auto s = preload_world::series({w.image(4, 4)});
    w.controller->add_series(s, 0, nullptr, 0);
    EXPECT_EQ(w.controller->preload_next(), 0);
    EXPECT_FALSE(w.controller->get_preload_thread());
    EXPECT_FALSE(w.controller->is_preload_busy());
}

TEST(ContainerPreload, ProgressOfTwoSeriesFromDeliveredResults)
{
    preload_world w;
    // Box 0 draws the first image; the last two are still downloading.
    auto s = preload_world::series({w.image(4, 4), w.image(4, 4), w.image(4, 4, 8), w.image(4, 4, 8)});
    auto empty = opened_series::create();
    w.controller->add_series(s, 0, nullptr, 0);
    w.controller->add_series(empty, 0, nullptr, 0);
    EXPECT_EQ(w.deliver_all(), 1);
    EXPECT_EQ(w.controller->find_series_entry(s)->images_expected, 4);
    EXPECT_EQ(w.controller->find_series_entry(s)->images_received, 2);
    EXPECT_EQ(w.controller->find_series_entry(empty)->images_received, 0);
    EXPECT_DOUBLE_EQ(w.controller->get_load_progress(), 0.25);
}

TEST(ContainerPreload, APreparedRendererIsNotCountedAgainWhenItsBoxDraws)
{
    preload_world w;
    w.attach_surface();
    auto s = preload_world::series({w.image(4, 4), w.image(4, 4)});
    // The first renderer turns ready while its box draws: the container
    // counts it.  The second is prepared ahead.
    w.controller->add_series(s, 0, nullptr, 0);
    EXPECT_EQ(w.deliver_all(), 1);
    EXPECT_EQ(w.controller->find_series_entry(s)->images_received, 2);
    w.container->show_page(1, 1);
    EXPECT_EQ(w.controller->find_series_entry(s)->images_received, 2);
    EXPECT_DOUBLE_EQ(w.controller->get_load_progress(), 1.0);
}

TEST(ContainerPreload, KeptResourcesPrepareWithoutStoringTheFrame)
{
    preload_world w;
    w.container->keep_resources = 1;
    auto s = preload_world::series({w.image(4, 4), w.image(4, 4)});
    w.controller->add_series(s, 0, nullptr, 0);
    EXPECT_EQ(w.deliver_all(), 1);
    EXPECT_EQ(w.prepared_flags(), (std::vector<int>{0, 1}));
    EXPECT_EQ(w.frame_0(1), nullptr);
    // And the recount after a release leaves such a container alone.
    EXPECT_EQ(w.controller->refresh_load_state(), 0);
}

TEST(ContainerPreload, RecountAfterReleaseFollowsTheFramesHeld)
{
    preload_world w;
    auto s = preload_world::series({w.image(4, 4), w.image(4, 4), w.image(4, 4)});
    w.controller->add_series(s, 0, nullptr, 0);
    EXPECT_EQ(w.deliver_all(), 2);
    w.renderer_at(2)->get_current_image()->set_frame_data(0, 1, nullptr);
    EXPECT_EQ(w.controller->refresh_load_state(), 1);
    // The boxed one holds its frame too: it counts from now on.
    EXPECT_EQ(w.controller->find_series_entry(s)->images_received, 2);
    EXPECT_EQ(w.prepared_flags(), (std::vector<int>{1, 1, 0}));
    // The renderer that lost its frame is prepared again.
    EXPECT_EQ(w.preparation_order(), (std::vector<int>{2}));
    EXPECT_EQ(w.controller->find_series_entry(s)->images_received, 3);
}

TEST_P(PreloadWorkers, ResultForAReleasedRendererOnlyMovesTheChainOn)
{
    const int workers = GetParam();
    preload_world w;
    w.pin_preload_workers(workers);
    auto s = preload_world::series({w.image(4, 4), w.image(4, 4)});
    auto t = preload_world::series({w.image(4, 4), w.image(4, 4)});
    w.controller->add_series(s, 0, nullptr, 0);
    w.controller->add_series(t, 0, nullptr, 0);
    ASSERT_TRUE(w.controller->is_preload_busy());
    // The renderers of the first series go while their request is out.
    w.controller->remove_series(s, 0, nullptr);
    w.container->show_page(0, 0);
    EXPECT_EQ(w.controller->get_renderers()->size(), 2u);
    const auto order = w.preparation_order();
    // The result for the gone renderer prepared nothing; the chain went on
    // with the second series.  One worker asks for its second renderer only
    // (the first is in the box now); several asked for both while the first
    // was not in a box yet, and its result is taken.
    EXPECT_EQ(order, workers == 1 ? (std::vector<int>{1}) : (std::vector<int>{0, 1}));
    EXPECT_FALSE(w.controller->is_preload_busy());
    EXPECT_EQ(w.prepared_flags(), workers == 1 ? (std::vector<int>{0, 1}) : (std::vector<int>{1, 1}));
    // Each image counted once, whichever way it became ready.
    EXPECT_EQ(w.controller->find_series_entry(t)->images_received, 2);
}

// Many images on several workers: the results come back in the order of
// the list whatever worker ends first (large and small images alternate),
// each image once; a series removed mid-way gets no frame after its
// removal, and the chain goes on with the next series to its end.
TEST_P(PreloadWorkers, ManyImagesInOrderOnceAndNothingAfterTheirSeriesWent)
{
    const int workers = GetParam();
    preload_world w;
    w.pin_preload_workers(workers);
    images first, second;
    for (int k = 0; k < 30; ++k)
        first.push_back(k % 2 ? w.image(8, 8) : w.image(512, 512));
    for (int k = 0; k < 8; ++k)
        second.push_back(k % 3 ? w.image(16, 16) : w.image(384, 384));
    auto s = preload_world::series(first);
    auto t = preload_world::series(second);
    w.controller->add_series(s, 0, nullptr, 0);
    w.controller->add_series(t, 0, nullptr, 0);
    EXPECT_EQ(w.controller->get_preload_in_flight(), workers);
    ASSERT_EQ(w.controller->get_renderers()->size(), first.size() + second.size());
    // The first series' renderers, held past their removal.
    std::vector<std::shared_ptr<graphics::renderer>> held;
    for (std::size_t k = 0; k < first.size(); ++k)
        held.push_back(w.renderer_at(int(k)));

    std::vector<int> order;
    for (int n = 0; n < 12; ++n) {
        const auto before = w.prepared_flags();
        ASSERT_TRUE(w.deliver_one());
        const auto now = w.prepared_flags();
        for (std::size_t k = 0; k < now.size(); ++k)
            if (now[k] && !before[k])
                order.push_back(int(k));
        EXPECT_LE(w.controller->get_preload_in_flight(), workers);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Each counted once, and the one its box drew.
    EXPECT_EQ(w.controller->find_series_entry(s)->images_received, 13);

    // The first series goes with requests out for it.
    const int out_at_removal = w.controller->get_preload_in_flight();
    EXPECT_EQ(out_at_removal, workers);
    w.controller->remove_series(s, 0, nullptr);
    w.container->show_page(0, 0);
    ASSERT_EQ(w.controller->get_renderers()->size(), second.size());
    // What the released renderers hold once their series went.
    const auto state_of = [](const std::shared_ptr<graphics::renderer>& r) {
        std::shared_ptr<dicom_image> data;
        const auto i = r->get_current_image();
        if (i)
            i->get_frame_data(0, data, nullptr);
        return std::make_pair(data, r->is_first_frame_ready());
    };
    std::vector<std::pair<std::shared_ptr<dicom_image>, int>> at_removal;
    for (const auto& r : held)
        at_removal.push_back(state_of(r));

    // The results out for the first series come and prepare nothing; the
    // second series' renderers outside the box come once each.
    EXPECT_EQ(w.deliver_all(), out_at_removal + int(second.size()) - 1);
    EXPECT_FALSE(w.controller->is_preload_busy());
    for (std::size_t k = 0; k < held.size(); ++k)
        EXPECT_EQ(state_of(held[k]), at_removal[k]) << k;
    std::vector<int> expected(second.size(), 1);
    expected[0] = 0;
    EXPECT_EQ(w.prepared_flags(), expected);
    for (std::size_t k = 1; k < second.size(); ++k)
        EXPECT_NE(w.frame_0(int(k)), nullptr) << k;
    EXPECT_EQ(w.controller->find_series_entry(t)->images_received, int(second.size()));
    EXPECT_LE(w.controller->get_preload_thread()->get_worker_count(), workers);
}

INSTANTIATE_TEST_SUITE_P(Counts, PreloadWorkers, ::testing::Values(1, 2, 4));

// The workers of a container follow the cores the process may use (which
// taskset narrows), keeping one for the GUI thread: the affinity of this
// thread, narrowed case by case, is what the count is taken from.
TEST(ContainerPreload, WorkersFollowTheCoresTheProcessMayUse)
{
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &original))
            allowed.push_back(cpu);
    const std::pair<int, int> cases[] = {{1, 1}, {2, 1}, {3, 2}, {5, 4}, {9, 8}, {16, 8}};
    for (const auto& [cores, expected] : cases) {
        if (cores > int(allowed.size()))
            continue;
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        for (int k = 0; k < cores; ++k)
            CPU_SET(allowed[std::size_t(k)], &narrowed);
        ASSERT_EQ(sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
        EXPECT_EQ(container_preload_thread::default_worker_count(), expected) << cores;
        if (cores == 1) {
            // A controller left to the default makes a pool of that size.
            preload_world w;
            w.pin_preload_workers(0);
            auto s = preload_world::series({w.image(4, 4), w.image(4, 4), w.image(4, 4), w.image(4, 4)});
            w.controller->add_series(s, 0, nullptr, 0);
            ASSERT_TRUE(w.controller->get_preload_thread());
            EXPECT_EQ(w.controller->get_preload_thread()->get_worker_limit(), 1);
            EXPECT_EQ(w.controller->get_preload_in_flight(), 1);
            EXPECT_EQ(w.deliver_all(), 3);
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
}

TEST(ContainerPreload, ResultForAnImageNoLongerShownIsDropped)
{
    preload_world w;
    auto s = preload_world::series({w.image(4, 4), w.image(4, 4)});
    w.controller->add_series(s, 0, nullptr, 0);
    ASSERT_TRUE(w.controller->is_preload_busy());
    const auto other = w.image(6, 6);
    w.renderer_at(1)->get_current_image()->set_opened_image(other);
    w.renderer_at(1)->get_current_image()->set_frame_count(1);
    ASSERT_TRUE(w.deliver_one());
    // Not taken, not counted (only the boxed one is); the renderer is asked
    // for again with its new image.
    EXPECT_EQ(w.controller->find_series_entry(s)->images_received, 1);
    EXPECT_EQ(w.frame_0(1), nullptr);
    ASSERT_TRUE(w.controller->is_preload_busy());
    ASSERT_TRUE(w.deliver_one());
    std::int32_t width = 0, height = 0;
    ASSERT_NE(w.frame_0(1), nullptr);
    w.frame_0(1)->get_size(&width, &height);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(w.prepared_flags(), (std::vector<int>{0, 1}));
}

TEST(ContainerPreload, ContainerGoingMidFlightStopsTheThread)
{
    auto w = std::make_unique<preload_world>();
    images list;
    for (int i = 0; i < 6; ++i)
        list.push_back(w->image(256, 256));
    auto s = preload_world::series(list);
    w->controller->add_series(s, 0, nullptr, 0);
    ASSERT_TRUE(w->controller->get_preload_thread());
    const std::weak_ptr<container_preload_thread> thread = w->controller->get_preload_thread();
    const std::weak_ptr<graphics::renderer> second = w->renderer_at(1);
    // The container goes (and with it the renderers) while the request is
    // out: the thread is stopped and released, the renderers are released.
    w->container->on_destroy();
    EXPECT_TRUE(thread.expired());
    EXPECT_FALSE(w->controller->is_preload_busy());
    EXPECT_TRUE(w->controller->get_renderers()->empty());
    EXPECT_TRUE(second.expired());
    w.reset();
}

} // namespace
} // namespace vemi::viewer::testing
