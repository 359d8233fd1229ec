/*
 * Copies each file in `sources` into `destination`, one file at a time, on a worker thread, and
 * lists the files that failed. on_init creates and starts the worker, which holds the window
 * weakly, then calls copy_next. copy_next hands the current path to the worker under the worker's
 * mutex and posts message 10 with copy_message. The worker copies to a free name and posts
 * copy_message back with 1 or 0. on_post counts the result, advances m_position and calls
 * copy_next until the list ends or a cancel is seen. finish_copy leaves the dialog open with a
 * Close button.
 */
#include "database/page/odatabase_page_type_export_error_files_wnd.h"

#include "core/runtime/file_utils.h"
#include "core/runtime/thread.h"
#include "core/text/text_utils.h"
#include "gui/folder_url.h"

#include <cstdio>
#include <fstream>
#include <mutex>

namespace vemi {

// The worker: copies the source path it was given and posts 1234 with the
// result (1 copied, 0 not) back to the window.
class odatabase_page_type_export_error_files_thread : public core::thread
{
public:
    odatabase_page_type_export_error_files_thread(std::shared_ptr<application> app,
                                                  std::weak_ptr<odatabase_page_type_export_error_files_wnd> w,
                                                  std::wstring folder)
        : core::thread(std::move(app)), m_window(std::move(w)), m_folder(std::move(folder))
    {
    }
    ~odatabase_page_type_export_error_files_thread() override { stop(); }

    void set_source(const std::wstring& path)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_source = path;
    }

    void on_message(int id, std::intptr_t wparam, std::intptr_t lparam) override
    {
        // Only message 10 carrying copy_message is a copy request; everything else goes to the
        // base thread.
        if (id != 10 || wparam != odatabase_page_type_export_error_files_wnd::copy_message) {
            core::thread::on_message(id, wparam, lparam);
            return;
        }
        const auto w = m_window.lock();
        // When the window is gone nothing is copied and nothing is posted.
        if (!w)
            return;
        std::wstring source;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            source = m_source;
        }
        // An empty source, or no free name found, counts as not copied.
        const bool copied =
            !source.empty() &&
            !odatabase_page_type_export_error_files_wnd::copy_to_free_name(source, m_folder).empty();
        w->post(odatabase_page_type_export_error_files_wnd::copy_message, copied ? 1 : 0);
    }

private:
    std::weak_ptr<odatabase_page_type_export_error_files_wnd> m_window;
    std::wstring m_folder;
    std::mutex m_lock;
    std::wstring m_source;
};

namespace {

// Copies `source` to a new file `target`; false when the target exists
// already or anything fails (a partial target is removed).
bool copy_exclusively(const std::wstring& source, const std::wstring& target)
{
    std::ifstream in(to_utf8(source), std::ios::binary);
    if (!in)
        return false;
    // Mode "x" fails when the target exists, so a file that appears after the path_exists check is
    // never overwritten.
    std::FILE* out = std::fopen(to_utf8(target).c_str(), "wbx");
    if (!out)
        return false;
    char buffer[65536];
    bool ok = true;
    while (ok && in) {
        in.read(buffer, sizeof buffer);
        const std::streamsize n = in.gcount();
        if (n > 0 && std::fwrite(buffer, 1, std::size_t(n), out) != std::size_t(n))
            ok = false;
    }
    // Success needs fclose to succeed, every write to be whole, and the input to end at
    // end-of-file or still be good.
    ok = std::fclose(out) == 0 && ok && (in.eof() || in.good());
    if (!ok)
        delete_file(target);
    return ok;
}

} // namespace

std::wstring odatabase_page_type_export_error_files_wnd::copy_to_free_name(const std::wstring& source,
                                                                           const std::wstring& folder)
{
    std::wstring name;
    // split_path gives the file name that is reused in the destination.
    split_path(source, &name);
    if (source.empty() || folder.empty() || name.empty() || !path_exists(source))
        return {};
    std::wstring target = folder;
    append_path(target, name);
    if (!path_exists(target) && copy_exclusively(source, target))
        return target;
    // When "a.dcm" is taken, the names tried are "DUP    0_a.dcm" (%5d pads to width 5) through
    // "DUP 9999_a.dcm". If all of them fail the result is empty.
    for (int n = 0; n <= 9999; ++n) {
        wchar_t prefix[16];
        std::swprintf(prefix, 16, L"DUP%5d_", n);
        target = folder;
        append_path(target, prefix + name);
        if (!path_exists(target) && copy_exclusively(source, target))
            return target;
    }
    return {};
}

