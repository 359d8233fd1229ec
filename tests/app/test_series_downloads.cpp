/*
 * Drives the series download scheduler through the application's public calls, then checks what it
 * sends over the fixture's recording connection and what state it leaves on opened series and
 * images. Each test builds a source_fixture, opens a patient from a source with open_series, and
 * queues series with add_series_loading_queue. It then inspects the connection's recorded
 * requests, its attached requests and each series' status. The reply tests use reply_fixture,
 * which starts one download and feeds responses back through connection->respond. Those replies
 * are applied on the application thread window, so every check first pumps messages until the
 * record queue drains or an expected event is logged.
 */
#include "entity_test_support.h"

#include "app/application_thread_wnd.h"
#include "core/managers/node_manager.h"
#include "core/values/binary_property_value.h"
#include "dicom/data/dicom_file.h"
#include "entities/opened_image.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

// A patient with `count` series (one study) opened from the fixture's source.
std::vector<std::shared_ptr<opened_series>> open_series(source_fixture& f, int count, const std::wstring& pid = L"P1",
                                                        const std::wstring& source = L"SRC")
{
    // Patient sequence 10, study sequence 20 and series sequence 30 + i come back as the pseq,
    // study seq and series seq parameters checked in transfer_parameters_follow_the_connection.
    auto record = make_patient(pid, 10, source);
    auto study = add_study(record, L"S1", 20);
    for (int i = 0; i < count; ++i)
        add_series(study, L"SE" + std::to_wstring(i), 30 + i);
    // With a count of 1, the single series has uid SE0 and sequence 30, which is what the
    // parameter test expects.
    return all_series(f.open({record}));
}

// Collects each series' state in the order given, so a whole queue can be compared with one
// expected vector.
std::vector<int> states(const std::vector<std::shared_ptr<opened_series>>& series)
{
    std::vector<int> out;
    for (const auto& s : series)
        out.push_back(s->get_status().state);
    return out;
}

// The limit starts at 4, and a negative value leaves it unchanged. With a limit of 2, five queued
// series give two transfer requests: the first two series reach state 8 and the other three stay
// at 5.
TEST(series_downloads, a_limit_of_two_sends_two_of_five)
{
    source_fixture f;
    EXPECT_EQ(f.app->get_concurrent_series_downloads(), 4);
    f.app->set_concurrent_series_downloads(2);
    f.app->set_concurrent_series_downloads(-3); // ignored
    EXPECT_EQ(f.app->get_concurrent_series_downloads(), 2);
    const auto series = open_series(f, 5);
    for (const auto& s : series)
        f.app->add_series_loading_queue(s, 1);
    f.app->add_series_loading_queue(series[4], 1); // once
    ASSERT_EQ(f.connection->requests().size(), 2u);
    EXPECT_EQ(states(series), (std::vector<int>{8, 8, 5, 5, 5}));
    // Queuing series[4] a second time did not add another entry, so three series are still
    // waiting.
    EXPECT_EQ(f.app->get_series_downloads().waiting_count(), 3u);
    EXPECT_EQ(f.app->get_series_downloads().active_count(), 2u);
    for (const auto& r : f.connection->requests()) {
        EXPECT_EQ(r.request->command, L"transfer");
        // Every transfer request names the scheduler's on_transfer_response as its callback and
        // the fixture's source node as its weak owner.
        EXPECT_EQ(r.request->callback, &series_download_scheduler::on_transfer_response);
        EXPECT_EQ(r.request->owner.lock(), f.source_node);
    }

    // Removing a waiting series: it never starts.
    f.app->remove_series_loading_queue(series[2], 0);
    EXPECT_EQ(f.app->get_series_downloads().waiting_count(), 2u);

    // No limit: everything waiting starts at once.
    f.app->set_concurrent_series_downloads(0);
    // After the limit drops to 0, start_series_downloads sends series[3] and series[4], for four
    // requests in all. series[2] stays at 5 because it was removed while still waiting.
    f.app->start_series_downloads();
    EXPECT_EQ(f.connection->requests().size(), 4u);
    EXPECT_EQ(states(series), (std::vector<int>{8, 8, 5, 8, 8}));
}

