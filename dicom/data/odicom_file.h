#pragma once

#include "dicom/data/dataset_buffer_io.h"
#include "dicom/data/dicom_file.h"
#include "dicom/data/odicom_elements.h"

#include <memory>
#include <mutex>
#include <string>

class DcmFileFormat;
class DcmPixelSequence;

namespace vemi {

// The DICOM file over one owned toolkit file format.  Thread-safe: every
// operation takes m_mutex, which guards every member below, except the
// element walk (its callers hold lock()); open_stream_file holds it only to
// copy the stream path.
class odicom_file : public odicom_elements<odicom_file, dicom_file>
{
public:
    explicit odicom_file(std::shared_ptr<application> app);
    ~odicom_file() override;

    // Element access, routed to the meta header for group 0x0002.
    bool get_raw_string(std::string& out, std::uint32_t tag, std::string_view vr) override;
    bool get_uint16(std::uint32_t tag, std::uint16_t& out) override;
    bool get_date(std::uint32_t tag, core::date_time& out) override;
    bool get_time(std::uint32_t tag, std::int32_t* hours, std::int32_t* minutes, std::int32_t* seconds,
                  std::int32_t* microseconds) override;
    bool get_element_bytes(std::uint32_t tag, std::string_view vr, std::int32_t& count,
                           std::unique_ptr<std::uint8_t[]>& bytes, std::string_view transfer_syntax) override;
    bool set_raw_string(std::uint32_t tag, std::string_view vr, std::string_view value, int create) override;
    bool set_value(std::uint32_t tag, std::string_view vr, std::int32_t count, const std::uint8_t* bytes,
                   std::string_view unused, int create) override;
    bool delete_element(std::uint32_t tag) override;
    bool remove_pixel_data() override;
    bool set_pixel_data(const dicom_pixel_data_info& info) override;

    void begin_transfer() override;
    void end_transfer() override;
    std::int32_t read_from_buffer(const std::uint8_t* bytes, std::int32_t count, std::string_view transfer_syntax,
                                  std::int32_t& consumed, std::int32_t group_length_encoding,
                                  std::int32_t max_read_length) override;
    std::int32_t write_to_buffer(std::uint8_t* buffer, std::int32_t capacity, std::string_view transfer_syntax,
                                 std::int32_t& written, std::int32_t encoding_type,
                                 std::int32_t group_length_encoding, std::int32_t padding_encoding) override;
    DcmObject* get_toolkit_dataset() override;
    void get_image_geometry(std::list<std::shared_ptr<image_region>>& regions, std::int32_t columns = -1,
                            std::int32_t rows = -1) override;
    std::recursive_mutex& get_mutex() override { return m_mutex; }
    DcmItem* get_item_root() override;

    bool load(const std::wstring& path, std::int32_t retry_period_ms, std::int32_t wait_time_ms) override;
    bool load_header(const std::wstring& path) override;
    bool load_header_from(int descriptor, const std::wstring& path,
                          const std::atomic<bool>* abandon = nullptr) override;
    bool is_loaded() override;
    void reset() override;
    bool save(const std::wstring& path, const std::wstring& transfer_syntax, std::int32_t quality,
              int adopt) override;
    bool save_in_place(const std::wstring& path, const std::wstring& transfer_syntax, std::int32_t quality) override;
    bool change_transfer_syntax(const std::wstring& path, const std::wstring& transfer_syntax, int adopt) override;
    bool save_video_stream(const std::wstring& path) override;
    bool has_pixel_data() override;
    bool has_pixel_element() override;
    bool get_element_string(std::string& out, std::uint32_t tag, std::string_view vr) override;
    std::int32_t is_temporary() override;
    std::int32_t set_temporary(std::int32_t value) override;
    std::wstring get_path() override;

    dicom_element_handle next_child(dicom_element_handle parent, dicom_element_handle previous, std::uint32_t* tag,
                                    std::wstring* vr) override;
    dicom_element_handle next_element(int container, dicom_element_handle previous, std::uint32_t* tag,
                                      std::wstring* vr, std::uint32_t* vm) override;
    bool get_element_text_w(std::wstring& out, dicom_element_handle element,
                            std::wstring_view charset_value) override;
    bool get_element_text_utf8(std::string& out, dicom_element_handle element,
                               std::string_view charset_value) override;
    bool get_short_element_text(std::string& out, dicom_element_handle element) override;

