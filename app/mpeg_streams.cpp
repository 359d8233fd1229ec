/*
 * Feeds the MPEG streams of opened images from their source nodes, at most four requests at a
 * time. add queues an image whose DICOM file opens its stream, start moves queued images to the
 * active list by sending requests, and responses arrive on a worker through
 * on_mpeg_stream_response, which finds the scheduler via the application so apply_response can
 * write the data and end the stream on a final status. Both lists hold shared entries guarded by
 * one recursive mutex; images are held weakly, so entries of closed images are dropped as they are
 * met.
 */
#include "app/mpeg_streams.h"

#include "app/oapplication.h"
#include "app/source_requests.h"
#include "app/weak_queue.h"
#include "core/managers/connection.h"
#include "core/managers/node.h"
#include "core/runtime/operation_result.h"
#include "core/values/binary_property_value.h"
#include "dicom/data/dicom_file.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "sources/connection_response_base.h"

namespace vemi {

namespace {

constexpr int mpeg_status_no_source = 1;
constexpr int status_stream_write_failed = 526;

bool more_to_come(int status)
{
    // Statuses 5, 6 and 7 leave a request running and its stream open; any other status is final.
    return status == 5 || status == 6 || status == 7;
}

std::shared_ptr<dicom_file> file_of(const std::shared_ptr<opened_image>& image)
{
    return image ? image->get_file(nullptr) : nullptr;
}

} // namespace

void mpeg_stream_scheduler::add(const std::shared_ptr<opened_image>& image, int start_now)
{
    {
        std::lock_guard lock(m_lock);
        // An entry is added only when prune_until returns the end iterator and the file's
        // begin_stream succeeds; otherwise nothing is queued.
        if (prune_until(m_waiting, image, &entry::image) == m_waiting.end()) {
            const std::shared_ptr<dicom_file> f = file_of(image);
            if (f && f->begin_stream()) {
                auto e = std::make_shared<entry>();
                e->image = image;
                m_waiting.push_back(std::move(e));
            }
        }
    }
    // The lock is released before start, which takes it again.
    if (start_now)
        start();
}

void mpeg_stream_scheduler::remove(const std::shared_ptr<opened_image>& image, int start_now)
{
    {
        std::lock_guard lock(m_lock);
        const std::shared_ptr<dicom_file> f = file_of(image);
        // Walks in order, erasing entries whose image is gone and then the image's own entry, and
        // stops there, so expired entries behind it stay.
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            const std::shared_ptr<opened_image> i = (*it)->image.lock();
            const bool mine = i && i == image;
            if (i && !mine) {
                ++it;
                continue;
            }
            it = m_waiting.erase(it);
            if (f)
                f->end_stream({0, 0, {}});
            if (mine)
                break;
        }
    }
    if (start_now)
        start();
}

void mpeg_stream_scheduler::start()
{
    std::lock_guard lock(m_lock);
    for (;;) {
        // Each round first drops entries whose image or file is gone or whose file no longer
        // streams.
        for (auto it = m_waiting.begin(); it != m_waiting.end();) {
            const std::shared_ptr<dicom_file> f = file_of((*it)->image.lock());
            if (!f || !f->is_streaming())
                it = m_waiting.erase(it);
            else
                ++it;
        }
        // With 4 requests active start returns at once and the waiting entries stay queued.
        if (m_active.size() >= max_active || m_waiting.empty())
            return;
        std::shared_ptr<entry> e = m_waiting.front();
        m_waiting.pop_front();
        const std::shared_ptr<opened_image> image = e->image.lock();
        const std::shared_ptr<dicom_file> f = file_of(image);
        series_request_target target;
        bool accepted = false;
        if (image && resolve_series_target(image->get_series(), target)) {
            std::unique_ptr<connection_request_base> request =
                make_mpeg_stream_request(target, image->get_sop_instance_uid());
            // The source node is both the request's owner and stored in the entry, because
            // responses are matched on request number and node together.
            request->callback = &mpeg_stream_scheduler::on_mpeg_stream_response;
            request->owner = std::static_pointer_cast<void>(target.source_node);
            e->source_node = target.source_node;
            operation_result sent{0, 0, {}};
            // send_request writes the request number into the entry; only a zero state moves the
            // entry to the active list.
            target.source_connection->send_request(&e->request_number, *request, sent);
            if (sent.state == 0) {
                m_active.push_back(e);
                accepted = true;
            }
        }
        // Every popped entry leaves the waiting list, so the loop ends; one that could not be sent
        // has its file's stream ended with state 1.
        if (!accepted && f)
            f->end_stream({1, mpeg_status_no_source, {}});
    }
}

