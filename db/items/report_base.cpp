/*
 * Lays out the report and report template records as field tables for grouped_record, specialises
 * record_groups for both, and instantiates grouped_record for them. Unlike the entity records,
 * several int32 fields here use a narrower encoding on the blob.
 */
#include "db/items/report_base.h"

#include "db/items/record_fields.h"

namespace vemi::db {

namespace {

using detail::encoding;
using report_field = detail::field<report_base>;
using template_field = detail::field<report_template_base>;

// status takes one byte and comes back sign-extended, so values from -128 to 127 survive the round
// trip, -1 included.
const report_field report_2[] = {{&report_base::status, encoding::signed_byte}};
const report_field report_4[] = {&report_base::text_1, &report_base::text_2};
const report_field report_8[] = {&report_base::text_3, &report_base::text_4};
const report_field report_10[] = {&report_base::patient_id, &report_base::patient_sequence};
const report_field report_20[] = {&report_base::number_1, &report_base::text_5};
const report_field report_40[] = {&report_base::study_uid, &report_base::study_sequence};
const report_field report_80[] = {&report_base::time_stamp_1, &report_base::time_stamp_2,
                                  &report_base::time_stamp_3};
const report_field report_100[] = {&report_base::time_stamp_4, &report_base::text_6, &report_base::text_7,
                                   &report_base::text_8};
const report_field report_200[] = {&report_base::number_2};
// Report groups are written in bit order, and no entry carries 0x01.
const detail::field_group<report_base> report_groups[] = {
    {0x02, report_2},  {0x04, report_4},   {0x08, report_8},   {0x10, report_10},  {0x20, report_20},
    {0x40, report_40}, {0x80, report_80}, {0x100, report_100}, {0x200, report_200},
};

const template_field template_2[] = {&report_template_base::text_1};
const template_field template_8[] = {&report_template_base::text_2};
// Both one-byte flags hold 0 or 1, so any non-zero flag reads back as 1.
const template_field template_10[] = {{&report_template_base::flag_1, encoding::flag_byte}};
const template_field template_20[] = {&report_template_base::text_3};
const template_field template_40[] = {{&report_template_base::flag_2, encoding::flag_byte}};
// Written last although its bit is 0x04, as an int32 holding 0 or 1.
const template_field template_4[] = {{&report_template_base::flag_3, encoding::flag_int32}};
const detail::field_group<report_template_base> template_groups[] = {
    {0x02, template_2}, {0x08, template_8}, {0x10, template_10},
    {0x20, template_20}, {0x40, template_40}, {0x04, template_4},
};

} // namespace

template <>
std::span<const detail::field_group<report_base>> detail::record_groups<report_base>()
{
    return report_groups;
}

template <>
std::span<const detail::field_group<report_template_base>> detail::record_groups<report_template_base>()
{
    return template_groups;
}

// Placed after the record_groups specialisations, which the instantiated members call.
template class grouped_record<report_base, item_kind::report>;
template class grouped_record<report_template_base, item_kind::report_template>;

} // namespace vemi::db