// The limit is 1, and the first series comes from a source whose node has no connection. That
// series fails at once with state 1 and status 1 and does not hold the only slot, so the good
// series queued after it still starts.
TEST(series_downloads, a_series_without_a_connection_fails_with_1_and_the_next_starts)
{
    source_fixture f;
    // This node is named BARE and has an empty weak connection, so series opened with source BARE
    // have a node that cannot send.
    auto bare = std::make_shared<node_base>(f.app, std::weak_ptr<node_type>(), L"", L"bare", L"BARE",
                                            std::weak_ptr<connection>());
    bare->set_parent(f.app->get_node_manager()->get_root(), 0);
    f.app->set_concurrent_series_downloads(1);
    const auto lost = open_series(f, 1, L"P9", L"BARE");
    const auto good = open_series(f, 1);
    ASSERT_EQ(lost.size(), 1u);
    f.app->add_series_loading_queue(lost[0], 0);
    f.app->add_series_loading_queue(good[0], 1);
    EXPECT_EQ(lost[0]->get_status().state, 1);
    EXPECT_EQ(lost[0]->get_status().status, 1);
    EXPECT_EQ(good[0]->get_status().state, 8);
    EXPECT_EQ(f.connection->requests().size(), 1u);
    // Detaches the node, so the root no longer holds it when the fixture is torn down.
    bare->set_parent(nullptr, 0);
}

// When the connection refuses the send with 103, the series takes 103 as its status with state 1,
// and no download is left counted as active.
TEST(series_downloads, a_refused_request_gives_the_series_the_refusal)
{
    source_fixture f;
    f.connection->refuse_with = 103;
    const auto series = open_series(f, 1);
    f.app->add_series_loading_queue(series[0], 1);
    EXPECT_EQ(series[0]->get_status().state, 1);
    EXPECT_EQ(series[0]->get_status().status, 103);
    EXPECT_EQ(f.app->get_series_downloads().active_count(), 0u);
}

// The table shows that streaming switches the format from dcm to ost and adds min res, and that
// the connection's reserved value adds an mpeg format of ost. The other ten parameters are present
// in every row.
TEST(series_downloads, transfer_parameters_follow_the_connection)
{
    struct row
    {
        int streaming;
        int min_resolution;
        int mpeg;
        const wchar_t* format;
        bool has_min_res;
        bool has_mpeg;
    };
    const row rows[] = {
        {0, 64, 0, L"dcm", false, false},
        {1, 128, 0, L"ost", true, false},
        {0, 64, 1, L"dcm", false, true},
        {1, 32, 1, L"ost", true, true},
    };
    for (const row& r : rows) {
        // The trace reads as the streaming value followed by the mpeg value, e.g. "11" for the
        // last row.
        SCOPED_TRACE(std::to_string(r.streaming) + std::to_string(r.mpeg));
        source_fixture f;
        f.connection->streaming = r.streaming;
        f.connection->min_resolution = r.min_resolution;
        f.connection->reserved_value = r.mpeg;
        const auto series = open_series(f, 1);
        f.app->add_series_loading_queue(series[0], 1);
        ASSERT_EQ(f.connection->requests().size(), 1u);
        const auto& request = *f.connection->requests()[0].request;
        const auto& p = request.parameters();
        int error = 0;
        EXPECT_EQ(p.get_string(L"source", error), L"SRC");
        // The owner parameter goes out as an empty string in every row.
        EXPECT_EQ(p.get_string(L"owner", error), L"");
        EXPECT_EQ(p.get_string(L"pid", error), L"P1");
        EXPECT_EQ(p.get_int64(L"pseq", error, nullptr), 10);
        EXPECT_EQ(p.get_string(L"study uid", error), L"S1");
        EXPECT_EQ(p.get_int64(L"study seq", error, nullptr), 20);
        EXPECT_EQ(p.get_string(L"series uid", error), L"SE0");
        EXPECT_EQ(p.get_int64(L"series seq", error, nullptr), 30);
        EXPECT_EQ(p.get_uchar(L"include properties", error, nullptr), 1);
        EXPECT_EQ(p.get_string(L"format", error), r.format);
        EXPECT_EQ(error, 0);
        // Here missing becomes nonzero when the key is absent, which is how the test checks
        // whether min res was sent at all.
        int missing = 0;
        const int min_res = p.get_int(L"min res", error, &missing);
        EXPECT_EQ(missing == 0, r.has_min_res);
        if (r.has_min_res) {
            EXPECT_EQ(min_res, r.min_resolution);
        }
        const std::wstring mpeg = p.get_string(L"mpeg format", error);
        EXPECT_EQ(mpeg, r.has_mpeg ? L"ost" : L"");
        // The count is ten fixed keys plus one for each optional key, e.g. 10 + 1 + 1 = 12 for the
        // row with both streaming and mpeg.
        EXPECT_EQ(p.count(), 10u + (r.has_min_res ? 1 : 0) + (r.has_mpeg ? 1 : 0));
    }
}

