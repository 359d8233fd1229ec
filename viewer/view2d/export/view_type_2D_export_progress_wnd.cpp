/*
 * Runs a 2D export in a modal window. start_export creates the worker, hands it the settings and
 * target folder, and feed_worker queues one request per renderer while fewer than most_unanswered
 * lack a reply. Results come in through add_export_result into a locked queue, and each reply
 * message lets on_post pop one result, count it against m_current and refill the worker. Once no
 * reply is outstanding, finish_export has the DICOMDIR written if the worker holds one and waits
 * for that reply. It then relabels the controls and either closes the window or shows the error
 * list.
 */
#include "viewer/view2d/export/view_type_2D_export_progress_wnd.h"

#include "core/application.h"
#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "db/items/entity_records.h"
#include "db/items/records.h"
#include "dicom/media/dicom_dir_writer.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "gui/folder_url.h"
#include "viewer/view2d/export/view_type_2D_export_request.h"
#include "viewer/view2d/view_type_2D_export_info.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace vemi {

namespace {

// The status recorded for an image the worker could not take.
constexpr int internal_error_code = 101;
// Widths passed to add_list_column for the error and item columns.
constexpr int list_columns[] = {300, 800};

} // namespace

// Shared between add_export_result and on_post, so every access to the deque takes the lock.
struct view_type_2D_export_progress_wnd::result_queue
{
    std::mutex lock;
    std::deque<operation_result> results; // guarded by lock
};

view_type_2D_export_progress_wnd::view_type_2D_export_progress_wnd(std::shared_ptr<application> app)
    : wnd(std::move(app)), m_results(std::make_unique<result_queue>())
{
}

view_type_2D_export_progress_wnd::~view_type_2D_export_progress_wnd()
{
    if (m_worker) {
        // Requests the worker has not begun are taken back before it is stopped.
        m_worker->take_back_requests(0);
        m_worker->stop();
    }
}

void view_type_2D_export_progress_wnd::add_export_result(operation_result result)
{
    const std::lock_guard lock(m_results->lock);
    m_results->results.push_back(std::move(result));
}

std::wstring view_type_2D_export_progress_wnd::text(const char* key) const
{
    const auto& app = get_application();
    return app ? app->get_localisation_table()[key] : std::wstring();
}

std::shared_ptr<oview_type_2D_export_progress_thread> view_type_2D_export_progress_wnd::create_worker()
{
    return create_view_type_2D_export_progress_thread(get_application(),
                                                      std::static_pointer_cast<wnd>(shared_from_this()));
}

void view_type_2D_export_progress_wnd::on_init()
{
    // Set to true so that the toggle below turns it false: the window opens with the details
    // collapsed and the button showing ">>".
    m_details_shown = true;
    toggle_details();
    set_text(text("DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_TITLE"));
    set_control_text(info_text, text("DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_STATIC_INFO"));
    set_control_text(failed_label, text("DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_STATIC_FAIL"));
    set_control_text(folder_button, text("DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_BUT_FOLDER"));
    set_control_text(cancel_button, text("GEN_CANCEL"));
    set_progress_range(progress_bar, 0, 32);
    set_progress_pos(progress_bar, 0);
    m_remaining = m_failed = m_succeeded = 0;
    update_failed_count();
    m_error_column = add_list_column(text("DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_COL_ERROR"), list_columns[0]);
    m_item_column = add_list_column(text("DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_COL_ITEM"), list_columns[1]);
    enable_control(folder_button, false);
    start_export();
}

void view_type_2D_export_progress_wnd::start_export()
{
    // The number of renderers is the number of images; each one ends up counted once, as succeeded
    // or failed.
    const int count = renderers ? int(renderers->size()) : 0;
    m_failed = m_succeeded = 0;
    set_progress_range(progress_bar, 0, count);
    set_progress_pos(progress_bar, 0);
    m_remaining = count;
    m_running = true;
    // Reset per run, so the DICOMDIR is asked for at most once in each run.
    m_dicomdir_asked = m_dicomdir_writing = false;
    m_unanswered = 0;
    m_worker = create_worker();
    if (m_worker) {
        m_worker->start();
        m_worker->set_settings(settings);
        m_worker->set_target_folder(target_folder);
    }
    if (renderers)
        m_current = m_next = renderers->begin();
    // With no renderers the loop sends nothing and the export finishes at once.
    feed_worker();
}

