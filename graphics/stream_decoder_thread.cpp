/*
 * Runs streamed-image decoding on a worker thread. enqueue_decode puts an (owner, image) job into
 * one of two lists under m_queue_lock and posts one decode message per job. on_message handles
 * each message on the worker: it takes one job, high list first, and decodes it only if both weak
 * pointers still resolve. decode hands the image's parts to decode_streamed_image, stores the
 * result in the image and passes each success to the receiver. Dropping the lists on stop or
 * destruction leaves later messages with nothing to take.
 */
#include "graphics/stream_decoder_thread.h"

#include "core/application.h"
#include "dicom/data/dicom_file.h"
#include "entities/opened_image.h"
#include "graphics/decoded_image_receiver.h"
#include "graphics/streamed_image.h"

namespace vemi::graphics {

stream_decoder_thread::stream_decoder_thread(std::shared_ptr<application> app,
                                             std::weak_ptr<decoded_image_receiver> receiver)
    : core::thread(std::move(app)), m_receiver(std::move(receiver))
{
}

stream_decoder_thread::~stream_decoder_thread()
{
    drop_jobs();
}

void stream_decoder_thread::drop_jobs()
{
    std::lock_guard guard(m_queue_lock);
    m_normal.clear();
    m_high.clear();
}

void stream_decoder_thread::stop()
{
    // The decode messages still queued then find nothing to do.
    drop_jobs();
    core::thread::stop();
}

int stream_decoder_thread::enqueue_decode(const std::shared_ptr<object>& owner,
                                          const std::shared_ptr<opened_image>& image, int priority)
{
    {
        std::lock_guard guard(m_queue_lock);
        job queued{owner, image};
        // Example: jobs A and B queued at priority 2 in that order run B first, since each goes to
        // the front of the high list.
        if (priority == 0)
            m_normal.push_back(std::move(queued));
        else if (priority == 1)
            m_high.push_back(std::move(queued));
        else
            m_high.push_front(std::move(queued));
    }
    return post_message(decode_message_id, decode_message_value, 0);
}

std::size_t stream_decoder_thread::queued_jobs() const
{
    std::lock_guard guard(m_queue_lock);
    return m_normal.size() + m_high.size();
}

bool stream_decoder_thread::take_job(job& out)
{
    std::lock_guard guard(m_queue_lock);
    // The high list is served until it is empty; the normal list is served only then.
    std::list<job>& queue = m_high.empty() ? m_normal : m_high;
    if (queue.empty())
        return false;
    out = std::move(queue.front());
    queue.pop_front();
    return true;
}

void stream_decoder_thread::on_message(int id, std::intptr_t wparam, std::intptr_t /*lparam*/)
{
    if (id != decode_message_id || wparam != decode_message_value)
        return;
    job next;
    if (!take_job(next))
        return;
    // An owner or image released since queuing makes the job a no-op.
    std::shared_ptr<object> owner = next.owner.lock();
    std::shared_ptr<opened_image> image = next.image.lock();
    if (owner && image)
        decode(owner, image);
}

void stream_decoder_thread::decode(const std::shared_ptr<object>& owner, const std::shared_ptr<opened_image>& image)
{
    int final_part = 0;
    // A false answer returns before any decoding, so end_decoding is not called on this path.
    if (!image->take_parts_for_decoding(&final_part))
        return;
    opened_image::part_list parts;
    image->get_parts_to_decode(parts);
    std::shared_ptr<dicom_file> result;
    decode_streamed_image(get_application(), result, parts);
    if (result)
        image->set_file(result, final_part, -1, -1, 0);
    // The part files are cleared only after the final part was decoded; a failed decode still ends
    // decoding before returning.
    if (final_part)
        image->clear_stream_parts();
    image->end_decoding();
    if (!result)
        return;
    if (std::shared_ptr<decoded_image_receiver> receiver = m_receiver.lock())
        receiver->post_decoded_image(owner, image);
}

} // namespace vemi::graphics
