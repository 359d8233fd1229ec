/*
 * Queues series downloads, sends them to their sources up to a limit and turns the sources'
 * replies into records for the GUI thread. add and remove edit the waiting queue. start moves
 * waiting series into the active list by sending each one a transfer request whose callback is
 * on_transfer_response and whose owner is the source node. That callback reads an image reply into
 * an opened image and queues a record for message 1234, or queues an end record for message 1235,
 * on the window set with set_record_window. find_active later matches a record to its series by
 * request number and source node.
 */
#include "app/series_downloads.h"

#include "app/application_thread_wnd.h"
#include "app/oapplication.h"
#include "app/series_download_records.h"
#include "app/source_requests.h"
#include "app/temporary_file_check.h"
#include "app/weak_queue.h"
#include "core/managers/connection.h"
#include "core/managers/node.h"
#include "core/runtime/operation_result.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "dicom/media/dicom_stream_file.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/graphic_manager.h"
#include "sources/connection_response_base.h"

namespace vemi {

namespace {

constexpr int status_file_unreadable = 700;
constexpr int status_stream_incomplete = 533;
constexpr int status_no_source = 1;

// The states in which a series still wants its download; start drops waiting series in any other
// state and sets 8 itself once a request is sent.
bool is_loading_state(int state)
{
    return state == 5 || state == 8;
}

// Makes the opened image of one image response (status 5) and its result.
// Keys the response lacks or holds in another type give 700 ("file") or 533
// (the stream keys), never a throw.
struct image_reply
{
    std::shared_ptr<opened_image> image;
    std::int32_t streamed = 0;
    std::int32_t first_part = 0;
    std::uint32_t remaining = 0;
};

// An opened image is always made and returned with a status: {0,0} on success, else state 1 with a
// code. The checks run in order: the response's own error code, then an unreadable "file" entry
// (700), then an empty path (the transfer's status, or 700 when that is 0).
image_reply read_image_reply(const std::shared_ptr<application>& app, connection_response_base& response)
{
    image_reply out;
    out.image = opened_image::create();
    operation_result result{0, 0, {}};
    auto& p = response.parameters();
    if (response.error_code != 0) {
        result = {1, response.error_code, response.message};
    } else {
        file_transfer_base<wchar_t> file;
        int error = 0;
        int missing = 0;
        p.get_file_transfer(L"file", file, error, &missing);
        if (error || missing) {
            result = {1, status_file_unreadable, {}};
        } else if (file.path.empty()) {
            result = {1, file.status != 0 ? file.status : status_file_unreadable, file.message};
        } else if (file.kind != L"ost") {
            const std::shared_ptr<dicom_manager> manager = app ? app->get_dicom_manager() : nullptr;
            const std::shared_ptr<dicom_file> f = manager ? manager->create_file() : nullptr;
            // Any kind other than "ost" is loaded as a whole DICOM file through the application's
            // DICOM manager; no manager, or a failed load, gives 700.
            if (f && f->load(file.path, 0, 0)) {
                // Only a file the program's temporary folder holds may be
                // deleted with the image, never one because of its name.
                if (is_application_temporary_file(file.path, app->get_temporary_folder()) &&
                    (file.first_flag == 0 || file.second_flag == 1))
                    f->set_temporary(1);
                out.image->set_file(f, 1, -1, -1, 1);
                // "file" is written back with an empty path, so the response no longer names the
                // file the image now holds.
                file.path.clear();
                p.set_file_transfer(L"file", file);
            } else {
                result = {1, status_file_unreadable, {}};
            }
        } else {
            // An incomplete stream description stores the failed image in
            // its slot as a whole image would be.
            const std::shared_ptr<dicom_stream_file> part = dicom_stream_file::create(app);
            part->set_file(file.path, L"ost");
            int missing_first = 0;
            int missing_remain = 0;
            int missing_index = 0;
            int key_error = 0;
            // The three reads share key_error, so the single check below catches a failure in any
            // one of them.
            const std::uint8_t first = p.get_uchar(L"stream first", key_error, &missing_first);
            const std::uint32_t remain = p.get_uint(L"stream remain", key_error, &missing_remain);
            const std::int32_t index = p.get_int(L"image index", key_error, &missing_index);
            if (key_error || missing_first || missing_remain || missing_index) {
                result = {1, status_stream_incomplete, {}};
            } else {
                part->image_index = index;
                out.streamed = 1;
                out.first_part = first ? 1 : 0;
                out.remaining = remain;
                out.image->add_stream_part(part, static_cast<int>(remain));
                file.path.clear();
                p.set_file_transfer(L"file", file);
                const std::shared_ptr<graphic_manager> graphics = app ? app->get_graphic_manager() : nullptr;
                // Only a first part, and only when a graphics manager exists, is decoded at once.
                // set_file gets 1 as its second argument only when no bytes remain, and the stored
                // parts are then cleared; a first part with 4096 bytes remaining keeps its parts.
                if (first && graphics) {
                    int size[2] = {0, 0}; // the decoded width and height
                    std::shared_ptr<dicom_file> decoded;
                    graphics->decode_streamed_image(decoded, {part}, size, nullptr);
                    if (decoded) {
                        out.image->set_file(decoded, remain == 0 ? 1 : 0, size[0], size[1], 0);
                        if (remain == 0)
                            out.image->clear_stream_parts();
                    }
                }
            }
        }
    }
    out.image->set_status(result);
    return out;
}

// Only an oapplication owns a scheduler; with any other application the callback finds no record
// window and queues nothing.
series_download_scheduler* scheduler_of(const std::shared_ptr<application>& app)
{
    auto* o = dynamic_cast<oapplication*>(app.get());
    return o ? &o->get_series_downloads() : nullptr;
}

} // namespace

void series_download_scheduler::add(const std::shared_ptr<opened_series>& series, int start_now)
{
    {
        std::lock_guard lock(m_lock);
        // A null series, or one already waiting, is not queued again.
        if (prune_until(m_waiting, series, &entry::series) == m_waiting.end() && series) {
            auto e = std::make_shared<entry>();
            e->series = series;
            m_waiting.push_back(std::move(e));
        }
    }
    // start takes m_lock itself, so it is called only after the block above releases it.
    if (start_now)
        start();
}

void series_download_scheduler::remove(const std::shared_ptr<opened_series>& series, int start_now)
{
    {
        std::lock_guard lock(m_lock);
        const auto it = prune_until(m_waiting, series, &entry::series);
        if (it != m_waiting.end())
            m_waiting.erase(it);
    }
    if (start_now)
        start();
}

void series_download_scheduler::start()
{
    std::lock_guard lock(m_lock);
    // A loop in place of the recursion: one download a turn until the limit
    // is reached or nothing waits.
    for (;;) {
        // Each turn first drops waiting entries whose series is gone or not in state 5 or 8, so a
        // series finished or cancelled while waiting is never sent.
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            const std::shared_ptr<opened_series> s = (*it)->series.lock();
            if (!s || !is_loading_state(s->get_status().state))
                it = m_waiting.erase(it);
            else
                ++it;
        }
        // A limit of 0 means no practical limit. With limit 2 and two active downloads, start
        // returns at once and the rest stay waiting.
        const std::size_t limit = m_limit == 0 ? 10000000u : static_cast<std::size_t>(m_limit);
        if (m_active.size() >= limit || m_waiting.empty())
            return;
        std::shared_ptr<entry> e = m_waiting.front();
        m_waiting.pop_front();
        const std::shared_ptr<opened_series> series = e->series.lock();
        series_request_target target;
        // A series with no resolvable source gets state 1 with code 1; a series already gone is
        // just dropped.
        if (resolve_series_target(series, target)) {
            std::unique_ptr<connection_request_base> request = make_transfer_request(target);
            request->callback = &series_download_scheduler::on_transfer_response;
            // The source node is the request's owner: on_transfer_response casts it back to a
            // node, and find_active compares it with the entry's source_node.
            request->owner = std::static_pointer_cast<void>(target.source_node);
            e->source_node = target.source_node;
            operation_result sent{0, 0, {}};
            target.source_connection->send_request(&e->request_number, *request, sent);
            // Only a sent request joins the active list, with the series set to state 8. On a
            // failed send the series keeps the send's result and the entry is dropped.
            if (sent.state == 0) {
                sent.state = 8;
                series->set_status(sent);
                m_active.push_back(e);
            } else {
                series->set_status(sent);
            }
        } else if (series) {
            series->set_status({1, status_no_source, {}});
        }
    }
}

