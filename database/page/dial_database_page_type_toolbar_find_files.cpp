/*
 * Walks a folder on a worker thread that is started at the end of on_init_dialog, while the GUI
 * thread shows the progress. The worker stores the current folder and the file count under m_lock
 * and posts throttled private commands to the dialog's own window; on_message turns those into
 * show_progress, which copies the values under the same lock. The walk-ended command makes finish
 * join the worker and end the dialog with 1. Cancel and the destructor only set the atomic flag
 * passed to walk_folder; the destructor then joins, so the worker never outlives the members it
 * uses.
 */
#include "database/page/dial_database_page_type_toolbar_find_files.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "database/page/find_files_walk.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_dialog.h"
#include "platform/control_messages.h"
#include "platform/message.h"
#include "platform/message_queue.h"

#include <cstdio>

namespace vemi {

namespace {

// Private command ids the worker posts to the dialog; on_message intercepts them before the base
// dialog.
constexpr int walk_ended = 1234;
constexpr int folder_changed = 1235;
constexpr int file_found = 1236;
// The labels are 2035 to 2038; index 1 shows the folder and index 3 the count.
constexpr int first_label = 2035;

} // namespace

dial_database_page_type_toolbar_find_files::dial_database_page_type_toolbar_find_files(
    std::shared_ptr<application> app)
    : gui_dialog(template_id), m_application(std::move(app))
{
}

dial_database_page_type_toolbar_find_files::~dial_database_page_type_toolbar_find_files()
{
    m_cancel.store(1);
    if (m_worker.joinable())
        m_worker.join();
}

std::wstring dial_database_page_type_toolbar_find_files::get_current_folder_text() const
{
    return m_labels[1].is_window() ? m_labels[1].get_text() : std::wstring();
}

void dial_database_page_type_toolbar_find_files::do_data_exchange()
{
    if (platform::window_handle h = item(platform::id_cancel))
        m_cancel_button.subclass(h);
    for (int i = 0; i < 4; ++i)
        if (platform::window_handle h = item(first_label + i))
            m_labels[std::size_t(i)].subclass(h);
}

bool dial_database_page_type_toolbar_find_files::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    gui_theme* theme = m_application ? m_application->get_current_theme() : nullptr;
    if (theme && theme->general_100) {
        set_theme(theme->general_100);
        for (auto& label : m_labels)
            if (label.is_window())
                label.set_theme(theme->general_100);
        if (m_cancel_button.is_window()) {
            m_cancel_button.set_theme(theme->general_100);
            m_cancel_button.rebuild_skin();
        }
    }
    if (m_application) {
        const localisation_table& texts = m_application->get_localisation_table();
        if (m_labels[0].is_window())
            m_labels[0].set_text(texts["DB_TB_IMPORT_FILES_INFO"]);
        if (m_labels[2].is_window())
            m_labels[2].set_text(texts["DB_TB_IMPORT_FILES_RESULT"]);
    }
    if (m_labels[3].is_window())
        m_labels[3].set_text(L"0");
    // The handle is cached before the thread starts, so the worker can post without calling any
    // window method.
    m_self = handle();
    m_worker = std::thread([this] { run_walk(); });
    return true;
}

void dial_database_page_type_toolbar_find_files::run_walk()
{
    std::list<std::wstring> found;
    // With no caller list the files go to a local list that is dropped on return; only the count
    // survives.
    std::list<std::wstring>& out = m_out ? *m_out : found;
    walk_folder(
        m_folder, out, m_cancel,
        [this](const std::wstring& folder) {
            {
                std::lock_guard<std::mutex> hold(m_lock);
                m_current_folder = folder;
            }
            post_progress(false);
        },
        [this] {
            {
                std::lock_guard<std::mutex> hold(m_lock);
                ++m_found;
            }
            post_progress(false);
        });
    // The forced post makes sure the final folder and count are sent, and walk_ended follows it.
    post_progress(true);
    platform::post(m_self, platform::wm::command, platform::make_wparam(walk_ended, 0), 0);
}

void dial_database_page_type_toolbar_find_files::post_progress(bool force)
{
    const auto now = std::chrono::steady_clock::now();
    // m_last_post starts at the clock's epoch, so the first post always goes; after a post at 0
    // ms, a call at 60 ms is dropped and one at 120 ms goes.
    if (!force && now - m_last_post < std::chrono::milliseconds(100))
        return;
    m_last_post = now;
    platform::post(m_self, platform::wm::command, platform::make_wparam(folder_changed, 0), 0);
    platform::post(m_self, platform::wm::command, platform::make_wparam(file_found, 0), 0);
}

void dial_database_page_type_toolbar_find_files::show_progress()
{
    std::wstring folder;
    int count = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        folder = m_current_folder;
        count = m_found;
    }
    if (m_labels[1].is_window() && m_labels[1].get_text() != folder)
        m_labels[1].set_text(folder);
    if (count != m_found_shown) {
        m_found_shown = count;
        // 16 chars hold any 32-bit int, whose longest form is 11 characters plus the terminator.
        char text[16];
        std::snprintf(text, sizeof text, "%d", count);
        if (m_labels[3].is_window())
            m_labels[3].set_text(std::wstring(text, text + std::char_traits<char>::length(text)));
    }
}

void dial_database_page_type_toolbar_find_files::finish()
{
    // Joining first means show_progress reads the worker's last values.
    if (m_worker.joinable())
        m_worker.join();
    show_progress();
    end_dialog(1);
}

void dial_database_page_type_toolbar_find_files::on_ok()
{
    if (m_worker.joinable())
        return; // the walk ends the dialog
    gui_dialog::on_ok();
}

void dial_database_page_type_toolbar_find_files::on_cancel()
{
    // Cancel doesn't close at once: on_ok returns while the worker runs, and the dialog still
    // closes with 1 from finish once the walk stops.
    m_cancel.store(1);
    on_ok();
}

platform::lresult dial_database_page_type_toolbar_find_files::on_message(platform::message& msg)
{
    if (msg.number == platform::wm::command) {
        switch (platform::command_id(msg)) {
        case walk_ended:
            finish();
            return 0;
        case folder_changed:
        case file_found:
            show_progress();
            return 0;
        default:
            break;
        }
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
