#include "db/items/dicom_printer_base.h"

#include "db/items/record_fields.h"

namespace vemi::db {

namespace {

using printer_field = detail::field<dicom_printer_base>;
using p = dicom_printer_base;

const printer_field printer_1[] = {&p::name};
const printer_field printer_2[] = {&p::calling_ae_title, &p::called_ae_title, &p::host, &p::port};
const printer_field printer_4[] = {&p::film_size_id,       &p::film_destination, &p::medium_type, &p::film_orientation,
                                   &p::magnification_type, &p::print_priority,   &p::trim};
const printer_field printer_8[] = {&p::border_density,     &p::empty_image_density,     &p::min_density,
                                   &p::max_density,        &p::use_border_density,      &p::use_empty_image_density,
                                   &p::use_min_density,    &p::use_max_density};
const detail::field_group<p> printer_groups[] = {
    {0x01, printer_1}, {0x02, printer_2}, {0x04, printer_4}, {0x08, printer_8}};

} // namespace

std::shared_ptr<dicom_printer_base> dicom_printer_base::create()
{
    return linked(std::make_shared<dicom_printer_base>());
}

dicom_printer_base::dicom_printer_base() : item_base<wchar_t>(item_kind::dicom_printer)
{
}

bool dicom_printer_base::copy_to(const std::shared_ptr<custom_property_value>& target, std::int32_t mode) const
{
    return detail::copy_record<p>(*this, printer_groups, target, mode);
}

void dicom_printer_base::write(core::blob& blob, std::int32_t version) const
{
    detail::write_record<p>(*this, printer_groups, blob, version);
}

bool dicom_printer_base::read(core::blob& blob, std::int32_t version)
{
    return detail::read_record<p>(*this, printer_groups, blob, version);
}

bool dicom_printer_base::same_content(const item_base<wchar_t>& other) const
{
    return detail::same_record<p>(*this, printer_groups, other);
}

item_base<wchar_t>::pointer dicom_printer_base::new_instance() const
{
    return std::make_shared<dicom_printer_base>();
}

} // namespace vemi::db
