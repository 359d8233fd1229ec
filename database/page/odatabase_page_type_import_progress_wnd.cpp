/*
 * Drives an import run of queued files into one source: set_import stores the node, session and
 * file list, start_run sizes the bar and sends the first file, and each "import" request is
 * answered on a worker thread by on_import_reply, which queues the reply and posts reply_message
 * so that on_post counts it on the GUI thread and sends the next file. finish_run closes the run,
 * keeping the window open while failures exist, and failure_menu with run_failure_command then
 * retries them or copies their files. m_request and m_replies are the only state both threads
 * touch, always under m_lock.
 */
#include "database/page/odatabase_page_type_import_progress_wnd.h"

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/node.h"
#include "core/menu/menu.h"
#include "core/runtime/file_utils.h"
#include "core/runtime/status_codes.h"
#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "core/values/file_transfer_base.h"
#include "database/page/database_page_type_wnd.h"
#include "database/page/odatabase_page_type_export_error_files_wnd_mfc.h"
#include "database/page/progress_sign_in.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <filesystem>
#include <tuple>

namespace vemi {

odatabase_page_type_import_progress_wnd::odatabase_page_type_import_progress_wnd(std::shared_ptr<application> app)
    : database_progress_wnd(std::move(app))
{
}

odatabase_page_type_import_progress_wnd::~odatabase_page_type_import_progress_wnd()
{
    // A reply queued but not yet handled by on_post is released here along with the window.
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_replies.clear();
}

std::wstring odatabase_page_type_import_progress_wnd::text(const char* key) const
{
    return m_localisation ? (*m_localisation)[key] : std::wstring();
}

// Without details a plain message box is shown; otherwise the details go into the box's extra
// text.
int odatabase_page_type_import_progress_wnd::ask(const std::wstring& message, const std::wstring& details,
                                                 const std::wstring& button1, const std::wstring& button2)
{
    if (details.empty())
        return show_message(message, 0, button1, button2, L"");
    return show_message_with_details(message, details, 0, button1, button2, L"");
}

std::wstring odatabase_page_type_import_progress_wnd::choose_folder()
{
    return browse_for_folder(L"", std::static_pointer_cast<wnd>(shared_from_this()));
}

// The copy window receives every failed file's path, in list order, and runs with this window as
// its parent.
void odatabase_page_type_import_progress_wnd::run_copy(const std::wstring& folder)
{
    const auto copy = create_export_error_files_wnd(get_application());
    copy->destination = folder;
    for (const auto& f : m_failures)
        copy->sources.push_back(f.file);
    copy->run(std::static_pointer_cast<base_wnd>(shared_from_this()));
}

void odatabase_page_type_import_progress_wnd::set_import(const std::shared_ptr<node>& n,
                                                         const std::wstring& session_id,
                                                         std::list<std::wstring> files)
{
    m_node = n;
    m_session_id = session_id;
    // The title becomes the localised prefix followed by the quoted node name, for example prefix
    // + 'PACS'.
    m_pending = std::move(files);
    if (n)
        set_text(text("DB_IMPORT_PROGRESS_TITLE") + L"'" + n->get_name() + L"'");
}

void odatabase_page_type_import_progress_wnd::on_init()
{
    // Setting 1 first makes the toggle below flip it to 0, so a new window opens with its details
    // hidden.
    m_details = 1;
    toggle_details();
    if (const auto n = m_node.lock())
        set_text(text("DB_IMPORT_PROGRESS_TITLE") + L"'" + n->get_name() + L"'");
    set_control_text(details_button, text("GEN_DETAILS"));
    set_control_text(hide_button, text("GEN_HIDE"));
    set_control_text(cancel_button, text("GEN_CANCEL"));
    set_control_text(completed_label, text("DB_IMPORT_PROGRESS_STATIC_COMPLETE"));
    set_control_text(failed_label, text("DB_IMPORT_PROGRESS_STATIC_FAIL"));
    set_control_text(remaining_label, text("DB_IMPORT_PROGRESS_STATIC_REMAIN"));
    // A placeholder range until start_run sets it to the real number of files.
    set_progress_range(progress_bar, 0, 32);
    set_progress_pos(progress_bar, 0);
    m_remaining = m_failed = m_completed = m_succeeded = 0;
    show_counters();
    m_error_column = add_list_column(text("DB_IMPORT_PROGRESS_COL_ERROR"), 300);
    m_file_column = add_list_column(text("DB_IMPORT_PROGRESS_COL_FILE"), 800);
}

void odatabase_page_type_import_progress_wnd::show_counters()
{
    set_control_text(completed_count, std::to_wstring(m_completed));
    set_control_text(failed_count, std::to_wstring(m_failed));
    set_control_text(remaining_count, std::to_wstring(m_remaining));
}

// Rows index m_failures; the error column shows the stored message, or when that is empty the code
// formatted by the application, and every other column shows the file path.
std::wstring odatabase_page_type_import_progress_wnd::cell_text(int row, int column) const
{
    if (row < 0 || row >= int(m_failures.size()))
        return {};
    const failure& f = m_failures[row];
    if (column != m_error_column)
        return f.file;
    if (!f.message.empty())
        return f.message;
    const auto& app = get_application();
    return app ? format_error_message(f.code, *app) : std::wstring();
}

void odatabase_page_type_import_progress_wnd::toggle_details()
{
    m_details = m_details ? 0 : 1;
    set_control_text(details_button, text("GEN_DETAILS") + (m_details ? L" <<" : L" >>"));
    relayout();
}

void odatabase_page_type_import_progress_wnd::start_run()
{
    set_progress_range(progress_bar, 0, int(m_pending.size()));
    set_progress_pos(progress_bar, 0);
    m_remaining = int(m_pending.size());
    m_running = 1;
    send_next_file();
}

void odatabase_page_type_import_progress_wnd::record(const std::wstring& file, int code, const std::wstring& message)
{
    m_failures.push_back({file, code, message});
    refresh_list();
}

// The result starts as a failure (state 1, GEN_ERR_PARAM) and only becomes state 0 once a request
// is built, so with no connection or an empty queue a failure with an empty file name is recorded
// and the run ends.
void odatabase_page_type_import_progress_wnd::send_next_file()
{
    const auto n = m_node.lock();
    const auto conn = n ? n->get_connection() : nullptr;
    operation_result result{1, GEN_ERR_PARAM, {}};
    std::wstring sent;
    if (conn && !m_pending.empty()) {
        connection_request_base request(-1);
        request.source_key = n->get_source_key();
        request.session_id = m_session_id;
        request.command = L"import";
        request.callback = &odatabase_page_type_import_progress_wnd::on_import_reply;
        request.owner = std::weak_ptr<void>(std::static_pointer_cast<void>(shared_from_this()));
        request.parameters().set_string(L"source", n->get_source_uid());
        file_transfer_base<wchar_t> file;
        file.path = m_pending.front();
        request.parameters().set_file_transfer(L"file", file);
        // m_current keeps the file in flight, because replies carry no file name and on_post
        // records or requeues it by this value.
        m_current = m_pending.front();
        m_pending.pop_front();
        sent = m_current;
        result = {0, 0, {}};
        // The lock is held across send_request so that a reply arriving on the worker thread waits
        // in on_import_reply until m_request holds the new id; otherwise its id check could fail
        // and the reply be lost.
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        int id = 0;
        conn->send_request(&id, request, result);
        m_request = result.state == 0 ? id : 0;
    }
    if (result.state == 0)
        return;
    ++m_failed;
    record(sent, result.status, result.message);
    show_counters();
    finish_run();
}

// Runs on the worker thread and always returns 1; it only queues the response and posts
// reply_message, leaving all counting to on_post.
int odatabase_page_type_import_progress_wnd::on_import_reply(const std::shared_ptr<application>& /*app*/,
                                                             int request_id, const std::wstring& /*text*/,
                                                             const std::weak_ptr<void>& owner,
                                                             const std::shared_ptr<connection_response_base>& response)
{
    const auto held = owner.lock();
    if (!held || !response)
        return 1;
    auto* self = dynamic_cast<odatabase_page_type_import_progress_wnd*>(static_cast<base_wnd*>(held.get()));
    if (!self)
        return 1;
    {
        std::lock_guard<std::recursive_mutex> hold(self->m_lock);
        // A reply whose id is not the request now in flight (a late answer after a cancel, or
        // after on_post reset m_request) is dropped.
        if (request_id == 0 || request_id != self->m_request)
            return 1;
        self->m_replies.push_back(response);
    }
    self->post(reply_message, 0);
    return 1;
}

// The identifier string lives in a local for the whole broadcast, so the pointer passed as an
// integer stays valid while listeners read it.
void odatabase_page_type_import_progress_wnd::broadcast_imported(int last)
{
    const auto n = m_node.lock();
    const auto& app = get_application();
    if (!n || !app)
        return;
    const std::wstring uid = n->get_source_uid();
    app->broadcast(imported_event, reinterpret_cast<std::intptr_t>(uid.c_str()), last);
}

bool odatabase_page_type_import_progress_wnd::sign_in_again()
{
    const auto ask_user = [this](const std::wstring& t, const std::wstring& d, const std::wstring& b1,
                                 const std::wstring& b2) { return ask(t, d, b1, b2); };
    return vemi::sign_in_again(get_application(), m_node.lock(), m_session_id, reinterpret_cast<std::intptr_t>(this),
                               ask_user, "DB_IMPORT_PROGRESS_DONT_SAVE");
}

// One posted message handles exactly one queued reply, in arrival order.
void odatabase_page_type_import_progress_wnd::on_post(std::uintptr_t wparam, std::intptr_t /*lparam*/)
{
    if (wparam != reply_message)
        return;
    std::shared_ptr<connection_response_base> reply;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (m_replies.empty())
            return;
        reply = m_replies.front();
        m_replies.pop_front();
    }
    bool stop = false;
    if (reply->status == 0) {
        ++m_completed;
        ++m_succeeded;
        --m_remaining;
        broadcast_imported(0);
    } else if (reply->error_code == GEN_ERR_NETWORK_CONNECTION) {
        ++m_failed;
        --m_remaining;
        m_stop = 1;
        stop = true;
        record(m_current, reply->error_code, reply->message);
    } else if (reply->error_code == GEN_ERR_INVALID_SESSION) {
        // After a successful new sign-in the same file goes back to the end of the queue; the
        // counters are left alone, so it still counts as remaining.
        if (sign_in_again()) {
            m_pending.push_back(m_current);
        } else {
            stop = true;
            ++m_failed;
            --m_remaining;
            record(m_current, reply->error_code, reply->message);
        }
    } else {
        ++m_failed;
        --m_remaining;
        record(m_current, reply->error_code, reply->message);
    }
    // The bar shows every file decided so far; for example with 3 files, one imported and one
    // failed, it stands at 2 with 1 remaining.
    set_progress_pos(progress_bar, m_succeeded + m_failed);
    show_counters();
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        // Cleared before anything else is sent, so a late reply for the finished request no longer
        // matches and is ignored.
        m_request = 0;
    }
    if (m_pending.empty() || m_cancelled || stop)
        finish_run();
    else
        send_next_file();
}

