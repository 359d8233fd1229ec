// The player's input: the stream read in place from the DICOM file's
// fragments or from the stream file of a file still being received, the
// bit-rate probes and the buffer monitor of a download.

#include "graphics/video/os_video_state.h"

#include "core/application.h"
#include "core/runtime/file.h"
#include "core/text/text_utils.h"
#include "dicom/data/dicom_file.h"
#include "graphics/video/fragment_container.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <thread>

namespace vemi::graphics::video {

namespace {

// Supplies the demuxer's I/O callbacks. They read and seek either in the DICOM fragments through
// m_in_place or in a stream file that is still growing, waiting at the received end while the
// download continues. A monitor thread compares how far the download runs ahead of demuxing with
// low and high marks. It posts buffering tasks to the GUI thread, which pause or play the player
// through a weak pointer. Bit-rate probes open the stream separately and take the largest video
// bit rate. m_abort ends the waits in reading, probing and monitoring.
constexpr std::uint64_t probe_minimum_bytes = 32767;
// Waits sleep in 10 ms steps, checking abort between them; ten such steps make one 100 ms monitor
// pass.
constexpr int input_wait_step_ms = 10;
constexpr int monitor_step_ms = 100;

// The largest bit rate among the video streams; 0 when none has one.
int largest_video_bit_rate(const AVFormatContext* container)
{
    std::int64_t best = 0;
    for (unsigned i = 0; i < container->nb_streams; ++i) {
        const AVCodecParameters* p = container->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && p->bit_rate > best)
            best = p->bit_rate;
    }
    // Clamped to the largest int.
    return static_cast<int>(std::min<std::int64_t>(best, 0x7FFFFFFF));
}

// The video bit rate of the stream `reader` reads; 0 when it cannot be opened.
int probe_bit_rate(fragment_reader& reader)
{
    AVFormatContext* container = open_fragment_container(reader);
    if (!container)
        return 0;
    const int rate = largest_video_bit_rate(container);
    close_fragment_container(container);
    return rate;
}

// A buffering change, run on the GUI thread: pauses (argument 1) or plays
// the player the target refers to, when it still exists.
void buffering_task(std::shared_ptr<application>&, std::weak_ptr<void>& target, void*, int started)
{
    // The target holds a weak_ptr to the player behind a void pointer. Both must still be alive,
    // since the task may run after the player is gone.
    const std::shared_ptr<void> held = target.lock();
    if (!held)
        return;
    const std::shared_ptr<os_video_state> player =
        static_cast<std::weak_ptr<os_video_state>*>(held.get())->lock();
    if (!player)
        return;
    if (started)
        player->pause();
    else
        player->play();
}

} // namespace

// Returns the byte count, AVERROR_EOF, or AVERROR_EXIT when aborting.
int os_video_state::read_in_place(void* opaque, std::uint8_t* buffer, int size)
{
    auto* self = static_cast<os_video_state*>(opaque);
    if (size <= 0)
        return 0;
    if (self->m_stream_file) {
        // At the received end of a stream still arriving, wait for more
        // bytes, the download's end, the close or a seek; past the received
        // end (a probe for the stream's end) there is nothing yet.
        std::uint64_t received = 0;
        // A read position already beyond the received bytes of an unfinished download ends at once
        // instead of waiting.
        if (!self->stream_state(&received, nullptr) && static_cast<std::uint64_t>(self->m_read_position) > received)
            return AVERROR_EOF;
        for (;;) {
            const std::size_t got = self->m_stream_file->read(buffer, static_cast<std::size_t>(size));
            if (got > 0) {
                self->m_read_position += static_cast<std::int64_t>(got);
                return static_cast<int>(got);
            }
            if (self->m_abort)
                return AVERROR_EXIT;
            // Once complete, one more read picks up bytes that arrived after the previous read
            // found none.
            if (self->stream_state(nullptr, nullptr)) {
                const std::size_t last = self->m_stream_file->read(buffer, static_cast<std::size_t>(size));
                self->m_read_position += static_cast<std::int64_t>(last);
                return last > 0 ? static_cast<int>(last) : AVERROR_EOF;
            }
            // Giving up with EOF lets the reading thread get back to its pending seek.
            if (self->m_seek_request)
                return AVERROR_EOF;
            std::this_thread::sleep_for(std::chrono::milliseconds(input_wait_step_ms));
        }
    }
    const std::size_t got = self->m_in_place.read(buffer, static_cast<std::size_t>(size));
    // The fragment reader keeps its own position, and m_read_position copies it.
    self->m_read_position = self->m_in_place.position();
    return got > 0 ? static_cast<int>(got) : AVERROR_EOF;
}

std::int64_t os_video_state::seek_in_place(void* opaque, std::int64_t position, int whence)
{
    auto* self = static_cast<os_video_state*>(opaque);
    // Size is the received count once the download is complete, else the declared total when known
    // (neither 0 nor all ones), else -1.
    std::int64_t size = -1;
    if (self->m_stream_file) {
        std::uint64_t received = 0, total = 0;
        const bool complete = self->stream_state(&received, &total);
        if (complete)
            size = static_cast<std::int64_t>(received);
        else if (total > 0 && total != ~std::uint64_t{0})
            size = static_cast<std::int64_t>(total);
    } else {
        size = self->m_in_place.size();
    }
    if (whence & AVSEEK_SIZE)
        return size;
    // AVSEEK_FORCE is ignored. Example: SEEK_END with position -100 and size 5000 gives 4900;
    // SEEK_END with an unknown size fails.
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    case SEEK_CUR: position += self->m_read_position; break;
    case SEEK_END:
        if (size < 0)
            return -1;
        position += size;
        break;
    default: return -1;
    }
    if (position < 0)
        return -1;
    if (self->m_stream_file) {
        // The stream file must land exactly on the requested offset.
        if (self->m_stream_file->seek(position, file::seek_begin) != static_cast<std::uint64_t>(position))
            return -1;
    } else if (!self->m_in_place.seek(position)) {
        return -1;
    }
    self->m_read_position = position;
    return position;
}

