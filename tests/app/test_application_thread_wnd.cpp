/*
 * Tests the application thread window, which takes download records queued from any thread and
 * applies them when a posted message arrives. Each test builds a window_fixture holding one opened
 * series whose download is request 1, a fake graphic manager and a second window whose on_post the
 * test calls directly, so records are applied before apply returns. The tests expect a record to
 * be applied only when its source node is alive and its request number matches a download; it then
 * fills the series slot, joins stream parts to the first one and hands its properties file to
 * every page type. The event_log shows which events each step raised.
 */
#include "entity_test_support.h"

#include "app/application_thread_wnd.h"
#include "app/series_download_records.h"
#include "core/managers/base_manager.h"
#include "core/managers/node_manager.h"
#include "dicom/media/dicom_stream_file.h"
#include "entities/opened_image.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"

#include <gtest/gtest.h>

#include <thread>

namespace vemi::test {
namespace {

// One series downloading (request 1 of the fixture's source), a window of
// our own on the application's downloads (its on_post is called directly)
// and a log of the window's events.
struct window_fixture : source_fixture
{
    window_fixture()
    {
        auto record = make_patient(L"P1", 10);
        add_series(add_study(record, L"S1", 20), L"SE1", 30);
        series = all_series(open({record}))[0];
        // Queuing the series sends its request through the recording connection; the fixture reads
        // back the id it got, and records match the download through request_number.
        app->add_series_loading_queue(series, 1);
        request = connection->requests().at(0).id;
        graphics = std::make_shared<fake_graphic_manager>();
        // Streamed decoding is recorded by the fake instead of run.
        app->set_graphic_manager(graphics);
        // A separate window over the same download list; calling its on_post directly applies
        // records without a message loop.
        window = std::make_shared<oapplication_thread_wnd>(*app, app->get_series_downloads(), nullptr);
    }
    std::unique_ptr<series_download_record> record(int index, int count = -1)
    {
        auto r = std::make_unique<series_download_record>();
        r->source_node = source_node;
        r->request_number = request;
        r->image = opened_image::create();
        r->image_index = index;
        r->series_count = count;
        return r;
    }
    void apply(std::unique_ptr<series_download_record> r)
    {
        window->queue_download_record(std::move(r));
        window->on_post(message_download_record, 0);
    }
    std::shared_ptr<opened_image> image_at(int index) const
    {
        // get_images answers the array and its count; an index past the count gives null instead
        // of reading beyond the array.
        int count = 0;
        const auto* images = series->get_images(&count);
        return index < count ? images[index] : nullptr;
    }
    std::shared_ptr<opened_series> series;
    int request = 0;
    std::shared_ptr<fake_graphic_manager> graphics;
    std::shared_ptr<oapplication_thread_wnd> window;
    // Declared after the base, so the application exists when the log registers and still exists
    // when it is destroyed, because members go before the base.
    event_log log{*app, {2704, 2705, 2706}};
};

TEST(application_thread_wnd, records_posted_by_a_worker_are_applied_in_order)
{
    window_fixture f;
    const auto posted = f.app->get_application_thread_wnd();
    ASSERT_TRUE(posted);
    ASSERT_TRUE(posted->is_window());
    std::vector<opened_image*> sent;
    std::thread worker([&] {
        // The worker queues indices 2, 0, 1 out of slot order and posts each one; the main thread
        // applies them while pump_until runs the loop.
        for (int i : {2, 0, 1}) {
            auto r = f.record(i);
            sent.push_back(r->image.get());
            posted->queue_download_record(std::move(r));
            posted->post(message_download_record, 0);
        }
    });
    worker.join();
    ASSERT_TRUE(pump_until([&] { return f.log.entries.size() == 3; }));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f.log.entries[i].id, 2704);
        EXPECT_EQ(f.log.entries[i].a, reinterpret_cast<std::intptr_t>(f.series.get()));
        // Events in sending order show the records are applied first in, first out.
        EXPECT_EQ(f.log.entries[i].b, reinterpret_cast<std::intptr_t>(sent[i]));
    }
    // Each image lands in the slot of its index, not the slot of its arrival.
    EXPECT_EQ(f.image_at(2).get(), sent[0]);
    EXPECT_EQ(f.image_at(0).get(), sent[1]);
    EXPECT_EQ(f.image_at(1).get(), sent[2]);
    EXPECT_EQ(posted->queued_record_count(), 0u);
}

