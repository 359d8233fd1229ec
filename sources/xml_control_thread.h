#pragma once

#include "core/runtime/thread.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace vemi {

class command_file_host;
class xml_control_process;

// The worker of the command-file control: watches the folder (a change
// notification and a 30-second timer), keeps the queue of pending files,
// oldest first, and hands the first one to the GUI thread once it has stopped
// changing for a second.  Messages (id 10): 1235 scan, 1240 next file.
class xml_control_thread final : public core::thread
{
public:
    static constexpr int message_kind = 10;
    static constexpr int scan_message = 1235;
    static constexpr int next_file_message = 1240;

    xml_control_thread(std::shared_ptr<application> app, std::wstring folder, const std::wstring& password_setting,
                       std::shared_ptr<command_file_host> host);
    ~xml_control_thread() override;

    // Checks the folder and holds it open; false with `reason` set when it is
    // refused (not absolute, a link, not a directory, another owner, or
    // writable by group or others).
    bool open_folder(std::string& reason);
    int folder_fd() const { return m_folder_fd; }
    const std::wstring& control_password() const { return m_password; }
    const std::shared_ptr<command_file_host>& host() const { return m_host; }
    const std::wstring& folder() const { return m_folder; }

    void on_start() override;
    void on_exit() override;
    void on_message(int id, std::intptr_t wparam, std::intptr_t lparam) override;
    void on_timer(int timer_id) override;

    // Logs one line (never a secret).
    void log(int level, const std::wstring& text) const;

private:
    void scan();
    void next_file();
    // Starts watching the folder; false when it cannot be watched.
    bool start_watching();
    void watch();

    std::wstring m_folder;
    std::wstring m_password;
    std::shared_ptr<command_file_host> m_host;
    int m_folder_fd = -1;
    int m_stop_fd = -1;
    int m_notify_fd = -1; // watched before the first scan; the watcher closes it
    std::thread m_watcher;
    bool m_folder_refused_logged = false;
    std::set<std::string> m_not_files; // sockets named *.xml, already logged
};

// `text` as one log line: control characters written as \xNN, a backslash
// as two.
std::string escaped_log_text(const std::wstring& text);

// The state the worker and the GUI thread share; everything in it is guarded
// by `lock`.
struct xml_control_state
{
    struct pending_file
    {
        std::string name;
        std::int64_t size = -1;
        std::int64_t changed_ns = -1;
        std::chrono::steady_clock::time_point steady_since;
    };
    std::recursive_mutex lock;
    std::deque<pending_file> pending;
    std::shared_ptr<xml_control_thread> worker;
    std::shared_ptr<xml_control_process> command;
};
xml_control_state& control_state();

} // namespace vemi
