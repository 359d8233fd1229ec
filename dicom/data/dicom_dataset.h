#pragma once

// The DICOM data set, its sequence items and the element operations both
// offer.  Tags are 32-bit values (group in the high 16 bits, element in the
// low 16 bits); value representations are two upper-case letters compared
// exactly.  Operations report by result, never by exception; outputs stay
// unchanged on failure.  Text operations take UTF-8; each has a wide front
// end with the suffix _w.

#include "core/object.h"
#include "dicom/text/dicom_charset_conversion.h"
#include "dicom/text/dicom_date_time_parse.h"
#include "dicom/data/image_region.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class DcmItem;
class DcmObject;

namespace vemi::core {
class date_time;
}

namespace vemi {

class dicom_sequence_item;
class dicom_file; // dicom/data/dicom_file.h

// The element operations shared by data sets, files and sequence items.
// Thread-safe: each object serialises them with its own recursive mutex (an
// item with its root owner's).
class dicom_elements
{
public:
    virtual ~dicom_elements();

    // Decodes the value with `charset_value` (the data set's (0008,0005),
    // read by the caller; empty means the default repertoire).  The list
    // argument of the wide form is not used.
    virtual bool get_string_w(std::wstring& out, std::uint32_t tag, std::wstring_view vr,
                              std::wstring_view charset_value, dicom_charset_info_list* unused = nullptr) = 0;
    virtual bool get_string_utf8(std::string& out, std::uint32_t tag, std::string_view vr,
                                 std::string_view charset_value, dicom_charset_info_list* used = nullptr) = 0;
    // All values joined by backslashes for the string-array VRs, the first
    // value for any other VR text.  Top level only.
    virtual bool get_raw_string(std::string& out, std::uint32_t tag, std::string_view vr) = 0;
    virtual bool get_uint16(std::uint32_t tag, std::uint16_t& out) = 0;
    virtual bool get_date(std::uint32_t tag, core::date_time& out) = 0;
    // Each output may be null.
    virtual bool get_time(std::uint32_t tag, std::int32_t* hours, std::int32_t* minutes, std::int32_t* seconds,
                          std::int32_t* microseconds) = 0;
    virtual bool get_date_range(std::uint32_t tag, core::date_time& from, core::date_time& to) = 0;
    virtual bool get_time_range(std::uint32_t tag, dicom_time_value& from, dicom_time_value& to) = 0;
    // The element's value after a pass through the toolkit's encoder and
    // decoder in the transfer syntax (empty: the one the data was read in).
    // `bytes` receives a new array of `count` bytes (null when 0).
    virtual bool get_element_bytes_w(std::uint32_t tag, std::wstring_view vr, std::int32_t& count,
                                     std::unique_ptr<std::uint8_t[]>& bytes, std::wstring_view transfer_syntax) = 0;
    virtual bool get_element_bytes(std::uint32_t tag, std::string_view vr, std::int32_t& count,
                                   std::unique_ptr<std::uint8_t[]>& bytes, std::string_view transfer_syntax) = 0;
    // The first item of the sequence `tag`; with `create` 1 the sequence and
    // the item are made when missing.  Empty when none.
    virtual std::shared_ptr<dicom_sequence_item> get_sequence_item(std::uint32_t tag, int create) = 0;

