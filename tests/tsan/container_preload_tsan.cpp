// The 2D controller's decoding ahead under ThreadSanitizer: the preload
// thread decodes while the GUI thread releases the renderers it was asked
// for (a series removed, the container emptied or destroyed), reads the
// same opened images and hands the results back to the controller.  The
// preload thread, the controller, the worker loop, the opened images and the
// container's job queue are built instrumented into this program; a race
// ends it with a report.

#include "viewer/container/controllers/preload_fixture.h"

#include "dicom/image/dicom_image.h"
#include "support/platform_environment.h"

#include <gtest/gtest.h>

VEMI_TEST_PLATFORM_APPLICATION("vemi_tsan_container_preload")

namespace vemi::viewer::testing {
namespace {

using images = std::vector<std::shared_ptr<opened_image>>;

// How the renderers of the request in flight go.
enum class release
{
    remove_series,
    clear,
    destroy_container,
};

// Reads what the GUI thread reads of the images while the worker decodes.
int read_images(const images& list)
{
    int sum = 0;
    for (const auto& i : list) {
        int columns = 0, rows = 0;
        if (i->get_size(&columns, &rows))
            sum += columns + rows;
        sum += i->get_status().state + i->get_instance_number();
    }
    return sum;
}

class RenderersReleasedMidFlight : public ::testing::TestWithParam<release>
{
};

TEST_P(RenderersReleasedMidFlight, RaceFree)
{
    const release how = GetParam();
    for (int round = 0; round < 4; ++round) {
        // A small window: the raster engine paints fewer than 64 lines on
        // the GUI thread itself rather than on its pool, whose hand-over the
        // sanitizer cannot see.
        auto w = std::make_unique<preload_world>(32.0, 32.0);
        images first, second, third;
        for (int k = 0; k < 6; ++k) {
            first.push_back(w->image(384, 384));
            second.push_back(w->image(384, 384));
            third.push_back(w->image(96, 96));
        }
        auto s1 = preload_world::series(first);
        auto s2 = preload_world::series(second);
        auto s3 = preload_world::series(third);
        w->controller->add_series(s1, 0, nullptr, 0);
        w->controller->add_series(s2, 0, nullptr, 0);
        ASSERT_TRUE(w->controller->is_preload_busy());
        // The worker decodes an image of the first series now.
        EXPECT_GT(read_images(first), 0);
        switch (how) {
        case release::remove_series:
            w->controller->remove_series(s1, 0, nullptr);
            w->container->show_page(0, 0);
            EXPECT_GT(read_images(second), 0);
            // A new series joins while the result for a released renderer
            // may still be coming.
            w->controller->add_series(s3, 0, nullptr, 0);
            // Results, with a series going mid-flight once more.
            ASSERT_TRUE(w->deliver_one());
            w->controller->remove_series(s2, 0, nullptr);
            w->container->show_page(0, 0);
            w->deliver_all();
            EXPECT_FALSE(w->controller->is_preload_busy());
            EXPECT_EQ(w->controller->get_renderers()->size(), third.size());
            // The first renderer is in the box; every other one was decoded.
            for (std::size_t k = 1; k < third.size(); ++k)
                EXPECT_NE(w->frame_0(int(k)), nullptr) << k;
            break;
        case release::clear:
            w->controller->clear(0, 0, nullptr);
            EXPECT_TRUE(w->controller->get_renderers()->empty());
            w->deliver_all();
            EXPECT_FALSE(w->controller->is_preload_busy());
            // Filled again: the thread goes on with the new renderers.
            w->controller->add_series(s3, 0, nullptr, 0);
            EXPECT_EQ(w->deliver_all(), int(third.size()) - 1);
            break;
        case release::destroy_container: {
            const std::weak_ptr<container_preload_thread> thread = w->controller->get_preload_thread();
            w->container->on_destroy();
            EXPECT_TRUE(thread.expired());
            EXPECT_TRUE(w->controller->get_renderers()->empty());
            break;
        }
        }
        // The opened images outlive the world: the worker's decode of them
        // ended with it.
        w.reset();
        EXPECT_GT(read_images(first) + read_images(second), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, RenderersReleasedMidFlight,
                         ::testing::Values(release::remove_series, release::clear, release::destroy_container));

} // namespace
} // namespace vemi::viewer::testing