void series_download_scheduler::set_limit(int limit)
{
    if (limit < 0)
        return;
    std::lock_guard lock(m_lock);
    m_limit = limit;
}

int series_download_scheduler::get_limit() const
{
    std::lock_guard lock(m_lock);
    return m_limit;
}

void series_download_scheduler::set_image_load_priority(const std::shared_ptr<opened_series>& series,
                                                        const std::list<std::int32_t>& indexes)
{
    std::lock_guard lock(m_lock);
    std::shared_ptr<entry> running;
    for (const auto& e : m_active)
        if (e->series.lock() == series) {
            running = e;
            break;
        }
    // A priority change reaches only an active download that has a request number.
    if (!series || !running || running->request_number == -1)
        return;
    series_request_target target;
    if (!resolve_series_target(series, target))
        return;
    const std::unique_ptr<connection_request_base> request =
        make_load_priority_request(*target.source_node, indexes);
    target.source_connection->update_request(running->request_number, *request, 1);
}

void series_download_scheduler::cancel(const opened_series& series)
{
    std::lock_guard lock(m_lock);
    for (const auto& e : m_active) {
        // The series is matched by address. The first match is cancelled through its source's
        // connection, when the node and connection still exist, and the search ends.
        if (e->series.lock().get() != &series)
            continue;
        if (const std::shared_ptr<node> n = e->source_node.lock())
            if (const std::shared_ptr<connection> c = n->get_connection())
                c->cancel_request(e->request_number, 0);
        return;
    }
}

