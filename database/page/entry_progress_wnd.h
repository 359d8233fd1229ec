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

class connection_request_base;
class connection_response_base;

// The part the export and the transfer windows share: they work through a
// list of entries (patient-headed chains of records, one record per level
// down to the entity), first resolving studies into their series with
// "get series", then handling one entry at a time; they count the entries
// and the images of the current one, list the failures, renew an expired
// source session, and hide rather than close while work is in flight.
//
// Threads: on_request_reply (and whatever else the subclass queues) runs on
// a worker thread and only queues the reply under the recursive lock and
// posts 8424 (a "get series" reply) or 8425; everything else runs on the
// GUI thread.
class entry_progress_wnd : public database_progress_wnd, public progress_dialog_slots
{
public:
    using record = db::item_base<wchar_t>;
    using record_pointer = std::shared_ptr<record>;

    static constexpr int details_button = 1;
    static constexpr int hide_button = 2;
    static constexpr int cancel_button = 3;
    static constexpr int failed_label = 6;
    static constexpr int failed_count = 9;
    static constexpr int entries_bar = 11;
    static constexpr int images_bar = 12;
    static constexpr int series_message = 8424;
    static constexpr int transfer_message = 8425;

    struct failure
    {
        std::wstring entity;
        std::wstring error;
    };

    explicit entry_progress_wnd(std::shared_ptr<application> app);
    ~entry_progress_wnd() override;

    // database_progress_wnd
    bool is_running() const override { return m_running != 0; }
    std::shared_ptr<node> get_node() const override { return m_node.lock(); }
    int get_item_count() const override { return m_total_work / 1000; }
    int get_finished_items() const override { return m_finished; }
    int get_images_done() const override { return m_done_images; }
    int get_images_failed() const override { return m_failed_images; }
    int get_images_remaining() const override { return m_remaining_images; }
    // Stops the work: sets cancelled and cancels the request in flight.
    void cancel() override;

    void on_post(std::uintptr_t wparam, std::intptr_t lparam) override;

    // Buttons.
    void toggle_details();
    void hide();
    void press_cancel();

    // The completion callback of the window's requests; answers 1.
    static int on_request_reply(const std::shared_ptr<application>& app, int request_id, const std::wstring& text,
                                const std::weak_ptr<void>& owner,
                                const std::shared_ptr<connection_response_base>& response);

    // The level of an entry: 0 patient ... 3 image along first children; -1
    // when the head is no patient record.
    static int entry_level(const record_pointer& head);
    // The record of `kind` along the first children from `head`; null when
    // the chain is shorter.
    static record_pointer level_record(const record_pointer& head, int kind);

    const std::vector<failure>& failures() const { return m_failures; }
    const std::wstring& info() const { return m_info; }
    bool details_shown() const { return m_details != 0; }
    bool was_cancelled() const { return m_cancelled != 0; }
    int error_column() const { return m_error_column; }
    // The text of a list cell; empty outside the list.
    std::wstring cell_text(int row, int column) const;

protected:
    struct result
    {
        int state = 0;
        int code = 0;
        std::wstring message;
    };

    // A message box over the window; answers the button (1 or 2).
    virtual int ask(const std::wstring& text, const std::wstring& details, const std::wstring& button1,
                    const std::wstring& button2);
    // Starts the current entry (the first to go).
    virtual void next_entry() = 0;
    // A reply or response of the current entry's work (8425).
    virtual void handle_transfer_reply(const std::shared_ptr<connection_response_base>& reply) = 0;
    virtual void end_run() = 0;
    // After code 502 (the source's session) or 504 (the target's): true when
    // a new session was opened.  The base renews the source's only.
    virtual bool renew_session(int code);
    // An entry ended with code 0.
    virtual void on_entry_succeeded() {}
    // Work in flight besides a request of the window's own (hide then only
    // hides).
    virtual bool has_work() const { return false; }
    // Cancels that work (and, with `drop`, lets it go).
    virtual void cancel_work(bool /*drop*/) {}

    // The start-up of the controls: the list folded, `title`, the info line
    // emptied, the button texts (Details plain), "Failed:" from
    // `failed_key` on control 6 and its count 0, the images bar 0..32 and
    // the list's Error and Entity columns.
    void init_controls(const std::wstring& title, const char* failed_key);
    // Sets the bars and the info text, then runs the series lookup or the
    // first entry.
    void start_entries(bool lookup, const std::wstring& lookup_text, const std::wstring& start_text);
    void series_lookup();
    // Makes the first entry to go the current one with its image counters
    // cleared (and the total work set at the first call); false when no
    // entry is left.
    bool take_next_entry();
    // The end of the current entry.
    void final_result(const result& r);
    // Sends `request` through the node's connection with the node's identity
    // and session; the window's callback and its pending request.  False
    // without a connection; `r` holds the result of the send.
    bool send_request(const std::shared_ptr<node>& n, connection_request_base& request, result& r);
    // The message of a failed session renewal, shown with the node's name.
    bool renew_node_session(const std::shared_ptr<node>& n, std::wstring& session_id);
    void add_failure(const std::wstring& entity, const std::wstring& error);
    std::shared_ptr<node> node_of_entry(const record_pointer& head) const;
    std::wstring describe_current() const;
    std::wstring text(const char* key) const;
    std::wstring code_text(int code) const;
    int pending_request() const;
    void clear_pending_request();
    void cancel_request_in_flight();

    std::weak_ptr<node> m_node;
    int m_details = 0;
    int m_running = 0;
    int m_cancelled = 0;
    int m_entry_count = 0;
    int m_finished = 0;
    int m_remaining_images = 0;
    int m_failed_images = 0;
    int m_done_images = 0;
    int m_error_column = 0;
    int m_entity_column = 0;
    int m_total_work = 0;
    int m_series_failed = 0;
    std::vector<failure> m_failures;
    std::wstring m_info;
    // The info line's control number and its text once the series are known.
    int m_info_control = 4;
    const char* m_after_lookup_key = "";
    // "get series" of a study known to be off line carries "online" -1.
    bool m_series_online_key = false;

    // Guarded by m_lock (the worker threads queue here):
    mutable std::recursive_mutex m_lock;
    std::list<std::shared_ptr<connection_response_base>> m_replies;
    int m_pending_request = 0;
    int m_series_pending = 0;

    std::list<record_pointer> m_to_go;
    std::list<record_pointer> m_resolved;
    record_pointer m_current;
    bool m_current_got_series = false;
    std::weak_ptr<node> m_request_node;
    std::wstring m_session_id;

private:
    bool send_series_request(const std::shared_ptr<node>& n, const record_pointer& head, result& r);
    void handle_series_reply(const std::shared_ptr<connection_response_base>& reply);
    std::shared_ptr<connection_response_base> take_reply();
};

} // namespace vemi
