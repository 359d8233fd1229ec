// The report window's commands: leaving a modified report, saving it (with
// or without a change of status), Modify, deleting, signing in again,
// printing and the image menu.

#include "reports/oreport_wnd.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/runtime/file_utils.h"
#include "core/runtime/operation_result.h"
#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "db/items/report_base.h"
#include "db/xml/xml_pdoc.h"
#include "entities/opened_patient.h"
#include "entities/opened_study.h"
#include "gui/gui_menu.h"
#include "platform/menu.h"
#include "reports/dial_report.h"
#include "reports/dial_report_print_html.h"
#include "reports/report_page_values.h"

#include <algorithm>
#include <filesystem>

namespace vemi {

namespace {

// Gives a reference to the localised text of the key. Without a table it gives a static empty
// string, so the reference outlives the call either way.
const std::wstring& report_command_text(const localisation_table* texts, const char* key)
{
    static const std::wstring none;
    return texts ? (*texts)[key] : none;
}

// The message key of a request's result code (saving and deleting).
const char* report_request_message_key(int code)
{
    // Delete results are mapped here as well, so any code not listed, on a save or a delete, gets
    // the generic save message. For example, code 4 gives the permission message and code 7 the
    // save message.
    switch (code) {
    case 1:
        return "DIAL_REPORT_ERROR_MSG_NOT_FOUND";
    case 2:
        return "DIAL_REPORT_ERROR_MSG_CONN";
    case 4:
        return "DIAL_REPORT_ERROR_MSG_PERM";
    case 5:
        return "DIAL_REPORT_ERROR_MSG_TIMEOUT";
    default:
        return "DIAL_REPORT_ERROR_MSG_SAVE";
    }
}

// The message key of a save_report_data result code.
const char* report_data_message_key(int code)
{
    // Only codes 1 and 2 have messages of their own; every other non-zero code from
    // save_report_data gives the write-data message.
    switch (code) {
    case 1:
        return "DIAL_REPORT_ERROR_MSG_NOT_FOUND";
    case 2:
        return "DIAL_REPORT_ERROR_MSG_CREATE_DIR";
    default:
        return "DIAL_REPORT_ERROR_MSG_WRITE_DATA";
    }
}

// Import, modify and delete requests answer 3 when the session has expired. Their callers then
// offer a new sign-in instead of showing an error.
constexpr int report_result_session_expired = 3;

} // namespace

namespace {

// An error message: the text and the single button "OK".
void show_report_error(oreport_wnd_mfc& w, const localisation_table* texts, const char* key)
{
    // One button: the second and third labels are left empty.
    w.show_message(report_command_text(texts, key), 1, L"OK", L"", L"");
}

// The session question after a request answered that the session expired:
// true when the user signed in again.
bool ask_report_sign_in(oreport_wnd_mfc& w, const localisation_table* texts)
{
    // Answer 1 is the sign-in button; Cancel or closing the box gives any other answer.
    const int answer = w.show_message_with_details(
        report_command_text(texts, "PREF_USER_MAIN_LIST_ERR_MODIF"),
        report_command_text(texts, "GEN_DIAL_SESSION_EXPIRED_INFO"), 1,
        report_command_text(texts, "GEN_DIAL_SESSION_EXPIRED_BUT_SIGN"), report_command_text(texts, "GEN_CANCEL"),
        L"");
    // sign_in_again runs only when the user chose to sign in, and the result is true only when a
    // new session was opened.
    return answer == 1 && w.sign_in_again() == 1;
}

} // namespace

std::shared_ptr<xml::pdoc> oreport_wnd_mfc::read_page_data()
{
    // Resolves the current report's folder through the manager (the status output is not looked
    // at) and lets the page binding read the entries back against it. Without a manager or a
    // report the result is null.
    const auto& app = get_application();
    const auto manager = app ? app->get_report_manager() : nullptr;
    if (!manager || !current_report)
        return nullptr;
    std::wstring folder;
    int status = 0;
    manager->get_report_folder(folder, patient.lock(), current_report, 0, status);
    return page_binding.read_back(app, folder);
}

int oreport_wnd_mfc::confirm_leave_report()
{
    // Nothing can be lost when there is no report, the page has not finished loading, or the
    // window is not editing, so the caller may go on.
    if (!current_report || page_loaded == 0 || mode != report_mode_editing)
        return 1;
    const auto& app = get_application();
    const auto manager = app ? app->get_report_manager() : nullptr;
    if (!manager)
        return 1;
    const auto owner = patient.lock();
    // A page that cannot be read (it does not answer) may hold the user's
    // edits: leaving it is asked as for a modified one, so that the user
    // can stay with them.
    if (current_report->status != -1) {
        // A new report (status -1) has no stored data to compare with, so leaving it is always
        // asked.
        if (const auto shown = read_page_data()) {
            std::shared_ptr<xml::pdoc> stored;
            manager->load_report_data(stored, owner, current_report);
            // Stored data that cannot be loaded, or that equals the page's entries, means there is
            // nothing to keep.
            if (!stored || shown->equals(*stored))
                return 1;
        }
    }
    // The window is shown and activated first, so the question appears over the report it
    // concerns.
    wnd::show(true, true);
    const int answer = show_message(report_command_text(m_localisation, "DIAL_REPORT_SAVE_CONFIRM_MSG"), 1,
                                    report_command_text(m_localisation, "GEN_SAVE"),
                                    report_command_text(m_localisation, "DIAL_REPORT_SAVE_BUT_DONT_SAVE"),
                                    report_command_text(m_localisation, "GEN_CANCEL"));
    switch (answer) {
    case 1:
        // After the save the check runs again on the new state. A save that failed or was refused
        // asks once more, until the user saves, drops or cancels.
        save_or_modify();
        return confirm_leave_report();
    case 2:
        // A new report exists only in the window, so dropping it removes it from the list and the
        // history and shows the selection left. The manager gets the same update call that
        // create_report makes with 1, here with 0.
        if (current_report->status == -1) {
            const auto dropped = current_report;
            const auto it = std::find(reports.begin(), reports.end(), dropped);
            if (it != reports.end())
                reports.erase(it);
            fill_history(-1, 0);
            show_selected_report();
            manager->update_report(owner, dropped, 0);
        } else {
            // A stored report is shown again from its stored data, so the page's edits are lost.
            show_report(current_report);
        }
        return 1;
    case 3:
        return 0;
    // Closing the box without a button counts as going on.
    default:
        return 1;
    }
}

int oreport_wnd_mfc::can_save() const
{
    // Saving needs editing mode, a current report and both the patient and the study still alive.
    return mode == report_mode_editing && current_report && !patient.expired() && !study.expired() ? 1 : 0;
}

int oreport_wnd_mfc::can_complete() const
{
    // Completing is allowed from status -1 (new) or 0 only. For example, a report with status 1
    // cannot be completed again.
    return current_report && !patient.expired() && !study.expired() &&
                   (mode == report_mode_reading || mode == report_mode_editing) &&
                   (current_report->status == -1 || current_report->status == 0)
               ? 1
               : 0;
}

int oreport_wnd_mfc::can_verify() const
{
    // Verifying accepts statuses -1 to 1, so a status-2 report is refused.
    return current_report && !patient.expired() && !study.expired() &&
                   (mode == report_mode_reading || mode == report_mode_editing) && current_report->status >= -1 &&
                   current_report->status <= 1
               ? 1
               : 0;
}

void oreport_wnd_mfc::save_report(int target)
{
    // The target picks the matching check; any target other than 0, 1 or 2 is refused.
    const int allowed = target == 0 ? can_save() : target == 1 ? can_complete() : target == 2 ? can_verify() : 0;
    if (!allowed)
        return;
    const auto& app = get_application();
    const auto manager = app ? app->get_report_manager() : nullptr;
    if (!manager)
        return;
    const auto data = read_page_data();
    if (!data) {
        // A page that answers but gives no entries is reported as a document error; a page that
        // does not answer is reported as a timeout.
        show_report_error(*this, m_localisation, page_binding.page_answers() ? "DIAL_REPORT_ERROR_MSG_DOC"
                                                                            : "DIAL_REPORT_ERROR_MSG_TIMEOUT");
        return;
    }
    const auto owner = patient.lock();
    const auto report = current_report;
    // The entries are written to the report's data first; the request below sends the report with
    // that data.
    if (const int code = manager->save_report_data(owner, report, data); code != 0) {
        show_report_error(*this, m_localisation, report_data_message_key(code));
        return;
    }
    const int old_status = report->status;
    // The target status is put on the record only for the request and restored right after it. A
    // failed request therefore leaves the local record unchanged.
    if (target == 1 || target == 2)
        report->status = target;
    const auto self = std::dynamic_pointer_cast<wnd>(weak_from_this().lock());
    // A report never stored (status -1) is imported; one already stored is modified.
    const int result = old_status == -1 ? manager->import_report(self, owner, report)
                                        : manager->modify_report(self, owner, report);
    report->status = old_status;
    if (result != 0) {
        // On failure the data written above is discarded again.
        manager->discard_report_data(owner, report);
        if (result == report_result_session_expired) {
            if (ask_report_sign_in(*this, m_localisation))
                save_or_modify();
        } else {
            show_report_error(*this, m_localisation, report_request_message_key(result));
        }
        return;
    }
    // The status was restored, so -1 here still means the report was just imported.
    if (report->status == -1) {
        // The source stored the new report: its own record takes the place of
        // the one made here (the record of the same uid; a source that gave
        // the report an identity of its own: the one record of the study
        // the window does not hold yet).
        report_manager::report_list stored;
        manager->get_reports(owner, study.lock(), stored);
        const auto& uid = report->header().id;
        auto record = std::find_if(stored.begin(), stored.end(),
                                   [&uid](const auto& r) { return r && r->header().id == uid; });
        if (record == stored.end())
            record = std::find_if(stored.begin(), stored.end(), [this](const auto& r) {
                return r && std::find(reports.begin(), reports.end(), r) == reports.end();
            });
        const auto entry = std::find(reports.begin(), reports.end(), report);
        // Both the current report and its list entry are replaced only when a stored record was
        // found and the report is still listed.
        if (record != stored.end() && entry != reports.end()) {
            current_report = *record;
            *entry = *record;
        }
    } else if (target == 1 || target == 2) {
        // For a stored report the new status is set only once the request has succeeded.
        report->status = target;
    }
    // The history is rebuilt with its selection cleared, then the current (possibly replaced)
    // report is selected and shown.
    fill_history(-1, 1);
    select_history_report(current_report);
    show_selected_report();
}

void oreport_wnd_mfc::save_or_modify()
{
    if (!current_report)
        return;
    // Modify on a completed (1) or verified (2) report only sets status 0 on the local record and
    // shows it again; nothing is sent until it is saved.
    if (current_report->status == 1 || current_report->status == 2) {
        current_report->status = 0;
        show_selected_report();
    } else {
        save_report(0);
    }
}

void oreport_wnd_mfc::delete_report()
{
    if (!current_report)
        return;
    const int answer = show_message(report_command_text(m_localisation, "DIAL_REPORT_DELETE_CONFIRM"), 1,
                                    report_command_text(m_localisation, "GEN_DELETE"),
                                    report_command_text(m_localisation, "GEN_CANCEL"), L"");
    // Any answer but Delete leaves the report untouched.
    if (answer != 1)
        return;
    const auto& app = get_application();
    const auto manager = app ? app->get_report_manager() : nullptr;
    if (!manager)
        return;
    const auto report = current_report;
    // The request is given the window as a wnd; it is empty if the window is not held by a shared
    // pointer.
    const auto self = std::dynamic_pointer_cast<wnd>(weak_from_this().lock());
    const int result = manager->delete_report(self, patient.lock(), report);
    if (result == report_result_session_expired) {
        if (ask_report_sign_in(*this, m_localisation))
            delete_report();
        return;
    }
    if (result != 0) {
        show_report_error(*this, m_localisation, report_request_message_key(result));
        return;
    }
    // The deleted report leaves the list, and the history is rebuilt without it.
    const auto it = std::find(reports.begin(), reports.end(), report);
    if (it != reports.end())
        reports.erase(it);
    current_report.reset();
    fill_history(-1, 1);
    if (!reports.empty()) {
        // The list is kept by date, so the last entry becomes current; with no reports left the
        // ready page is shown.
        current_report = reports.back();
        select_history_report(current_report);
    } else {
        show_ready();
    }
}

int oreport_wnd_mfc::sign_in_again()
{
    const auto owner = patient.lock();
    const auto source = owner ? owner->get_source_node() : nullptr;
    const auto& app = get_application();
    if (!source || !app)
        return 0;
    // Tries to sign in until it succeeds (state 0), the source gives up (state 4), or the user
    // declines Try again.
    for (;;) {
        // The window's wnd base pointer is passed as an integer argument.
        const operation_result r = source->get_result_a(reinterpret_cast<std::intptr_t>(static_cast<wnd*>(this)), 1);
        if (r.state == 0)
            return 1;
        if (r.state == 4)
            return 0;
        std::wstring details = format_error_message(r.status, *app);
        // When the status has no formatted text, the result's own message is used as details.
        if (details.empty())
            details = r.message;
        if (show_message_with_details(report_command_text(m_localisation, "GEN_DIAL_SESSION_EXPIRED_MSG_FAIL"),
                                      details, 1, report_command_text(m_localisation, "GEN_TRY_AGAIN"),
                                      report_command_text(m_localisation, "GEN_CANCEL"), L"") != 1)
            return 0;
    }
}

void oreport_wnd_mfc::print()
{
    // Printing needs the template's read/index.html as a regular file; the error_code form reports
    // a missing path without throwing.
    if (template_folder.empty() || !current_report)
        return;
    std::wstring read_page = template_folder;
    append_path(read_page, L"read");
    append_path(read_page, L"index.html");
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(read_page), error))
        return;
    auto* frame = get_report_dialog();
    const auto& app = get_application();
    const auto manager = app ? app->get_report_manager() : nullptr;
    if (!frame || !manager)
        return;
    const auto owner = patient.lock();
    std::wstring folder;
    int status = 0;
    // The report's folder goes to the printer along with the page's current entries.
    manager->get_report_folder(folder, owner, current_report, 0, status);
    const auto data = read_page_data();
    if (!data) {
        // An unreadable page that answers gives no message; only a page that does not answer shows
        // the timeout.
        if (!page_binding.page_answers())
            show_report_error(*this, m_localisation, "DIAL_REPORT_ERROR_MSG_TIMEOUT");
        return;
    }
    dial_report_print_html printer(*frame);
    printer.url = read_page;
    printer.data = data;
    printer.folder = folder;
    printer.set_records(owner, study.lock(), nullptr, current_report);
    printer.run();
}

