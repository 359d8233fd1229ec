#pragma once

#include "gui/controls/progress_dialog_slots.h"
#include "gui/wnd.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vemi {

class connection_response_base;
class node;
namespace db {
template <typename Char>
class item_base;
}

// Carries out a confirmed deletion: one "delete entity" request per record
// to the record's source, strictly one after the other; counts and lists the
// failures, offers to sign in again when the session expired, lets the user
// cancel between two requests and, at the end, broadcasts event 2632 with the
// records deleted (patient chains rebuilt from the answers; second argument
// 1 for a permanent deletion).  Closes itself after a run without failures
// or cancel; otherwise it stays until the user closes it.
//
// Threads: on_delete_reply runs on the source's worker thread and only
// queues the reply under the recursive lock and posts 8425 (the window held
// weakly: a reply to a window that is gone is dropped); the rest runs on the
// GUI thread.
class odatabase_page_type_delete_progress_wnd : public wnd, public progress_dialog_slots
{
public:
    using record = db::item_base<wchar_t>;
    using record_pointer = std::shared_ptr<record>;
    using record_list = std::list<record_pointer>;

    static constexpr int details_button = 1;
    static constexpr int cancel_button = 3;
    static constexpr int info_text = 4;
    static constexpr int failed_label = 6;
    static constexpr int failed_count = 9;
    static constexpr int progress_bar = 11;
    static constexpr int reply_message = 8425;
    static constexpr int deleted_event = 2632;

    struct failure
    {
        int code = 0;
        std::wstring message;
        std::wstring entity;
    };

    explicit odatabase_page_type_delete_progress_wnd(std::shared_ptr<application> app);
    ~odatabase_page_type_delete_progress_wnd() override;

    // Set by the caller before the run.  `items` is the caller's list (at
    // least one record); the window takes each record off its front as it
    // sends the record's request.  `del_flags`: 2 deletes permanently, 0
    // keeps the image files.  `preferred_node_key`: the request identity of
    // the area's own node, choosing among several nodes of one source.
    int del_flags = 0;
    std::wstring preferred_node_key;
    record_list* items = nullptr;
    int study_root = 0;

    void on_init() override;
    void on_post(std::uintptr_t wparam, std::intptr_t lparam) override;

    void toggle_details();
    void press_cancel();
    // Escape and the close box: ignored while the run goes on.
    void press_close();

    static int on_delete_reply(const std::shared_ptr<application>& app, int request_id, const std::wstring& text,
                               const std::weak_ptr<void>& owner,
                               const std::shared_ptr<connection_response_base>& response);

    bool is_running() const { return m_running != 0; }
    bool details_shown() const { return m_details != 0; }
    int completed() const { return m_completed; }
    int failed() const { return m_failed; }
    int remaining() const { return m_remaining; }
    const std::vector<failure>& failures() const { return m_failures; }
    const record_list& deleted() const { return m_deleted; }
    std::wstring cell_text(int row, int column) const;

protected:
    // A message with up to two buttons (and details when not empty); the
    // button pressed.
    virtual int ask(const std::wstring& text, const std::wstring& details, const std::wstring& button1,
                    const std::wstring& button2);
    // Ends the dialog with `result`.
    virtual void end_dialog(int result);

private:
    void send_next();
    void handle(const std::shared_ptr<connection_response_base>& reply);
    void record_failure(int code, const std::wstring& message);
    bool renew_session();
    void finish();
    std::shared_ptr<node> find_node(const record_pointer& item) const;
    std::wstring text(const char* key) const;

    record_pointer m_current;
    int m_running = 0;
    int m_cancelled = 0;
    int m_stopped = 0;
    int m_details = 0;
    int m_remaining = 0;
    int m_failed = 0;
    int m_completed = 0;
    int m_error_column = 0;
    int m_entity_column = 0;
    std::vector<failure> m_failures;
    std::shared_ptr<node> m_node;
    std::wstring m_session_id;
    record_list m_deleted;

    // Guarded by m_lock:
    mutable std::recursive_mutex m_lock;
    std::list<std::shared_ptr<connection_response_base>> m_replies;
    int m_request = 0;
};

// The chain of `record` by its kind: the outputs its kind sets (the record
// and its parents up to the patient) are set, the others keep what the
// caller put in them.  Valid when each output present has its kind
// (patient 0, study 1, series 2), an image comes with series, study and
// patient, a series with study and patient, and a patient is present.
bool resolve_record_chain(std::shared_ptr<db::item_base<wchar_t>> record,
                          std::shared_ptr<db::item_base<wchar_t>>& patient,
                          std::shared_ptr<db::item_base<wchar_t>>& study,
                          std::shared_ptr<db::item_base<wchar_t>>& series,
                          std::shared_ptr<db::item_base<wchar_t>>& image);

} // namespace vemi
