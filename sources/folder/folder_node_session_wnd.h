#pragma once

#include "sources/database_session_wnd.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace vemi {

class dial_folder_node_session;
class folder_session_info;
struct folder_scan_job;

// The session window of a folder node: when the database page selects the
// node (event 2552) and the node has no session, it scans the node's folder
// on a thread of its own, shows the folder being searched and the number of
// images found, and hands the result to the node as its session (also after
// Cancel, with what was found so far).  The area's refresh scans the folder
// again (rescan): the node keeps its list until the new scan is complete
// and gets the new one in its place; Cancel then keeps the list it had.
//
// The scan owns its state (shared with the window).  Cancel never waits:
// the scan hands its result over as soon as it sees the flag, before it
// waits for its readers, so a reader stuck in a read costs nothing of what
// was found.  Closing the window waits one second at most for the thread;
// a scan stuck in a read ends on its own later and its result is dropped.
//
// Threads: GUI thread; the scan thread reaches the window only by posting
// 1234 (result ready), 1235 (folder changed) and 1236 (count changed).
class folder_node_session_wnd : public database_session_wnd
{
public:
    static constexpr std::uintptr_t scan_ended = 1234;
    static constexpr std::uintptr_t folder_changed = 1235;
    static constexpr std::uintptr_t count_changed = 1236;
    static constexpr int event_source_selected = 2552;
    // Called on the scan thread after each file is added, with the count
    // so far (the tests hold the scan there).
    using scan_observer = std::function<void(std::int32_t found)>;

    explicit folder_node_session_wnd(const std::shared_ptr<object>& owner);
    ~folder_node_session_wnd() override;

    // True while the node has no session, and while the folder is scanned
    // again: the page then shows this window in place of the list.
    bool needs_session() override;
    int refresh_session(std::intptr_t a, std::intptr_t b, std::intptr_t c, std::intptr_t d) override;
    int session_query_b(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                        std::intptr_t) override
    {
        return 0;
    }
    // Scans the folder of a node that has its session again and shows the
    // panel over the area (through the page's selection when the node is
    // selected); true when a scan started or already runs.
    bool rescan() override;
    // True when the window has no node or its node has no session.
    bool is_closed();
    int log_in(std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) { return 0; }
    void set_next_name(const std::wstring&) {}

    void on_init() override;
    void on_destroy() override;
    void on_post(std::uintptr_t wparam, std::intptr_t lparam) override;

    // Index 1 to 5: the panel's controls; nothing here (the _mfc class sets them).
    virtual void set_control_text(int index, const std::wstring& text);
    bool can_start_scan();
    void start_scan();
    // Cancels the scan: its result (what was found so far) arrives as 1234.
    // While the window closes it waits one second at most for the thread.
    void stop_scan(int unused);
    // Hands the scan's result to the node (a cancelled scan of a node that
    // already had a session keeps that one), reselects it and has its area
    // search.
    void finish_scan();

    // A scan runs whose result was not handed over yet.
    bool is_scanning() const;
    std::wstring get_folder_path() const { return m_folder_path; }
    std::wstring get_current_folder() const;
    std::int32_t get_found_count() const;
    void set_scan_observer(scan_observer observer) { m_observer = std::move(observer); }

private:
    static int on_app_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                            std::intptr_t b);
    // Joins the thread once it has ended; false when it is still running.
    bool join_within(int milliseconds);
    // Joins the thread of an earlier scan when it has ended, else lets it
    // end on its own (its job keeps what it uses).
    void release_thread();

    std::wstring m_folder_path;
    std::shared_ptr<folder_scan_job> m_job;
    std::thread m_thread;
    scan_observer m_observer;
    bool m_listening = false;
    bool m_closing = false;
};

// The window on its dialogs (the session dialog, its strip and the panel).
class folder_node_session_wnd_mfc : public folder_node_session_wnd
{
public:
    using folder_node_session_wnd::folder_node_session_wnd;
    ~folder_node_session_wnd_mfc() override;

    // Makes the window's dialog inside `parent` at its scale and font size.
    int create_window(const std::shared_ptr<base_wnd>& parent, int flag, bool show);
    // The same inside a logic window given as a page window (the area's page).
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    void on_init() override;
    void set_control_text(int index, const std::wstring& text) override;
    // The dialogs while the window exists, else null.
    dial_folder_node_session* session_dialog() const;
};

} // namespace vemi
