#pragma once

#include "database/page/database_progress_wnd.h"
#include "gui/controls/progress_dialog_slots.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vemi {

class connection_response_base;
class menu;

// Imports a list of files into one source: one "import" request per file,
// one at a time; counts completed and failed files, lists the failures, and
// from that list retries them all or copies the failed files to a folder.
//
// Threads: on_import_reply runs on the source's worker thread and only
// queues the reply under the recursive lock and posts 8425; the rest runs on
// the GUI thread.  Event 2634 is broadcast with the source's identifier (a
// zero-terminated wide string valid during the broadcast) and 0 per imported
// file, 1 at the end of a run that imported something.
class odatabase_page_type_import_progress_wnd : public database_progress_wnd, public progress_dialog_slots
{
public:
    static constexpr int details_button = 1;
    static constexpr int hide_button = 2;
    static constexpr int cancel_button = 3;
    static constexpr int info_text = 4;
    static constexpr int completed_label = 5;
    static constexpr int failed_label = 6;
    static constexpr int remaining_label = 7;
    static constexpr int completed_count = 8;
    static constexpr int failed_count = 9;
    static constexpr int remaining_count = 10;
    static constexpr int progress_bar = 11;
    static constexpr int reply_message = 8425;
    static constexpr int retry_command = 1234;
    static constexpr int copy_command = 1235;
    static constexpr int imported_event = 2634;

    struct failure
    {
        std::wstring file;
        int code = 0;
        std::wstring message;
    };

    explicit odatabase_page_type_import_progress_wnd(std::shared_ptr<application> app);
    ~odatabase_page_type_import_progress_wnd() override;

    // database_progress_wnd
    void set_import(const std::shared_ptr<node>& n, const std::wstring& session_id,
                    std::list<std::wstring> files) override;
    void start() override { start_run(); }
    void cancel() override { stop_import(); }
    bool is_running() const override { return m_running != 0; }
    std::shared_ptr<node> get_node() const override { return m_node.lock(); }
    int get_processed_files() const override { return m_completed + m_failed; }
    int get_pending_files() const override { return m_remaining; }

    void on_init() override;
    void on_post(std::uintptr_t wparam, std::intptr_t lparam) override;

    void start_run();
    void stop_import();
    void toggle_details();
    // Hide, Escape and the close box.
    void hide();
    void press_cancel();

    // The failure list's menu ("ROOT" with "RETRY_ALL" 1234 and
    // "COPY_FAILURE" 1235); empty while it is not offered.
    std::shared_ptr<menu> failure_menu();
    void run_failure_command(int command);

    static int on_import_reply(const std::shared_ptr<application>& app, int request_id, const std::wstring& text,
                               const std::weak_ptr<void>& owner,
                               const std::shared_ptr<connection_response_base>& response);

    const std::vector<failure>& failures() const { return m_failures; }
    const std::list<std::wstring>& pending() const { return m_pending; }
    int completed() const { return m_completed; }
    int failed() const { return m_failed; }
    int remaining() const { return m_remaining; }
    bool details_shown() const { return m_details != 0; }
    bool closed() const { return m_closed; }
    std::wstring cell_text(int row, int column) const;

protected:
    virtual int ask(const std::wstring& text, const std::wstring& details, const std::wstring& button1,
                    const std::wstring& button2);
    // Asks for a folder; empty when cancelled.
    virtual std::wstring choose_folder();
    // Runs the copy of the failed files into `folder` modally.
    virtual void run_copy(const std::wstring& folder);

private:
    void send_next_file();
    void finish_run();
    void show_counters();
    void record(const std::wstring& file, int code, const std::wstring& message);
    bool sign_in_again();
    std::wstring text(const char* key) const;
    void broadcast_imported(int last);

    std::weak_ptr<node> m_node;
    std::wstring m_session_id;
    std::wstring m_current;
    std::list<std::wstring> m_pending;
    // Files that a stop left unsent, retried after the failed ones.
    int m_running = 0;
    int m_cancelled = 0;
    int m_details = 0;
    int m_remaining = 0;
    int m_failed = 0;
    int m_completed = 0;
    int m_succeeded = 0;
    int m_file_column = 0;
    int m_error_column = 0;
    int m_stop = 0;
    bool m_closed = false;
    std::vector<failure> m_failures;

    // Guarded by m_lock:
    mutable std::recursive_mutex m_lock;
    std::list<std::shared_ptr<connection_response_base>> m_replies;
    int m_request = 0;
};

} // namespace vemi
