// The cine buffering of a 2D renderer under ThreadSanitizer: its workers
// decode the frames of a JPEG 2000 loop side by side while the GUI thread
// runs the renderer's passes over the same image (its file read for the
// information boxes and the frame rate), pauses half way, plays again, shows
// another image and closes the renderer mid-way.  The decoder, the thread
// loop, the opened image and the frame decoding are built instrumented into
// this program; a race ends it with a report.

#include "graphics/renderers/j2k_loop_fixture.h"

#include "graphics/image.h"
#include "graphics/renderers/play_render_2d_info.h"
#include "support/platform_environment.h"

#include <gtest/gtest.h>

#include <limits>

VEMI_TEST_PLATFORM_APPLICATION("vemi_tsan_cine_buffering")

namespace vemi::graphics::testing {
namespace {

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

} // namespace
} // namespace vemi::graphics::testing