odatabase_page_type_export_error_files_wnd::odatabase_page_type_export_error_files_wnd(
    std::shared_ptr<application> app)
    : wnd(std::move(app))
{
}

odatabase_page_type_export_error_files_wnd::~odatabase_page_type_export_error_files_wnd()
{
    if (m_worker)
        m_worker->stop();
}

void odatabase_page_type_export_error_files_wnd::shell_open(const std::wstring& folder)
{
    open_folder_or_tell(*this, folder);
}

std::wstring odatabase_page_type_export_error_files_wnd::cell_text(int row, int column) const
{
    if (row < 0 || row >= int(m_failures.size()))
        return {};
    // The error column always shows the same fixed text.
    return column == m_error_column ? std::wstring(L"Failed to copy the file.") : m_failures[row];
}

void odatabase_page_type_export_error_files_wnd::on_init()
{
    m_details = 1;
    toggle_details();
    set_text(L"Copy files...");
    set_progress_range(progress_bar, 0, int(sources.size()));
    set_progress_pos(progress_bar, 0);
    m_copied = m_failed = 0;
    set_control_text(failed_count, L"0");
    m_error_column = add_list_column(L"Error", 300);
    m_file_column = add_list_column(L"File", 800);
    // start_copy
    m_remaining = int(sources.size());
    m_running = 1;
    m_worker = std::make_shared<odatabase_page_type_export_error_files_thread>(
        get_application(),
        std::static_pointer_cast<odatabase_page_type_export_error_files_wnd>(shared_from_this()), destination);
    m_worker->start();
    m_position = 0;
    copy_next();
}

void odatabase_page_type_export_error_files_wnd::copy_next()
{
    // A cancel takes effect only here, after the answer for the current file has arrived.
    if (m_position >= sources.size() || m_cancelled) {
        finish_copy();
        return;
    }
    m_worker->set_source(sources[m_position]);
    // If the worker cannot take the message, the window posts copy_message to itself with lparam
    // 0, so the file counts as failed and the run goes on.
    if (!m_worker->post_message(10, copy_message, 0))
        post(copy_message, 0);
}

void odatabase_page_type_export_error_files_wnd::on_post(std::uintptr_t wparam, std::intptr_t lparam)
{
    // A stray copy_message after finish_copy is ignored.
    if (wparam != copy_message || !m_running)
        return;
    if (lparam == 1) {
        ++m_copied;
    } else {
        ++m_failed;
        // m_position still indexes the file just tried, so that path is the one listed.
        m_failures.push_back(m_position < sources.size() ? sources[m_position] : std::wstring());
        refresh_list();
    }
    --m_remaining;
    set_progress_pos(progress_bar, m_copied + m_failed);
    set_control_text(failed_count, std::to_wstring(m_failed));
    ++m_position;
    copy_next();
}

void odatabase_page_type_export_error_files_wnd::finish_copy()
{
    m_running = 0;
    set_control_text(info_text,
                     m_cancelled ? L"The file copy has been canceled." : L"The file copy has been completed.");
    // Cancel was disabled by a cancel request, so it is enabled again as Close, which ends the
    // dialog through press_cancel.
    enable_control(cancel_button, true);
    set_control_text(cancel_button, L"Close");
    if (!m_failures.empty()) {
        if (!m_details)
            toggle_details();
    } else {
        // The cancel flag is kept only when there are failures to show.
        m_cancelled = 0;
    }
}

void odatabase_page_type_export_error_files_wnd::toggle_details()
{
    m_details = m_details ? 0 : 1;
    set_control_text(details_button, L"Details" + std::wstring(m_details ? L" <<" : L" >>"));
    relayout();
}

void odatabase_page_type_export_error_files_wnd::press_cancel()
{
    if (m_running) {
        enable_control(cancel_button, false);
        m_cancelled = 1;
        return;
    }
    end_modal(0);
}

void odatabase_page_type_export_error_files_wnd::open_folder()
{
    shell_open(destination);
}

void odatabase_page_type_export_error_files_wnd::on_destroy()
{
    if (m_worker) {
        // The worker is stopped and released here, so the destructor finds no worker to stop.
        m_worker->stop();
        m_worker.reset();
    }
}

} // namespace vemi
