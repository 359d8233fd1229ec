// A test program: the vemi program (main frame, start-up, loop and
// shut-down as app/main.cpp runs them) over a data folder in <folder>/app,
// so that the folder source opens <folder>/DICOMIMG (VEMI_JOURNEY_FOLDER
// names <folder>).  The folder source's connection is wrapped: the report
// requests go to a serving connection over the report fixture folder, which
// offers template "IMAGES" (or the one VEMI_JOURNEY_TEMPLATE names); every
// other request (the images) goes to the folder connection as before.  The
// study of the patient whose ID is VEMI_JOURNEY_PATIENT opens in the viewer
// page, as a double click in the study list opens it.  Prints "study opened" once it is shown.  The print
// dialog is answered with the PDF file VEMI_JOURNEY_PDF names (the platform's
// printing responder, as a user choosing a PDF file there).  At the end the
// file VEMI_JOURNEY_LOG names gets one line per report sent to the source:
// "<command> <report status>", in sending order.

#include "app/main_frame.h"
#include "app/message_hooks.h"
#include "app/process_lifecycle.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/managers/report_manager.h"
#include "db/items/records.h"
#include "platform/application.h"
#include "platform/printing.h"
#include "platform/termination_signals.h"
#include "reports/serving_connection.h"
#include "sources/folder/folder_scan.h"
#include "sources/folder/folder_session_info.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace {

using namespace vemi;

// The folder source's connection with the report requests served from the
// fixture folder.
class journey_connection final : public connection_base
{
public:
    journey_connection(std::shared_ptr<connection_base> folder,
                       std::shared_ptr<report_testing::serving_connection> reports)
        : connection_base(folder->get_type(), folder->get_name()), m_folder(std::move(folder)),
          m_reports(std::move(reports))
    {
    }
    std::wstring get_node_type_id() const override { return m_folder->get_node_type_id(); }
    std::shared_ptr<node> get_parent_node() const override { return m_folder->get_parent_node(); }
    bool add_session(const std::shared_ptr<session>& s) override { return m_folder->add_session(s); }
    bool remove_session(const std::wstring& identifier) override { return m_folder->remove_session(identifier); }
    std::shared_ptr<session> find_session(const std::wstring& identifier) const override
    {
        return m_folder->find_session(identifier);
    }
    operation_result close_session(const std::shared_ptr<session>& s, int value) override
    {
        return m_folder->close_session(s, value);
    }
    void send_request(int* request_id, const connection_request_base& request, operation_result& result) override
    {
        if (request.command.find(L"report") == std::wstring::npos) {
            m_folder->send_request(request_id, request, result);
            return;
        }
        int id = 0;
        m_reports->send_request(&id, request, result);
        if (request_id)
            *request_id = id;
        std::lock_guard hold(m_lock);
        m_report_ids.insert(id);
    }
    bool cancel_request(int request_id, int argument) override
    {
        return is_report(request_id) ? m_reports->cancel_request(request_id, argument)
                                     : m_folder->cancel_request(request_id, argument);
    }
    bool update_request(int request_id, const connection_request_base& request, int value) override
    {
        return is_report(request_id) ? m_reports->update_request(request_id, request, value)
                                     : m_folder->update_request(request_id, request, value);
    }

    const std::shared_ptr<connection_base>& folder() const { return m_folder; }

private:
    bool is_report(int request_id)
    {
        std::lock_guard hold(m_lock);
        return m_report_ids.count(request_id) != 0;
    }
    std::shared_ptr<connection_base> m_folder;
    std::shared_ptr<report_testing::serving_connection> m_reports;
    std::mutex m_lock;
    std::set<int> m_report_ids;
};

// Answers every print dialog with one PDF file.
class pdf_file_answer final : public platform::printing::responder
{
public:
    explicit pdf_file_answer(std::wstring path) : m_path(std::move(path)) {}
    std::wstring answer_pdf_path(int, int) override { return m_path; }

private:
    std::wstring m_path;
};

std::shared_ptr<node> find_node_named(const std::shared_ptr<node>& n, const std::wstring& name)
{
    if (!n)
        return nullptr;
    if (n->get_name() == name)
        return n;
    for (const auto& child : n->get_children())
        if (auto found = find_node_named(child, name))
            return found;
    return nullptr;
}

// The folder source's patients, scanned now when its session holds none yet.
std::list<std::shared_ptr<db::patient_base>> source_patients(application& app, node& source,
                                                             const std::wstring& media)
{
    if (auto info = std::dynamic_pointer_cast<folder_session_info>(source.get_session()))
        if (!info->patients().empty()) {
            const auto& listed = info->patients();
            return {listed.begin(), listed.end()};
        }
    folder_scan scan(app.get_dicom_manager(), source.get_source_uid());
    std::atomic<bool> cancel{false};
    auto patients = scan.run(media, cancel).patients;
    for (auto& p : patients)
        p->header().pair1_text = source.get_source_uid();
    source.set_session(std::make_shared<folder_session_info>(source.get_source_uid(), patients), 0);
    return {patients.begin(), patients.end()};
}

