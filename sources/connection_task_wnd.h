#pragma once

#include "gui/gui_dialog.h"
#include "gui/gui_static.h"
#include "gui/wnd.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace vemi {

class application;
class connection;
class connection_request_base;
class connection_response_base;

namespace core {
class event;
}

// The connecting window's template and its message line.
constexpr int connection_task_template = 2038;
constexpr int connection_task_message_id = 2012;

using request_list = std::list<connection_request_base*>;
using response_list = std::list<std::shared_ptr<connection_response_base>>;

// Sends one request, or a list of them one after another, through a
// connection and waits for each final answer: in a small modal window
// (run), or without a window on the caller's thread (start_request).  Every
// response that arrives goes, in arrival order, into a list the window owns;
// when the run ends it is copied into the caller's list on the caller's
// thread, so the caller's list is never touched from a worker.
//
// Escape (or the close box) ends the window with 2 and cancels the request
// under way; the requests not yet sent are not sent, and answers that come
// after the run are dropped.  A refused request ends its wait at once; in a
// list the next request is still sent.
//
// Threads: run, start_request and the window's handlers on one thread (the
// GUI thread for run); answers arrive on the connection's workers.
class connection_task_wnd : public wnd
{
public:
    // Exactly one of `request` and `requests` is given; the caller keeps them
    // (and `responses`) alive while the window runs.
    connection_task_wnd(std::shared_ptr<connection> conn, connection_request_base* request, request_list* requests,
                        response_list* responses);
    ~connection_task_wnd() override;

    // The modal run; -1 here (the window's _mfc class runs the dialog).
    virtual int run(const std::shared_ptr<base_wnd>& parent);
    // Sends the single request without a window and waits, without limit,
    // for its final answer; returns at once when the connection refuses it
    // or there is no request.
    void start_request();
    // Item 1 is the message line; nothing here (the _mfc class sets it).
    virtual void set_item_text(int item, const std::wstring& text);
    // Escape: cancels the request under way and ends the window with 2.
    void cancel_task();

    void on_init() override;
    void on_post(std::uintptr_t wparam, std::intptr_t lparam) override;

    // The completion callback given to every request the window sends.
    static int on_task_response(const std::shared_ptr<application>& app, int request_id,
                                const std::wstring& additional_text, const std::weak_ptr<void>& owner,
                                const std::shared_ptr<connection_response_base>& response);

    // The message a refused or finally answered request posts.
    static constexpr std::uintptr_t request_ended = 1234;

protected:
    // Stops collecting and copies what was collected into the caller's list.
    void hand_over();

private:
    // Sends `request` with this window as owner; false when it was refused.
    bool send(connection_request_base& request);
    void send_next();
    void collect(const std::shared_ptr<connection_response_base>& response);

    std::shared_ptr<connection> m_connection;
    connection_request_base* m_request;
    request_list* m_requests;
    response_list* m_responses;
    request_list::iterator m_position;
    std::shared_ptr<core::event> m_completion;

    std::mutex m_lock; // guards the three below
    response_list m_collected;
    bool m_collecting = true;
    int m_current_id = 0;
};

// The connecting window on its dialog.
class connection_task_wnd_mfc : public connection_task_wnd
{
public:
    using connection_task_wnd::connection_task_wnd;

    // The modal run over `parent` (may be empty) at its scale and font size;
    // 0 when every request was answered or refused, 2 after Escape, -1 when
    // the window could not be made.  The caller's response list is filled
    // when it returns.
    int run(const std::shared_ptr<base_wnd>& parent) override;
    // Item 1 is the message line; other items are ignored.
    void set_item_text(int item, const std::wstring& text) override;

private:
    class dial_connection_task* m_running = nullptr;
};

// The dialog of the connecting window: the message line (a themed label)
// and no buttons; Enter does nothing, Escape cancels the task.
class dial_connection_task : public gui_dialog
{
public:
    explicit dial_connection_task(std::shared_ptr<application> app);
    ~dial_connection_task() override;

    gui_static& message() { return m_message; }

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override;
    void on_cancel() override;

private:
    std::shared_ptr<application> m_application;
    gui_static m_message;
};

// The window of the application's run_connection_task forms.
std::shared_ptr<connection_task_wnd> create_connection_task_wnd(std::shared_ptr<connection> conn,
                                                                connection_request_base* request,
                                                                request_list* requests, response_list* responses);

} // namespace vemi
