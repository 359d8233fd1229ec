/*
 * Tests of stream_decoder_thread and stream_decoder_pool. An opened_image's stream parts are
 * queued with a priority and an owner. A worker takes one job per decode message and posts the
 * decoded image with its owner to a decoded_image_receiver. The fixture encodes one 48 x 32 grey
 * picture and spreads its code stream over part files. The receivers here either record posts or
 * hold the worker inside its first post, so a test can inspect the queue. The tests cover order by
 * priority, partial images, released owners or images, a failed decoding, pool sizing and jobs
 * dropped on stop.
 */
#include "stream_test_support.h"

#include "dicom/data/dicom_file.h"
#include "entities/opened_image.h"
#include "graphics/decoded_image_receiver.h"
#include "graphics/stream_decoder_pool.h"
#include "graphics/stream_decoder_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vemi::test {
namespace {

// Records the decoded images in the order they arrive, with the thread.
class recording_receiver : public graphics::decoded_image_receiver
{
public:
    // Stores raw addresses only and keeps nothing alive, so tests compare posts with the images
    // and owners by address.
    void post_decoded_image(const std::shared_ptr<object>& owner, const std::shared_ptr<opened_image>& image) override
    {
        std::lock_guard guard(m_lock);
        m_posts.push_back({owner.get(), image.get()});
        m_changed.notify_all();
    }
    // Waits until `count` posts arrived (a generous bound only against a
    // hang); the posts so far.
    std::vector<std::pair<object*, opened_image*>> wait_for(std::size_t count)
    {
        std::unique_lock guard(m_lock);
        // Returns at once when count is 0. After 60 seconds it returns with fewer posts, and the
        // caller's size assertion reports the shortfall.
        m_changed.wait_for(guard, std::chrono::seconds(60), [&] { return m_posts.size() >= count; });
        return m_posts;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::pair<object*, opened_image*>> m_posts;
};

// An object whose only role is to be the owner passed with each job and compared in the posts.
struct owner_object : object
{
};

// Holds the worker inside its first post until released.
class blocking_receiver : public graphics::decoded_image_receiver
{
public:
    void post_decoded_image(const std::shared_ptr<object>&, const std::shared_ptr<opened_image>&) override
    {
        // The post is counted and waiters are woken before the worker is held; the worker then
        // stays inside this first job until release is called.
        std::unique_lock guard(m_lock);
        ++m_posts;
        m_changed.notify_all();
        m_changed.wait(guard, [&] { return m_released; });
    }
    void wait_for_first_post()
    {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [&] { return m_posts > 0; });
    }
    void release()
    {
        std::lock_guard guard(m_lock);
        m_released = true;
        m_changed.notify_all();
    }
    int posts()
    {
        std::lock_guard guard(m_lock);
        return m_posts;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_posts = 0;
    bool m_released = false;
};

class stream_decoder_thread_test : public stream_test
{
protected:
    void SetUp() override
    {
        stream_test::SetUp();
        // The stage table has 9 entries, 3 resolutions times 3 layers, for the single component.
        const test_picture picture = test_picture::make(48, 32, 1, 255);
        m_code = encode(picture);
        m_fields.header = dicom_header(48, 32, 1, 8, "MONOCHROME2", m_scratch.root());
        m_fields.table_2 = stage_table(m_code, 9, 1);
        m_receiver = std::make_shared<recording_receiver>();
    }

    // An opened image with a first part and `more` further parts of the
    // code stream; `remaining` parts still to come.
    std::shared_ptr<opened_image> streamed_image(int more, int remaining)
    {
        auto image = opened_image::create();
        // The first part holds the container and 200 code bytes, and the rest is cut into at most
        // `more` pieces. For a 2,000-byte code stream with more 2 the piece is 1,800 / 2 + 1 =
        // 901, giving parts of 901 and 899 bytes.
        const std::size_t piece = (m_code.size() - 200) / static_cast<std::size_t>(more) + 1;
        // Every part is added with the same `remaining`, so 0 marks the image as complete once
        // these parts are decoded.
        for (const auto& part : parts(m_fields, m_code, 200, m_code.size(), piece))
            image->add_stream_part(part, remaining);
        return image;
    }