// Three endings: with failures the window stays shown with its details open; after a cancel
// without failures it stays shown and the cancel flag is reset; otherwise the window closes
// itself.
void odatabase_page_type_import_progress_wnd::finish_run()
{
    m_running = 0;
    if (const auto page = find_database_page_wnd(get_application()))
        page->refresh_source_bar();
    // The final event (last = 1) goes out only when at least one file was imported during the
    // window's life.
    if (m_completed > 0)
        broadcast_imported(1);
    set_control_text(info_text, text(m_cancelled ? "DB_IMPORT_PROGRESS_INFO_CANCELED"
                                                 : "DB_IMPORT_PROGRESS_INFO_COMPLETED"));
    enable_control(cancel_button, false);
    enable_control(hide_button, true);
    if (!m_failures.empty()) {
        if (!m_details)
            toggle_details();
        show(true, false);
    } else if (m_cancelled) {
        show(true, false);
        m_cancelled = 0;
    } else {
        m_closed = true;
        destroy_window();
        m_pending.clear();
    }
}

// Does nothing once the window is gone; otherwise it marks the run cancelled and cancels the
// request in flight, and on_post ends the run when that reply comes back.
void odatabase_page_type_import_progress_wnd::stop_import()
{
    if (!is_window())
        return;
    m_cancelled = 1;
    int request = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        request = m_request;
    }
    if (request)
        if (const auto n = m_node.lock())
            if (const auto conn = n->get_connection())
                conn->cancel_request(request, 0);
}

