/*
 * Takes the print job on the GUI thread in on_init, starts its worker, and hands the worker's
 * responses to the GUI thread through a locked queue, with one posted message per queued response
 * so that on_post handles them one at a time. Responses with a status from 5 to 7 are progress:
 * one with an error code keeps its info1 text as the pending error, any other one shows info1 (and
 * info2 below it) in the information text. Any other status is final: it ends the run with 0 after
 * showing the last kept error text, or with 1 when there is none, and every later response is
 * dropped. on_cancel forwards to the worker and on_destroy stops it.
 */
#include "print/oprint_process_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "graphics/container_wnd.h"
#include "sources/connection_response_base.h"

#include <algorithm>
#include <iterator>

namespace vemi {

oprint_process_wnd::oprint_process_wnd(std::shared_ptr<application> app) : wnd(std::move(app)) {}

oprint_process_wnd::~oprint_process_wnd() = default;

void oprint_process_wnd::on_init()
{
    const auto app = get_application();
    // Without an application the button gets the plain English text.
    set_control_text(cancel_button, app ? app->get_localisation_table()["GEN_CANCEL"] : std::wstring(L"Cancel"));
    set_control_text(information_text, L"");
    // The job is taken here, on the GUI thread: the worker never reads the
    // container or the renderers on screen.
    print_job job = print_job_of(container.get());
    // The selection window's values replace what print_job_of filled in, e.g. its default font
    // size of 10 and its single copy.
    job.printer = printer;
    job.font_size = font_size;
    job.copies = copies;
    job.original_resolution = original_resolution;
    // A built-in array cannot be assigned, so the four values are copied one by one.
    std::copy(std::begin(reference_rect), std::end(reference_rect), std::begin(job.reference_rect));
    m_thread = start_worker(std::move(job));
}

std::shared_ptr<oprint_process_thread> oprint_process_wnd::start_worker(print_job job)
{
    // The worker keeps the sink only as a weak reference, so it does not keep this window alive.
    const auto self = std::dynamic_pointer_cast<print_response_sink>(shared_from_this());
    auto worker = std::make_shared<oprint_process_thread>(get_application(), std::move(job), self);
    worker->start();
    return worker;
}

void oprint_process_wnd::push_response(const std::shared_ptr<connection_response_base>& response)
{
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_responses.push_back(response);
    }
    // Exactly one message is posted per queued response, so each on_post pops at most one entry
    // and the queue drains in order.
    post(response_message, 0);
}

void oprint_process_wnd::on_post(std::uintptr_t wparam, std::intptr_t)
{
    if (wparam != response_message)
        return;
    std::shared_ptr<connection_response_base> response;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // Guards against a message that arrives when the queue is already empty.
        if (m_responses.empty())
            return;
        response = m_responses.front();
        m_responses.pop_front();
    }
    // After the first final response m_ended is set, so only that response ends the run.
    if (!response || m_ended)
        return;
    int error = 0;
    const std::wstring info1 = response->parameters().get_string(L"info1", error);
    if (response->status >= 5 && response->status <= 7) {
        // An error is not shown at once: its text is kept, and a later error replaces it, until a
        // final response arrives.
        if (response->error_code != 0) {
            m_error_text = info1;
            return;
        }
        const std::wstring info2 = response->parameters().get_string(L"info2", error);
        // Progress without info1 leaves the text as it was; e.g. info1 "Sending" and info2 "page
        // 2" show as two lines.
        if (!info1.empty())
            set_control_text(information_text, info2.empty() ? info1 : info1 + L"\n" + info2);
        return;
    }
    // Set before the error is shown, so that any response handled afterwards is dropped by the
    // check above.
    m_ended = true;
    if (!m_error_text.empty()) {
        show_error(m_error_text);
        end_run(0);
    } else {
        end_run(1);
    }
}

void oprint_process_wnd::show_error(const std::wstring& text)
{
    show_message(text, 0, L"OK", L"", L"");
}

void oprint_process_wnd::on_cancel()
{
    // Nothing to cancel when no worker was started.
    if (!m_thread)
        return;
    m_thread->cancel();
    // Disabled so that the cancel is asked only once.
    enable_control(cancel_button, false);
}

void oprint_process_wnd::on_destroy()
{
    if (m_thread) {
        // The worker is stopped and released before the window's own teardown.
        m_thread->stop();
        m_thread.reset();
    }
    wnd::on_destroy();
}

} // namespace vemi