    // Store a text with the character-set rules: 0, 600 (text outside the
    // default repertoire where it must be in it) or 602 (store refused).
    // `charset_id` names the set chosen by the caller ("LATIN1", ...); the
    // last argument is not used.
    virtual int set_string_w(std::uint32_t tag, std::wstring_view vr, std::wstring_view value,
                             std::wstring_view charset_id, int unused = 0) = 0;
    virtual int set_string(std::uint32_t tag, std::string_view vr, std::string_view value,
                           std::wstring_view charset_id, int unused = 0) = 0;
    // With `create` 0 the value is stored only over an existing element of
    // this object's own level.
    virtual bool set_raw_string(std::uint32_t tag, std::string_view vr, std::string_view value, int create) = 0;
    virtual bool set_uint16(std::uint32_t tag, std::uint16_t value, int create) = 0;
    // An unset date is refused (false, nothing stored).
    virtual bool set_date(std::uint32_t tag, const core::date_time& value, int create) = 0;
    // Hours 0..23, minutes and seconds 0..59, microseconds 0..999999; other
    // values are refused (false, nothing stored).
    virtual bool set_time(std::uint32_t tag, std::int32_t hours, std::int32_t minutes, std::int32_t seconds,
                          std::int32_t microseconds, int create) = 0;
    // Bytes in the machine's byte order for numeric VRs, text for text VRs.
    // The text argument is not used.
    virtual bool set_value_w(std::uint32_t tag, std::wstring_view vr, std::int32_t count, const std::uint8_t* bytes,
                             std::wstring_view unused, int create) = 0;
    virtual bool set_value(std::uint32_t tag, std::string_view vr, std::int32_t count, const std::uint8_t* bytes,
                           std::string_view unused, int create) = 0;
    virtual bool delete_element(std::uint32_t tag) = 0;
    // Removes (7FE0,0010) from the top level; pixel data in sequences stays.
    virtual bool remove_pixel_data() = 0;
};

// A DICOM data set; files derive from it.  Made by the manager's
// create_dataset; owns its toolkit data set.
class dicom_dataset : public base, public dicom_elements, public std::enable_shared_from_this<dicom_dataset>
{
public:
    using base::base;
    ~dicom_dataset() override;

    // Bracket a series of buffer reads or writes.
    virtual void begin_transfer() = 0;
    virtual void end_transfer() = 0;
    // Status 0 finished, 1 more input or room needed, 2 error.  The last
    // arguments are the toolkit's group-length, encoding-type and padding
    // enumerations and its maximum read length, passed on unchanged.
    virtual std::int32_t read_from_buffer(const std::uint8_t* bytes, std::int32_t count,
                                          std::string_view transfer_syntax, std::int32_t& consumed,
                                          std::int32_t group_length_encoding, std::int32_t max_read_length) = 0;
    virtual std::int32_t write_to_buffer(std::uint8_t* buffer, std::int32_t capacity,
                                         std::string_view transfer_syntax, std::int32_t& written,
                                         std::int32_t encoding_type, std::int32_t group_length_encoding,
                                         std::int32_t padding_encoding) = 0;

    // The toolkit object, without locking: whoever uses it serialises its
    // own access and keeps this object alive.
    virtual DcmObject* get_toolkit_dataset() = 0;

    // Appends the calibration records of the image (pixel spacing, ultrasound
    // regions, imager pixel spacing, aspect ratio) to `regions`.  The
    // records cover an image of `columns` x `rows` pixels; -1 takes the data
    // set's own Columns and Rows (256 when absent).  The data set is only
    // read.
    virtual void get_image_geometry(std::list<std::shared_ptr<image_region>>& regions, std::int32_t columns = -1,
                                    std::int32_t rows = -1) = 0;

    // For the layer's own objects: the recursive mutex that serialises this
    // object (sequence items take their owner's) and the toolkit item that
    // holds the elements into which items are taken.
    virtual std::recursive_mutex& get_mutex() = 0;
    virtual DcmItem* get_item_root() = 0;
};

// One item of a sequence inside a data set or file.  It never owns its data
// nor keeps its owner alive: callers keep the data set or file while they use
// its items.  Every operation fails (false, 602, empty) once the owner is gone
// or the item is no longer part of the owner's tree (its sequence deleted or
// replaced).
class dicom_sequence_item : public base,
                            public dicom_elements,
                            public std::enable_shared_from_this<dicom_sequence_item>
{
public:
    using base::base;
    ~dicom_sequence_item() override;

    virtual std::shared_ptr<dicom_dataset> get_dataset() = 0;
    virtual std::shared_ptr<dicom_file> get_file() = 0;
    virtual std::shared_ptr<dicom_sequence_item> get_parent() = 0;
    // The toolkit item, without locking; may dangle once the item is no
    // longer part of its owner's tree.
    virtual DcmItem* get_toolkit_item() = 0;
};

} // namespace vemi