TEST(application_thread_wnd, a_record_of_a_gone_or_other_node_is_dropped)
{
    window_fixture f;
    auto other = std::make_shared<node_base>(f.app, std::weak_ptr<node_type>(), L"", L"other", L"OTHER",
                                             f.connection);
    // Its node released before the record is applied.
    auto gone = f.record(0);
    gone->source_node = other;
    // Releasing the node before the record is applied leaves the record's node gone.
    other.reset();
    f.apply(std::move(gone));
    // The live source node, another request number.
    auto stranger = f.record(1);
    // No download has this number, so the record is dropped although its node is live.
    stranger->request_number = f.request + 100;
    f.apply(std::move(stranger));
    EXPECT_TRUE(f.log.entries.empty());
    EXPECT_EQ(f.series->get_image_count(), 0);
    // A message whose queue is empty does nothing.
    f.window->on_post(message_download_record, 0);
    f.window->on_post(message_download_end, 0);
    EXPECT_TRUE(f.log.entries.empty());
}

TEST(application_thread_wnd, later_parts_of_a_streamed_image_join_the_first)
{
    window_fixture f;
    const auto part = [&](int index) {
        auto p = std::make_shared<dicom_stream_file>(std::wstring());
        p->image_index = index;
        return p;
    };
    auto first = f.record(4);
    // The first part of a streamed image is stored in slot 4 like any other image and raises 2704.
    first->streamed = 1;
    first->first_part = 1;
    first->remaining = 100;
    first->image->add_stream_part(part(4), 100);
    opened_image* stored = first->image.get();
    f.apply(std::move(first));
    ASSERT_EQ(f.log.ids(), std::vector<int>{2704});
    EXPECT_EQ(f.image_at(4).get(), stored);

    // Later parts raise 2706, answered 1 and then 0; the test expects the decode queued with
    // priority 1 and then 0 to match.
    f.log.answer_event = 2706;
    for (int answer : {1, 0}) {
        f.log.answer = answer;
        auto later = f.record(4);
        later->streamed = 1;
        later->remaining = answer == 1 ? 40 : 0;
        later->image->add_stream_part(part(4), int(later->remaining));
        f.apply(std::move(later));
    }
    EXPECT_EQ(f.log.ids(), (std::vector<int>{2704, 2706, 2706}));
    // The event names the stored first image, not the later record's own, because later parts join
    // the first.
    EXPECT_EQ(f.log.entries[1].b, reinterpret_cast<std::intptr_t>(stored));
    EXPECT_EQ(f.image_at(4)->get_stream_remaining(), 0);
    // The joined parts are queued for decoding rather than decoded here.
    EXPECT_TRUE(f.image_at(4)->has_undecoded_parts());
    ASSERT_EQ(f.graphics->queue.size(), 2u);
    EXPECT_EQ(f.graphics->queue[0].image, stored);
    EXPECT_EQ(f.graphics->queue[0].high_priority, 1);
    EXPECT_EQ(f.graphics->queue[1].high_priority, 0);

    // A later part of an image the series does not hold: nothing.
    auto lost = f.record(9);
    lost->streamed = 1;
    lost->image->add_stream_part(part(9), 0);
    f.apply(std::move(lost));
    EXPECT_EQ(f.log.entries.size(), 3u);
}

TEST(application_thread_wnd, absurd_slot_requests_store_nothing)
{
    window_fixture f;
    struct row
    {
        int index;
        int count;
    };
    // Rows: a count below -1, a count of 1000001, an index of 1000001, and index -5 with count 3.
    for (const row r : {row{0, -2}, row{0, 1000001}, row{1000001, -1}, row{-5, 3}}) {
        f.apply(f.record(r.index, r.count));
    }
    // The last one (index -5, count 3) is acceptable: set_image sizes the
    // series but stores nothing in it.
    EXPECT_EQ(f.series->get_image_count(), 3);
    EXPECT_EQ(f.log.entries.size(), 1u);
    // With the series sized to 3, index 2 is in range and is stored.
    f.apply(f.record(2, 3));
    EXPECT_TRUE(f.image_at(2));
}

