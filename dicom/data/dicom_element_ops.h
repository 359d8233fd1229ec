#pragma once

// Element operations on one toolkit item (a data set or a sequence item),
// shared by the data set, the sequence item and the file.  The caller holds
// the owner's lock and passes a live item.  Internal to the DICOM layer.

#include "dicom/data/image_region.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>

class DcmItem;

namespace vemi::core {
class date_time;
}

namespace vemi::dicom_element_ops {

bool is_string_array_vr(std::string_view vr);
bool is_text_vr(std::string_view vr);

bool get_raw_string(DcmItem& item, std::string& out, std::uint32_t tag, std::string_view vr);
bool get_uint16(DcmItem& item, std::uint32_t tag, std::uint16_t& out);
bool get_date(DcmItem& item, std::uint32_t tag, core::date_time& out);
bool get_time(DcmItem& item, std::uint32_t tag, std::int32_t* hours, std::int32_t* minutes, std::int32_t* seconds,
              std::int32_t* microseconds);
// `transfer_syntax` is a toolkit transfer-syntax value.
bool get_element_bytes(DcmItem& item, std::uint32_t tag, std::string_view vr, std::int32_t& count,
                       std::unique_ptr<std::uint8_t[]>& bytes, std::int32_t transfer_syntax);
// The first item of the sequence; created (with the sequence) when `create` is 1.
DcmItem* find_sequence_item(DcmItem& item, std::uint32_t tag, int create);

bool set_raw_string(DcmItem& item, std::uint32_t tag, std::string_view vr, std::string_view value, int create);
bool set_value(DcmItem& item, std::uint32_t tag, std::string_view vr, std::int32_t count,
               const std::uint8_t* bytes, int create);
void delete_element(DcmItem& item, std::uint32_t tag);
void remove_pixel_data(DcmItem& item);

// With `file_regions`, an ultrasound region also needs its spatial format and
// data type, which it records, and its bounds are the region's own location
// (the rule of files); otherwise the whole image bounds every record.  The
// image is `columns` x `rows` pixels; -1 reads the item's own Columns and
// Rows (256 when absent).
void get_image_geometry(DcmItem& item, std::list<std::shared_ptr<image_region>>& regions,
                        bool file_regions = false, std::int32_t columns = -1, std::int32_t rows = -1);

} // namespace vemi::dicom_element_ops