    std::string m_code;
    container_fields m_fields;
    std::shared_ptr<recording_receiver> m_receiver;
};

TEST_F(stream_decoder_thread_test, high_priority_first_others_at_the_front_one_job_per_message)
{
    auto worker = std::make_shared<graphics::stream_decoder_thread>(m_app, m_receiver);
    auto owner = std::make_shared<owner_object>();
    struct queued
    {
        int priority;
        std::shared_ptr<opened_image> image;
    };
    std::vector<queued> jobs;
    for (int priority : {0, 1, 0, 1, 2, -1})
        jobs.push_back({priority, streamed_image(2, 0)});
    // Queued before the worker runs: nothing is posted, so the messages are
    // sent by hand below, one per job.
    for (const queued& q : jobs)
        EXPECT_EQ(worker->enqueue_decode(owner, q.image, q.priority), 0);
    ASSERT_EQ(worker->queued_jobs(), 6u);

    // start returns 1 once the worker runs.
    ASSERT_EQ(worker->start(), 1);
    using graphics::stream_decoder_thread;
    // Other messages take no job.
    worker->post_message(stream_decoder_thread::decode_message_id, 99, 0);
    worker->post_message(11, stream_decoder_thread::decode_message_value, 0);
    for (int k = 0; k < 3; ++k)
        worker->post_message(stream_decoder_thread::decode_message_id, stream_decoder_thread::decode_message_value, 0);
    auto posts = m_receiver->wait_for(3);
    EXPECT_EQ(worker->queued_jobs(), 3u);
    for (int k = 0; k < 3; ++k)
        worker->post_message(stream_decoder_thread::decode_message_id, stream_decoder_thread::decode_message_value, 0);
    posts = m_receiver->wait_for(6);
    worker->stop();

    // -1 went to the front after 2 did; then the high queue, then the normal.
    const std::vector<std::size_t> order{5, 4, 1, 3, 0, 2};
    ASSERT_EQ(posts.size(), order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        EXPECT_EQ(posts[k].second, jobs[order[k]].image.get()) << k;
        EXPECT_EQ(posts[k].first, owner.get());
    }
    EXPECT_EQ(worker->queued_jobs(), 0u);
    // With `remaining` 0 every job is final: each image holds a complete file of the full 48 x 32
    // size.
    for (const queued& q : jobs) {
        int complete = -1;
        const auto file = q.image->get_file(&complete);
        ASSERT_TRUE(file);
        EXPECT_EQ(complete, 1);
        int columns = 0, rows = 0;
        EXPECT_TRUE(q.image->get_size(&columns, &rows));
        EXPECT_EQ(columns, 48);
        EXPECT_EQ(rows, 32);
        // The final decoding drops the part list.
        EXPECT_FALSE(q.image->get_first_part());
    }
}

TEST_F(stream_decoder_thread_test, a_partial_image_keeps_its_parts_and_is_marked_incomplete)
{
    auto worker = std::make_shared<graphics::stream_decoder_thread>(m_app, m_receiver);
    worker->start();
    auto owner = std::make_shared<owner_object>();
    auto image = streamed_image(3, 2);
    // Once the worker runs, enqueueing returns 1 and needs no message sent by hand.
    EXPECT_EQ(worker->enqueue_decode(owner, image, 1), 1);
    ASSERT_EQ(m_receiver->wait_for(1).size(), 1u);
    worker->stop();
    int complete = -1;
    ASSERT_TRUE(image->get_file(&complete));
    // With 2 parts still to come, the result is marked incomplete and the parts stay for a later
    // decoding. Those already added count as decoded.
    EXPECT_EQ(complete, 0);
    EXPECT_TRUE(image->get_first_part());
    EXPECT_FALSE(image->has_undecoded_parts());
}

TEST_F(stream_decoder_thread_test, released_owner_or_image_is_skipped)
{
    auto worker = std::make_shared<graphics::stream_decoder_thread>(m_app, m_receiver);
    auto live_owner = std::make_shared<owner_object>();
    auto image = streamed_image(2, 0);
    {
        // The first job's owner ends with this block. The second job's image is a temporary that
        // no test variable keeps.
        auto gone = std::make_shared<owner_object>();
        worker->enqueue_decode(gone, image, 0);
        worker->enqueue_decode(live_owner, streamed_image(2, 0), 0);
    }
    worker->start();
    using graphics::stream_decoder_thread;
    // One message for each of the two jobs queued before start; the third job, enqueued while
    // running, needs none.
    for (int k = 0; k < 2; ++k)
        worker->post_message(stream_decoder_thread::decode_message_id, stream_decoder_thread::decode_message_value, 0);
    // A last job that does arrive shows the two before it were handled.
    auto last = streamed_image(2, 0);
    worker->enqueue_decode(live_owner, last, 0);
    const auto posts = m_receiver->wait_for(1);
    worker->stop();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].second, last.get());
    // The job whose owner was gone never decoded its image: no file, and its parts are still
    // undecoded.
    EXPECT_FALSE(image->get_file());
    EXPECT_TRUE(image->has_undecoded_parts());
}