// Wraps the source's connection, offers the template and opens the study;
// false when something is missing.
bool open_journey_study(application& app, const std::filesystem::path& folder, const std::wstring& patient_id,
                        std::shared_ptr<node>& source, std::shared_ptr<journey_connection>& wrapped,
                        std::shared_ptr<report_testing::serving_connection>& reports)
{
    const std::wstring media = (folder / "DICOMIMG").wstring();
    source = find_node_named(app.get_node_manager()->get_root(), media);
    const auto folder_conn = source ? std::dynamic_pointer_cast<connection_base>(source->get_connection()) : nullptr;
    const auto manager = app.get_report_manager();
    if (!folder_conn || !manager)
        return false;
    const auto patients = source_patients(app, *source, media);
    std::shared_ptr<db::patient_base> patient;
    for (const auto& p : patients)
        if (p->header().id == patient_id && !p->children().empty())
            patient = p;
    if (!patient)
        return false;

    const auto type = std::make_shared<connection_type_base>(app.shared_from_this(), L"REPORTS", L"Reports",
                                                             L"1.0.0.0");
    reports = std::make_shared<report_testing::serving_connection>(
        type, std::filesystem::path(VEMI_SOURCE_DIR) / "tests" / "reports" / "fixtures");
    wrapped = std::make_shared<journey_connection>(folder_conn, reports);
    source->set_connection(wrapped);
    auto offered = db::report_template_base::create();
    const char* template_id = std::getenv("VEMI_JOURNEY_TEMPLATE");
    offered->header().id = template_id && *template_id ? std::filesystem::path(template_id).wstring() : L"IMAGES";
    offered->version() = L"1.0";
    manager->update_template(wrapped, offered, 1);

    entities_to_open what;
    what.source = source;
    what.patients.push_back(patient);
    what.show_patient = patient;
    what.show_study = std::dynamic_pointer_cast<db::study_base>(patient->children().front());
    app.open_entities(what);
    return true;
}

// The report requests the source received, one line each.
void write_sent_reports(report_testing::serving_connection& reports, const char* log)
{
    if (!log)
        return;
    FILE* out = std::fopen(log, "w");
    if (!out)
        return;
    for (const auto& request : reports.requests) {
        if (request->command != L"import report" && request->command != L"modify report")
            continue;
        int error = 0;
        const auto item =
            std::dynamic_pointer_cast<db::report_base>(request->parameters().get_custom_value(L"item", error));
        std::fprintf(out, "%ls %d\n", request->command.c_str(), item ? static_cast<int>(item->status) : -99);
    }
    std::fclose(out);
}

} // namespace

int main(int argc, char** argv)
{
    const char* folder_text = std::getenv("VEMI_JOURNEY_FOLDER");
    const char* patient_text = std::getenv("VEMI_JOURNEY_PATIENT");
    if (!folder_text || !patient_text)
        return 2;
    const std::filesystem::path folder(folder_text);
    const std::string wanted(patient_text);
    std::filesystem::create_directories(folder / "app");

    platform::application loop(argc, argv);
    if (const char* pdf = std::getenv("VEMI_JOURNEY_PDF"))
        platform::printing::set_responder(
            std::make_shared<pdf_file_answer>(std::filesystem::path(pdf).wstring()));
    bool terminating = false;
    const platform::termination_signals termination([&loop, &terminating](int) {
        terminating = true;
        loop.quit(0);
    });

    process_state state;
    state.options.executable_folder = (folder / "app").wstring();
    std::shared_ptr<node> source;
    std::shared_ptr<journey_connection> wrapped;
    std::shared_ptr<report_testing::serving_connection> reports;
    // The source gets its own connection back before the shut-down, which
    // stops the folder connection's requests.
    const auto unwrap = [&] {
        if (source && wrapped && source->get_connection() == wrapped)
            source->set_connection(wrapped->folder());
    };
    main_frame::hooks hooks;
    hooks.app = [&state] { return state.app; };
    hooks.shutdown = [&state, &unwrap] {
        unwrap();
        return shutdown_application(state);
    };
    hooks.shutdown_unrefusable = [&state, &unwrap] {
        unwrap();
        shutdown_application(state, {}, shutdown_kind::unrefusable);
    };
    hooks.quit = [&loop](int code) { loop.quit(code); };
    auto frame = std::make_unique<main_frame>(std::move(hooks));
    if (!frame->create_frame({0, 0, 1024, 768}))
        return 1;
    hand_frame_to_start_up(state, *frame);
    start_application(state);
    state.application_made = nullptr;
    loop.set_pre_translate_hook([&state, &frame](const platform::message& msg) {
        return pre_translate_message(state.app.get(), frame->handle(), msg);
    });
    loop.set_idle_hook([&state] { run_idle_redraws(state.app.get()); });
    frame->start_image_loading_timer();
    frame->show(platform::sw_show_maximized);
    frame->update_now();

    if (!state.app ||
        !open_journey_study(*state.app, folder, std::wstring(wanted.begin(), wanted.end()), source, wrapped, reports)) {
        std::printf("no study of %s\n", wanted.c_str());
        std::fflush(stdout);
        frame->end_without_asking();
        frame.reset();
        unwrap();
        shutdown_application(state, {}, shutdown_kind::unrefusable);
        return 3;
    }
    std::printf("study opened\n");
    std::fflush(stdout);

    const int code = terminating ? 0 : loop.run();
    loop.set_pre_translate_hook({});
    loop.set_idle_hook({});
    frame->end_without_asking();
    frame.reset();
    unwrap();
    shutdown_application(state, {}, shutdown_kind::unrefusable);
    if (reports) {
        reports->join();
        write_sent_reports(*reports, std::getenv("VEMI_JOURNEY_LOG"));
    }
    platform::printing::set_responder(nullptr);
    return code;
}
