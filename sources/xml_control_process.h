#pragma once

#include "core/object.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vemi {

class command_file_area;
class connection_request_base;
class connection_response_base;
class node;
class xml_control_thread;

namespace xml {
class pdoc;
}

// One command file, run on the GUI thread: "Open exam" looks a study up in a
// source and opens it; "Disconnect" closes sessions.  A command that sent its
// request waits for the answers; every other outcome ends it at once.
class xml_control_process final : public base, public std::enable_shared_from_this<xml_control_process>
{
public:
    xml_control_process(std::shared_ptr<application> app, const std::shared_ptr<xml_control_thread>& worker,
                        std::string name);
    ~xml_control_process() override;

    void run();
    // Ends the command: the file is deleted when `delete_file` (the entry
    // itself, never what a link points at); the queue moves on.
    void finish(bool delete_file);

    // The completion callback of the request (connection's worker thread).
    static int on_study_response(const std::shared_ptr<application>& app, int request_id, const std::wstring& text,
                                 const std::weak_ptr<void>& owner,
                                 const std::shared_ptr<connection_response_base>& response);

private:
    void open_exam();
    void disconnect();
    // Drops the command with one log line (name and reason).
    void drop(const std::wstring& reason);
    // The node at `names` from the root; with `login`, the way is opened on
    // the deepest matched node (at most 8 passes).
    std::shared_ptr<node> resolve(const std::vector<std::wstring>& names, bool login);
    bool send();
    void renew_session();
    static void on_study_results(std::shared_ptr<application>& app, std::weak_ptr<void>& target, void*, int);
    void study_results();

    std::weak_ptr<xml_control_thread> m_worker;
    int m_folder_fd = -1;
    std::string m_name;
    std::wstring m_password;
    std::shared_ptr<xml::pdoc> m_document;
    std::recursive_mutex m_lock;
    std::vector<std::shared_ptr<connection_response_base>> m_responses; // guarded by m_lock
    int m_sort_field = 0;
    int m_ascending = 0;
    std::wstring m_user, m_login_password;
    std::wstring m_protocol_where, m_protocol_name, m_layout_name;
    std::weak_ptr<node> m_target;
    int m_request_id = 0;
    std::unique_ptr<connection_request_base> m_request;
    bool m_finished = false;
};

} // namespace vemi
