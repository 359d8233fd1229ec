#pragma once

#include "sources/connection_base.h"
#include "sources/connection_type_base.h"

#include <list>
#include <memory>

namespace vemi {

class folder_thread;

// The kind "OSFolderConnection": makes folder connections named by a path.
class folder_connection_type final : public connection_type_base,
                                     public std::enable_shared_from_this<folder_connection_type>
{
public:
    explicit folder_connection_type(std::shared_ptr<application> app);
    // A folder connection named `name` (a path; not checked, not registered)
    // whose node goes under the category node given here.
    std::shared_ptr<connection> create_connection(const std::wstring& name) override;
    // Asks for the folder ("Select a directory:"); empty when cancelled.
    std::shared_ptr<connection> create_connection_interactive(const std::shared_ptr<wnd>& parent) override;
    void set_category_node(const std::shared_ptr<node>& category);

private:
    std::weak_ptr<node> m_category; // set before the type is shared
};

// One opened folder (its name is the path).  Each request runs on a
// folder_thread of its own; finished workers are joined at the next request
// or at destruction, never under the connection's lock.
class folder_connection final : public connection_base
{
public:
    folder_connection(const std::shared_ptr<connection_type>& type, std::wstring name);
    ~folder_connection() override;

    std::wstring get_node_type_id() const override { return L"FOLDER"; }
    // The category node of the local sources, when the plug-in runs.
    std::shared_ptr<node> get_parent_node() const override;
    void set_parent_node(const std::shared_ptr<node>& parent);

    // Identifier from the application's next_unique_id; refusals: 103 when
    // the connection no longer accepts requests or the worker cannot start.
    void send_request(int* request_id, const connection_request_base& request, operation_result& result) override;
    bool cancel_request(int request_id, int argument) override;
    bool update_request(int request_id, const connection_request_base& request, int value) override;
    operation_result close_session(const std::shared_ptr<session>& s, int value) override;

    // Refuses new requests, cancels the running ones and waits for them to
    // finish: 10 seconds at most, then logs the ones still running.  False
    // when some are still running.
    bool stop_all_requests();
    // Called by a worker when it has delivered its last response.
    void request_finished(const std::shared_ptr<folder_thread>& worker);
    int running_count() const;

private:
    std::weak_ptr<node> m_parent_node;
    // Guarded by m_lock:
    std::list<std::shared_ptr<folder_thread>> m_running;
    std::list<std::shared_ptr<folder_thread>> m_finished;
    int m_accepting = 1;
};

} // namespace vemi