void view_type_2D_export_progress_wnd::feed_worker()
{
    // Stops at the end of the list, on cancel, or when most_unanswered requests lack a reply.
    while (renderers && m_next != renderers->end() && !m_cancel_requested && m_unanswered < most_unanswered) {
        if (m_worker) {
            m_worker->queue_request(
                make_view_type_2D_export_request(get_application(), *m_next, snapshot_width, snapshot_height,
                                                 settings.get()));
            // Counted before posting, because a post that fails takes back the queued request and
            // subtracts it again.
            ++m_unanswered;
            if (m_worker->post_message(oview_type_2D_export_progress_thread::request_message,
                                       oview_type_2D_export_progress_thread::request_value, 0)) {
                ++m_next;
                continue;
            }
            // The worker takes no more: what it has not begun comes back.
            m_unanswered -= m_worker->take_back_requests(0);
        }
        // The replies to what the worker began come first.
        if (m_unanswered > 0)
            return;
        // A request the worker cannot take would never be answered, and the
        // window could then never be closed: such an image counts as failed
        // and the export goes on.
        m_next = m_current;
        // With no request left in flight, the image at m_current, the first still without a reply,
        // counts as failed; count_result moves m_current past it.
        count_result({1, internal_error_code, text("DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_INTERNAL")});
        // The next request starts after that image, so one image the worker refuses does not stop
        // the rest.
        m_next = m_current;
    }
    // Reached also after a cancel or the end of the list, but only once every reply is in.
    if (m_unanswered == 0)
        finish_export();
}

void view_type_2D_export_progress_wnd::on_post(std::uintptr_t wparam, std::intptr_t lparam)
{
    // A reply value of 0 means the worker failed to write the DICOMDIR.
    if (wparam == oview_type_2D_export_progress_thread::dicomdir_reply_value && m_dicomdir_writing) {
        m_dicomdir_writing = false;
        if (lparam == 0)
            note_dicomdir_failure();
        finish_export();
        return;
    }
    // Replies that arrive after the run ended, or with nothing expected, are ignored.
    if (wparam != oview_type_2D_export_progress_thread::reply_value || !m_running || m_unanswered == 0 ||
        !renderers || m_current == renderers->end())
        return;
    operation_result result;
    {
        const std::lock_guard lock(m_results->lock);
        if (m_results->results.empty())
            return;
        result = std::move(m_results->results.front());
        m_results->results.pop_front();
    }
    // One reply stands for one result, so the counter goes down only when a result was actually
    // popped.
    --m_unanswered;
    count_result(result);
    feed_worker();
}

void view_type_2D_export_progress_wnd::count_result(const operation_result& result)
{
    if (result.status != 0) {
        ++m_failed;
        // describe_current reads m_current, so this row has to be added before m_current is
        // advanced below.
        m_errors.push_back({result.status, result.message, describe_current()});
        refresh_list();
        update_failed_count();
    } else {
        // The count shown stays as it is: setting the same text again would
        // repaint (and lay out) it once per image.
        ++m_succeeded;
    }
    --m_remaining;
    ++m_current;
    show_progress();
}

void view_type_2D_export_progress_wnd::show_progress()
{
    const auto now = std::chrono::steady_clock::now();
    // While replies are pending, the bar moves at most once per progress_interval_ms and a timer
    // shows the rest; if no timer can be set, it moves now. The last result (nothing pending) is
    // always shown at once.
    if (m_unanswered > 0 && now - m_progress_shown < std::chrono::milliseconds(progress_interval_ms)) {
        if (!m_progress_pending)
            m_progress_pending = set_timer(progress_timer, progress_interval_ms) != 0;
        if (m_progress_pending)
            return;
    }
    show_progress_now();
}

void view_type_2D_export_progress_wnd::show_progress_now()
{
    if (m_progress_pending) {
        kill_timer(progress_timer);
        m_progress_pending = false;
    }
    m_progress_shown = std::chrono::steady_clock::now();
    set_progress_pos(progress_bar, m_failed + m_succeeded);
}

void view_type_2D_export_progress_wnd::on_timer(std::uint32_t timer_id)
{
    if (timer_id == progress_timer && m_progress_pending)
        show_progress_now();
}