TEST(series_downloads, load_image_priority_carries_the_indexes_as_little_endian_int32)
{
    source_fixture f;
    const auto series = open_series(f, 2);
    // Not running yet: nothing is sent.
    f.app->set_image_load_priority(series[0], {1, 2});
    EXPECT_TRUE(f.connection->attached().empty());

    f.app->add_series_loading_queue(series[0], 1);
    // Once series[0] is running, each call attaches a load image priority request to its transfer
    // request. The empty list still produces a request, with a count of 0.
    f.app->set_image_load_priority(series[0], {1, -2, 258});
    f.app->set_image_load_priority(series[0], {});
    const auto attached = f.connection->attached();
    ASSERT_EQ(attached.size(), 2u);
    // The priority request is attached under the id of series[0]'s transfer request.
    EXPECT_EQ(attached[0].id, f.connection->requests()[0].id);
    EXPECT_EQ(attached[0].request->command, L"load image priority");
    const auto& p = attached[0].request->parameters();
    int error = 0;
    EXPECT_EQ(p.get_int(L"count", error, nullptr), 3);
    const auto bytes = p.get_binary_value(L"indexes", error, nullptr);
    ASSERT_TRUE(bytes);
    // Each index takes four little-endian bytes. 1 becomes 01 00 00 00, -2 in two's complement
    // becomes FE FF FF FF, and 258 = 0x0102 becomes 02 01 00 00.
    EXPECT_EQ(bytes->bytes(), (std::vector<std::uint8_t>{1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 2, 1, 0, 0}));
    EXPECT_EQ(error, 0);

    const auto& empty = attached[1].request->parameters();
    EXPECT_EQ(empty.get_int(L"count", error, nullptr), 0);
    int missing = 0;
    empty.get_binary_value(L"indexes", error, &missing);
    // An empty index list leaves the indexes key out entirely rather than sending it with zero
    // bytes.
    EXPECT_EQ(missing, 1);
}

// ---- the replies ----

// One opened series downloading from the fixture's source.
struct reply_fixture : source_fixture
{
    // At the default limit the single queued series starts at once, so every reply delivered
    // afterwards is handled as part of its download.
    reply_fixture()
    {
        series = open_series(*this, 1)[0];
        app->add_series_loading_queue(series, 1);
    }
    // Delivers an image response and waits until the window applied it.
    void deliver(const std::shared_ptr<connection_response_base>& response)
    {
        // Not every reply logs event 2704, so an emptied record queue is the other sign that the
        // reply has been applied.
        const std::size_t before = applied;
        connection->respond(app, 0, response);
        ASSERT_TRUE(pump_until([&] { return log.entries.size() > before || queued() == 0; }));
        // Remembers how many entries have been seen, so the next deliver waits for a newer one.
        applied = log.entries.size();
    }
    std::size_t queued() const { return app->get_application_thread_wnd()->queued_record_count(); }
    std::shared_ptr<opened_image> image_at(int index) const
    {
        int count = 0;
        // get_images returns a raw array and writes its length to count. Indexes at or beyond that
        // length yield nullptr instead of reading past the array.
        const auto* images = series->get_images(&count);
        return index < count ? images[index] : nullptr;
    }
    std::shared_ptr<opened_series> series;
    // Listens only for event 2704, which the valid DICOM reply test expects to see exactly once.
    event_log log{*app, {2704}};
    std::size_t applied = 0;
};

// Builds a make_response(5) reply that carries an image index and a file transfer entry. This is
// the shape the tests use for image replies.
std::shared_ptr<connection_response_base> image_response(int index, const file_transfer_base<wchar_t>& file)
{
    auto r = make_response(5);
    r->parameters().set_int(L"image index", index);
    r->parameters().set_file_transfer(L"file", file);
    return r;
}

