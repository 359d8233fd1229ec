// The report manager under ThreadSanitizer: while the GUI thread waits in a
// modal send for the source's answer, the source's connection goes on
// another thread (event 2851), and the answer comes on a third.  The
// manager, its requests, the connecting window, the request hand-over, the
// application's task queue and its event listeners are built instrumented
// into this program, with the serving connection of the report tests; a
// race ends it with a report, a deadlock with the test's time-out.

#include "report_test_support.h"

#include "core/runtime/status_codes.h"
#include "db/xml/xml_pdoc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vemi::report_testing {
namespace {

// A new report of the patient's study with a data document, registered.
std::shared_ptr<db::report_base> report_to_send(report_fixture& f, const std::wstring& id)
{
    auto report = f.new_report(id);
    report->creation_date().set_date_and_time(2020, 1, 2, 3, 4, 5);
    f.manager->update_report(f.patient, report, 1);
    auto doc = xml::load_pdoc(f.app, L"");
    auto data = doc->new_dictionary();
    data->set_string(L"OSELT_FINDINGS", L"text");
    doc->set_dictionary(L"Data", data);
    f.manager->save_report_data(f.patient, report, doc);
    return report;
}

TEST(report_send_thread_sanitizer, a_connection_going_on_another_thread_during_a_modal_send)
{
    report_fixture f;
    // A template listed for the connection and a report download under way
    // through it, so that its going has work on the GUI thread besides the
    // patient's reports, and answers come on two threads.
    f.manager->update_template(f.conn, f.template_of(L"T1", L"1.0"), 1);
    f.conn->answers[L"import report"].held = true;
    f.conn->answers[L"get report files"].held = true;
    const auto stored = f.stored_report(L"R1");
    f.manager->update_report(f.patient, stored, 1);
    std::wstring folder;
    int status = -1;
    f.manager->get_report_folder(folder, f.patient, stored, 1, status);
    ASSERT_TRUE(f.manager->is_report_download_pending(stored));
    const auto report = report_to_send(f, L"N1");
    std::atomic<bool> broadcast_done{false};
    std::thread other([&] {
        while (f.conn->sent(L"import report").empty())
            std::this_thread::yield();
        f.app->broadcast(2851, reinterpret_cast<std::intptr_t>(static_cast<connection*>(f.conn.get())), 0);
        broadcast_done = true;
        f.conn->release();
    });
    EXPECT_EQ(f.manager->import_report(nullptr, f.patient, report), 0);
    other.join();
    EXPECT_TRUE(broadcast_done);
    // The connection's reports, templates and download went on the GUI
    // thread, after the send.
    ASSERT_TRUE(f.run_tasks_until([&] {
        report_manager::report_list list;
        f.manager->get_reports(f.patient, nullptr, list);
        return list.empty() && f.manager->get_templates(f.conn) == nullptr &&
               !f.manager->is_report_download_pending(stored);
    }));
}

} // namespace
} // namespace vemi::report_testing
