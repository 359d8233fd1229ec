// The cine buffering of a 2D renderer under ThreadSanitizer: its workers
// decode the frames of a JPEG 2000 loop side by side while the GUI thread
// runs the renderer's passes over the same image (its file read for the
// information boxes and the frame rate), pauses half way, plays again, shows
// another image and closes the renderer mid-way; and two boxes playing at
// once on the process's shared decode workers, one closed mid-way.  The
// decoder, its worker pool, the thread loop, the opened image and the frame
// decoding are built instrumented into this program; a race ends it with a
// report.

#include "graphics/renderers/j2k_loop_fixture.h"

#include "core/runtime/thread.h"
#include "graphics/image.h"
#include "graphics/renderers/cine_decode_pool.h"
#include "graphics/renderers/play_render_2d_info.h"
#include "support/platform_environment.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

VEMI_TEST_PLATFORM_APPLICATION("vemi_tsan_cine_buffering")

namespace vemi::graphics::testing {
namespace {

std::shared_ptr<dicom_image> frame_data(const image& item, int frame)
{
    std::shared_ptr<dicom_image> data;
    item.get_frame_data(frame, data, nullptr);
    return data;
}

TEST(cine_buffering_thread_sanitizer, frames_decode_side_by_side_while_the_gui_thread_paints_and_lets_go)
{
    registered_codecs codecs;
    test::temp_folder folder;
    constexpr int frames = 16;
    ASSERT_TRUE(write_j2k_loop(folder, "loop.dcm", frames, j2k_fragments::split_with_offset_table));
    const double cursor = std::numeric_limits<double>::max();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        render_tool::session s;
        ASSERT_TRUE(s.open(folder.path("loop.dcm"))) << s.error;
        renderer_2d& r = *s.renderer;
        r.play(1);
        drawn_box(r, 48, 40, cursor, cursor);
        if (round == 1) {
            r.pause(1);
            r.play(1);
        }
        if (round == 2) {
            auto other = image::create(L"other");
            other->set_application(s.app);
            other->set_parent(r.get_images_group());
            r.set_current_image(other);
        }
        if (round == 3) {
            s.renderer.reset(); // closed mid-way
            continue;
        }
        for (int pass = 0; pass <= frames && r.get_buffering_state(nullptr); ++pass)
            drawn_box(r, 48, 40, cursor, cursor);
        if (round != 2) {
            EXPECT_EQ(r.get_buffering_state(nullptr), 0);
        }
        EXPECT_FALSE(r.get_play_state()->decoder);
    }
}

TEST(cine_buffering_thread_sanitizer, two_boxes_share_the_workers_and_one_closes_mid_way)
{
    registered_codecs codecs;
    test::temp_folder folder;
    constexpr int frames = 16;
    ASSERT_TRUE(write_j2k_loop(folder, "left.dcm", frames, j2k_fragments::split_with_offset_table));
    ASSERT_TRUE(write_j2k_loop(folder, "right.dcm", frames, j2k_fragments::split_with_reversed_offset_table));
    const double cursor = std::numeric_limits<double>::max();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        render_tool::session left, right;
        ASSERT_TRUE(left.open(folder.path("left.dcm"))) << left.error;
        ASSERT_TRUE(right.open(folder.path("right.dcm"))) << right.error;
        left.renderer->play(1);
        right.renderer->play(1);
        drawn_box(*left.renderer, 48, 40, cursor, cursor);
        drawn_box(*right.renderer, 48, 40, cursor, cursor);
        // The first round closes the left box while both decode, the second
        // after the right one's passes.
        if (round == 0)
            left.renderer.reset();
        for (int pass = 0; pass <= frames && right.renderer->get_buffering_state(nullptr); ++pass)
            drawn_box(*right.renderer, 48, 40, cursor, cursor);
        EXPECT_EQ(right.renderer->get_buffering_state(nullptr), 0);
        EXPECT_FALSE(right.renderer->get_play_state()->decoder);
        if (round == 1)
            left.renderer.reset();
        for (int f = 0; f < frames; ++f)
            EXPECT_EQ(first_wrong_j2k_sample(frame_data(*right.picture, f).get(), f), -1) << "frame " << f;
        EXPECT_LE(cine_decode_pool::shared().peak_worker_count(), std::size_t(core::usable_cores()));
    }
}

} // namespace
} // namespace vemi::graphics::testing
