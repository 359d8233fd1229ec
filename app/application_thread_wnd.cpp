/*
 * Hands the replies of series downloads from any thread to the GUI thread. Reply handlers push
 * records onto two queues guarded by a recursive mutex, and each posted message makes on_post pop
 * one record from the front and apply it. A download record is matched to its active series. Every
 * page type then reads the record's properties file, and the image either goes into its slot or is
 * added as a later stream part to the series image with the same first-part index, whose decoding
 * is queued. An end record sets the series status, broadcasts the end and restarts series
 * downloads, and destruction discards whatever is still queued.
 */
#include "app/application_thread_wnd.h"

#include "app/series_download_records.h"
#include "app/series_downloads.h"
#include "app/temporary_file_check.h"
#include "core/application.h"
#include "core/managers/base_manager.h"
#include "core/managers/node.h"
#include "core/pages/page.h"
#include "core/text/text_utils.h"
#include "core/values/blob.h"
#include "dicom/media/dicom_stream_file.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/graphic_manager.h"
#include "sources/connection_response_base.h"

#include <fstream>
#include <vector>

namespace vemi {

namespace {

constexpr int event_image_stored = 2704;
constexpr int event_download_ended = 2705;
constexpr int event_stream_part = 2706;
constexpr std::uint64_t max_properties_bytes = 100000000;

// The whole file in a new buffer; empty when it does not open or is
// 100,000,000 bytes or longer.
std::shared_ptr<core::blob> read_properties_file(const std::wstring& path)
{
    // Opened at the end (ate) so that tellg gives the length before reading restarts at 0.
    std::ifstream in(to_utf8(path), std::ios::binary | std::ios::ate);
    if (!in)
        return nullptr;
    const std::streamoff length = in.tellg();
    // A negative tellg means the size could not be had; that case and any length of 100,000,000
    // bytes or more give null.
    if (length < 0 || static_cast<std::uint64_t>(length) >= max_properties_bytes)
        return nullptr;
    in.seekg(0);
    auto buffer = core::blob::create(0, 8192);
    std::vector<char> chunk(8192);
    // Reads 8192-byte chunks until a read comes up short, keeping the short chunk's gcount bytes:
    // 20000 bytes arrive as 8192 + 8192 + 3616.
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::streamsize got = in.gcount();
        if (got > 0)
            buffer->write_bytes(chunk.data(), static_cast<std::uint32_t>(got));
    }
    return buffer;
}

} // namespace

oapplication_thread_wnd::oapplication_thread_wnd(application& app, series_download_scheduler& downloads,
                                                 std::function<void()> take_icon_reply)
    : wnd(nullptr), m_app(app), m_downloads(downloads), m_take_icon_reply(std::move(take_icon_reply))
{
}

oapplication_thread_wnd::~oapplication_thread_wnd()
{
    // Records still queued at destruction are discarded here; on_destroy empties the queues, so a
    // later run of it finds nothing to do.
    on_destroy();
}

void oapplication_thread_wnd::queue_download_record(std::unique_ptr<series_download_record> record)
{
    // A null record is dropped before the lock is taken, so it never reaches on_post.
    if (!record)
        return;
    std::lock_guard lock(m_lock);
    m_records.push_back(std::move(record));
}

void oapplication_thread_wnd::queue_download_end_record(std::unique_ptr<series_download_end_record> record)
{
    if (!record)
        return;
    std::lock_guard lock(m_lock);
    m_end_records.push_back(std::move(record));
}

std::size_t oapplication_thread_wnd::queued_record_count() const
{
    std::lock_guard lock(m_lock);
    return m_records.size() + m_end_records.size();
}

// Each message applies at most one record, and a message that finds its queue empty does nothing.
void oapplication_thread_wnd::on_post(std::uintptr_t message, std::intptr_t /*argument*/)
{
    switch (message) {
    case message_download_record:
        apply_download_record();
        break;
    case message_download_end:
        apply_download_end_record();
        break;
    case message_icon_reply:
        if (m_take_icon_reply)
            m_take_icon_reply();
        break;
    default:
        break;
    }
}

