// The requests of the report manager: the two downloads and their answers,
// the sending of a report's files, and the deletion at the source.

#include "reports/oreport_manager.h"

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/node.h"
#include "core/runtime/file.h"
#include "core/runtime/file_utils.h"
#include "core/runtime/operation_result.h"
#include "core/runtime/status_codes.h"
#include "db/items/records.h"
#include "db/items/records.h"
#include "db/items/report_base.h"
#include "db/xml/xml_pdoc.h"
#include "entities/opened_patient.h"
#include "reports/report_files.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <algorithm>

namespace vemi {

namespace {

// Event ids passed to application::broadcast when a download ends: the first argument is the
// template id string's address or the report's address, the second is the address of an
// operation_result that lives only until the broadcasting method returns.
constexpr int event_template_download_ended = 1001;
constexpr int event_report_download_ended = 1010;

// Messages stored in an answer that is turned into a failure here, so listeners get a readable
// reason.
const wchar_t* const message_folder = L"Failed to create a folder.";
const wchar_t* const message_directory = L"Failed to create a directory.";
const wchar_t* const message_store = L"Failed to create a directory to store the template.";
const wchar_t* const message_copy = L"Failed to copy the template files to the destination.";

// Event arguments are integers, so pointers travel as their address value.
std::intptr_t as_word(const void* p)
{
    return reinterpret_cast<std::intptr_t>(p);
}

// Marks a received answer as failed. Later steps check error_code, so once one step fails the
// remaining copies and checks are skipped.
void fail(connection_response_base& answer, int code, const wchar_t* message)
{
    answer.status = response_failure;
    answer.error_code = code;
    answer.message = message;
}

// Folds an answer into status 0 for success or 1 otherwise, keeping its error code and message for
// the listeners.
operation_result result_of(const connection_response_base& answer)
{
    return {answer.status == response_success ? 0 : 1, answer.error_code, answer.message};
}

// Null when there is no application or its report manager is not an oreport_manager, so a late
// callback does nothing.
std::shared_ptr<oreport_manager> manager_of(const std::shared_ptr<application>& app)
{
    return app ? std::dynamic_pointer_cast<oreport_manager>(app->get_report_manager()) : nullptr;
}

// Copies the answer's received files into `folder`, each under the relative
// name it was sent with, in name order; stops at the first failure, which
// it records in the answer.  A name that could leave the folder is refused.
int copy_received_files(connection_response_base& answer, const std::wstring& folder)
{
    // Counts only files actually copied. The template check compares this count against two.
    int copied = 0;
    answer.parameters().for_each([&](const std::wstring& name, const auto& value) {
        // Skips plain parameters, and skips everything after the first recorded error, because the
        // lambda cannot stop for_each early.
        if (answer.error_code != 0 || !value || value->type() != property_type::file_transfer)
            return;
        int error = 0;
        const auto transfer = value->get_file_transfer(error);
        // A bad transfer value and a name that is not a safe relative path both fail the whole
        // answer rather than just skipping that file.
        if (error != 0 || !is_safe_relative_name(name)) {
            fail(answer, GEN_ERR_FILE_COPY, message_copy);
            return;
        }
        std::wstring file_name;
        // A name such as read/index.html gives the sub-folder read and the file name index.html,
        // so the file lands in folder/read.
        const std::wstring sub_folder = split_path(name, &file_name);
        std::wstring target_folder = folder;
        if (!sub_folder.empty())
            append_path(target_folder, sub_folder);
        // Created on every file, so nested names work in any order.
        if (!create_folder(target_folder)) {
            fail(answer, GEN_ERR_DIR_CREATE, message_store);
            return;
        }
        if (!copy_file_to(transfer.path, folder_file(target_folder, file_name))) {
            fail(answer, GEN_ERR_FILE_COPY, message_copy);
            return;
        }
        ++copied;
    });
    return copied;
}

// The patient keys of "get report files", "delete report" and the sends.
void set_patient_keys(connection_request_base& request, const db::patient_base& patient)
{
    // A sequence of -1 means none is known, so the pseq and source seq keys are left out and the
    // string keys alone identify the patient.
    auto& p = request.parameters();
    p.set_string(L"pid", patient.header().id);
    if (patient.header().value != -1)
        p.set_int64(L"pseq", patient.header().value);
    p.set_string(L"source", patient.header().pair1_text);
    if (patient.header().pair1_value != -1)
        p.set_int64(L"source seq", patient.header().pair1_value);
}

void set_report_keys(connection_request_base& request, const db::report_base& report)
{
    auto& p = request.parameters();
    p.set_string(L"report uid", report.header().id);
    p.set_int64(L"report seq", report.header().value);
    p.set_string(L"study uid", report.study_uid);
    p.set_int64(L"study seq", report.study_sequence);
}

// Sets the source key, the session and the command name. A caller may overwrite the session
// afterwards, as the template download does.
void set_identity(connection_request_base& request, node& source, const wchar_t* command)
{
    request.source_key = source.get_source_key();
    request.session_id = source.get_session_id();
    request.command = command;
}

// 0 for a success, else the send result of the failure's status.
int send_result_of(const connection_response_base& answer)
{
    // Maps a failed status to the codes returned by import_report, modify_report and
    // delete_report: 3 for an invalid session, 4 for a permission error, 5 for a timeout, 6 for
    // any other error.
    if (answer.status == response_success)
        return 0;
    switch (answer.error_code) {
    case GEN_ERR_INVALID_SESSION:
        return 3;
    case GEN_ERR_PERMISSION:
        return 4;
    case GEN_ERR_TIMEOUT:
        return 5;
    default:
        return 6;
    }
}

// Runs on whatever thread delivers the answer. It only stores the answer and posts the rest to the
// GUI thread, where the manager's lists are changed.
template <class Download>
int store_answer(const std::shared_ptr<application>& app, const std::weak_ptr<void>& owner,
                 const std::shared_ptr<connection_response_base>& answer,
                 void (*done)(std::shared_ptr<application>&, std::weak_ptr<void>&, void*, int))
{
    // Answers that are not final are ignored; only the final answer is handed on.
    if (!answer || !is_final_status(answer->status))
        return 1;
    // The request holds the download only weakly. If the download is gone, the answer is dropped.
    const auto download = std::static_pointer_cast<Download>(owner.lock());
    if (!download || !app)
        return 1;
    download->response = answer;
    // The download itself is posted, and the GUI-thread half reads the stored response from it.
    app->post_task(done, download, nullptr, 0, 0);
    // The result is 1 on every path.
    return 1;
}

// Posted to the GUI thread. Does nothing when the manager or the download has gone in the
// meantime.
void template_download_done(std::shared_ptr<application>& app, std::weak_ptr<void>& target, void*, int)
{
    const auto download = std::static_pointer_cast<oreport_template_download>(target.lock());
    if (const auto manager = manager_of(app); manager && download)
        manager->on_template_download_done(download);
}

void report_download_done(std::shared_ptr<application>& app, std::weak_ptr<void>& target, void*, int)
{
    const auto download = std::static_pointer_cast<oreport_download>(target.lock());
    if (const auto manager = manager_of(app); manager && download)
        manager->on_report_download_done(download);
}

// Request callbacks for the two downloads. They differ only in the download type and the
// GUI-thread half they post.
int on_template_files_received(const std::shared_ptr<application>& app, int, const std::wstring&,
                               const std::weak_ptr<void>& owner,
                               const std::shared_ptr<connection_response_base>& answer)
{
    return store_answer<oreport_template_download>(app, owner, answer, &template_download_done);
}

int on_report_files_received(const std::shared_ptr<application>& app, int, const std::wstring&,
                             const std::weak_ptr<void>& owner, const std::shared_ptr<connection_response_base>& answer)
{
    return store_answer<oreport_download>(app, owner, answer, &report_download_done);
}

// The three dates of a report, kept to be put back when a send fails.
struct report_dates
{
    explicit report_dates(const db::report_base& r)
        : creation(r.creation_date()), modification(r.modification_date()), verification(r.verification_date())
    {
    }
    // Put back when a send fails, so the registered record keeps its old dates.
    void restore(db::report_base& r) const
    {
        r.creation_date() = creation;
        r.modification_date() = modification;
        r.verification_date() = verification;
    }
    core::date_time creation, modification, verification;
};

} // namespace

// ---- template downloads -------------------------------------------------------

void oreport_manager::start_template_download(const std::shared_ptr<node>& source,
                                              const std::shared_ptr<db::report_template_base>& entry,
                                              const std::wstring& session_text, int& status)
{
    // Status 1 means the request could not be started; on success status is left as the caller set
    // it.
    const auto conn = source ? source->get_connection() : nullptr;
    if (!conn || !entry) {
        status = 1;
        return;
    }
    // The list entry keeps the download alive until its answer is handled or it is removed,
    // because the request holds it only weakly.
    auto download = std::make_shared<oreport_template_download>();
    download->conn = conn;
    download->template_id = entry->header().id;
    download->template_version = entry->version();
    {
        std::lock_guard hold(m_lock);
        // Registered before sending, so an answer that arrives quickly still finds it. This also
        // makes is_template_download_pending true at once.
        m_template_downloads.push_back(download);
    }
    connection_request_base request(-1);
    set_identity(request, *source, L"get report template files");
    // Overrides the node's session from set_identity with the text the caller gave.
    request.session_id = session_text;
    request.callback = &on_template_files_received;
    request.owner = download;
    request.parameters().set_string(L"id", entry->header().id);
    request.parameters().set_string(L"version", entry->version());
    operation_result result;
    conn->send_request(&download->request_number, request, result);
    // When sending fails, the registration is undone, so no pending download is left that would
    // never end.
    if (result.status != 0) {
        status = 1;
        remove_template_download(download);
    }
}

void oreport_manager::remove_template_download(const std::shared_ptr<oreport_template_download>& download)
{
    std::lock_guard hold(m_lock);
    m_template_downloads.remove(download);
}

// Matches on both id and version, so two versions of one template can be downloaded at the same
// time.
bool oreport_manager::is_template_download_pending(const std::wstring& id, const std::wstring& version)
{
    std::lock_guard hold(m_lock);
    return std::any_of(m_template_downloads.begin(), m_template_downloads.end(), [&](const auto& d) {
        return d->template_id == id && d->template_version == version;
    });
}

// Removed before the files are handled, so a second delivery of the same download returns early.
void oreport_manager::on_template_download_done(const std::shared_ptr<oreport_template_download>& download)
{
    {
        std::lock_guard hold(m_lock);
        if (std::find(m_template_downloads.begin(), m_template_downloads.end(), download) ==
            m_template_downloads.end())
            return; // cancelled meanwhile
        m_template_downloads.remove(download);
    }
    auto answer = download->response;
    if (!answer)
        return;
    // Files go to <data folder>/<templates folder>/<id>/<version>. With no data folder, nothing is
    // copied and the answer is broadcast as it came.
    const std::wstring base = m_application ? m_application->get_data_folder(0) : std::wstring();
    if (answer->status == response_success && !base.empty()) {
        std::wstring folder = folder_file(base, report_templates_folder);
        // Id and version become folder names, so a value that could leave the templates folder
        // fails the answer.
        if (!is_safe_folder_name(download->template_id) || !is_safe_folder_name(download->template_version)) {
            fail(*answer, GEN_ERR_FILE_COPY, message_copy);
        } else {
            append_path(folder, download->template_id);
            append_path(folder, download->template_version);
            if (!create_folder(folder)) {
                fail(*answer, GEN_ERR_DIR_CREATE, message_directory);
            } else {
                const int copied = copy_received_files(*answer, folder);
                // Both pages must have come: without them the marker would
                // make a template that never shows, and without the marker
                // the next look starts the same download again.
                const bool pages = path_exists(folder_file(folder, L"read/index.html")) &&
                                   path_exists(folder_file(folder, L"edit/index.html"));
                // For example, a copy that succeeded with only read/index.html present (copied 1)
                // fails here. The marker below is written only when both pages exist.
                if (answer->error_code == 0 && (copied < 2 || !pages))
                    fail(*answer, GEN_ERR_FILE_COPY, message_copy);
                if (answer->error_code == 0) {
                    const std::wstring marker = folder_file(folder, download_completed_marker);
                    const auto made = file::open_file(marker, file::flag_create);
                    if (!made)
                        fail(*answer, GEN_ERR_FILE_COPY, message_copy);
                }
            }
        }
    }
    // Every end is broadcast, including failures, so listeners waiting on this id stop waiting.
    const operation_result result = result_of(*answer);
    if (m_application)
        m_application->broadcast(event_template_download_ended, as_word(&download->template_id), as_word(&result));
}

// ---- report downloads ---------------------------------------------------------

void oreport_manager::start_report_download(const std::shared_ptr<opened_patient>& patient,
                                            const std::shared_ptr<db::report_base>& report, int& status)
{
    // Held for the whole method because the download list is changed here.
    std::lock_guard hold(m_lock);
    // Starts as failure. Set to 0 once the request is built, and back to 1 if sending fails.
    status = 1;
    const auto source = patient ? patient->get_source_node() : nullptr;
    const auto conn = source ? source->get_connection() : nullptr;
    if (!conn || !report)
        return;
    auto download = std::make_shared<oreport_download>();
    download->conn = conn;
    download->report = report;
    m_report_downloads.push_back(download);
    connection_request_base request(-1);
    set_identity(request, *source, L"get report files");
    request.callback = &on_report_files_received;
    request.owner = download;
    set_report_keys(request, *report);
    if (const auto record = patient->get_record())
        set_patient_keys(request, *record);
    status = 0;
    operation_result result;
    conn->send_request(&download->request_number, request, result);
    if (result.status != 0) {
        status = 1;
        remove_report_download(download);
    }
}

// Compares by the live report. A download whose report has expired matches no live report.
bool oreport_manager::is_report_download_pending(const std::shared_ptr<db::report_base>& report)
{
    std::lock_guard hold(m_lock);
    return std::any_of(m_report_downloads.begin(), m_report_downloads.end(),
                       [&](const auto& d) { return d->report.lock() == report; });
}

void oreport_manager::remove_report_download(const std::shared_ptr<oreport_download>& download)
{
    std::lock_guard hold(m_lock);
    m_report_downloads.remove(download);
}

void oreport_manager::on_report_download_done(const std::shared_ptr<oreport_download>& download)
{
    // A unique_lock so the lock can be dropped before the broadcast at the end.
    std::unique_lock hold(m_lock);
    if (std::find(m_report_downloads.begin(), m_report_downloads.end(), download) == m_report_downloads.end())
        return; // cancelled meanwhile
    m_report_downloads.remove(download);
    auto answer = download->response;
    // The report may have been released while the request ran. The files are then not stored, but
    // the answer is still consumed.
    const auto report = download->report.lock();
    if (!answer)
        return;
    if (answer->status == response_success && report) {
        std::shared_ptr<oreport_patient_report> element;
        // The report is searched in the lists of all patients, because the download records only
        // the report.
        for (const auto& entry : m_reports_by_patient) {
            for (const auto& e : entry->reports)
                if (e->report == report) {
                    element = e;
                    break;
                }
            if (element)
                break;
        }
        // An element that already has a folder is not overwritten, so local files from an earlier
        // download or edit are kept.
        if (element && element->folder.empty()) {
            // An OSTMP_ folder, which is deleted with its content when the record goes.
            element->folder = make_report_folder();
            if (element->folder.empty()) {
                fail(*answer, GEN_ERR_DIR_CREATE, message_folder);
            } else {
                copy_received_files(*answer, element->folder);
                // A partial copy is not kept. The folder is removed and cleared, so a later call
                // can download again.
                if (answer->status != response_success) {
                    delete_folder(element->folder);
                    element->folder.clear();
                }
            }
        }
    }
    // Listeners run without the manager's lock held.
    hold.unlock();
    const operation_result result = result_of(*answer);
    if (report && m_application)
        m_application->broadcast(event_report_download_ended, as_word(report.get()), as_word(&result));
}

// ---- sending ------------------------------------------------------------------

int oreport_manager::compare_report_data(const std::wstring& folder)
{
    // No folder or an unreadable document gives 7, which means everything is treated as changed.
    if (folder.empty())
        return 7;
    const auto old_data = load_document(m_application, folder_file(folder, old_data_file_name));
    const auto data = load_document(m_application, folder_file(folder, data_file_name));
    if (!old_data || !data)
        return 7;
    // Trace: data equal and images equal gives 6, then 4, then 0, so 0 is returned. Data equal and
    // images differ gives 2, so 3 is returned. Data differ and images equal gives 5, then 1, so 1
    // is returned.
    int mask = 7;
    const auto old_values = old_data->get_dictionary(L"Data");
    const auto values = data->get_dictionary(L"Data");
    // When either side lacks a Data dictionary, the mask stays 7 and the data counts as changed.
    if (old_values && values)
        mask = old_values->equals(*values) ? 6 : 7;
    const auto old_images = old_data->get_dictionary(L"Images");
    const auto images = data->get_dictionary(L"Images");
    if (old_images && images && old_images->equals(*images))
        mask &= ~2;
    // Bit 4 is always cleared here, so the only non-zero results of this path are 1 and 3.
    mask &= ~4;
    return mask != 0 ? (mask | 1) : 0;
}

int oreport_manager::collect_report_files(const std::wstring& folder, std::list<std::wstring>& files, int what)
{
    // A list already holding more than 100 paths is refused.
    if (files.size() > 100)
        return 0;
    const std::wstring data_path = folder_file(folder, data_file_name);
    // Bit 1 of `what` asks for data.xml; the file must exist or collection fails.
    if ((what & 1) != 0) {
        if (!path_exists(data_path))
            return 0;
        files.push_back(data_path);
    }
    if ((what & 2) == 0)
        return 1;
    // The images are found through the data document, so bit 2 reads data.xml even when bit 1 did
    // not add it.
    const auto data = load_document(m_application, data_path);
    if (!data)
        return 0;
    const auto images = data->get_dictionary(L"Images");
    // A document with no Images dictionary simply contributes no images.
    if (!images)
        return 1;
    std::list<std::wstring> keys;
    if (!images->get_keys(keys))
        return 0;
    for (const auto& key : keys) {
        const std::wstring value = images->get_string(key);
        if (value.empty())
            continue;
        // Only the report's own pictures go: a path that leads out of the
        // folder, or names no regular file, is left out.
        const std::wstring path = folder_file(folder, value);
        if (is_safe_relative_name(value) && is_regular_file_inside(path, folder))
            files.push_back(path);
    }
    return 1;
}

// Returns 0 on success; 1 when the report is not registered, the patient has no record, or no
// answer came; 2 when there is no connection; 6 when there is nothing to send; otherwise the code
// from send_result_of.
int oreport_manager::send_report(int modify, const std::shared_ptr<wnd>& owner,
                                 const std::shared_ptr<opened_patient>& patient,
                                 const std::shared_ptr<db::report_base>& report)
{
    std::unique_lock hold(m_lock);
    const auto element = find_element(patient.get(), report.get());
    if (!element)
        return 1;
    const auto source = patient->get_source_node();
    const auto conn = source ? source->get_connection() : nullptr;
    if (!conn)
        return 2;
    const std::wstring folder = element->folder;
    const int mask = compare_report_data(folder);
    // An import with no change is refused. A modify with no change still goes, with flags 0 and no
    // files.
    if (modify == 0 && mask == 0)
        return 6;
    std::list<std::wstring> files;
    // Failed collection sends no files at all, never a partial set.
    if (collect_report_files(folder, files, mask) == 0)
        files.clear();
    if (files.empty() && !(modify != 0 && mask == 0))
        return 6;
    const auto record = patient->get_record();
    if (!record)
        return 1;

    // The registered record's dates as the source will store them; put back
    // when the send fails.
    const report_dates before(*report);
    // Dates are stamped before cloning, so the item sent carries them.
    core::date_time now;
    now.set_now();
    if (modify == 0)
        report->creation_date() = now;
    report->modification_date() = now;
    // Status 2 also stamps the verification date.
    if (report->status == 2)
        report->verification_date() = now;

    connection_request_base request(-1);
    set_identity(request, *source, modify != 0 ? L"modify report" : L"import report");
    auto& p = request.parameters();
    // Only a modify tells the source which parts changed, using the mask bits from
    // compare_report_data.
    if (modify != 0)
        p.set_uint(L"flags", static_cast<std::uint32_t>(mask));
    set_patient_keys(request, *record);
    const auto item = std::static_pointer_cast<db::report_base>(report->clone());
    // Only the sent copy is changed: a status of -1 goes out as 0 and the registered report keeps
    // -1.
    if (item->status == -1)
        item->status = 0;
    p.set_custom_value(L"item", item);
    p.set_string(L"lang", m_application ? m_application->get_localisation_language() : std::wstring());
    for (const auto& file : files) {
        file_transfer_base<wchar_t> transfer;
        transfer.path = file;
        // Each file is named relative to the report folder, matching the relative names that
        // copy_received_files expects on download.
        p.set_file_transfer(make_relative_path(file, folder), transfer);
    }

    // Connection events may arrive on other threads while the connecting
    // window runs: the lock is not held across it.
    hold.unlock();
    // The last answer decides the result.
    std::list<std::shared_ptr<connection_response_base>> answers;
    if (m_application)
        m_application->run_connection_task_ex(conn, request, owner, answers, 1);
    hold.lock();

    const auto answer = answers.empty() ? nullptr : answers.back();
    const int result = answer ? send_result_of(*answer) : 1;
    if (result != 0) {
        // On any failure the registered report gets its old dates back.
        before.restore(*report);
        return result;
    }
    // A modify only advances the local revision; the source's stored record is not read back.
    if (modify != 0) {
        report->revision() += 1;
    } else {
        int error = 0;
        const auto returned = db::read_entity_record(answer->parameters().get_custom_value(L"item", error));
        const auto stored = error == 0 ? std::dynamic_pointer_cast<db::report_base>(returned) : nullptr;
        // The lock was released during the send, so the element is looked up again. The registered
        // report is replaced by a copy of the record the source stored.
        if (stored)
            if (const auto now_registered = find_element(patient.get(), report.get()))
                now_registered->report = std::static_pointer_cast<db::report_base>(stored->clone());
    }
    // The old-data file is removed, so compare_report_data returns 7 for this folder until that
    // file exists again.
    delete_file(folder_file(folder, old_data_file_name));
    return 0;
}

// An import sends the report as new, with a fresh creation date.
int oreport_manager::import_report(const std::shared_ptr<wnd>& owner, const std::shared_ptr<opened_patient>& patient,
                                   const std::shared_ptr<db::report_base>& report)
{
    return send_report(0, owner, patient, report);
}

int oreport_manager::modify_report(const std::shared_ptr<wnd>& owner, const std::shared_ptr<opened_patient>& patient,
                                   const std::shared_ptr<db::report_base>& report)
{
    return send_report(1, owner, patient, report);
}

int oreport_manager::delete_report(const std::shared_ptr<wnd>& owner, const std::shared_ptr<opened_patient>& patient,
                                   const std::shared_ptr<db::report_base>& report)
{
    std::unique_lock hold(m_lock);
    // Only registered reports can be deleted at the source.
    if (!find_element(patient.get(), report.get()))
        return 1;
    const auto source = patient->get_source_node();
    const auto conn = source ? source->get_connection() : nullptr;
    if (!conn)
        return 2;
    // Only the report and patient keys go; no files are sent.
    connection_request_base request(-1);
    set_identity(request, *source, L"delete report");
    set_report_keys(request, *report);
    if (const auto record = patient->get_record())
        set_patient_keys(request, *record);
    hold.unlock();
    std::list<std::shared_ptr<connection_response_base>> answers;
    if (m_application)
        m_application->run_connection_task_ex(conn, request, owner, answers, 1);
    hold.lock();
    // No answer counts as 1, as in send_report.
    if (answers.empty())
        return 1;
    const int result = send_result_of(*answers.back());
    // On success the report's record is dropped. When its last reference goes, an OSTMP_ folder is
    // deleted with it.
    if (result == 0)
        if (auto* entry = find_entry(patient.get()))
            entry->reports.remove_if([&](const auto& e) { return e->report == report; });
    return result;
}

} // namespace vemi