    void lock() override;
    void unlock() override;

    bool locate_pixel_data(std::uint64_t* first, std::uint64_t* end) override;
    bool list_fragments(std::vector<std::pair<std::uint64_t, std::uint64_t>>& out) override;
    bool begin_stream() override;
    bool end_stream(const operation_result& result) override;
    bool write_stream(const std::uint8_t* data, std::uint32_t length, std::uint64_t total) override;
    bool is_streaming() override;
    bool is_stream_complete() override;
    std::uint64_t get_stream_bytes() override;
    std::uint64_t get_stream_total() override;
    std::int32_t get_stream_bitrate() override;
    std::int32_t set_stream_bitrate(std::int32_t value) override;
    std::shared_ptr<file> open_stream_file() override;
    operation_result get_stream_result() override;

    bool get_tag_name_w(std::uint32_t tag, std::wstring& out) override;
    bool get_tag_name(std::uint32_t tag, std::string& out) override;
    bool list_referenced_files(const std::wstring& folder, std::list<std::wstring>& out) override;

    std::int32_t has_video_picture() override;
    std::shared_ptr<platform::bitmap> set_video_picture(std::shared_ptr<platform::bitmap> picture,
                                                        int share) override;
    std::shared_ptr<platform::bitmap> get_video_picture() override;
    std::shared_ptr<platform::bitmap> peek_video_picture() override;

    // For odicom_elements: the data set.
    element_target acquire();
    std::shared_ptr<dicom_dataset> charset_owner();
    std::shared_ptr<dicom_sequence_item> make_child(DcmItem* item, std::uint32_t tag);

private:
    // The meta header for group 0x0002, the data set otherwise.
    element_target acquire_for(std::uint32_t tag);
    // Deletes the file at m_path when it is flagged temporary and is a
    // regular file inside the application's temporary folder.
    void delete_if_temporary();
    // Puts a new, empty file format in place of the current one.
    void renew_content();
    // Reads the regular file open on `descriptor` (kept open by the caller)
    // as the file at `path`; a scan's read checks the first bytes and stops
    // after header_byte_limit bytes, or when `abandon` is set.
    // `cut_short_too`: a file refused as a whole is read once more as one
    // whose pixel data is cut short (see cut_short_file.h).
    enum class load_outcome { loaded, failed, refused /* the toolkit threw */ };
    load_outcome load_from(int descriptor, const std::wstring& path, bool header_only, bool from_scan,
                           bool cut_short_too, const std::atomic<bool>* abandon = nullptr);
    bool load_content(const std::wstring& path, std::int32_t retry_period_ms, std::int32_t wait_time_ms,
                      bool header_only);
    // Re-encodes the data set in `syntax` (a toolkit value).  On failure the
    // content is unchanged.
    bool reread_in_transfer_syntax(std::int32_t syntax);
    bool set_pixel_data_unguarded(const dicom_pixel_data_info& info);
    bool write_pixel_data(const dicom_pixel_data_info& info);
    // save() without the exception guard; the caller holds m_mutex.  With
    // `in_place` the content itself is encoded (save_in_place).
    bool save_unguarded(const std::wstring& path, const std::wstring& transfer_syntax, std::int32_t quality,
                        int adopt, bool in_place);

    std::recursive_mutex m_mutex;
    std::unique_ptr<DcmFileFormat> m_file_format;
    std::int32_t m_loaded = 0;
    std::wstring m_path;
    std::int32_t m_temporary = 0;
    std::int32_t m_video_picture_set = 0;
    std::shared_ptr<platform::bitmap> m_video_picture;
    std::shared_ptr<file> m_stream_writer;
    std::wstring m_stream_path;
    operation_result m_stream_result{5, 0, {}};
    std::uint64_t m_stream_bytes = 0;
    std::uint64_t m_stream_total = 0;
    std::int32_t m_stream_bitrate = 0;
    transfer_syntax_cache m_read_syntax;
    transfer_syntax_cache m_write_syntax;
};

// A new, empty file (the manager's create_file).
std::shared_ptr<dicom_file> make_dicom_file(std::shared_ptr<application> app);

} // namespace vemi
