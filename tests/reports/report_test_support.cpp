/*
 * Supports the report tests: it sets the web engine's environment while the program initialises,
 * records application events, and builds an application with a source, a serving connection and an
 * opened patient. report_event_log registers one static listener per id when built and removes
 * them when destroyed, copying each event's payload under a lock so any thread may read the log.
 * report_fixture's destructor joins the connection's answering threads before it detaches the
 * source and shuts the application down. The last helper drives a two-thread scenario against that
 * fixture.
 */
#include "report_test_support.h"

#include "core/managers/node_manager.h"
#include "db/xml/xml_pdoc.h"
#include "support/message_pump.h"
#include "support/platform_environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

VEMI_TEST_PLATFORM_APPLICATION("vemi_tests_reports")

namespace vemi::report_testing {

namespace {

// The web engine's settings of this process, made before anything starts
// it: a runtime folder of the user's own (the toolkit asks for one), and,
// as root, no sandbox (the engine refuses to start one for root).
[[maybe_unused]] const bool web_engine_environment = [] {
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        // The folder is named by the user id, so different users' runs do not share one.
        const std::string folder = "/tmp/vemi-tests-runtime-" + std::to_string(::getuid());
        ::mkdir(folder.c_str(), 0700);
        ::chmod(folder.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    if (::getuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    // The value only exists so that the lambda runs once during static initialisation.
    return true;
}();

} // namespace

std::filesystem::path fixtures_folder()
{
    return std::filesystem::path(VEMI_SOURCE_DIR) / "tests" / "reports" / "fixtures";
}

report_event_log::report_event_log(application& app, std::vector<int> ids) : m_app(app), m_ids(std::move(ids))
{
    for (const int id : m_ids)
        m_app.add_listener(id, this, &report_event_log::on_event);
}

report_event_log::~report_event_log()
{
    for (const int id : m_ids)
        m_app.remove_listener(id, this);
}

int report_event_log::on_event(std::shared_ptr<application>&, int id, void* data, std::intptr_t a, std::intptr_t b)
{
    // data carries the log that the constructor registered with add_listener.
    auto* self = static_cast<report_event_log*>(data);
    // a and b point to objects that live only while the event runs, so the fields that are needed
    // are copied now. For 1001, a is a wstring and b an operation_result; for 1010 only b is read;
    // every other id keeps just the raw values.
    entry e{id, a, b, {}, {}};
    if (id == 1001)
        e.text = *reinterpret_cast<const std::wstring*>(a);
    if (id == 1001 || id == 1010)
        e.result = *reinterpret_cast<const operation_result*>(b);
    // Events can arrive from the connection's answering threads as well as the GUI thread.
    std::lock_guard hold(self->m_lock);
    self->m_entries.push_back(std::move(e));
    return 0;
}

std::vector<report_event_log::entry> report_event_log::entries() const
{
    std::lock_guard hold(m_lock);
    return m_entries;
}

std::vector<int> report_event_log::ids() const
{
    std::vector<int> out;
    // Works on the snapshot that entries() returns, so the lock is not held while iterating;
    // count() does the same.
    for (const auto& e : entries())
        out.push_back(e.id);
    return out;
}

int report_event_log::count(int id) const
{
    int n = 0;
    for (const auto& e : entries())
        n += e.id == id ? 1 : 0;
    return n;
}

report_fixture::report_fixture()
{
    oapplication_options options;
    // The application's folder is the test's temporary folder, and templates_root() lies under it.
    options.executable_folder = folder.path().wstring();
    core::locale_environment locale;
    locale.lang = "en_GB.UTF-8";
    options.locale = locale;
    app = create_application(std::move(options));
    type = std::make_shared<connection_type_base>(app, L"REPORTS", L"Reports", L"1.0.0.0");
    conn = std::make_shared<serving_connection>(type, fixtures_folder());
    source = std::make_shared<node_base>(app, std::weak_ptr<node_type>(), L"", L"Report source", L"SRC", conn);
    // Index 0 under the root; the destructor detaches the source again.
    source->set_parent(app->get_node_manager()->get_root(), 0);
    // Null if the application's report manager is not an oreport_manager.
    manager = std::dynamic_pointer_cast<oreport_manager>(app->get_report_manager());

    auto record = db::patient_base::create();
    record->header().id = L"P1";
    record->header().value = 10;
    record->header().pair1_text = L"SRC";
    record->name_alphabetic = L"Doe^Jane";
    patient = opened_patient::create();
    patient->set_record(record);
    patient->set_source_node(source);
    auto study_record = db::study_base::create();
    study_record->header().id = L"ST1";
    study_record->header().value = 20;
    // Its id "ST1" and value 20 match the study_uid and study_sequence that stored_report() gives.
    study = opened_study::create();
    study->set_record(study_record);
    patient->add_study(study);
}

report_fixture::~report_fixture()
{
    // join() first releases any held answers, then waits for the answering threads, so no answer
    // is delivered into an application that is shutting down.
    conn->join();
    study.reset();
    patient.reset();
    manager.reset();
    source->set_parent(nullptr, 0);
    app->shutdown();
}

std::shared_ptr<db::report_base> report_fixture::stored_report(const std::wstring& id, std::int64_t value) const
{
    auto r = db::report_base::create();
    r->header().id = id;
    r->header().value = value;
    r->status = 0;
    r->study_uid = L"ST1";
    r->study_sequence = 20;
    return r;
}

std::shared_ptr<db::report_base> report_fixture::new_report(const std::wstring& id) const
{
    auto r = stored_report(id);
    // Otherwise identical to stored_report with value 1.
    r->status = -1;
    return r;
}

std::shared_ptr<db::report_template_base> report_fixture::template_of(const std::wstring& id,
                                                                     const std::wstring& version) const
{
    auto t = db::report_template_base::create();
    t->header().id = id;
    t->version() = version;
    return t;
}

bool report_fixture::run_tasks_until(const std::function<bool()>& done)
{
    // A minute: the page engine starts and loads pages in its own processes,
    // which a machine whose cores are all busy serves late.
    return vemi::testing::pump_until(
        [&] {
            // One queued task per poll, and then the condition is checked.
            app->run_queued_task();
            return done();
        },
        std::chrono::seconds(60));
}

std::filesystem::path report_fixture::templates_root() const
{
    return folder.path() / "Report templates";
}

std::shared_ptr<xml::pdoc> data_document(const std::shared_ptr<application>& app, const std::wstring& text,
                                         const std::wstring& image)
{
    auto doc = xml::load_pdoc(app, L"");
    auto data = doc->new_dictionary();
    data->set_string(L"OSELT_FINDINGS", text);
    auto images = doc->new_dictionary();
    images->set_string(L"OSELT_IMG_1", image);
    doc->set_dictionary(L"Data", data);
    doc->set_dictionary(L"Images", images);
    return doc;
}

std::shared_ptr<db::report_base> report_with_data(report_fixture& f, const std::wstring& id)
{
    auto report = f.new_report(id);
    report->creation_date().set_date_and_time(2020, 1, 2, 3, 4, 5);
    f.manager->update_report(f.patient, report, 1);
    // The report must be registered first, so its data is saved against a known report.
    f.manager->save_report_data(f.patient, report, data_document(f.app, L"text", L""));
    return report;
}

void connection_goes_during_a_modal_send(report_fixture& f)
{
    f.manager->update_template(f.conn, f.template_of(L"T1", L"1.0"), 1);
    // Holding both answers keeps the send waiting and the download of R1 pending until release().
    f.conn->answers[L"import report"].held = true;
    f.conn->answers[L"get report files"].held = true;
    const auto stored = f.stored_report(L"R1");
    f.manager->update_report(f.patient, stored, 1);
    std::wstring folder;
    int status = -1;
    // This starts the download of R1's files, whose answer is held.
    f.manager->get_report_folder(folder, f.patient, stored, 1, status);
    ASSERT_TRUE(f.manager->is_report_download_pending(stored));
    const auto report = report_with_data(f, L"N1");

    std::atomic<bool> broadcast_done{false};
    std::thread other([&] {
        // An "import report" request means the GUI thread is already inside import_report's wait.
        while (f.conn->sent(L"import report").empty())
            std::this_thread::yield();
        f.app->broadcast(2851, reinterpret_cast<std::intptr_t>(static_cast<connection*>(f.conn.get())), 0);
        // The broadcast finishes before release(), so the connection goes before any held answer
        // arrives.
        broadcast_done = true;
        f.conn->release();
    });
    // Blocks the GUI thread until the released answer to the import arrives.
    EXPECT_EQ(f.manager->import_report(nullptr, f.patient, report), 0);
    other.join();
    EXPECT_TRUE(broadcast_done);
    // The connection's reports, templates and pending download are removed only by tasks run on
    // this thread afterwards.
    EXPECT_TRUE(f.run_tasks_until([&] {
        report_manager::report_list list;
        f.manager->get_reports(f.patient, nullptr, list);
        return list.empty() && f.manager->get_templates(f.conn) == nullptr &&
               !f.manager->is_report_download_pending(stored);
    }));
}

} // namespace vemi::report_testing
