/*
 * Runs one image transfer from a source to a client or to a target source. run checks both sides
 * and opens sessions, then either relays the source's responses unchanged or requests images;
 * receive_image files each image, frame or stream piece into m_items, and schedule takes one ready
 * item per turn (m_busy), prepares it, then sends or stores it. process_pending ends a turn and
 * starts the next, and finish sets and sends the final result once. Items, counters and flags are
 * shared under m_lock, the origin under its own lock; the base side operations fail the transfer.
 */
#include "sources/transfer_process.h"

#include "core/application.h"
#include "core/runtime/file_utils.h"
#include "core/runtime/logger.h"
#include "core/runtime/status_codes.h"
#include "core/values/binary_property_value.h"
#include "core/values/file_transfer_base.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "sources/connection_response_base.h"
#include "sources/transfer_items.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace vemi {

namespace {

// Upper bounds for the image index and frame count a response may give; register_item drops an
// item beyond either, which also bounds how far m_items grows.
constexpr int max_image_index = 100000;
constexpr int max_frame_count = 100000;

// True when the format's first three characters are "dcm"; a shorter or empty format gives false.
bool starts_with_dcm(const std::wstring& format)
{
    return format.compare(0, 3, L"dcm") == 0;
}

} // namespace

// The item a turn takes: the image and, when a frame or stream piece goes
// out, that one.
struct transfer_process::choice
{
    std::shared_ptr<transfer_image> image;
    std::shared_ptr<transfer_frame> frame;
    std::shared_ptr<transfer_stream_file> stream;
    // Frame by frame: the image's file must be read for its number of
    // frames before a frame can be chosen (done outside the lock).
    bool count_frames = false;
};

