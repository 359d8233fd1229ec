#pragma once

#include "core/object.h"
#include "core/runtime/operation_result.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vemi {

class connection_response_base;
class dicom_file;
struct log_info;
template <typename Char>
class property_map_base;
class transfer_frame;
class transfer_image;
class transfer_stream_file;

// The engine of a transfer, shared by the sending and the receiving end: it
// holds the images (whole, frame by frame or in stream pieces), takes them one
// at a time (a turn), prepares each for the receiver in the asked output
// format, hands it over as one response carrying a file, counts the outcome
// and ends with one final response.  Subclasses supply the session checks,
// the list of items, the requests to the source and the delivery of the
// responses through the virtual operations.
//
// Every field is guarded by the process's recursive lock, which is released
// for the slow steps (preparing, writing files, store_item, send_response);
// the busy flag keeps two turns from handing over at once.
class transfer_process : public base
{
public:
    explicit transfer_process(std::shared_ptr<application> app);
    ~transfer_process() override;
    transfer_process(const transfer_process&) = delete;
    transfer_process& operator=(const transfer_process&) = delete;

    virtual void cancel() {}
    // With no error yet: an empty source fails (1, 1, "Missing source
    // information"), else prepare_side(0).
    virtual void check_source(operation_result& result);
    // With no error yet and a target source: prepare_side(1).
    virtual void check_target(operation_result& result);
    virtual void prepare_side(int /*side*/, operation_result& /*result*/) {}
    virtual int is_source_session_open() { return 0; }
    virtual int is_target_session_open() { return 0; }
    virtual int can_forward_to_source() { return 1; }
    // The base ends the transfer with 502 (side 0) or 504 (side 1).
    virtual void open_session(int side);
    // The base refuses: 503 (side 0) or 505 (side 1).
    virtual void continue_after_session(int side, int value);
    virtual void forward_to_source() {}
    virtual void prepare_images() {}
    virtual void request_images() {}
    // The base: 104 when the result holds no error.
    virtual void transfer_within_partition(int side, operation_result& result);
    virtual void cancel_source() {}
    // A new file path for a converted item, or empty with the result set (the
    // base: 530, "Failed to create a temporary file.").
    virtual std::wstring get_temporary_file_path(operation_result& result);
    virtual void send_response(const std::shared_ptr<connection_response_base>& /*response*/) {}
    // Stores a prepared item at the target; the base reports 104.
    virtual void store_item(const std::shared_ptr<transfer_image>& image, const std::shared_ptr<transfer_frame>& frame);
    // "indexes": 4 to 3999 bytes of int32 image indexes to hand over first.
    virtual void set_priority(const property_map_base<wchar_t>& parameters);
    // Whether the receiver takes the file over (answer) and out_value; the
    // base answers 0 and sets 0.
    virtual bool prepare_file(const std::wstring& path, const std::wstring& format, int& out_value);

    // Starts the transfer.
    void run();
    // One response of the source (on its worker thread).
    void receive_image(const std::shared_ptr<connection_response_base>& response);
    // The answer to open_session: an error ends the transfer, otherwise
    // continue_after_session(side, value).
    void session_result(int side, int value, const operation_result& result);
    void continue_sequence(int side, const operation_result& result);
    // The next turn, once the receiver handled the last response.
    void process_pending();
    // The outcome of one item handed to store_item.
    void report_image_result(const operation_result& result);
    void set_origin(const std::wstring& id, const std::wstring& name);
    void get_origin(std::wstring& id, std::wstring& name) const;
    // Sends the final response (once).
    void finish();

    // The result of the whole transfer (after finish).
    operation_result get_result() const;
    bool is_finished() const;