// Unlike stop_import it also switches the buttons at once, so the user can hide the window while
// the cancelled request is still answered.
void odatabase_page_type_import_progress_wnd::press_cancel()
{
    enable_control(cancel_button, false);
    enable_control(hide_button, true);
    int request = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        request = m_request;
    }
    if (request)
        if (const auto n = m_node.lock())
            if (const auto conn = n->get_connection())
                conn->cancel_request(request, 0);
    m_cancelled = 1;
}

// While a request is in flight the window is only hidden and the run goes on; with nothing in
// flight it is closed and destroyed.
void odatabase_page_type_import_progress_wnd::hide()
{
    int request = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        request = m_request;
    }
    if (request) {
        show(false, false);
        return;
    }
    m_closed = true;
    destroy_window();
}

// Offered only after a run that ended without a cancel and with at least one failure; each item
// carries this window as its user object.
std::shared_ptr<menu> odatabase_page_type_import_progress_wnd::failure_menu()
{
    const auto& app = get_application();
    if (!app || m_running || m_cancelled || m_failed < 1)
        return nullptr;
    auto root = app->create_menu(L"", L"ROOT");
    if (!root)
        return nullptr;
    const auto me = std::static_pointer_cast<void>(shared_from_this());
    for (const auto& [id, key, command] :
         {std::tuple{L"RETRY_ALL", "DB_IMPORT_PROGRESS_CX_MENU_RETRY", int(retry_command)},
          std::tuple{L"COPY_FAILURE", "DB_IMPORT_PROGRESS_CX_MENU_EXPORT", int(copy_command)}}) {
        auto item = app->create_menu_item(id, text(key), command, 0, nullptr);
        if (!item)
            continue;
        item->set_user_object(me);
        item->set_enabled(1);
        root->append_item(item);
    }
    return root;
}