int os_video_state::interrupt_requested(void* opaque)
{
    // A nonzero result makes blocking libav calls return.
    return static_cast<os_video_state*>(opaque)->m_abort ? 1 : 0;
}

bool os_video_state::stream_state(std::uint64_t* received, std::uint64_t* total)
{
    // A released file counts as complete, so any reader waiting on it stops.
    const std::shared_ptr<dicom_file> file = m_file.lock();
    if (!file)
        return true;
    if (received)
        *received = file->get_stream_bytes();
    if (total)
        *total = file->get_stream_total();
    return file->is_stream_complete();
}

// Polls every 100 ms until more than the minimum bytes have arrived or the download is complete,
// then opens the file by path. While incomplete, a failed open is retried. It returns 0 on abort,
// stop, a released file or an empty path.
int os_video_state::probe_stream_file_bit_rate()
{
    const std::string path = m_stream_file ? to_utf8(m_stream_file->get_path()) : std::string();
    while (!path.empty() && !m_abort && !m_monitor_stop) {
        if (m_file.expired())
            return 0;
        std::uint64_t received = 0;
        const bool complete = stream_state(&received, nullptr);
        if (received > probe_minimum_bytes || complete) {
            AVFormatContext* container = nullptr;
            if (avformat_open_input(&container, path.c_str(), nullptr, nullptr) == 0) {
                int rate = 0;
                if (avformat_find_stream_info(container, nullptr) >= 0)
                    rate = largest_video_bit_rate(container);
                avformat_close_input(&container);
                return rate;
            }
            if (complete)
                return 0;
        }
        for (int n = 0; n < monitor_step_ms / input_wait_step_ms && !m_abort; ++n)
            std::this_thread::sleep_for(std::chrono::milliseconds(input_wait_step_ms));
    }
    return 0;
}

int os_video_state::get_video_bit_rate()
{
    if (m_stream_file) {
        // Only what is on disk now: this call does not wait for the download.
        const std::string path = to_utf8(m_stream_file->get_path());
        AVFormatContext* container = nullptr;
        int rate = 0;
        if (avformat_open_input(&container, path.c_str(), nullptr, nullptr) == 0) {
            if (avformat_find_stream_info(container, nullptr) >= 0)
                rate = largest_video_bit_rate(container);
            avformat_close_input(&container);
        }
        return rate;
    }
    // m_file and m_path are copied under m_lock. A separate fragment reader does the probe, so
    // m_in_place keeps its position.
    std::shared_ptr<dicom_file> file;
    std::wstring path;
    {
        std::lock_guard guard(m_lock);
        file = m_file.lock();
        path = m_path;
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> listed;
    if (!file || !file->list_fragments(listed))
        return 0;
    fragment_reader reader;
    if (!reader.open(to_utf8(path), listed))
        return 0;
    return probe_bit_rate(reader);
}

// Decides only after the container is open, and returns after ending buffering once the download
// is complete.
void os_video_state::buffer_monitor_main()
{
    while (!m_abort && !m_monitor_stop) {
        if (m_file.expired())
            return;
        // While the container opens the probe reads ahead: nothing to judge.
        if (m_stream_file && m_container_open) {
            std::uint64_t received = 0;
            const bool complete = stream_state(&received, nullptr);
            if (complete) {
                end_buffering();
                return;
            }
            // Where demultiplexing has got to: the last packet's place once
            // packets flow (the demuxer reads ahead while it probes), else
            // the reader's file position.
            const std::int64_t demuxed = m_demux_position;
            // A negative m_demux_position means no packet yet, so the read position is used; both
            // are clamped at 0.
            const auto position =
                static_cast<std::uint64_t>(std::max<std::int64_t>(0, demuxed >= 0 ? demuxed : m_read_position.load()));
            const std::uint64_t ahead = received > position ? received - position : 0;
            const std::uint64_t high = m_high_mark;
            const std::uint64_t low = m_low_mark;
            if (ahead < low) {
                {
                    std::lock_guard guard(m_buffering_lock);
                    m_buffering = 1;
                    m_fill = 0.0;
                }
                // The pause task is posted on every pass while below the low mark, not only on
                // entry.
                post_buffering(true);
            } else if (ahead > high) {
                end_buffering();
            } else {
                // Example: low 1000000, high 3000000 and ahead 2000000 give a fill of 0.5; equal
                // marks give 1.0.
                const double fill = high > low ? static_cast<double>(ahead - low) / static_cast<double>(high - low) : 1.0;
                std::lock_guard guard(m_buffering_lock);
                m_fill = std::clamp(fill, 0.0, 1.0);
            }
        }
        for (int n = 0; n < monitor_step_ms / input_wait_step_ms && !m_abort && !m_monitor_stop; ++n)
            std::this_thread::sleep_for(std::chrono::milliseconds(input_wait_step_ms));
    }
}

// Posts the play task only on a change out of buffering, so repeated calls are quiet.
void os_video_state::end_buffering()
{
    bool was = false;
    {
        std::lock_guard guard(m_buffering_lock);
        was = m_buffering != 0;
        m_buffering = 0;
        m_fill = 1.0;
    }
    if (was)
        post_buffering(false);
}

void os_video_state::post_buffering(bool started)
{
    // Without a task target or an application the change is not posted.
    if (!m_task_target || !m_application)
        return;
    m_application->post_task(&buffering_task, m_task_target, nullptr, started ? 1 : 0, 0);
}

} // namespace vemi::graphics::video