// Each row sends a faulty reply for a new image index. Every row leaves the image at state 1 with
// no file. The status is the reply's own error code, a status carried in the file transfer, 533
// for ost stream replies whose stream first and stream remain values are not well formed, or 700
// otherwise.
TEST(series_downloads, image_replies_with_bad_content_give_700_or_533)
{
    reply_fixture f;
    f.folder.make_file("junk.dcm", "not a DICOM file");
    struct row
    {
        const char* what;
        std::function<std::shared_ptr<connection_response_base>(int)> make;
        int state;
        int status;
    };
    // junk is a real file on disk that is not DICOM, so these rows reach the file-reading step.
    const std::wstring junk = f.folder.wide("junk.dcm");
    const row rows[] = {
        {"error code", [](int i) {
             auto r = image_response(i, {});
             r->error_code = 303;
             r->message = L"gone";
             return r;
         }, 1, 303},
        {"no file", [](int i) {
             auto r = make_response(5);
             r->parameters().set_int(L"image index", i);
             return r;
         }, 1, 700},
        {"file of another type", [](int i) {
             auto r = make_response(5);
             r->parameters().set_int(L"image index", i);
             // The file is stored as a plain string instead of a file transfer entry.
             r->parameters().set_string(L"file", L"/tmp/x.dcm");
             return r;
         }, 1, 700},
        {"empty path", [](int i) { return image_response(i, {}); }, 1, 700},
        {"empty path with a status", [](int i) {
             // There is no path, but the transfer carries status 42, and that status is reported
             // instead of 700.
             file_transfer_base<wchar_t> t;
             t.status = 42;
             return image_response(i, t);
         }, 1, 42},
        {"not DICOM", [junk](int i) {
             file_transfer_base<wchar_t> t;
             t.path = junk;
             return image_response(i, t);
         }, 1, 700},
        {"missing file", [](int i) {
             file_transfer_base<wchar_t> t;
             t.path = L"/nonexistent/vemi/x.dcm";
             return image_response(i, t);
         }, 1, 700},
        {"stream without remain", [junk](int i) {
             file_transfer_base<wchar_t> t;
             t.path = junk;
             t.kind = L"ost";
             auto r = image_response(i, t);
             r->parameters().set_uchar(L"stream first", 1);
             return r;
         }, 1, 533},
        {"stream first of another type", [junk](int i) {
             file_transfer_base<wchar_t> t;
             t.path = junk;
             t.kind = L"ost";
             auto r = image_response(i, t);
             r->parameters().set_int(L"stream first", 1);
             r->parameters().set_uint(L"stream remain", 0);
             return r;
         }, 1, 533},
    };
    // Each row uses a fresh index, so an image left over from an earlier row cannot satisfy a
    // later check.
    int index = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        f.deliver(r.make(index));
        const auto image = f.image_at(index);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->get_status().state, r.state);
        EXPECT_EQ(image->get_status().status, r.status);
        EXPECT_EQ(image->get_file(), nullptr);
        ++index;
    }
    // The error code's message travels with it.
    EXPECT_EQ(f.image_at(0)->get_status().message, L"gone");
}

// A valid DICOM file delivered for index 3 gives the image state 0 and the instance number written
// into it (7). The series grows to 3 + 1 = 4 images. The file lies outside the temporary folder,
// so it is not marked temporary.
TEST(series_downloads, a_dicom_reply_fills_the_image_and_gives_up_its_path)
{
    reply_fixture f;
    write_ct_file(f.folder.path("one.dcm"), 7);
    file_transfer_base<wchar_t> t;
    t.path = f.folder.wide("one.dcm");
    t.kind = L"dcm";
    auto response = image_response(3, t);
    f.deliver(response);
    const auto image = f.image_at(3);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->get_status().state, 0);
    ASSERT_TRUE(image->get_file());
    EXPECT_EQ(image->get_instance_number(), 7);
    EXPECT_EQ(image->get_file()->is_temporary(), 0);
    EXPECT_EQ(f.series->get_image_count(), 4);
    file_transfer_base<wchar_t> after;
    int error = 0;
    // Reading the entry back yields an empty path, which shows the reply gave the file's path up
    // to the image.
    response->parameters().get_file_transfer(L"file", after, error, nullptr);
    EXPECT_EQ(after.path, L"");
    EXPECT_EQ(f.log.ids(), std::vector<int>{2704});
}

