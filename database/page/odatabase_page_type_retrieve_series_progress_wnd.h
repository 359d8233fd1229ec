#pragma once

#include "core/runtime/operation_result.h"
#include "gui/wnd.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace vemi {

class connection;
class connection_response_base;
class node;
namespace db {
template <typename Char>
class item_base;
}

// Fetches the series (and reports) of patients and studies before they are
// opened: one "get study" (patient) or "get series" (study) request at a
// time, behind a small progress dialog that shows after one second.  When
// it is done it posts 1555 to its listener: 1 when every entity was
// retrieved without a cancel, else 0.  The application stays in its modal
// state from the constructor to the destructor.
//
// Threads: on_retrieve_reply runs on the source's worker thread and only
// stores what it decoded under the lock and posts 1234 to the window; the
// rest runs on the GUI thread, which takes the stored results out under the
// lock and works on them (dialogs included) without it.
class odatabase_page_type_retrieve_series_progress_wnd : public wnd
{
public:
    using record = db::item_base<wchar_t>;
    using record_list = std::list<std::shared_ptr<record>>;

    static constexpr int cancel_control = 3;
    static constexpr int info_control = 4;
    static constexpr int progress_bar = 11;
    static constexpr int reply_message = 1234;
    static constexpr int done_message = 1555;

    explicit odatabase_page_type_retrieve_series_progress_wnd(std::shared_ptr<application> app);
    ~odatabase_page_type_retrieve_series_progress_wnd() override;

    virtual void enable_control(int control, bool enable) = 0;
    virtual void set_control_text(int control, const std::wstring& text) = 0;
    virtual void set_progress_range(int bar, int low, int high) = 0;
    virtual void set_progress_pos(int bar, int position) = 0;
    // Creates the dialog over `parent` without showing it (the _mfc class).
    virtual int create_window(const std::shared_ptr<base_wnd>& parent);

    void on_init() override;
    void on_post(std::uintptr_t wparam, std::intptr_t lparam) override;

    void set_listener(const std::shared_ptr<base_wnd>& listener) { m_listener = listener; }
    // The Cancel button: only while running.
    void cancel();
    bool is_running() const { return m_running != 0; }
    int get_done() const { return m_done; }
    int get_remaining() const { return m_remaining; }

    // The requests' completion callback (any thread); answers 1.
    static int on_retrieve_reply(const std::shared_ptr<application>& app, int request_id, const std::wstring& text,
                                 const std::weak_ptr<void>& owner,
                                 const std::shared_ptr<connection_response_base>& response);

    // Set by the creator before the window is created.
    std::wstring area_owner_text;
    int study_root = 0;
    int include_reports = 0;
    record_list* entities_to_retrieve = nullptr; // borrowed
    record_list* entities_to_open = nullptr;     // borrowed
    record_list* reports_to_open = nullptr;      // borrowed

protected:
    // A message box over the window; answers the button (1, 2 or 3).
    virtual int ask(const std::wstring& text, const std::wstring& details, const std::wstring& button1,
                    const std::wstring& button2);

private:
    void send_next_request();
    void end_retrieval();
    // The session dialog after a 502: true when a new session was opened.
    bool renew_session();
    void collect(const record_list& received, const record_list& reports);
    void take_reply(const std::shared_ptr<connection_response_base>& response);
    std::wstring text(const char* key) const;

    // Guarded by m_lock:
    mutable std::recursive_mutex m_lock;
    record_list m_received;
    record_list m_received_reports;
    operation_result m_last_result;
    int m_pending_request = 0;
    int m_cancelled = 0;

    // GUI thread only:
    int m_running = 0;
    int m_remaining = 0;
    int m_done = 0;
    record_list::iterator m_current;
    std::weak_ptr<node> m_node;
    std::wstring m_session_id;
    std::weak_ptr<connection> m_connection;
    std::weak_ptr<base_wnd> m_listener;
    bool m_modal = false;
};

// A new retrieve-series window (the _mfc class).
std::shared_ptr<odatabase_page_type_retrieve_series_progress_wnd> create_retrieve_series_progress_wnd(
    const std::shared_ptr<application>& app);

} // namespace vemi
