#include "db/items/report_base.h"

#include "db/items/record_fields.h"

namespace vemi::db {

namespace {

using detail::encoding;
using report_field = detail::field<report_base>;
using template_field = detail::field<report_template_base>;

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
const detail::field_group<report_base> report_groups[] = {
    {0x02, report_2},  {0x04, report_4},   {0x08, report_8},   {0x10, report_10},  {0x20, report_20},
    {0x40, report_40}, {0x80, report_80}, {0x100, report_100}, {0x200, report_200},
};

const template_field template_2[] = {&report_template_base::text_1};
const template_field template_8[] = {&report_template_base::text_2};
const template_field template_10[] = {{&report_template_base::flag_1, encoding::flag_byte}};
const template_field template_20[] = {&report_template_base::text_3};
const template_field template_40[] = {{&report_template_base::flag_2, encoding::flag_byte}};
const template_field template_4[] = {{&report_template_base::flag_3, encoding::flag_int32}};
const detail::field_group<report_template_base> template_groups[] = {
    {0x02, template_2}, {0x08, template_8}, {0x10, template_10},
    {0x20, template_20}, {0x40, template_40}, {0x04, template_4},
};

} // namespace

std::shared_ptr<report_base> report_base::create()
{
    return linked(std::make_shared<report_base>());
}

report_base::report_base() : item_base<wchar_t>(item_kind::report)
{
}

bool report_base::copy_to(const std::shared_ptr<custom_property_value>& target, std::int32_t mode) const
{
    return detail::copy_record<report_base>(*this, report_groups, target, mode);
}

void report_base::write(core::blob& blob, std::int32_t version) const
{
    detail::write_record<report_base>(*this, report_groups, blob, version);
}

bool report_base::read(core::blob& blob, std::int32_t version)
{
    return detail::read_record<report_base>(*this, report_groups, blob, version);
}

bool report_base::same_content(const item_base<wchar_t>& other) const
{
    return detail::same_record<report_base>(*this, report_groups, other);
}

item_base<wchar_t>::pointer report_base::new_instance() const
{
    return std::make_shared<report_base>();
}

std::shared_ptr<report_template_base> report_template_base::create()
{
    return linked(std::make_shared<report_template_base>());
}

report_template_base::report_template_base() : item_base<wchar_t>(item_kind::report_template)
{
}

bool report_template_base::copy_to(const std::shared_ptr<custom_property_value>& target, std::int32_t mode) const
{
    return detail::copy_record<report_template_base>(*this, template_groups, target, mode);
}

void report_template_base::write(core::blob& blob, std::int32_t version) const
{
    detail::write_record<report_template_base>(*this, template_groups, blob, version);
}

bool report_template_base::read(core::blob& blob, std::int32_t version)
{
    return detail::read_record<report_template_base>(*this, template_groups, blob, version);
}

bool report_template_base::same_content(const item_base<wchar_t>& other) const
{
    return detail::same_record<report_template_base>(*this, template_groups, other);
}

item_base<wchar_t>::pointer report_template_base::new_instance() const
{
    return std::make_shared<report_template_base>();
}

} // namespace vemi::db