TEST(application_thread_wnd, the_properties_file_reaches_every_page_type_rewound)
{
    window_fixture f;
    auto viewer = std::make_shared<fake_viewer_type>(f.app);
    auto other = std::make_shared<fake_viewer_type>(f.app, L"OTHER");
    f.app->get_page_type_manager()->set(viewer, 1);
    f.app->get_page_type_manager()->set(other, 1);
    // A path inside the application's temporary folder, so the file is deleted after it is read;
    // kept.tmp lies in the test folder outside it and stays.
    const std::filesystem::path props = f.temporary_path("props.tmp");
    write_bytes(props, "series properties");
    f.folder.make_file("kept.tmp", "source's own");
    auto r = f.record(0);
    r->properties_file = props.wstring();
    f.apply(std::move(r));
    // Both page types read the same content from its start, so the reader is rewound between them.
    EXPECT_EQ(viewer->properties_read, std::vector<std::string>{"series properties"});
    EXPECT_EQ(other->properties_read, std::vector<std::string>{"series properties"});
    // A temporary file of the program goes with its record.
    EXPECT_FALSE(std::filesystem::exists(props));

    // One from elsewhere is read and left alone.
    auto s = f.record(1);
    s->properties_file = f.folder.wide("kept.tmp");
    f.apply(std::move(s));
    EXPECT_EQ(viewer->properties_read.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(f.folder.path("kept.tmp")));

    // Too large: ignored, the image is still stored.
    {
        std::ofstream big(f.folder.path("big.bin"), std::ios::binary);
    }
    // 100000000 bytes is over the size the window reads, so the properties are skipped but the
    // image is still stored.
    std::filesystem::resize_file(f.folder.path("big.bin"), 100000000);
    auto t = f.record(2);
    t->properties_file = f.folder.wide("big.bin");
    f.apply(std::move(t));
    EXPECT_EQ(viewer->properties_read.size(), 2u);
    EXPECT_TRUE(f.image_at(2));
    f.app->get_page_type_manager()->set(viewer, 0);
    f.app->get_page_type_manager()->set(other, 0);
}

TEST(application_thread_wnd, destroying_deletes_only_temporary_folder_files_of_queued_records)
{
    window_fixture f;
    const auto queued_tmp = f.temporary_path("queued.tmp");
    const auto queued_dat = f.temporary_path("queued.dat");
    const auto below = f.temporary_path("below");
    const auto link = f.temporary_path("link.tmp");
    write_bytes(queued_tmp, "a");
    write_bytes(queued_dat, "b");
    f.folder.make_file("source.tmp", "c");
    std::filesystem::create_directories(below);
    write_bytes(below / "deeper.tmp", "d");
    // A link inside the temporary folder pointing to a file outside it; the link and its target
    // are both kept.
    std::filesystem::create_symlink(f.folder.path("source.tmp"), link);
    // Queued without on_post, so none is applied; with the end record below the queue holds 6.
    for (const auto& path : {queued_tmp, queued_dat, f.folder.path("source.tmp"), below / "deeper.tmp", link}) {
        auto r = f.record(0);
        r->properties_file = path.wstring();
        f.window->queue_download_record(std::move(r));
    }
    auto end = std::make_unique<series_download_end_record>();
    f.window->queue_download_end_record(std::move(end));
    EXPECT_EQ(f.window->queued_record_count(), 6u);
    // Destroying the window drops the unapplied records: only the .tmp files under the temporary
    // folder go, and no event is raised.
    f.window.reset();
    EXPECT_FALSE(std::filesystem::exists(queued_tmp));
    EXPECT_TRUE(std::filesystem::exists(queued_dat));
    EXPECT_TRUE(std::filesystem::exists(f.folder.path("source.tmp")));
    // The program's own sub-folders count as its temporary folder.
    EXPECT_FALSE(std::filesystem::exists(below / "deeper.tmp"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(f.log.entries.empty());
}

TEST(application_thread_wnd, an_end_record_ends_its_download_once)
{
    window_fixture f;
    auto end = std::make_unique<series_download_end_record>();
    end->source_node = f.source_node;
    end->request_number = f.request;
    // Status 1 with error 303 is expected to end the series with state 1 and status 303, raise
    // 2705 and remove the download entry.
    end->response = make_response(1);
    end->response->error_code = 303;
    f.window->queue_download_end_record(std::move(end));
    f.window->on_post(message_download_end, 0);
    EXPECT_EQ(f.series->get_status().state, 1);
    EXPECT_EQ(f.series->get_status().status, 303);
    EXPECT_EQ(f.log.ids(), std::vector<int>{2705});
    EXPECT_EQ(f.app->get_series_downloads().active_count(), 0u);
    // The entry has gone: a second end for it changes nothing.
    auto again = std::make_unique<series_download_end_record>();
    again->source_node = f.source_node;
    again->request_number = f.request;
    again->response = make_response(0);
    f.window->queue_download_end_record(std::move(again));
    f.window->on_post(message_download_end, 0);
    EXPECT_EQ(f.series->get_status().state, 1);
    EXPECT_EQ(f.log.entries.size(), 1u);
}

} // namespace
} // namespace vemi::test