std::shared_ptr<opened_series> series_download_scheduler::find_active(std::int32_t request_number,
                                                                      const std::shared_ptr<node>& source_node,
                                                                      bool erase, bool* found)
{
    // found is cleared first, so a caller can tell a matched entry whose series expired (found
    // true, null result) from no entry at all.
    if (found)
        *found = false;
    if (!source_node)
        return nullptr;
    std::lock_guard lock(m_lock);
    for (auto it = m_active.begin(); it != m_active.end(); ++it) {
        const std::shared_ptr<entry>& e = *it;
        // Both the request number and the source node must match. With erase, the matched entry
        // leaves the active list, freeing a place for a later start.
        if (e->request_number != request_number || e->source_node.lock() != source_node)
            continue;
        std::shared_ptr<opened_series> series = e->series.lock();
        if (found)
            *found = true;
        if (erase)
            m_active.erase(it);
        return series;
    }
    return nullptr;
}

void series_download_scheduler::clear()
{
    std::lock_guard lock(m_lock);
    m_waiting.clear();
    m_active.clear();
}

std::size_t series_download_scheduler::waiting_count() const
{
    std::lock_guard lock(m_lock);
    return m_waiting.size();
}

std::size_t series_download_scheduler::active_count() const
{
    std::lock_guard lock(m_lock);
    return m_active.size();
}

void series_download_scheduler::set_record_window(const std::shared_ptr<oapplication_thread_wnd>& window)
{
    // The window has its own mutex, so on_transfer_response, reading it from a worker thread,
    // never waits on m_lock, which start holds while sending.
    std::lock_guard lock(m_window_lock);
    m_window = window;
}

std::shared_ptr<oapplication_thread_wnd> series_download_scheduler::get_record_window() const
{
    std::lock_guard lock(m_window_lock);
    return m_window.lock();
}

int series_download_scheduler::on_transfer_response(const std::shared_ptr<application>& app, int request_number,
                                                    const std::wstring& /*additional_text*/,
                                                    const std::weak_ptr<void>& owner,
                                                    const std::shared_ptr<connection_response_base>& response)
{
    if (!response)
        return 1;
    const std::shared_ptr<node> source_node = std::static_pointer_cast<node>(owner.lock());
    series_download_scheduler* self = scheduler_of(app);
    const std::shared_ptr<oapplication_thread_wnd> window = self ? self->get_record_window() : nullptr;

    // Status 5 carries one image; any other status ends the download and is passed on whole in an
    // end record.
    if (response->status == 5) {
        image_reply reply = read_image_reply(app, *response);
        // The reply is read before the window check, so without a window the image is made and
        // then dropped.
        if (!window)
            return 1;
        auto& p = response->parameters();
        auto record = std::make_unique<series_download_record>();
        file_transfer_base<wchar_t> properties;
        int error = 0;
        int missing = 0;
        p.get_file_transfer(L"series properties", properties, error, &missing);
        if (!error && !missing && !properties.path.empty()) {
            record->properties_file = properties.path;
            properties.path.clear();
            p.set_file_transfer(L"series properties", properties);
        }
        record->source_node = source_node;
        record->request_number = request_number;
        record->image = reply.image;
        int index_error = 0;
        int index_missing = 0;
        // Without a usable image index, the image takes the next place after those done and
        // failed: 2 done and 1 failed give index 3.
        const std::int32_t index = p.get_int(L"image index", index_error, &index_missing);
        // The counters: done and failed images so far, then those to come.
        record->image_index = (index_error || index_missing)
                                  ? static_cast<std::int32_t>(static_cast<std::int64_t>(response->done_count) +
                                                              response->failed_count)
                                  : index;
        // A negative remaining count leaves the size to set_image; otherwise the size is remaining
        // + done + failed, summed in 64 bits. For example, 3 + 2 + 1 gives 6, a total of 0 gives
        // -1, and a total above max_series_slots gives max_series_slots + 1, which
        // is_acceptable_slot_request refuses.
        if (response->remaining_count < 0) {
            record->series_count = -1;
        } else {
            const std::int64_t total = static_cast<std::int64_t>(response->remaining_count) +
                                       response->done_count + response->failed_count;
            record->series_count = total == 0 || total > max_series_slots ? (total == 0 ? -1 : max_series_slots + 1)
                                                                          : static_cast<std::int32_t>(total);
        }
        record->streamed = reply.streamed;
        record->first_part = reply.first_part;
        record->remaining = reply.remaining;
        // The record is queued before the message is posted, so the GUI thread finds it when
        // message 1234 arrives.
        window->queue_download_record(std::move(record));
        window->post(1234, 0);
        return 1;
    }
    if (window) {
        auto record = std::make_unique<series_download_end_record>();
        record->source_node = source_node;
        record->request_number = request_number;
        record->response = response;
        window->queue_download_end_record(std::move(record));
        window->post(1235, 0);
    }
    // The callback answers 1 in every case.
    return 1;
}

} // namespace vemi