void oreport_wnd_mfc::on_element_context_menu(const std::wstring& id)
{
    // Only in editing mode, and only for elements whose id starts with editable_marker: an rfind
    // at position 0 tests the prefix.
    if (mode != report_mode_editing || id.empty() || id.rfind(editable_marker, 0) != 0)
        return;
    double x = 0, y = 0;
    get_cursor_pos(x, y);
    std::wstring source;
    // The menu is offered only on an element that shows an image.
    if (!page_binding.get_image_source(id, source) || source.empty())
        return;
    auto* frame = get_report_dialog();
    if (!frame)
        return;
    auto entries = std::make_unique<platform::menu>();
    entries->append_string(remove_image_command,
                           report_command_text(m_localisation, "DIAL_REPORT_MENU_REMOVE_IMAGE"));
    entries->append_string(remove_all_images_command,
                           report_command_text(m_localisation, "DIAL_REPORT_MENU_REMOVE_ALL_IMAGES"));
    gui_menu popup;
    popup.attach_owner_drawn(std::move(entries), frame);
    // The cursor is read in the dialog's client coordinates; the menu opens
    // at its screen point.
    const platform::point at = frame->client_to_screen({static_cast<int>(x), static_cast<int>(y)});
    const int command = popup.get_menu()->track(platform::tpm::return_cmd | platform::tpm::vcenter_align, at.x,
                                                at.y, frame->handle());
    if (command == remove_image_command) {
        std::wstring still;
        // The source is read again after the menu closes and cleared only when it is still
        // non-empty.
        if (page_binding.get_image_source(id, still) && !still.empty())
            page_binding.set_image_source(id, L"");
    } else if (command == remove_all_images_command) {
        // Remove all clears every image on the page, not just this element's.
        page_binding.clear_images();
    }
}

} // namespace vemi
