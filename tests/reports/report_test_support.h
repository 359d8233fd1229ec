#pragma once

// The application, source and opened patient the report tests work with.

#include "app/oapplication.h"
#include "core/managers/node_base.h"
#include "db/items/records.h"
#include "db/items/report_base.h"
#include "entities/opened_patient.h"
#include "entities/opened_study.h"
#include "reports/oreport_manager.h"
#include "serving_connection.h"
#include "sources/connection_type_base.h"
#include "support/temp_folder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vemi::xml {
class pdoc;
}

namespace vemi::report_testing {

// The fixture pages and source folders in the source tree.
std::filesystem::path fixtures_folder();

// Records the application events it listens to.
class report_event_log
{
public:
    report_event_log(application& app, std::vector<int> ids);
    ~report_event_log();
    report_event_log(const report_event_log&) = delete;
    report_event_log& operator=(const report_event_log&) = delete;

    struct entry
    {
        int id;
        std::intptr_t a;
        std::intptr_t b;
        // Event 1001's template id and 1001/1010's result, copied while the
        // event runs.
        std::wstring text;
        operation_result result;
    };
    std::vector<entry> entries() const;
    std::vector<int> ids() const;
    int count(int id) const;

private:
    static int on_event(std::shared_ptr<application>& app, int id, void* data, std::intptr_t a, std::intptr_t b);
    application& m_app;
    std::vector<int> m_ids;
    mutable std::mutex m_lock;
    std::vector<entry> m_entries;
};

// An application over a folder of the test's own, a source node whose
// connection serves the fixture folder, and an opened patient from it.
struct report_fixture
{
    report_fixture();
    ~report_fixture();

    // A stored report (status 0) of the patient's study "ST1".
    std::shared_ptr<db::report_base> stored_report(const std::wstring& id, std::int64_t value = 1) const;
    // A new report (status -1).
    std::shared_ptr<db::report_base> new_report(const std::wstring& id) const;
    std::shared_ptr<db::report_template_base> template_of(const std::wstring& id, const std::wstring& version) const;
    // Runs the application's queued tasks and delivers messages until
    // `done` holds; false when it never did.
    bool run_tasks_until(const std::function<bool()>& done);
    std::filesystem::path templates_root() const;

    test::temp_folder folder;
    std::shared_ptr<oapplication> app;
    std::shared_ptr<connection_type_base> type;
    std::shared_ptr<serving_connection> conn;
    std::shared_ptr<node_base> source;
    std::shared_ptr<oreport_manager> manager;
    std::shared_ptr<opened_patient> patient;
    std::shared_ptr<opened_study> study;
};

// A data document with one entry in "Data" and one in "Images".
std::shared_ptr<xml::pdoc> data_document(const std::shared_ptr<application>& app, const std::wstring& text,
                                         const std::wstring& image);
// A registered new report with a saved document, ready to send.
std::shared_ptr<db::report_base> report_with_data(report_fixture& f, const std::wstring& id);

// The GUI thread sends a report and waits in the connecting window while a
// report download is under way; meanwhile the source's connection goes on
// another thread (event 2851), and only then do the answers come.  The send
// ends, and the connection's reports, templates and download go afterwards
// on the GUI thread.
void connection_goes_during_a_modal_send(report_fixture& f);

} // namespace vemi::report_testing