void oapplication_thread_wnd::on_destroy()
{
    // The queues are swapped out under the lock and emptied outside it, so deleting files does not
    // hold the lock; end records are only released, with no discard.
    std::list<std::unique_ptr<series_download_record>> records;
    std::list<std::unique_ptr<series_download_end_record>> end_records;
    {
        std::lock_guard lock(m_lock);
        records.swap(m_records);
        end_records.swap(m_end_records);
    }
    for (const auto& record : records)
        discard(*record);
}

void oapplication_thread_wnd::discard(series_download_record& record) const
{
    if (record.properties_file.empty())
        return;
    delete_application_temporary_file(record.properties_file, m_app.get_temporary_folder());
    record.properties_file.clear();
}

void oapplication_thread_wnd::apply_download_record()
{
    // The record is taken from the front under the lock and applied unlocked, so queueing threads
    // are not held up by page types or broadcasts.
    std::unique_ptr<series_download_record> record;
    {
        std::lock_guard lock(m_lock);
        if (m_records.empty())
            return;
        record = std::move(m_records.front());
        m_records.pop_front();
    }
    application* app = &m_app;
    const std::shared_ptr<opened_series> series =
        m_downloads.find_active(record->request_number, record->source_node.lock(), false);
    // A record whose series is not found still reaches the discard at the end, and nothing else is
    // done with it.
    if (series) {
        if (!record->properties_file.empty()) {
            const std::shared_ptr<core::blob> buffer = read_properties_file(record->properties_file);
            const auto types = app->get_page_type_manager();
            if (buffer && buffer->size() > 0 && types) {
                const std::list<std::shared_ptr<page_type>> list = types->get_items();
                // Each page type reads from the buffer's current position, so the buffer is
                // rewound first and every type sees the whole file.
                for (const auto& type : list) {
                    buffer->seek_read(0);
                    type->read_series_properties(series, *buffer);
                }
            }
        }
        const std::shared_ptr<opened_image>& image = record->image;
        // A non-streamed image, or the first part of a streamed one, goes into its slot; a later
        // part instead joins an image already in the series.
        if (!record->streamed || record->first_part) {
            if (image && is_acceptable_slot_request(record->image_index, record->series_count)) {
                series->set_image(image, record->image_index, record->series_count);
                app->broadcast(event_image_stored, reinterpret_cast<std::intptr_t>(series.get()),
                               reinterpret_cast<std::intptr_t>(image.get()));
            }
        } else if (image) {
            const std::shared_ptr<dicom_stream_file> part = image->get_first_part();
            const int first_index = image->get_first_part_index();
            std::shared_ptr<opened_image> target;
            int count = 0;
            const std::shared_ptr<opened_image>* images = series->get_images(&count);
            // The search runs only when the incoming image has a first part and the series gives
            // an image array; the first match wins.
            for (int i = 0; part && images && i < count; ++i)
                if (images[i] && images[i]->get_first_part_index() == first_index) {
                    target = images[i];
                    break;
                }
            if (target) {
                target->add_stream_part(part, static_cast<int>(record->remaining));
                const int answer = app->broadcast(event_stream_part, reinterpret_cast<std::intptr_t>(series.get()),
                                                  reinterpret_cast<std::intptr_t>(target.get()));
                // A broadcast answer of exactly 1 gives decode priority 1; every other answer
                // gives 0.
                if (const auto graphics = app->get_graphic_manager())
                    graphics->queue_stream_decode(series, target, answer == 1 ? 1 : 0);
            }
        }
    }
    // Reached whether or not a series was found, so the properties file is handled for every
    // applied record.
    discard(*record);
}

void oapplication_thread_wnd::apply_download_end_record()
{
    std::unique_ptr<series_download_end_record> record;
    {
        std::lock_guard lock(m_lock);
        if (m_end_records.empty())
            return;
        record = std::move(m_end_records.front());
        m_end_records.pop_front();
    }
    const std::shared_ptr<opened_series> series =
        m_downloads.find_active(record->request_number, record->source_node.lock(), true);
    // Without a found series or a response, no status is set and nothing is broadcast.
    if (series && record->response) {
        const connection_response_base& r = *record->response;
        series->set_status({r.status, r.error_code, r.message});
        m_app.broadcast(event_download_ended, reinterpret_cast<std::intptr_t>(series.get()), 0);
    }
    // Called for every end record, whether or not its series was found.
    m_app.start_series_downloads();
}

} // namespace vemi
