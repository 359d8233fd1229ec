#pragma once

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_static.h"

#include <array>
#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vemi {

class application;

// The modal dialog that collects every regular file below a folder for an
// import (template 1229): a worker thread walks the folder while the dialog
// shows the folder being searched (2036) and the number of files found
// (2038).  When the walk ends the dialog closes with 1, also after Cancel
// (the files found so far stay in the list); Enter does nothing while the
// walk runs.
//
// Threads: the worker appends to the caller's list and never touches a
// window; it posts its progress (commands 1235 and 1236, at most one pair
// per 100 ms, the final values always) and then 1234 to the dialog, which
// joins it before closing.  The caller reads the list after the run.
class dial_database_page_type_toolbar_find_files : public gui_dialog
{
public:
    static constexpr int template_id = 1229;

    explicit dial_database_page_type_toolbar_find_files(std::shared_ptr<application> app);
    ~dial_database_page_type_toolbar_find_files() override;

    void set_folder(const std::wstring& folder) { m_folder = folder; }
    // The caller's list (borrowed for the run).
    void set_result_list(std::list<std::wstring>* out) { m_out = out; }
    int get_found() const { return m_found_shown; }
    std::wstring get_current_folder_text() const;
    bool walking() const { return m_worker.joinable(); }

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override;
    void on_cancel() override;

private:
    void run_walk();
    void post_progress(bool force);
    void show_progress();
    void finish();

    std::shared_ptr<application> m_application;
    std::wstring m_folder;
    std::list<std::wstring>* m_out = nullptr;
    std::thread m_worker;
    std::atomic<int> m_cancel{0};
    platform::window_handle m_self;

    // Written by the worker, read by the GUI thread.
    mutable std::mutex m_lock;
    std::wstring m_current_folder; // guarded by m_lock
    int m_found = 0;               // guarded by m_lock
    std::chrono::steady_clock::time_point m_last_post{}; // worker only

    int m_found_shown = 0;
    gui_button m_cancel_button;
    std::array<gui_static, 4> m_labels;
};

} // namespace vemi
