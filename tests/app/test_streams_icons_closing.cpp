/*
 * Tests the application's queue of MPEG streams, its queue of series icons and its closing on
 * event 52, all driven through the fixture source's connection, which records each request sent
 * and takes scripted responses by request index. stream_fixture opens one series whose images load
 * files that announce a video stream. The stream tests queue these images, answer their requests,
 * and check the active and waiting counts and each file's stream state. The icon test checks that
 * requests go out singly in queue order. The closing test fills downloads, streams and icons,
 * attaches nodes with session ids, broadcasts 52 and checks that everything is emptied and each
 * session is signed out once.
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

// A series of the fixture's source with `count` images whose files expect
// their MPEG stream.
struct stream_fixture : source_fixture
{
    // Patient P1 gets pseq 10, which the stream requests must carry. Image i loads video<i>.dcm
    // with image uid "1.2.9.<i>" and is placed at index i of the series, so uid suffix, image
    // index and request order all line up.
    explicit stream_fixture(int count)
    {
        auto record = make_patient(L"P1", 10);
        add_series(add_study(record, L"S1", 20), L"SE1", 30);
        series = all_series(open({record}))[0];
        for (int i = 0; i < count; ++i) {
            const auto path = folder.path("video" + std::to_string(i) + ".dcm");
            write_announced_video_file(path, "1.2.9." + std::to_string(i));
            auto image = opened_image::create();
            image->set_file(load_dicom(*app, path), 1, -1, -1, 1);
            series->set_image(image, i, -1);
            images.push_back(image);
        }
    }
    std::shared_ptr<opened_series> series;
    std::vector<std::shared_ptr<opened_image>> images;
};

TEST(mpeg_streams, six_images_queued_give_four_requests)
{
    stream_fixture f(6);
    for (const auto& image : f.images)
        f.app->add_mpeg_streaming_queue(image, 1);
    // Queuing an image that is already waiting adds nothing, so four active plus two waiting still
    // makes the six images.
    f.app->add_mpeg_streaming_queue(f.images[5], 1); // once
    auto& streams = f.app->get_mpeg_streams();
    EXPECT_EQ(streams.active_count(), 4u);
    EXPECT_EQ(streams.waiting_count(), 2u);
    const auto requests = f.connection->requests();
    ASSERT_EQ(requests.size(), 4u);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        // Request i names image i, so the first four images in queue order are the ones started.
        const auto& p = requests[i].request->parameters();
        int error = 0;
        EXPECT_EQ(requests[i].request->command, L"get mpeg stream");
        EXPECT_EQ(p.get_string(L"image uid", error), L"1.2.9." + std::to_wstring(i));
        EXPECT_EQ(p.get_string(L"series uid", error), L"SE1");
        EXPECT_EQ(p.get_int64(L"pseq", error, nullptr), 10);
        EXPECT_EQ(error, 0);
        EXPECT_TRUE(f.images[i]->get_file()->is_streaming());
    }

    // A chunk: appended, the stream goes on.
    auto chunk = make_response(6);
    auto data = std::make_shared<binary_property_value>();
    data->bytes() = {1, 2, 3, 4, 5};
    chunk->parameters().set_binary_value(L"data", data);
    chunk->parameters().find_property(L"total", true, property_type::uint64)->set_uint64(5);
    chunk->parameters().set_uint(L"bitrate", 4000);
    f.connection->respond(f.app, 0, chunk);
    const auto file = f.images[0]->get_file();
    EXPECT_EQ(file->get_stream_bytes(), 5u);
    EXPECT_EQ(file->get_stream_bitrate(), 4000);
    EXPECT_EQ(streams.active_count(), 4u);

    // The end: the stream closes with the response's result.
    f.connection->respond(f.app, 0, make_response(0));
    EXPECT_FALSE(file->is_streaming());
    EXPECT_EQ(file->get_stream_result().state, 0);
    EXPECT_EQ(streams.active_count(), 3u);
    // Nothing starts by itself; the next start does.
    EXPECT_EQ(f.connection->requests().size(), 4u);
    f.app->start_mpeg_streams();
    EXPECT_EQ(f.connection->requests().size(), 5u);

    // A waiting image taken out: its stream is closed with success.
    f.app->remove_mpeg_streaming_queue(f.images[5], 0);
    EXPECT_EQ(streams.waiting_count(), 0u);
    EXPECT_FALSE(f.images[5]->get_file()->is_streaming());
}

TEST(mpeg_streams, images_that_do_not_stream_or_cannot_be_sent)
{
    stream_fixture f(1);
    // A plain image: its file opens no stream, nothing is queued.
    write_ct_file(f.folder.path("ct.dcm"), 1);
    auto plain = opened_image::create();
    plain->set_file(load_dicom(*f.app, f.folder.path("ct.dcm")), 1, -1, -1, 1);
    f.series->set_image(plain, 1, -1);
    f.app->add_mpeg_streaming_queue(plain, 1);
    EXPECT_EQ(f.app->get_mpeg_streams().waiting_count() + f.app->get_mpeg_streams().active_count(), 0u);

    // Refused by the source: the stream closes with state 1, code 1.
    f.connection->refuse_with = 103;
    f.app->add_mpeg_streaming_queue(f.images[0], 1);
    EXPECT_FALSE(f.images[0]->get_file()->is_streaming());
    EXPECT_EQ(f.images[0]->get_file()->get_stream_result().state, 1);
    EXPECT_EQ(f.images[0]->get_file()->get_stream_result().status, 1);
}

// ---- icons ----

TEST(series_icons, one_request_at_a_time_in_queue_order)
{
    source_fixture f;
    // The patient's pseq of -1, like SE2's series seq of -1, is left out of the icon request. SE3
    // has no reference image, so it gets no request.
    auto record = make_patient(L"P1", -1);
    auto study = add_study(record, L"S1", 20);
    add_series(study, L"SE1", 30)->has_reference_image = 1;
    add_series(study, L"SE2", -1)->has_reference_image = 1;
    add_series(study, L"SE3", 32);
    const auto series = all_series(f.open({record}));
    ASSERT_EQ(series.size(), 3u);
    // Each finished icon is logged as event 80, with `a` holding the series pointer.
    event_log log(*f.app, {80});

    for (const auto& s : series)
        f.app->request_series_icon(s);
    // State 2 is the series being asked for, 1 is a series queued behind it, and 3 is a finished
    // series.
    EXPECT_EQ(series[0]->get_icon_state(), 2);
    EXPECT_EQ(series[1]->get_icon_state(), 1);
    EXPECT_EQ(series[2]->get_icon_state(), 3); // no icon to ask for
    ASSERT_EQ(f.connection->requests().size(), 1u);
    const auto& first = *f.connection->requests()[0].request;
    EXPECT_EQ(first.command, L"get icon");
    int error = 0;
    int missing = 0;
    const auto& p = first.parameters();
    EXPECT_EQ(p.get_string(L"pid", error), L"P1");
    p.get_int64(L"pseq", error, &missing);
    EXPECT_EQ(missing, 1); // -1 is left out
    EXPECT_EQ(p.get_string(L"source", error), L"SRC");
    p.get_int64(L"source seq", error, &missing);
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(p.get_int64(L"series seq", error, &missing), 30);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(error, 0);

    // Asking again while requested changes nothing.
    f.app->request_series_icon(series[0]);
    EXPECT_EQ(f.connection->requests().size(), 1u);

    auto reply = make_response(0);
    auto icon = std::make_shared<binary_property_value>();
    icon->bytes() = {0x89, 'P', 'N', 'G'};
    reply->parameters().set_binary_value(L"icon", icon);
    f.connection->respond(f.app, 0, reply);
    // The finish event is only seen after pumping messages, not when respond returns.
    ASSERT_TRUE(pump_until([&] { return !log.entries.empty(); }));
    EXPECT_EQ(series[0]->get_icon_state(), 3);
    // The icon size of 4 matches the four bytes of the reply.
    EXPECT_EQ(series[0]->get_icon_size(), 4);
    EXPECT_EQ(log.entries[0].a, reinterpret_cast<std::intptr_t>(series[0].get()));
    // The next series' request went out; its "series seq" is left out.
    ASSERT_EQ(f.connection->requests().size(), 2u);
    EXPECT_EQ(series[1]->get_icon_state(), 2);
    f.connection->requests()[1].request->parameters().get_int64(L"series seq", error, &missing);
    EXPECT_EQ(missing, 1);

    // A failed reply finishes the series without an icon, still with 80.
    f.connection->respond(f.app, 1, make_response(1));
    ASSERT_TRUE(pump_until([&] { return log.entries.size() == 2; }));
    EXPECT_EQ(series[1]->get_icon_state(), 3);
    EXPECT_EQ(series[1]->get_icon_size(), 0);
    EXPECT_FALSE(f.app->get_series_icons().is_busy());
}

// ---- closing (event 52) ----

// A source node that reports a session identifier and records sign-outs.
class session_node final : public node_base
{
public:
    // An empty session id gives a null session; any other id gets a named_session.
    session_node(std::shared_ptr<application> app, std::shared_ptr<connection> c, std::wstring session_id)
        : node_base(std::move(app), std::weak_ptr<node_type>(), L"", L"session node", L"", c),
          m_session(session_id.empty() ? nullptr : std::make_shared<named_session>(session_id)),
          m_session_id(std::move(session_id))
    {
    }
    std::wstring get_session_id() override { return m_session_id; }
    std::shared_ptr<session> get_session() override { return m_session; }
    // Counts sign-outs. The test later finds nodes[0]'s session null, so the sign-out passes a
    // null session.
    int set_session(const std::shared_ptr<session>& s, int) override
    {
        ++calls;
        m_session = s;
        return 1;
    }
    int calls = 0;

private:
    std::shared_ptr<session> m_session;
    std::wstring m_session_id;
};

TEST(closing, event_52_closes_empties_destroys_and_signs_out)
{
    stream_fixture f(1);
    // With one concurrent download, series[0] becomes active and series[1] waits.
    f.app->set_concurrent_series_downloads(1);
    auto record = make_patient(L"P2", 11);
    auto study = add_study(record, L"S2", 21);
    add_series(study, L"SE2", 31)->has_reference_image = 1;
    add_series(study, L"SE3", 32)->has_reference_image = 1;
    const auto series = all_series(f.open({record}));
    f.app->add_series_loading_queue(series[0], 0);
    f.app->add_series_loading_queue(series[1], 1);
    f.app->add_mpeg_streaming_queue(f.images[0], 1);
    f.app->request_series_icon(series[0]);
    f.app->request_series_icon(series[1]);
    ASSERT_EQ(f.app->get_series_downloads().active_count(), 1u);
    ASSERT_EQ(f.app->get_mpeg_streams().active_count(), 1u);
    // The download request went out first, so the stream's request is the second one recorded.
    const int stream_request = f.connection->requests()[1].id;

    std::vector<std::shared_ptr<session_node>> nodes;
    // Ids S, S, T and empty: only the first node of each distinct session should be signed out,
    // giving calls of 1, 0, 1 and 0. The node with the empty id has no session.
    for (const wchar_t* id : {L"S", L"S", L"T", L""}) {
        nodes.push_back(std::make_shared<session_node>(f.app, f.connection, id));
        nodes.back()->set_parent(f.app->get_node_manager()->get_root(), 0);
    }
    event_log log(*f.app, {2701});

    // Broadcasting 52 returns 0 and does all of the closing within the call.
    EXPECT_EQ(f.app->broadcast(52, 0, 0), 0);
    std::list<std::shared_ptr<opened_patient>> left;
    f.app->get_opened_patients(left);
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(f.app->get_series_downloads().active_count() + f.app->get_series_downloads().waiting_count(), 0u);
    EXPECT_EQ(f.app->get_mpeg_streams().active_count() + f.app->get_mpeg_streams().waiting_count(), 0u);
    const auto cancelled = f.connection->cancelled();
    // Closing cancels the active stream's request on the connection.
    EXPECT_NE(std::find(cancelled.begin(), cancelled.end(), stream_request), cancelled.end());
    EXPECT_EQ(f.app->get_series_icons().queued_count(), 0u);
    EXPECT_EQ(f.app->get_application_thread_wnd(), nullptr);
    // The first node of each session is signed out, once.
    EXPECT_EQ(nodes[0]->calls, 1);
    EXPECT_EQ(nodes[1]->calls, 0);
    EXPECT_EQ(nodes[2]->calls, 1);
    EXPECT_EQ(nodes[3]->calls, 0);
    EXPECT_EQ(nodes[0]->get_session(), nullptr);
    // Detaches the test nodes so the root no longer holds them after the test.
    for (const auto& n : nodes)
        n->set_parent(nullptr, 0);
}

} // namespace
} // namespace vemi::test