TEST_F(stream_decoder_thread_test, a_failed_decoding_keeps_the_picture_and_posts_nothing)
{
    auto worker = std::make_shared<graphics::stream_decoder_thread>(m_app, m_receiver);
    worker->start();
    auto owner = std::make_shared<owner_object>();
    // First a good decoding; then the first part file is found cut short.
    auto image = streamed_image(1, 1);
    worker->enqueue_decode(owner, image, 0);
    ASSERT_EQ(m_receiver->wait_for(1).size(), 1u);
    const auto picture = image->get_file();
    ASSERT_TRUE(picture);
    // Three bytes are shorter than the container's 4-byte version field, so the second decoding of
    // this image must fail.
    spill(std::filesystem::path(image->get_first_part()->path), std::string(3, '\0'));
    image->add_stream_part(part_file(std::string(100, '\x7F')), 0);
    auto marker = streamed_image(1, 0);
    // The marker job follows the failing one in the same queue, so its post shows that the failing
    // job was handled.
    worker->enqueue_decode(owner, image, 0);
    worker->enqueue_decode(owner, marker, 0);
    const auto posts = m_receiver->wait_for(2);
    worker->stop();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].second, marker.get());
    EXPECT_EQ(image->get_file(), picture);
    EXPECT_FALSE(image->get_first_part()); // final: the parts are dropped anyway
}

TEST_F(stream_decoder_thread_test, pool_size_clamped_and_jobs_go_round)
{
    graphics::stream_decoder_pool pool;
    // Queueing before start returns 0.
    EXPECT_EQ(pool.queue_stream_decode(nullptr, nullptr, 0), 0);
    struct clamp_case
    {
        int asked;
        std::size_t made;
    };
    // Asked counts are clamped to between 1 and 4: 7 gives 4, -3 and 0 give 1, and 2 stays 2. The
    // last start leaves the pool with 2 threads.
    for (const clamp_case c : {clamp_case{7, 4}, clamp_case{-3, 1}, clamp_case{0, 1}, clamp_case{2, 2}}) {
        pool.start(m_app, c.asked, m_receiver);
        EXPECT_EQ(pool.thread_count(), c.made) << c.asked;
    }
    auto owner = std::make_shared<owner_object>();
    std::vector<std::shared_ptr<opened_image>> images;
    for (int k = 0; k < 5; ++k) {
        images.push_back(streamed_image(2, 0));
        // Priorities alternate 0, 1, 0, 1, 0, so the jobs reach the threads through both queues.
        EXPECT_EQ(pool.queue_stream_decode(owner, images.back(), k % 2), 1);
    }
    EXPECT_EQ(m_receiver->wait_for(5).size(), 5u);
    pool.stop();
    EXPECT_EQ(pool.thread_count(), 0u);
    // After stop the pool takes no more jobs.
    EXPECT_EQ(pool.queue_stream_decode(owner, images[0], 0), 0);
    for (const auto& image : images)
        EXPECT_TRUE(image->get_file());
    // Every result but the five live ones is gone from the temporary folder.
    EXPECT_EQ(temporary_files().size(), 5u);
    images.clear();
}

TEST_F(stream_decoder_thread_test, stop_drops_the_jobs_still_queued)
{
    auto blocking = std::make_shared<blocking_receiver>();
    // The worker blocks inside its first post, so the other three jobs stay queued.
    auto worker = std::make_shared<graphics::stream_decoder_thread>(m_app, blocking);
    worker->start();
    auto owner = std::make_shared<owner_object>();
    std::vector<std::shared_ptr<opened_image>> images;
    for (int k = 0; k < 4; ++k) {
        images.push_back(streamed_image(2, 0));
        worker->enqueue_decode(owner, images.back(), 0);
    }
    blocking->wait_for_first_post();
    EXPECT_EQ(worker->queued_jobs(), 3u);
    // stop runs on another thread because the worker is held in the receiver. The loop below waits
    // until stop has emptied the queue, and only then releases the worker.
    std::thread stopper([&] { worker->stop(); });
    while (worker->queued_jobs() != 0)
        std::this_thread::yield();
    blocking->release();
    stopper.join();
    EXPECT_EQ(blocking->posts(), 1);
    EXPECT_TRUE(images[0]->get_file());
    for (int k = 1; k < 4; ++k)
        EXPECT_FALSE(images[static_cast<std::size_t>(k)]->get_file()) << k;
}

TEST_F(stream_decoder_thread_test, queued_jobs_are_dropped_with_the_thread)
{
    auto image = streamed_image(2, 0);
    {
        auto worker = std::make_shared<graphics::stream_decoder_thread>(m_app, m_receiver);
        // The worker is never started, so the job can only wait in the queue until stop and
        // destruction drop it.
        worker->enqueue_decode(std::make_shared<owner_object>(), image, 1);
        EXPECT_EQ(worker->queued_jobs(), 1u);
        worker->stop();
    }
    EXPECT_FALSE(image->get_file());
    // No message ever ran the job, so no post arrived; wait_for(0) returns at once.
    EXPECT_EQ(m_receiver->wait_for(0).size(), 0u);
}

} // namespace
} // namespace vemi::test
