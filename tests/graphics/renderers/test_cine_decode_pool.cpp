// The decode workers the cine bufferings of the process share: bounded
// however many loops play, each loop's frames all decoded as the loop's own,
// a loop closed mid-way leaving the others playing, and threads that cannot
// be started leaving fewer workers or the caller to decode.

#include "j2k_loop_fixture.h"

#include "entities/opened_image.h"
#include "graphics/image.h"
#include "graphics/renderers/cine_decode_pool.h"
#include "graphics/renderers/cine_frame_decoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <system_error>
#include <thread>

namespace vemi::graphics {
namespace {

using testing::first_wrong_j2k_sample;
using testing::j2k_fragments;
using testing::registered_codecs;
using testing::write_j2k_loop;

constexpr int loop_frames = 10;

struct cine_decode_pool_test : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(write_j2k_loop(folder, "loop.dcm", loop_frames, j2k_fragments::one_a_frame)); }

    // A loop opened as a box shows it, and a decoder of all its frames.
    struct playing_loop
    {
        render_tool::session session;
        std::unique_ptr<cine_frame_decoder> decoder;
        std::vector<cine_frame_decoder::decoded_frame> decoded;
    };

    void play(playing_loop& loop, cine_decode_pool& pool)
    {
        ASSERT_TRUE(loop.session.open(folder.path("loop.dcm"))) << loop.session.error;
        std::vector<int> frames(loop_frames);
        std::iota(frames.begin(), frames.end(), 0);
        loop.decoder = std::make_unique<cine_frame_decoder>(loop.session.picture, loop.session.source, frames, pool);
    }

    // Collects until every frame is in; each frame once, each the loop's own.
    static void collect_all(playing_loop& loop)
    {
        for (int pass = 0; pass <= loop_frames && loop.decoder->collect(loop.decoded, true) > 0; ++pass) {
        }
        ASSERT_EQ(loop.decoded.size(), std::size_t(loop_frames));
        std::vector<int> seen(loop_frames, 0);
        for (const auto& [frame, data] : loop.decoded) {
            ASSERT_GE(frame, 0);
            ASSERT_LT(frame, loop_frames);
            ++seen[std::size_t(frame)];
            EXPECT_EQ(first_wrong_j2k_sample(data.get(), frame), -1) << "frame " << frame;
        }
        EXPECT_EQ(seen, std::vector<int>(loop_frames, 1));
    }

    registered_codecs codecs;
    test::temp_folder folder;
};

// Threads started by a pool, counted; the thread after `limit` cannot be
// started (as when the process may start no more).
struct counted_starter
{
    std::atomic<int> started{0};
    int limit = 1 << 20;

    cine_decode_pool::thread_starter starter()
    {
        return [this](cine_decode_pool::thread_body body) {
            if (started >= limit)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            ++started;
            std::thread(std::move(body)).detach();
        };
    }
};

TEST_F(cine_decode_pool_test, loops_played_at_once_share_a_bounded_set_of_workers)
{
    counted_starter threads;
    cine_decode_pool pool(2, threads.starter());
    std::vector<playing_loop> loops(4);
    for (auto& loop : loops)
        play(loop, pool);
    EXPECT_LE(pool.worker_count(), 2u);
    for (auto& loop : loops) {
        SCOPED_TRACE(&loop - loops.data());
        collect_all(loop);
    }
    EXPECT_GE(pool.peak_worker_count(), 1u);
    EXPECT_LE(pool.peak_worker_count(), 2u);
    for (auto& loop : loops) {
        const long held = loop.session.source.use_count();
        loop.decoder.reset();
        EXPECT_EQ(loop.session.source.use_count(), held - 1) << "only the decoder's own reference goes";
    }
}

// Two loops play; one is closed after its first frames: its decodes under
// way end before it is gone, no worker holds its image, and the other loop
// gets every frame.
TEST_F(cine_decode_pool_test, a_loop_closed_mid_way_leaves_the_other_playing)
{
    cine_decode_pool pool(2);
    playing_loop closed, kept;
    play(closed, pool);
    play(kept, pool);
    // Closed once its first frames are in: mid-way as a rule, though a busy
    // machine may let the workers finish it first (the checks hold either way).
    closed.decoder->collect(closed.decoded, true);
    ASSERT_FALSE(closed.decoded.empty());
    closed.decoded.clear();
    const long held = closed.session.source.use_count();
    closed.decoder.reset();
    EXPECT_EQ(closed.session.source.use_count(), held - 1) << "a worker still holds the image";
    collect_all(kept);
}

// The pool starts what threads it can: with one, that one decodes every
// frame; with none, the loop's own thread decodes them, a frame a collect.
TEST_F(cine_decode_pool_test, threads_that_cannot_start_leave_fewer_workers_or_the_caller)
{
    struct start_case
    {
        int startable;
        std::size_t most_workers;
    };
    for (const start_case c : {start_case{1, 1}, start_case{0, 0}}) {
        SCOPED_TRACE(c.startable);
        counted_starter threads;
        threads.limit = c.startable;
        cine_decode_pool pool(4, threads.starter());
        playing_loop first, second;
        play(first, pool);
        play(second, pool);
        collect_all(first);
        collect_all(second);
        EXPECT_EQ(threads.started.load(), c.startable);
        EXPECT_EQ(pool.peak_worker_count(), c.most_workers);
    }
}

} // namespace
} // namespace vemi::graphics