void mpeg_stream_scheduler::stop_all()
{
    std::list<std::shared_ptr<entry>> active;
    {
        std::lock_guard lock(m_lock);
        m_waiting.clear();
        // The active list is taken out under the lock and cancelled outside it; waiting entries
        // are dropped without ending their streams.
        active.swap(m_active);
    }
    for (const auto& e : active) {
        // -1 means no request number was ever assigned, so there is nothing to cancel.
        if (e->request_number == -1)
            continue;
        if (const std::shared_ptr<node> n = e->source_node.lock())
            if (const std::shared_ptr<connection> c = n->get_connection())
                c->cancel_request(e->request_number, 0);
    }
}

std::size_t mpeg_stream_scheduler::waiting_count() const
{
    std::lock_guard lock(m_lock);
    return m_waiting.size();
}

std::size_t mpeg_stream_scheduler::active_count() const
{
    std::lock_guard lock(m_lock);
    return m_active.size();
}

int mpeg_stream_scheduler::on_mpeg_stream_response(const std::shared_ptr<application>& app, int request_number,
                                                   const std::wstring& /*additional_text*/,
                                                   const std::weak_ptr<void>& owner,
                                                   const std::shared_ptr<connection_response_base>& response)
{
    if (!response)
        return 1;
    auto* o = dynamic_cast<oapplication*>(app.get());
    if (!o)
        return 1;
    // The owner is the source node set in start; an expired owner becomes null and apply_response
    // then ignores the response.
    o->get_mpeg_streams().apply_response(request_number, std::static_pointer_cast<node>(owner.lock()), *response);
    return 1;
}

void mpeg_stream_scheduler::apply_response(int request_number, const std::shared_ptr<node>& source_node,
                                           connection_response_base& response)
{
    if (!source_node)
        return;
    std::lock_guard lock(m_lock);
    for (auto it = m_active.begin(); it != m_active.end(); ++it) {
        const std::shared_ptr<entry>& e = *it;
        if (e->request_number != request_number || e->source_node.lock() != source_node)
            continue;
        const std::shared_ptr<dicom_file> f = file_of(e->image.lock());
        if (f) {
            const auto& p = response.parameters();
            int error = 0;
            int missing = 0;
            // The bitrate is applied only when present and read without error.
            const std::uint32_t bitrate = p.get_uint(L"bitrate", error, &missing);
            if (!error && !missing)
                f->set_stream_bitrate(static_cast<std::int32_t>(bitrate));
            int data_error = 0;
            const std::shared_ptr<binary_property_value> data = p.get_binary_value(L"data", data_error, nullptr);
            if (!data_error && data) {
                int total_error = 0;
                int total_missing = 0;
                std::uint64_t total = p.get_uint64(L"total", total_error, &total_missing);
                // A missing or unreadable total is passed as the largest uint64 value.
                if (total_error || total_missing)
                    total = static_cast<std::uint64_t>(-1);
                if (!f->write_stream(data->bytes().data(), data->count(), total))
                    f->end_stream({1, status_stream_write_failed, {}});
            }
            if (!more_to_come(response.status))
                f->end_stream({response.status, response.error_code, response.message});
        }
        // Partial responses keep the entry active; a final one removes it even when the file is
        // gone, and a response matching no entry changes nothing.
        if (!more_to_come(response.status))
            m_active.erase(it);
        return;
    }
}

} // namespace vemi
