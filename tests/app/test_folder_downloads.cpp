/*
 * Tests that queuing an opened series for loading turns a source's file responses into that
 * series' images. A test connection is wrapped in a node placed under the node manager's root,
 * under the id the patient record names. It answers each request on its own thread with one
 * response per file of a folder, then an ending response. The series must end in state 0 with one
 * image per file, each carrying its instance number, its 8 by 6 size and its series, while events
 * 2704 and 2705 are logged. The second case uses a folder connection whose node was never scanned
 * and expects the transfer to be refused.
 */
#include "entity_test_support.h"

#include "core/managers/node_manager.h"
#include "entities/opened_image.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "sources/folder/folder_connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace vemi::test {
namespace {

// A source that answers "transfer" from a folder of DICOM files on a worker
// thread: one response per file (in name order), then the end.
class folder_serving_connection final : public connection_base
{
public:
    folder_serving_connection(const std::shared_ptr<connection_type>& type, std::filesystem::path folder,
                              std::shared_ptr<application> app)
        : connection_base(type, L"serving"), m_folder(std::move(folder)), m_app(std::move(app))
    {
    }
    // Joins every worker started by send_request; each one captures this and the application, so
    // the connection must outlive them.
    ~folder_serving_connection() override
    {
        for (auto& t : m_workers)
            t.join();
    }
    std::wstring get_node_type_id() const override { return L"FAKE"; }
    std::shared_ptr<node> get_parent_node() const override { return nullptr; }
    // Leaves the request unsent when result already holds a nonzero status. Otherwise ids run 1,
    // 2, 3 and so on per connection, and the id is reported through request_id when that pointer
    // is given. The worker serves a clone held by a shared_ptr, so it does not depend on the
    // caller's request object lasting.
    void send_request(int* request_id, const connection_request_base& request, operation_result& result) override
    {
        if (result.status != 0)
            return;
        const int id = ++m_next;
        if (request_id)
            *request_id = id;
        std::shared_ptr<connection_request_base> owned(request.clone());
        m_workers.emplace_back([this, id, owned] { serve(id, *owned); });
    }

private:
    // Sorts the listed paths so responses come in name order (im0 to im5 in the first test; paths
    // compare as text, so im10 would precede im2). Response i carries the file, kind dcm, image
    // index i, done count i and remaining count size - i. With six files the third response
    // reports 2 done and 4 remaining.
    void serve(int id, connection_request_base& request)
    {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(m_folder))
            files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (std::size_t i = 0; i < files.size(); ++i) {
            auto r = make_response(5);
            file_transfer_base<wchar_t> t;
            t.path = files[i].wstring();
            t.kind = L"dcm";
            r->parameters().set_file_transfer(L"file", t);
            r->parameters().set_int(L"image index", static_cast<int>(i));
            r->done_count = static_cast<int>(i);
            r->remaining_count = static_cast<int>(files.size() - i);
            request.deliver(m_app, id, r);
        }
        // A response made with 0 after the files ends the request, also when the folder is empty.
        request.deliver(m_app, id, make_response(0));
    }

    std::filesystem::path m_folder;
    std::shared_ptr<application> m_app;
    int m_next = 0;
    std::vector<std::thread> m_workers;
};

TEST(folder_downloads, a_served_folder_fills_the_opened_series)
{
    source_fixture f;
    f.folder.make_folder("series");
    const int count = 6;
    for (int i = 0; i < count; ++i)
        write_ct_file(f.folder.path("series") / ("im" + std::to_string(i) + ".dcm"), i + 1, 8, 6);
    auto serving = std::make_shared<folder_serving_connection>(f.type, f.folder.path("series"), f.app);
    auto served = std::make_shared<node_base>(f.app, std::weak_ptr<node_type>(), L"", L"served", L"SERVED", serving);
    served->set_parent(f.app->get_node_manager()->get_root(), 0);
    auto record = make_patient(L"P1", 10, L"SERVED");
    add_series(add_study(record, L"S1", 20), L"SE1", 30);
    const auto series = all_series(f.open({record}));
    ASSERT_EQ(series.size(), 1u);
    event_log log(*f.app, {2704, 2705});

    f.app->add_series_loading_queue(series[0], 1);
    // Pumps events until the series leaves state 8, failing if that never happens.
    ASSERT_TRUE(pump_until([&] { return series[0]->get_status().state != 8; }));
    EXPECT_EQ(series[0]->get_status().state, 0);
    ASSERT_EQ(series[0]->get_image_count(), count);
    int n = 0;
    const auto* images = series[0]->get_images(&n);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(images[i]);
        EXPECT_EQ(images[i]->get_status().state, 0);
        EXPECT_EQ(images[i]->get_instance_number(), i + 1);
        int columns = 0;
        int rows = 0;
        EXPECT_TRUE(images[i]->get_size(&columns, &rows));
        EXPECT_EQ(columns, 8);
        EXPECT_EQ(rows, 6);
        EXPECT_EQ(images[i]->get_series(), series[0]);
    }
    const std::vector<int> ids = log.ids();
    // One 2704 per served file, and 2705 as the last event logged.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 2704), count);
    EXPECT_EQ(ids.back(), 2705);
    // The source's own files stay where they are.
    EXPECT_TRUE(std::filesystem::exists(f.folder.path("series") / "im0.dcm"));
    // Detaches the node from the root it was attached to above.
    served->set_parent(nullptr, 0);
}

// A folder source whose node has no session (its folder was never scanned)
// refuses the transfer as an invalid session, which becomes the series'
// status.
TEST(folder_downloads, a_folder_source_without_a_session_refuses_the_transfer)
{
    source_fixture f;
    f.folder.make_folder("series");
    write_ct_file(f.folder.path("series") / "im0.dcm", 1);
    auto type = std::make_shared<folder_connection_type>(f.app);
    auto folder = std::make_shared<folder_connection>(type, f.folder.wide("series"));
    // The patient record below names this node's id, FOLDER1.
    auto n = std::make_shared<node_base>(f.app, std::weak_ptr<node_type>(), L"", L"folder", L"FOLDER1", folder);
    n->set_parent(f.app->get_node_manager()->get_root(), 0);
    auto record = make_patient(L"P1", 10, L"FOLDER1");
    add_series(add_study(record, L"S1", 20), L"SE1", 30);
    const auto series = all_series(f.open({record}));
    f.app->add_series_loading_queue(series[0], 1);
    ASSERT_TRUE(pump_until([&] { return series[0]->get_status().state != 8; }));
    EXPECT_EQ(series[0]->get_status().state, 1);
    EXPECT_EQ(series[0]->get_status().status, 502);
    EXPECT_EQ(series[0]->get_image_count(), 0);
    folder->stop_all_requests();
    n->set_parent(nullptr, 0);
}

} // namespace
} // namespace vemi::test
