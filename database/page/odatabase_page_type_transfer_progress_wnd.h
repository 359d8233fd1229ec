#pragma once

#include "database/page/entry_progress_wnd.h"
#include "database/page/odatabase_page_type_transfer_process.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

// Copies database entities from one source to another: every record
// becomes an entry (a copy of its chain of parents); studies are first
// resolved into their series by "get series" when the target needs it, then
// one transfer process per entry runs after the other.  At the end every
// target source that received images is announced once with event 2634
// (its identifier and 1).  Closes itself after a run without failures or
// cancel; otherwise it stays, shown.
//
// Threads: as entry_progress_wnd; the process queues its responses through
// queue_process_response (under the lock) and posts 8425.
class odatabase_page_type_transfer_progress_wnd : public entry_progress_wnd,
                                                  public transfer_process_owner
{
public:
    static constexpr int info_text = 4;
    static constexpr int received_event = 2634;

    explicit odatabase_page_type_transfer_progress_wnd(std::shared_ptr<application> app);
    ~odatabase_page_type_transfer_progress_wnd() override;

    // database_progress_wnd
    void start() override;
    // Stops the run (only while the dialog exists): cancels the request or
    // process in flight and lets the process go.
    void cancel() override;
    std::shared_ptr<node> get_target_node() const override { return m_target.lock(); }
    void set_transfer(const std::shared_ptr<node>& source, const std::wstring& source_session,
                      const std::shared_ptr<node>& target, const std::wstring& target_session,
                      const std::list<record_pointer>& records) override;

    void on_init() override;

    // Keeps the target weakly and sets the title again.
    void set_target_node(const std::shared_ptr<node>& target);
    // Copies of the records with their chains of parents become the entries.
    void set_entities(const std::list<record_pointer>& records);

    // transfer_process_owner
    std::shared_ptr<node> get_request_node() override { return m_request_node.lock(); }
    std::shared_ptr<node> get_process_target_node() override { return m_process_target.lock(); }
    void queue_process_response(const std::shared_ptr<connection_response_base>& response) override;

    const std::vector<std::wstring>& received_sources() const { return m_received_sources; }
    const std::wstring& target_session_id() const { return m_target_session_id; }
    bool closed() const { return m_closed; }

protected:
    void next_entry() override;
    void handle_transfer_reply(const std::shared_ptr<connection_response_base>& reply) override;
    void end_run() override;
    bool renew_session(int code) override;
    void on_entry_succeeded() override;
    bool has_work() const override { return m_process != nullptr; }
    void cancel_work(bool drop) override;

private:
    void set_title();
    void note_received();

    std::weak_ptr<node> m_target;
    std::wstring m_source_session_id;
    std::wstring m_target_session_id;
    std::weak_ptr<node> m_process_target;
    std::vector<std::wstring> m_received_sources;
    std::shared_ptr<odatabase_page_type_transfer_process> m_process;
    bool m_closed = false;
};

} // namespace vemi