transfer_process::transfer_process(std::shared_ptr<application> app)
    : base(std::move(app)), m_log(log_info::create())
{
    // Log entries of this transfer are tagged with its address in hexadecimal; 32 wide characters
    // hold "0x" and up to sixteen digits.
    wchar_t name[32];
    std::swprintf(name, 32, L"0x%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)));
    m_log->set_text(name);
}

transfer_process::~transfer_process()
{
    // Only a series properties file this process owns and that has a temporary name is deleted;
    // one given by set_prepared_items or passed to the receiver is not owned.
    if (m_owns_series_properties && is_temporary_file_name(m_series_properties_file))
        delete_file(m_series_properties_file);
}

std::wstring transfer_process::temporary_folder() const
{
    // Empty when the application is gone; register_item then records an empty folder for its items
    // and receive_image owns no properties file.
    return get_application() ? get_application()->get_temporary_folder() : std::wstring();
}

// ---- the virtual operations' base behaviour ---------------------------------

void transfer_process::check_source(operation_result& result)
{
    // An earlier failure is kept; a source is required, while the target is checked only when one
    // is named.
    if (result.state != 0)
        return;
    if (source.empty()) {
        result.state = 1;
        result.status = GEN_ERR_PARAM;
        result.message = L"Missing source information";
        return;
    }
    prepare_side(0, result);
}

void transfer_process::check_target(operation_result& result)
{
    if (result.state == 0 && !target_source.empty())
        prepare_side(1, result);
}

void transfer_process::open_session(int side)
{
    // The base cannot open sessions: it ends the transfer at once, with GEN_ERR_INVALID_SESSION
    // for the source side and 504 for the target side.
    end_with({1, side == 0 ? GEN_ERR_INVALID_SESSION : 504, {}});
}

void transfer_process::continue_after_session(int side, int /*value*/)
{
    // Fails through continue_sequence, which ends the transfer on any failure.
    continue_sequence(side, {1, side == 0 ? GEN_ERR_PERMISSION : 505, {}});
}

void transfer_process::transfer_within_partition(int /*side*/, operation_result& result)
{
    // Leaves an earlier failure in place and otherwise reports the operation as unsupported.
    if (result.state == 0) {
        result.state = 1;
        result.status = GEN_ERR_NOSUPPORT;
    }
}

std::wstring transfer_process::get_temporary_file_path(operation_result& result)
{
    // The base has no temporary files: the result always fails and the path is empty.
    result.state = 1;
    result.status = GEN_ERR_FILE_CREATE;
    result.message = L"Failed to create a temporary file.";
    return {};
}

void transfer_process::store_item(const std::shared_ptr<transfer_image>& /*image*/,
                                  const std::shared_ptr<transfer_frame>& /*frame*/)
{
    // Reports a failure for the current item, which report_image_result records, marks done and
    // answers.
    report_image_result({1, GEN_ERR_NOSUPPORT, L"Image transfer not supported."});
}

void transfer_process::set_priority(const property_map_base<wchar_t>& parameters)
{
    int error = 0, missing = 0;
    // Only a present, readable "indexes" value replaces the priority list; anything else keeps the
    // old one.
    auto value = parameters.get_binary_value(L"indexes", error, &missing);
    if (error || missing || !value)
        return;
    const auto& bytes = value->bytes();
    // From 4 to 3999 bytes are taken as 32-bit indexes in the machine's byte order; bytes beyond a
    // multiple of four are dropped, so 10 bytes give two indexes.
    if (bytes.size() < 4 || bytes.size() > 3999)
        return;
    std::vector<std::int32_t> indexes(bytes.size() / 4);
    std::memcpy(indexes.data(), bytes.data(), indexes.size() * 4);
    // choose reads m_priority under this same lock.
    std::lock_guard guard(m_lock);
    m_priority = std::move(indexes);
}

bool transfer_process::prepare_file(const std::wstring& /*path*/, const std::wstring& /*format*/, int& out_value)
{
    // The base prepares nothing, so send_item keeps the item's file ownership and sets no transfer
    // flags.
    out_value = 0;
    return false;
}

// ---- the sequence -------------------------------------------------------------

void transfer_process::run()
{
    operation_result result;
    {
        std::lock_guard guard(m_lock);
        // finish and schedule return early while this is set, so it is cleared before a new run.
        m_finished = false;
    }
    check_source(result);
    check_target(result);
    // A failed check ends the transfer; otherwise sessions are opened source first, then target.
    if (result.state != 0)
        return end_with(result);
    if (!is_source_session_open())
        return open_session(0);
    if (!target_source.empty()) {
        if (!is_target_session_open())
            return open_session(1);
        // When the source can forward to the target itself, receive_image relays every later
        // response unchanged.
        if (can_forward_to_source()) {
            {
                std::lock_guard guard(m_lock);
                m_relay = true;
            }
            return forward_to_source();
        }
    }
    request_images();
}

void transfer_process::session_result(int side, int value, const operation_result& result)
{
    // A session failure ends the transfer; success continues on the side whose session was opened.
    if (result.state != 0)
        return end_with(result);
    continue_after_session(side, value);
}

void transfer_process::continue_sequence(int side, const operation_result& result)
{
    if (result.state != 0)
        return end_with(result);
    // After the source side, the target's session is opened when still needed, else the images are
    // prepared.
    if (side == 0) {
        if (!target_source.empty() && !is_target_session_open())
            open_session(1);
        else
            prepare_images();
        return;
    }
    // After the target side, a partition value of -1 sends the images normally; otherwise only a
    // target with the source's own sequence number is served, through transfer_within_partition.
    if (target_partition_value == -1) {
        if (is_source_session_open())
            request_images();
        else
            prepare_images();
        return;
    }
    if (target_source_seq == source_seq) {
        operation_result r = result;
        transfer_within_partition(side, r);
        // Only a failure ends the transfer here; on success nothing more happens in this call.
        if (r.state != 0)
            end_with(r);
        return;
    }
    end_with({1, GEN_ERR_PERMISSION, L"Sub-partitions can receive only images from the partition it belongs to."});
}

void transfer_process::end_with(const operation_result& result)
{
    {
        std::lock_guard guard(m_lock);
        // finish keeps a failed m_result as it is, so this becomes the final result; a success is
        // still refined from the counters.
        m_result = result;
    }
    finish();
}

void transfer_process::set_prepared_items(std::vector<std::shared_ptr<transfer_image>> items,
                                          const operation_result& result, const std::wstring& series_properties)
{
    {
        std::lock_guard guard(m_lock);
        m_items = std::move(items);
        // All items are known at once: each counts as received, the failed ones separately, and
        // nothing more is expected from the source.
        m_all_known = true;
        m_source_result = result;
        m_source_result.message.clear();
        m_expected_remaining = 0;
        m_received_ok = m_received_failed = m_received_partly = 0;
        for (const auto& item : m_items)
            (item && item->failed() ? m_received_failed : m_received_ok)++;
        // A given series properties file is used but not owned, so the destructor leaves it in
        // place.
        if (!series_properties.empty()) {
            m_series_properties_file = series_properties;
            m_owns_series_properties = false;
        }
    }
    // schedule starts sending the first ready item.
    schedule();
}

void transfer_process::cancel_remaining()
{
    std::lock_guard guard(m_lock);
    // Everything neither sent nor partly sent counts as failed: 10 items with 6 sent and 1 partly
    // sent give 3 failed. finish keeps this state 4 because it is not 0.
    m_failed = static_cast<int>(m_items.size()) - m_sent - m_partly_sent;
    m_result = {4, 0, {}};
}

operation_result transfer_process::get_result() const
{
    std::lock_guard guard(m_lock);
    return m_result;
}

bool transfer_process::is_finished() const
{
    std::lock_guard guard(m_lock);
    return m_finished;
}

void transfer_process::set_origin(const std::wstring& id, const std::wstring& name)
{
    std::lock_guard guard(m_origin_lock);
    // The first call with a non-empty identifier fixes the origin and later ones are ignored; an
    // empty identifier leaves it open.
    if (m_origin_id.empty()) {
        m_origin_id = id;
        m_origin_name = name;
    }
}

void transfer_process::get_origin(std::wstring& id, std::wstring& name) const
{
    std::lock_guard guard(m_origin_lock);
    id = m_origin_id;
    name = m_origin_name;
}

// ---- receiving ------------------------------------------------------------------

void transfer_process::receive_image(const std::shared_ptr<connection_response_base>& response)
{
    if (!response)
        return;
    {
        std::unique_lock guard(m_lock);
        // Relay: responses go out in arrival order, one at a time. m_delivering stays set while
        // one is out, and process_pending sends the next queued one; when older ones wait, this
        // response joins the queue's end and the oldest goes first.
        if (m_relay) {
            std::shared_ptr<connection_response_base> now;
            if (m_delivering || !m_pending.empty()) {
                m_pending.push_back(response);
                if (!m_delivering) {
                    now = m_pending.front();
                    m_pending.pop_front();
                }
            } else {
                now = response;
            }
            if (now)
                m_delivering = true;
            guard.unlock();
            if (now)
                send_response(now);
            return;
        }
    }
    // A non-final response carries one image, frame or stream piece; missing or unreadable fields
    // fall back to no index (-1), a whole image (0 frames) and no frame (-1).
    if (!is_final_status(response->status)) {
        auto& p = response->parameters();
        int error = 0, missing = 0;
        int index = p.get_int(L"image index", error, &missing);
        if (error || missing)
            index = -1;
        error = missing = 0;
        int frame_count = p.get_int(L"frame count", error, &missing);
        if (error || missing)
            frame_count = 0;
        error = missing = 0;
        int frame_index = p.get_int(L"frame index", error, &missing);
        if (error || missing)
            frame_index = -1;
        error = 0;
        const std::wstring origin_id = p.get_string(L"origin id", error);
        error = 0;
        const std::wstring origin_name = p.get_string(L"origin name", error);
        set_origin(origin_id, origin_name);
        error = missing = 0;
        p.get_uchar(L"stream first", error, &missing);
        // Any readable "stream first" value, 0 or 1, marks a stream piece.
        const bool pieces = !error && !missing;
        error = missing = 0;
        std::uint32_t remaining = p.get_uint(L"stream remain", error, &missing);
        if (error || missing)
            remaining = 0;
        file_transfer_base<wchar_t> file, properties;
        int file_error = 0, file_missing = 0, props_error = 0, props_missing = 0;
        p.get_file_transfer(L"file", file, file_error, &file_missing);
        p.get_file_transfer(L"series properties", properties, props_error, &props_missing);
        const bool has_file = !file_error && !file_missing && !file.path.empty();
        const std::wstring folder = temporary_folder();

        bool took_properties = false;
        {
            std::lock_guard guard(m_lock);
            // The first series properties file seen is taken, and it is owned only when it has a
            // temporary name inside the application's temporary folder.
            if (include_properties && m_series_properties_file.empty() && !props_error && !props_missing &&
                !properties.path.empty()) {
                m_series_properties_file = properties.path;
                m_owns_series_properties = is_temporary_file_name(properties.path) && !folder.empty() &&
                                           properties.path.compare(0, folder.size(), folder) == 0;
                took_properties = true;
            }
            // The source's total is its done, failed and remaining counts added, e.g. 3 + 1 + 6 =
            // 10; a negative remaining count makes it unknown (-1).
            if (response->remaining_count >= 0)
                m_expected_total = response->done_count + response->failed_count + response->remaining_count;
            else
                m_expected_total = -1;
        }
        operation_result result{response->error_code != 0 ? 1 : 0, response->error_code, response->message};
        bool took_file = false;
        register_item(index, frame_index, frame_count, pieces, remaining, result, has_file ? file.path : L"",
                      has_file ? file.kind : L"", took_file);
        // A file the item now owns is cleared from the response's parameters, so the response no
        // longer names it; the taken properties file likewise.
        if (took_file) {
            file.path.clear();
            p.set_file_transfer(L"file", file);
        }
        if (took_properties) {
            properties.path.clear();
            p.set_file_transfer(L"series properties", properties);
        }
    } else {
        // A final status means the source has sent everything; its outcome becomes
        // m_source_result, which finish uses.
        std::lock_guard guard(m_lock);
        m_all_known = true;
        m_source_result = {response->status, response->error_code, response->message};
    }
    // Each response may make an item ready; schedule returns at once while a turn runs.
    schedule();
}

// Called with m_lock held. The image counts as received ok, failed or partly, judged by its
// frames, else its pieces, else itself: 3 frames with 1 failed count as partly received. Empty
// frame slots are skipped.
void transfer_process::count_received(const transfer_image& image)
{
    int ok = 0, bad = 0;
    if (!image.frames.empty()) {
        for (const auto& f : image.frames)
            if (f)
                (f->failed() ? bad : ok)++;
    } else if (!image.stream_files.empty()) {
        for (const auto& s : image.stream_files)
            (s->failed() ? bad : ok)++;
    } else {
        (image.failed() ? bad : ok)++;
    }
    if (bad == 0)
        ++m_received_ok;
    else if (ok == 0)
        ++m_received_failed;
    else
        ++m_received_partly;
    // Each received image uses up one expected item, never going below zero.
    if (m_expected_remaining > 0)
        --m_expected_remaining;
}

void transfer_process::register_item(int index, int frame_index, int frame_count, bool pieces,
                                     std::uint32_t remaining, const operation_result& result,
                                     const std::wstring& path, const std::wstring& format, bool& took_file)
{
    took_file = false;
    std::lock_guard guard(m_lock);
    // Out-of-range or inconsistent indexes drop the item; took_file stays false, so the response
    // keeps its file.
    if (index < 0 || index > max_image_index)
        return;
    if (frame_count < 0 || frame_count > max_frame_count)
        return;
    if (frame_count > 0 && (frame_index < 0 || frame_index >= frame_count))
        return;
    // Grown with ten spare slots: index 5 on an empty list gives 16 slots, empty until filled.
    if (static_cast<std::size_t>(index) >= m_items.size())
        m_items.resize(static_cast<std::size_t>(index) + 11);
    // While still negative, the expected remaining count is derived once the total is known: a
    // total of 10 with 4 received gives 6.
    if (m_expected_total >= 0 && m_expected_remaining < 0)
        m_expected_remaining = m_expected_total - (m_received_ok + m_received_failed + m_received_partly);

    const std::wstring folder = temporary_folder();
    // Gives an item the response's outcome and file, which the item then owns; a success without a
    // file becomes an internal error with `missing_text`.
    auto fill = [&](transfer_item& item, const wchar_t* missing_text) {
        item.result = result;
        if (!path.empty()) {
            item.file_path = path;
            item.format = format;
            item.take_file(folder);
            took_file = true;
        } else if (result.state == 0) {
            item.result = {1, GEN_ERR_INTERNAL, missing_text};
        }
    };
    auto& slot = m_items[static_cast<std::size_t>(index)];
    const bool frame_given = frame_count > 0;
    // A first response for this index creates the image: a whole image, or a first stream piece
    // that announces nothing after it, is complete here, while a framed image gets its slots and
    // falls through to take this frame.
    if (!slot) {
        slot = std::make_shared<transfer_image>();
        slot->image_index = index;
        if (!frame_given) {
            if (!pieces) {
                fill(*slot, L"No file path for the received image.");
                count_received(*slot);
            } else {
                auto piece = std::make_shared<transfer_stream_file>();
                fill(*piece, L"No file path for the stream data.");
                piece->remaining = remaining;
                slot->stream_files.push_back(piece);
                if (remaining == 0)
                    count_received(*slot);
            }
            return;
        }
        slot->frame_count = frame_count;
        slot->frames.resize(static_cast<std::size_t>(frame_count));
    }
    auto& image = *slot;
    // An image that began as a stream takes only further pieces; a frame for it is dropped.
    if (!image.stream_files.empty()) {
        if (!pieces || frame_given)
            return;
        auto piece = std::make_shared<transfer_stream_file>();
        fill(*piece, L"No file path for the stream data.");
        piece->remaining = remaining;
        if (remaining == 0)
            count_received(image); // by the pieces it had before this one
        image.stream_files.push_back(piece);
        return;
    }
    // A whole image, a frame index beyond the slots, or a repeated frame is ignored.
    if (image.frames.empty() || !frame_given || frame_index >= static_cast<int>(image.frames.size()))
        return; // a whole image takes nothing more
    auto& frame_slot = image.frames[static_cast<std::size_t>(frame_index)];
    if (frame_slot)
        return;
    frame_slot = std::make_shared<transfer_frame>();
    frame_slot->frame_index = frame_index;
    fill(*frame_slot, L"No file path for the received image.");
    // The image counts as received once every slot holds a frame.
    if (++image.frames_received == image.frame_count)
        count_received(image);
}

// ---- turns ------------------------------------------------------------------------

std::shared_ptr<dicom_file> transfer_process::load_dicom(const std::wstring& path, bool header_only)
{
    // Empty when the application, the DICOM manager or the file is missing, or when loading fails;
    // header_only reads just the header.
    auto app = get_application();
    auto manager = app ? app->get_dicom_manager() : nullptr;
    auto file = manager ? manager->create_file() : nullptr;
    if (!file)
        return nullptr;
    const bool loaded = header_only ? file->load_header(path) : file->load(path, 0, 0);
    return loaded ? file : nullptr;
}

// Called with m_lock held. A failed image is ready at once so that its failure can be reported. A
// framed image is ready at its first pending frame that failed or has a file (its own or the
// image's), a streamed one at its first pending piece that failed or has a file, and a whole image
// once it has a file.
bool transfer_process::is_ready(const std::shared_ptr<transfer_image>& image, choice& chosen)
{
    if (!image || image->done)
        return false;
    chosen = {image, nullptr, nullptr};
    if (image->failed())
        return true;
    if (!image->frames.empty()) {
        for (const auto& f : image->frames)
            if (f && !f->done && (f->failed() || !f->file_path.empty() || !image->file_path.empty())) {
                chosen.frame = f;
                return true;
            }
        return false;
    }
    if (!image->stream_files.empty()) {
        for (const auto& s : image->stream_files)
            if (!s->done && (s->failed() || !s->file_path.empty())) {
                chosen.stream = s;
                return true;
            }
        return false;
    }
    if (image->file_path.empty())
        return false;
    if (!frame_by_frame || !starts_with_dcm(image->format))
        return true;
    // One file per frame: the number of frames decides the slots, read by
    // split_into_frames once the lock is let go.
    chosen.count_frames = true;
    return true;
}

void transfer_process::split_into_frames(choice& chosen)
{
    std::wstring path;
    {
        std::lock_guard guard(m_lock);
        path = chosen.image->file_path;
    }
    // The header is read without the lock: receiving goes on meanwhile, and
    // this turn (m_busy) is the only one that touches the current image.
    const auto file = load_dicom(path, true);
    // The frame count is this tag's value read as IS text; a missing or unparsable value, or one
    // outside 1 to 999999, counts as one frame, while "12" gives twelve slots.
    long frames = 1;
    if (file) {
        std::string text;
        if (file->get_raw_string(text, 0x00280008, "IS")) {
            char* end = nullptr;
            frames = std::strtol(text.c_str(), &end, 10);
            if (end == text.c_str() || frames < 1 || frames > 999999)
                frames = 1;
        }
    }
    std::lock_guard guard(m_lock);
    transfer_image& image = *chosen.image;
    // An unreadable header fails the image, and the turn goes on to report that failure.
    if (!file) {
        image.result = {1, GEN_ERR_INVALID_DCM, L"Invalid DICOM file received from the source."};
        return;
    }
    image.frame_count = static_cast<std::int32_t>(frames);
    image.frames.resize(static_cast<std::size_t>(frames));
    for (long f = 0; f < frames; ++f) {
        auto frame = std::make_shared<transfer_frame>();
        frame->frame_index = static_cast<std::int32_t>(f);
        image.frames[static_cast<std::size_t>(f)] = frame;
    }
    // m_current was set by schedule before the split, so it must point at this first frame too, or
    // mark_done would count the image as a whole.
    chosen.frame = image.frames.front();
    m_current.frame = chosen.frame;
}

bool transfer_process::choose(choice& chosen)
{
    // Called with m_lock held. With "ost" output, images whose first stream piece is pending, or
    // ost images not yet started, come first; then the client's priority indexes; then all images
    // in index order.
    if (output_format == L"ost") {
        for (const auto& image : m_items) {
            if (!image || image->done)
                continue;
            const bool first_piece_pending = !image->stream_files.empty() && !image->stream_files.front()->done;
            const bool ost_first = image->format == L"ost" && (image->failed() || image->stream_position == 0);
            if ((first_piece_pending || ost_first) && is_ready(image, chosen))
                return true;
        }
    }
    for (const std::int32_t index : m_priority)
        if (index >= 0 && static_cast<std::size_t>(index) < m_items.size() &&
            is_ready(m_items[static_cast<std::size_t>(index)], chosen))
            return true;
    for (const auto& image : m_items)
        if (is_ready(image, chosen))
            return true;
    return false;
}

void transfer_process::schedule()
{
    choice chosen;
    {
        std::lock_guard guard(m_lock);
        // Only one turn runs at a time, and nothing starts after the end.
        if (m_busy || m_finished)
            return;
        // On a connection or session stop, the source is cancelled if it may still send, and the
        // transfer ends with 504 for a session or 32 for a connection.
        if (m_stop_connection || m_stop_session) {
            if (!m_all_known)
                cancel_source();
            m_result = {1, m_stop_session ? 504 : 32, {}};
        } else {
            std::size_t count = 0;
            for (const auto& item : m_items)
                if (item)
                    ++count;
            // An item is taken only while fewer items were handed over than exist.
            if (static_cast<std::size_t>(handed_over()) < count && choose(chosen)) {
                // The number left to send is fixed at the first turn: all items less those handed
                // over when all are known, else those received plus those still expected less
                // those handed over; it stays negative when neither is known.
                if (m_total_to_send < 0) {
                    if (m_all_known)
                        m_total_to_send = static_cast<int>(count) - handed_over();
                    else if (m_expected_remaining >= 0)
                        m_total_to_send = m_received_ok + m_received_failed + m_received_partly +
                                          m_expected_remaining - handed_over();
                }
                m_busy = true;
                m_current = {chosen.image, chosen.frame, chosen.stream};
            } else if (static_cast<std::size_t>(handed_over()) < count || !m_all_known) {
                return; // waiting for the source
            } else {
                chosen = {};
            }
        }
    }
    // Nothing left to take: finish ends the transfer with the stop result or the counters'
    // outcome.
    if (!chosen.image) {
        finish();
        return;
    }
    if (chosen.count_frames)
        split_into_frames(chosen);
    // Preparing and sending run without the lock; m_busy keeps other turns out until
    // process_pending.
    prepared_item prepared = prepare_item(chosen.image, chosen.frame, chosen.stream);
    {
        std::lock_guard guard(m_lock);
        m_prepared = prepared;
    }
    // With a target, a failed item is reported, and report_image_result marks it done; any other
    // item is stored.
    if (!target_source.empty()) {
        const operation_result& r = prepared.frame    ? prepared.frame->result
                                    : prepared.stream ? prepared.stream->result
                                                      : prepared.image->result;
        if (prepared.image->failed() || r.state != 0)
            report_image_result(prepared.image->failed() ? prepared.image->result : r);
        else
            store_item(prepared.image, prepared.frame);
        return;
    }
    {
        std::lock_guard guard(m_lock);
        // Without a target, the item is counted before it is sent, so its response's counts
        // already include it.
        mark_done();
    }
    send_item(prepared);
}

// Called with m_lock held, for the current turn's item. A frame or piece adds to frames_sent or
// frames_failed; the image is counted once its last frame is done, or, for a stream, once every
// piece is done and the last announced no more. Four frames, three sent and one failed, count as
// partly sent.
void transfer_process::mark_done()
{
    auto image = m_current.image;
    if (!image || image->done)
        return;
    auto count_image = [&](bool any_ok, bool any_failed) {
        image->done = true;
        if (!any_failed)
            ++m_sent;
        else if (!any_ok)
            ++m_failed;
        else
            ++m_partly_sent;
        if (m_total_to_send > 0)
            --m_total_to_send;
    };
    const auto& prepared_frame = m_prepared.frame;
    const auto& prepared_stream = m_prepared.stream;
    // A failed image is counted as a whole, even when a frame was chosen.
    if (m_current.frame && !image->failed()) {
        auto& frame = *m_current.frame;
        frame.done = true;
        const bool bad = frame.failed() || (prepared_frame && prepared_frame->failed());
        (bad ? image->frames_failed : image->frames_sent)++;
        bool all = true;
        for (const auto& f : image->frames)
            if (!f || !f->done)
                all = false;
        if (all)
            count_image(image->frames_sent > 0, image->frames_failed > 0);
        return;
    }
    if (m_current.stream && !image->failed()) {
        auto& piece = *m_current.stream;
        piece.done = true;
        const bool bad = piece.failed() || (prepared_stream && prepared_stream->failed());
        (bad ? image->frames_failed : image->frames_sent)++;
        bool all = image->stream_files.back()->remaining == 0;
        for (const auto& s : image->stream_files)
            if (!s->done)
                all = false;
        if (all)
            count_image(image->frames_sent > 0, image->frames_failed > 0);
        return;
    }
    const bool bad = image->failed() || (m_prepared.image && m_prepared.image->failed());
    count_image(!bad, bad);
}

std::shared_ptr<connection_response_base> transfer_process::counted_response(int status,
                                                                              const operation_result& result) const
{
    // failed_count includes the partly sent images, and remaining_count is the number left to send
    // (negative while unknown).
    auto response = std::make_shared<connection_response_base>(1);
    std::lock_guard guard(m_lock);
    response->status = status;
    response->error_code = result.status;
    response->message = result.message;
    response->index = 0;
    response->step_count = 1;
    response->done_count = m_sent;
    response->failed_count = m_failed + m_partly_sent;
    response->remaining_count = m_total_to_send;
    return response;
}

void transfer_process::send_item(const prepared_item& item)
{
    // The file comes from the frame, else the stream piece, else the image; a failed image's
    // result overrides the carrier's.
    const transfer_item& carrier = item.frame    ? static_cast<const transfer_item&>(*item.frame)
                                   : item.stream ? static_cast<const transfer_item&>(*item.stream)
                                                 : static_cast<const transfer_item&>(*item.image);
    const operation_result failure = item.image->failed() ? item.image->result : carrier.result;
    auto response = counted_response(response_part, failure);
    std::wstring properties;
    bool first_image = false;
    {
        std::lock_guard guard(m_lock);
        // The series properties file is claimed once, by the first item to reach this point.
        if (!m_properties_sent && !m_series_properties_file.empty()) {
            properties = m_series_properties_file;
            first_image = true;
            m_properties_sent = true;
        }
    }
    auto& p = response->parameters();
    std::wstring origin_id, origin_name;
    get_origin(origin_id, origin_name);
    if (!origin_id.empty()) {
        p.set_string(L"origin id", origin_id);
        p.set_string(L"origin name", origin_name);
    }
    p.set_int(L"image index", item.image->image_index);
    if (item.frame) {
        p.set_int(L"frame count", item.image->frame_count);
        p.set_int(L"frame index", item.frame->frame_index);
    }
    // An "ost" image sent whole reports its stream state: "first" when it starts at 0, and as
    // remaining the distance from position to end, never below zero.
    const bool ost_image = !item.frame && !item.stream && item.image->format == L"ost";
    if (item.stream) {
        p.set_uchar(L"stream first", item.image->stream_files.front() == item.stream ? 1 : 0);
        p.set_uint(L"stream remain", item.stream->remaining);
    } else if (ost_image) {
        p.set_uchar(L"stream first", item.image->stream_start == 0 ? 1 : 0);
        p.set_uint(L"stream remain",
                   static_cast<std::uint32_t>(std::max(0, item.image->stream_end - item.image->stream_position)));
    }
    // A failure sends only the counts and the error, with no files.
    if (failure.state == 0) {
        if (first_image) {
            file_transfer_base<wchar_t> spr;
            spr.path = properties;
            spr.kind = L"spr";
            int out = 0;
            // The flags tell the receiver whether prepare_file prepared the file and what it gave
            // back; a prepared properties file passes to the receiver and is no longer deleted
            // here.
            spr.first_flag = prepare_file(properties, L"spr", out) ? 1 : 0;
            spr.second_flag = out != 0 ? 1 : 0;
            if (spr.first_flag) {
                std::lock_guard guard(m_lock);
                m_owns_series_properties = false;
            }
            p.set_file_transfer(L"series properties", spr);
        }
        file_transfer_base<wchar_t> file;
        file.path = carrier.file_path;
        file.kind = carrier.format;
        if (ost_image) {
            file.first_count = item.image->stream_start;
            file.second_count = item.image->stream_position;
        }
        int out = 0;
        // A prepared file other than "ost" now belongs to the receiver, so the item's destructor
        // no longer deletes it.
        if (prepare_file(file.path, file.kind, out) && file.kind != L"ost") {
            const_cast<transfer_item&>(carrier).release_file();
            file.first_flag = 1;
            file.second_flag = out != 0 ? 1 : 0;
        }
        p.set_file_transfer(L"file", file);
    }
    send_response(response);
}

void transfer_process::report_image_result(const operation_result& result)
{
    if (logging) {
        if (auto app = get_application(); app && app->get_logger()) {
            wchar_t text[96];
            if (result.state == 0)
                std::swprintf(text, 96, L"The transfer of the image has succeeded.");
            else
                std::swprintf(text, 96, L"The transfer of the image has failed (%d %d).", result.state, result.status);
            app->get_logger()->write_wide(&m_log, log_level_info, text);
        }
    }
    prepared_item item;
    {
        std::lock_guard guard(m_lock);
        const int code = result.status;
        // A connection or session failure before anything was handed over stops the whole
        // transfer: the flags make schedule cancel the source and end it. m_busy is cleared here
        // since no response goes out for this item.
        if ((code == GEN_ERR_NETWORK_CONNECTION || code == 32 || code == GEN_ERR_INVALID_SESSION) &&
            handed_over() == 0) {
            if (code == GEN_ERR_INVALID_SESSION)
                m_stop_session = true;
            else
                m_stop_connection = true;
            m_busy = false;
        } else {
            // Otherwise the failure is recorded on the current frame or image before mark_done
            // counts it.
            if (result.state != 0) {
                if (m_current.frame)
                    m_current.frame->result = result;
                else if (m_current.image)
                    m_current.image->result = result;
            }
            mark_done();
            item = m_current;
        }
    }
    // Nothing to answer: schedule then ends the transfer with the stop result.
    if (!item.image) {
        schedule();
        return;
    }
    // The response names the image and carries the updated counts.
    auto response = counted_response(response_part, result);
    response->parameters().set_int(L"image index", item.image->image_index);
    send_response(response);
}

void transfer_process::process_pending()
{
    std::shared_ptr<connection_response_base> next;
    {
        std::lock_guard guard(m_lock);
        // In relay mode the next queued response goes out; an empty queue ends the delivering.
        if (m_relay) {
            if (m_pending.empty()) {
                m_delivering = false;
                return;
            }
            next = m_pending.front();
            m_pending.pop_front();
        } else {
            // Otherwise the turn ends and the next is scheduled, unless the transfer has finished.
            m_busy = false;
            m_current = {};
            m_prepared = {};
            if (m_finished)
                return;
        }
    }
    if (next) {
        send_response(next);
        return;
    }
    schedule();
}

void transfer_process::finish()
{
    operation_result result;
    {
        std::lock_guard guard(m_lock);
        // Runs only once; later calls return at once.
        if (m_finished)
            return;
        // A success is refined in order: the source's error, then an unfinished source
        // (cancelled), then the counters, all failed or some failed; nothing sent and nothing
        // failed stays a success.
        if (m_result.state == 0) {
            if (m_source_result.status != 0) {
                m_result = m_source_result;
            } else if (!m_all_known) {
                m_result = {response_cancelled, 0, {}};
            } else if (m_sent == 0) {
                if (m_failed > 0)
                    m_result = {1, GEN_ERR_ALL_FAILED, {}};
                else if (m_partly_sent > 0)
                    m_result = {3, GEN_ERR_SOME_FAILURE, {}};
            } else if (m_failed > 0 || m_partly_sent > 0) {
                m_result = {3, GEN_ERR_SOME_FAILURE, {}};
            }
        }
        if (logging)
            if (auto app = get_application(); app && app->get_logger())
                app->get_logger()->write_wide(&m_log, m_result.state != 0 ? log_level_error : log_level_success,
                                              L"Transfer is completed");
        m_finished = true;
        result = m_result;
    }
    // The final response carries the result's state as its status and is sent outside the lock.
    send_response(counted_response(result.state, result));
}

} // namespace vemi