void odatabase_page_type_import_progress_wnd::run_failure_command(int command)
{
    if (command == retry_command) {
        // Failures with an empty file name (those recorded when nothing could be sent) are left
        // out of the retry.
        std::list<std::wstring> again;
        for (const auto& f : m_failures)
            if (!f.file.empty())
                again.push_back(f.file);
        // After a lost connection the files never sent follow the failed
        // ones, in their order.
        if (m_stop)
            again.splice(again.end(), m_pending);
        m_pending = std::move(again);
        set_progress_range(progress_bar, 0, 32);
        set_progress_pos(progress_bar, 0);
        // m_completed is not reset here, so the completed count keeps adding up across retries.
        m_remaining = m_failed = m_succeeded = m_stop = 0;
        show_counters();
        m_failures.clear();
        refresh_list();
        {
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            // Replies still queued from the previous run are discarded so on_post cannot count
            // them against the new one.
            m_replies.clear();
        }
        // Flips the details state; after finish_run opened the details for the failures, this
        // closes them again.
        toggle_details();
        if (!m_pending.empty()) {
            set_progress_range(progress_bar, 0, int(m_pending.size()));
            set_progress_pos(progress_bar, 0);
            m_remaining = int(m_pending.size());
        }
        m_running = 1;
        enable_control(cancel_button, true);
        if (m_pending.empty())
            finish_run();
        else
            send_next_file();
    } else if (command == copy_command) {
        const std::wstring chosen = choose_folder();
        if (chosen.empty())
            return;
        std::wstring folder;
        try {
            // A folder named from "Errors" is made under the chosen one; a filesystem exception is
            // treated like an empty result and reported to the user.
            folder = create_unique_folder(chosen, L"Errors", true);
        } catch (const std::filesystem::filesystem_error&) {
            folder.clear();
        }
        if (folder.empty()) {
            ask(text("DB_IMPORT_PROGRESS_ERROR_ROOT_FOLDER"), L"", L"OK", L"");
            return;
        }
        run_copy(folder);
    }
}

} // namespace vemi