    // Request fields, set before run.
    std::wstring owner, target_owner;
    std::wstring source;
    std::int64_t source_seq = -1;
    std::wstring source_session_id, target_session_id;
    std::wstring target_source;
    std::int64_t target_source_seq = -1;
    std::int64_t target_partition_value = -1;
    std::wstring patient_id, study_uid, series_uid, sop_instance_uid;
    std::int64_t patient_seq = -1, study_seq = -1, series_seq = -1, image_seq = -1;
    std::wstring output_format;
    std::wstring mpeg_output_format;
    std::int32_t minimum_resolution = 64;
    bool frame_by_frame = false;
    bool include_properties = false;
    bool logging = false;

    // The prepared form of the current item.
    struct prepared_item
    {
        std::shared_ptr<transfer_image> image;
        std::shared_ptr<transfer_frame> frame;
        std::shared_ptr<transfer_stream_file> stream;
    };
    // Prepares the current item for the receiver (no lock needed: the item is
    // the current one and only this turn touches it).  Failures become the
    // prepared item's result.
    prepared_item prepare_item(const std::shared_ptr<transfer_image>& image,
                               const std::shared_ptr<transfer_frame>& frame,
                               const std::shared_ptr<transfer_stream_file>& stream);

protected:
    // Replaces the items by a prepared list (the sending side): all items
    // known, the source result, received counts from the items' states; then
    // the next turn.  `series_properties` may be empty.
    void set_prepared_items(std::vector<std::shared_ptr<transfer_image>> items, const operation_result& result,
                            const std::wstring& series_properties);
    // Cancel: every image not sent nor partly sent counts as failed and the
    // result becomes state 4.
    void cancel_remaining();
    // The application's temporary folder (files made there are owned).
    std::wstring temporary_folder() const;

    mutable std::recursive_mutex m_lock;

private:
    struct choice;
    void schedule();
    bool choose(choice& chosen);
    bool is_ready(const std::shared_ptr<transfer_image>& image, choice& chosen);
    void split_into_frames(choice& chosen);
    void register_item(int index, int frame_index, int frame_count, bool pieces, std::uint32_t remaining,
                       const operation_result& result, const std::wstring& path, const std::wstring& format,
                       bool& took_file);
    void count_received(const transfer_image& image);
    void mark_done();
    void send_item(const prepared_item& item);
    // A response with the counts of the transfer and `result`'s code and
    // message.
    std::shared_ptr<connection_response_base> counted_response(int status, const operation_result& result) const;
    void end_with(const operation_result& result);
    int handed_over() const { return m_sent + m_failed + m_partly_sent; }

    std::wstring convert_frame(const std::shared_ptr<dicom_file>& file, int frame_index, std::wstring& out_format,
                               operation_result& result);
    std::wstring rewrite_transfer_syntax(const std::shared_ptr<dicom_file>& file, operation_result& result);
    std::wstring new_file_path(operation_result& result);
    std::shared_ptr<dicom_file> load_dicom(const std::wstring& path, bool header_only);
    void prepare_streamed(transfer_image& image);

    std::wstring m_series_properties_file;
    bool m_owns_series_properties = false;
    bool m_properties_sent = false;
    std::vector<std::shared_ptr<transfer_image>> m_items;
    bool m_all_known = false;
    operation_result m_source_result;
    std::int32_t m_expected_total = -1;
    std::int32_t m_expected_remaining = -1;
    std::int32_t m_received_ok = 0, m_received_failed = 0, m_received_partly = 0;
    std::int32_t m_total_to_send = -1;
    std::int32_t m_sent = 0, m_failed = 0, m_partly_sent = 0;
    std::vector<std::int32_t> m_priority{0};
    operation_result m_result;
    bool m_stop_connection = false, m_stop_session = false;
    std::shared_ptr<log_info> m_log;
    bool m_busy = false;
    bool m_relay = false;
    bool m_finished = false;
    prepared_item m_current;
    prepared_item m_prepared;
    std::list<std::shared_ptr<connection_response_base>> m_pending;
    bool m_delivering = false;

    mutable std::recursive_mutex m_origin_lock;
    std::wstring m_origin_id, m_origin_name;

    friend class transfer_process_test_access;
};

} // namespace vemi
