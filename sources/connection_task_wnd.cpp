/*
 * Drives a connection's requests to their final answers and gathers every response. send points
 * each request's callback at on_task_response, with this window as the weak owner. Responses from
 * workers go to collect, which stores them under m_lock. On a final status, collect either sets
 * the event start_request waits on or posts request_ended to the window's thread. on_post then
 * ends the modal run for a single request or sends the next one in the list, and hand_over moves
 * what was gathered into the caller's list once collecting stops.
 */
#include "sources/connection_task_wnd.h"

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/runtime/event.h"
#include "core/runtime/operation_result.h"
#include "core/text/localisation_table.h"
#include "gui/gui_theme.h"
#include "platform/control_messages.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

namespace vemi {

connection_task_wnd::connection_task_wnd(std::shared_ptr<connection> conn, connection_request_base* request,
                                         request_list* requests, response_list* responses)
    : wnd(conn ? conn->get_application() : nullptr),
      m_connection(std::move(conn)),
      m_request(request),
      m_requests(requests),
      m_responses(responses)
{
    if (m_requests)
        m_position = m_requests->begin();
}

connection_task_wnd::~connection_task_wnd() = default;

int connection_task_wnd::run(const std::shared_ptr<base_wnd>& /*parent*/)
{
    return -1;
}

void connection_task_wnd::set_item_text(int /*item*/, const std::wstring& /*text*/) {}

bool connection_task_wnd::send(connection_request_base& request)
{
    // The owner is the window held weakly, so a response that arrives after the window is gone
    // finds no owner and is dropped in on_task_response.
    request.callback = &connection_task_wnd::on_task_response;
    request.owner = std::static_pointer_cast<void>(shared_from_this());
    operation_result result{0, 0, {}};
    int id = 0;
    // A window without a connection counts as refused: status 1 makes send return false.
    if (m_connection)
        m_connection->send_request(&id, request, result);
    else
        result = {1, 1, {}};
    {
        // id stays 0 when the connection gave none; cancel_task then sends no cancel.
        std::lock_guard guard(m_lock);
        m_current_id = id;
    }
    return result.status == 0;
}

void connection_task_wnd::on_init()
{
    const auto& app = get_application();
    if (app)
        set_item_text(1, app->get_localisation_table()["DIAL_BASIC_TASK_CONNECT_MSG"]);
    if (m_request) {
        // A refused request posts request_ended instead of ending at once, so the run ends through
        // on_post, the same way as an answered one.
        if (!send(*m_request))
            post(request_ended, 0);
    } else if (m_requests) {
        m_position = m_requests->begin();
        send_next();
    } else {
        // With neither a request nor a list, the run ends with 0 at once.
        end_modal(0);
    }
}

void connection_task_wnd::send_next()
{
    if (!m_requests || m_position == m_requests->end()) {
        end_modal(0);
        return;
    }
    connection_request_base* next = *m_position;
    // The position moves before sending, so a refusal, which posts request_ended and comes back
    // here, goes on to the following entry. A null entry counts as refused.
    ++m_position;
    if (!next || !send(*next))
        post(request_ended, 0);
}

void connection_task_wnd::on_post(std::uintptr_t wparam, std::intptr_t /*lparam*/)
{
    // m_collecting is false once cancel_task or hand_over has run, so a post that arrives late
    // does nothing.
    if (wparam != request_ended)
        return;
    {
        std::lock_guard guard(m_lock);
        if (!m_collecting)
            return; // the run was cancelled
    }
    if (m_request)
        end_modal(0);
    else
        send_next();
}

void connection_task_wnd::cancel_task()
{
    int id = 0;
    {
        std::lock_guard guard(m_lock);
        // Collecting is turned off before the cancel is sent, so responses the cancel produces are
        // neither stored nor posted.
        m_collecting = false;
        id = m_current_id;
    }
    if (m_connection && id != 0)
        m_connection->cancel_request(id, 0);
    end_modal(2);
}

void connection_task_wnd::collect(const std::shared_ptr<connection_response_base>& response)
{
    bool ended = false;
    {
        std::lock_guard guard(m_lock);
        if (!m_collecting)
            return;
        m_collected.push_back(response);
        ended = is_final_status(response->status);
    }
    if (!ended)
        return;
    // The signal is sent outside the lock. With start_request's event present, the waiting thread
    // wakes; otherwise the window's thread is told by a post.
    if (m_completion)
        m_completion->set();
    else
        post(request_ended, 0);
}

void connection_task_wnd::hand_over()
{
    response_list collected;
    {
        std::lock_guard guard(m_lock);
        m_collecting = false;
        // The list is swapped out under the lock and spliced outside it, so a worker waits only
        // for the swap; splice moves the list nodes without copying.
        collected.swap(m_collected);
    }
    if (m_responses)
        m_responses->splice(m_responses->end(), collected);
}

void connection_task_wnd::start_request()
{
    if (!m_request)
        return;
    // The event is made before send, so a final response that arrives at once finds it and sets it
    // instead of posting.
    m_completion = core::make_event(get_application());
    if (send(*m_request))
        m_completion->wait(0);
    // Runs even when the request was refused, so the caller's list gets whatever arrived.
    hand_over();
}

int connection_task_wnd::on_task_response(const std::shared_ptr<application>& /*app*/, int /*request_id*/,
                                          const std::wstring& /*additional_text*/, const std::weak_ptr<void>& owner,
                                          const std::shared_ptr<connection_response_base>& response)
{
    if (!response)
        return 0;
    auto locked = owner.lock();
    if (!locked)
        return 0;
    // The owner was stored as a void pointer made from the window's shared_from_this, so it goes
    // back to base_wnd before the checked downcast.
    auto window = std::dynamic_pointer_cast<connection_task_wnd>(std::static_pointer_cast<base_wnd>(locked));
    if (!window)
        return 0;
    window->collect(response);
    return 1;
}

// ---- connection_task_wnd_mfc ----

int connection_task_wnd_mfc::run(const std::shared_ptr<base_wnd>& parent)
{
    // The dialog lives on this frame only for the modal run. m_running lets set_item_text reach
    // its message line and is cleared before the dialog goes.
    dial_connection_task dialog(get_application());
    m_running = &dialog;
    const int result = run_modal_in(parent, dialog, resource_module(nullptr), connection_task_template);
    m_running = nullptr;
    if (result != 0)
        cancel_task(); // Escape, or no window: nothing more is collected
    hand_over();
    return result;
}

void connection_task_wnd_mfc::set_item_text(int item, const std::wstring& text)
{
    // The text is set only while the dialog is running and its message control has a window.
    if (item == 1 && m_running && m_running->message().is_window())
        m_running->message().set_text(text);
}

// ---- dial_connection_task ----

dial_connection_task::dial_connection_task(std::shared_ptr<application> app)
    : gui_dialog(connection_task_template), m_application(std::move(app))
{
}

dial_connection_task::~dial_connection_task() = default;

void dial_connection_task::do_data_exchange()
{
    // The message control is subclassed only when the template has that item; the later is_window
    // checks depend on this.
    if (platform::window_handle h = item(connection_task_message_id))
        m_message.subclass(h);
}

bool dial_connection_task::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    if (m_application && m_application->load_application_icon())
        platform::send_message(handle(), platform::wm::set_icon, 1, m_application->load_application_icon());
    // Without an application or a current theme, the dialog keeps its default look.
    if (gui_theme* theme = m_application ? m_application->get_current_theme() : nullptr) {
        set_theme(theme->general_100);
        if (m_message.is_window())
            m_message.set_theme(get_theme());
    }
    return true;
}

// Enter is swallowed, so the dialog never ends through OK.
void dial_connection_task::on_ok() {}

void dial_connection_task::on_cancel()
{
    // When the task window is behind the dialog, Escape goes through cancel_task, which also
    // cancels the request; otherwise the dialog just ends with 2.
    if (auto* logic = dynamic_cast<connection_task_wnd*>(get_logic_window()))
        logic->cancel_task();
    else
        end_dialog(2);
}

std::shared_ptr<connection_task_wnd> create_connection_task_wnd(std::shared_ptr<connection> conn,
                                                                connection_request_base* request,
                                                                request_list* requests, response_list* responses)
{
    // Callers always get the dialog-backed class, whose run shows the window.
    return std::make_shared<connection_task_wnd_mfc>(std::move(conn), request, requests, responses);
}

} // namespace vemi