// A file is marked temporary only when it sits in the application's temporary folder and has a
// .tmp extension in either case. In the rows, flags 1 and 0 leave it unmarked, while flags 0 and 0
// or 1 and 1 mark it.
TEST(series_downloads, only_temporary_folder_files_are_marked_for_deletion)
{
    reply_fixture f;
    ASSERT_FALSE(f.app->get_temporary_folder().empty());
    struct row
    {
        std::filesystem::path path;
        std::uint8_t first_flag;
        std::uint8_t second_flag;
        int temporary;
    };
    f.folder.make_folder("elsewhere");
    const row rows[] = {
        {f.temporary_path("a.tmp"), 0, 0, 1},
        {f.temporary_path("b.TMP"), 1, 1, 1},
        {f.temporary_path("c.tmp"), 1, 0, 0}, // the source keeps it
        {f.temporary_path("d.dcm"), 0, 0, 0}, // not a temporary name
        {f.folder.path("elsewhere") / "e.tmp", 0, 0, 0}, // a ".tmp" of the source's own
    };
    int index = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.path.string());
        // Each file gets a distinct instance number, index + 1.
        write_ct_file(r.path, index + 1);
        file_transfer_base<wchar_t> t;
        t.path = r.path.wstring();
        t.first_flag = r.first_flag;
        t.second_flag = r.second_flag;
        f.deliver(image_response(index, t));
        const auto image = f.image_at(index);
        ASSERT_TRUE(image && image->get_file());
        EXPECT_EQ(image->get_file()->is_temporary(), r.temporary);
        ++index;
    }
}

// This reply has no image index, so the image lands at done + failed = 2 + 1 = 3. The series size
// becomes that index plus the remaining count, 3 + 4 = 7.
TEST(series_downloads, counters_give_the_index_and_the_series_count)
{
    reply_fixture f;
    write_ct_file(f.folder.path("one.dcm"), 1);
    file_transfer_base<wchar_t> t;
    t.path = f.folder.wide("one.dcm");
    auto r = make_response(5);
    r->parameters().set_file_transfer(L"file", t);
    r->done_count = 2;
    r->failed_count = 1;
    r->remaining_count = 4;
    f.deliver(r);
    EXPECT_TRUE(f.image_at(3));
    EXPECT_EQ(f.series->get_image_count(), 7);
}

// An image index above a million, or a remaining count above a million (even close to the int
// maximum), adds no image, keeps the capacity at 10 or less and logs no event.
TEST(series_downloads, absurd_counts_from_a_source_change_nothing)
{
    reply_fixture f;
    struct row
    {
        const char* what;
        int index;
        int remaining;
    };
    const row rows[] = {
        {"index above a million", 1000001, -1},
        {"count above a million", 0, 1000001},
        {"count far above a million", 0, 2147483000},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        auto response = make_response(5);
        response->parameters().set_int(L"image index", r.index);
        response->remaining_count = r.remaining;
        f.connection->respond(f.app, 0, response);
        // These replies log nothing, so the test only waits for the record queue to drain.
        ASSERT_TRUE(pump_until([&] { return f.queued() == 0; }));
        EXPECT_EQ(f.series->get_image_count(), 0);
        EXPECT_LE(f.series->get_capacity(), 10);
    }
    EXPECT_TRUE(f.log.entries.empty());
}

// With a limit of 1, a make_response(1) reply carrying error 303 ends series[0]. It sets state 1,
// status 303 and the reply's message, logs 2705 once, and frees the slot so series[1] is sent.
TEST(series_downloads, the_end_of_a_download_sets_the_status_and_starts_the_next)
{
    source_fixture f;
    f.app->set_concurrent_series_downloads(1);
    const auto series = open_series(f, 2);
    f.app->add_series_loading_queue(series[0], 0);
    f.app->add_series_loading_queue(series[1], 1);
    ASSERT_EQ(f.connection->requests().size(), 1u);
    event_log log(*f.app, {2705});
    auto end = make_response(1);
    end->error_code = 303;
    end->message = L"refused";
    f.connection->respond(f.app, 0, end);
    // The second request appears only after the end reply has been applied on the window thread,
    // so waiting for it also waits for the status update.
    ASSERT_TRUE(pump_until([&] { return f.connection->requests().size() == 2; }));
    EXPECT_EQ(series[0]->get_status().state, 1);
    EXPECT_EQ(series[0]->get_status().status, 303);
    EXPECT_EQ(series[0]->get_status().message, L"refused");
    EXPECT_EQ(log.ids(), std::vector<int>{2705});
    EXPECT_EQ(series[1]->get_status().state, 8);
}

} // namespace
} // namespace vemi::test