std::wstring view_type_2D_export_progress_wnd::describe_current() const
{
    // m_current points at the image being counted; callers keep it before the end of the list.
    const auto& r = *m_current;
    const auto image = r ? r->get_current_image() : nullptr;
    const auto opened = image ? image->get_opened_image() : nullptr;
    if (!opened)
        return {};
    const auto series = opened->get_series();
    const auto record = series ? series->get_record() : nullptr;
    std::wstring details = record ? db::describe_entity(record, false) : std::wstring();
    if (const int number = opened->get_instance_number(); number != -1) {
        if (!details.empty())
            details += L" | ";
        details += text("DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_INSTNUM") + L": " + std::to_wstring(number);
    }
    return details;
}

void view_type_2D_export_progress_wnd::note_dicomdir_failure()
{
    m_errors.push_back({0, text("DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_ERR_WRITE_DICOMDIR"), {}});
    refresh_list();
}

void view_type_2D_export_progress_wnd::finish_export()
{
    // The reply of the DICOMDIR's write ends the run (a cancel meanwhile
    // waits for it too).
    if (m_dicomdir_writing)
        return;
    // m_dicomdir_asked keeps this second call (after the write's reply) from asking again.
    if (m_worker && !m_dicomdir_asked) {
        if (const auto dicomdir = m_worker->get_dicomdir()) {
            m_dicomdir_asked = true;
            // Written by the worker, while this thread goes on drawing; a
            // worker that takes no more leaves it to this thread.
            if (m_worker->post_message(oview_type_2D_export_progress_thread::request_message,
                                       oview_type_2D_export_progress_thread::write_dicomdir_value, 0)) {
                m_dicomdir_writing = true;
                return;
            }
            if (!dicomdir->write())
                note_dicomdir_failure();
        }
    }
    m_running = false;
    // The bar shows every image counted (a move it put off included).
    show_progress_now();
    if (m_worker) {
        // With a root folder the button opens the folder the worker made and stays disabled if
        // none was made.
        if (settings && settings->create_root_folder) {
            m_folder_to_open = m_worker->get_root_folder();
            enable_control(folder_button, !m_folder_to_open.empty());
        } else {
            enable_control(folder_button, true);
        }
    }
    set_control_text(info_text, text(m_cancel_requested ? "DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_INFO_CANCEL"
                                                        : "DIAL_VIEWTYPE_2D_EXPORT_PROGRESS_INFO_DONE"));
    enable_control(cancel_button, true);
    set_control_text(cancel_button, text("GEN_CLOSE"));
    // Without errors the window may close itself; with errors the list is shown expanded.
    if (m_errors.empty()) {
        m_cancel_requested = false;
        if (close_when_done)
            end_modal(0);
    } else if (!m_details_shown) {
        toggle_details();
    }
}

void view_type_2D_export_progress_wnd::update_failed_count()
{
    set_control_text(failed_count, std::to_wstring(m_failed));
}

void view_type_2D_export_progress_wnd::toggle_details()
{
    m_details_shown = !m_details_shown;
    set_control_text(details_button, text("GEN_DETAILS") + (m_details_shown ? L" <<" : L" >>"));
    relayout();
}

void view_type_2D_export_progress_wnd::press_cancel()
{
    if (m_running) {
        enable_control(cancel_button, false);
        m_cancel_requested = true;
        // The requests sent ahead come back; the image in hand is finished.
        if (m_worker)
            m_unanswered -= m_worker->take_back_requests(m_unanswered);
        if (m_unanswered == 0)
            finish_export();
        return;
    }
    // After the run the same button reads "Close" and ends the dialog.
    end_modal(0);
}

void view_type_2D_export_progress_wnd::open_folder()
{
    if (settings && settings->create_root_folder) {
        open_folder_or_tell(*this, m_folder_to_open);
        return;
    }
    open_folder_or_tell(*this, target_folder);
}

std::wstring view_type_2D_export_progress_wnd::cell_text(int row, int column) const
{
    if (row < 0 || row >= int(m_errors.size()))
        return {};
    const progress_error_entry& e = m_errors[std::size_t(row)];
    // Any column other than the error column shows the item details.
    if (column != m_error_column)
        return e.details;
    if (!e.message.empty())
        return e.message;
    const auto& app = get_application();
    // Without a message of its own, the error text comes from the status code.
    return app ? format_error_message(e.code, *app) : std::wstring();
}

void view_type_2D_export_progress_wnd::on_destroy()
{
    if (m_worker) {
        m_worker->take_back_requests(0);
        m_worker->stop();
        // Reset here, so the destructor does not take back requests and stop the worker a second
        // time.
        m_worker.reset();
    }
}

} // namespace vemi
