#pragma once

#include "core/values/date_time.h"
#include "db/items/grouped_record.h"
#include "db/items/item_base.h"

#include <cstdint>
#include <string>

namespace vemi::db {

// A report (kind 9): the header's id is the report's identifier and its
// value the sequence number in its source.  Groups in writing order (bit
// 0x01 unused): 0x02 status (one byte, read back sign-extended: 1 complete,
// 2 verified, else reading); 0x04 texts 1 and 2; 0x08 texts 3 and 4; 0x10
// patient id and sequence; 0x20 number 1 and text 5; 0x40 study UID and
// sequence; 0x80 time stamps 1 to 3; 0x100 time stamp 4 and texts 6 to 8;
// 0x200 number 2.
class report_base : public grouped_record<report_base, item_kind::report>
{
public:
    std::int32_t status = -1;
    std::wstring text_1, text_2;
    std::wstring text_3, text_4;
    std::wstring patient_id;
    std::int64_t patient_sequence = -1;
    std::int32_t number_1 = -1;
    std::wstring text_5;
    std::wstring study_uid;
    std::int64_t study_sequence = -1;
    core::date_time time_stamp_1, time_stamp_2, time_stamp_3;
    core::date_time time_stamp_4;
    std::wstring text_6, text_7, text_8;
    std::int32_t number_2 = -1;

    // The fields by what the reports make of them.  The template's id and
    // its 64-bit value travel in the group 0x10 pair.  Kept apart, a pair of
    // accessors a name: each reads as the one field it names.
    std::wstring& creator_name() { return text_1; }
    const std::wstring& creator_name() const { return text_1; }
    std::wstring& creator_institution() { return text_2; }
    const std::wstring& creator_institution() const { return text_2; }
    std::wstring& verifier_name() { return text_3; }
    const std::wstring& verifier_name() const { return text_3; }
    std::wstring& verifier_institution() { return text_4; }
    const std::wstring& verifier_institution() const { return text_4; }
    std::wstring& template_id() { return patient_id; }
    const std::wstring& template_id() const { return patient_id; }
    std::int64_t& template_sequence() { return patient_sequence; }
    std::int64_t template_sequence() const { return patient_sequence; }
    core::date_time& creation_date() { return time_stamp_1; }
    const core::date_time& creation_date() const { return time_stamp_1; }
    core::date_time& modification_date() { return time_stamp_2; }
    const core::date_time& modification_date() const { return time_stamp_2; }
    core::date_time& verification_date() { return time_stamp_3; }
    const core::date_time& verification_date() const { return time_stamp_3; }
    std::int32_t& revision() { return number_2; }
    std::int32_t revision() const { return number_2; }
};

// A report template (kind 8).  Groups in writing order (bit 0x01 unused,
// bit 0x04 last): 0x02 text 1; 0x08 text 2; 0x10 flag 1 (one byte); 0x20
// text 3; 0x40 flag 2 (one byte); 0x04 flag 3 (int32).  Flags are stored as
// 1 when not 0, else 0.
class report_template_base : public grouped_record<report_template_base, item_kind::report_template>
{
public:
    std::wstring text_1;
    std::wstring text_2;
    std::int32_t flag_1 = 1;
    std::wstring text_3;
    std::int32_t flag_2 = 1;
    std::int32_t flag_3 = -1;

    // The fields by what the reports make of them.
    std::wstring& version() { return text_1; }
    const std::wstring& version() const { return text_1; }
    std::int32_t& selectable() { return flag_1; }
    std::int32_t selectable() const { return flag_1; }
    std::wstring& rule() { return text_3; }
    const std::wstring& rule() const { return text_3; }
};

extern template class grouped_record<report_base, item_kind::report>;
extern template class grouped_record<report_template_base, item_kind::report_template>;

} // namespace vemi::db
