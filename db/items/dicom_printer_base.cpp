/*
 * Gives the DICOM printer record its four field groups, keyed by the mask bits 0x01, 0x02, 0x04
 * and 0x08, and instantiates grouped_record for it, so that copying, writing, reading and
 * comparing the record walk these tables.
 */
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
// The four density texts come before their four switch bytes, matching the order in the class
// comment.
const printer_field printer_8[] = {&p::border_density,     &p::empty_image_density,     &p::min_density,
                                   &p::max_density,        &p::use_border_density,      &p::use_empty_image_density,
                                   &p::use_min_density,    &p::use_max_density};
// The order of the groups, and of the members inside each array, is the writing order, so moving
// an entry changes the binary form.
const detail::field_group<p> printer_groups[] = {
    {0x01, printer_1}, {0x02, printer_2}, {0x04, printer_4}, {0x08, printer_8}};

} // namespace

template <>
std::span<const detail::field_group<dicom_printer_base>> detail::record_groups<dicom_printer_base>()
{
    return printer_groups;
}

// The header declares this instantiation extern, so this line is where its code is emitted.
template class grouped_record<dicom_printer_base, item_kind::dicom_printer>;

} // namespace vemi::db
