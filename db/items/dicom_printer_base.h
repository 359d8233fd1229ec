#pragma once

#include "db/items/grouped_record.h"
#include "db/items/item_base.h"

#include <cstdint>
#include <string>

namespace vemi::db {

// The settings of one DICOM printer (kind 7); the header's id is the
// printer's identifier.  Groups in writing order: 0x01 name; 0x02 calling
// and called AE titles, host (texts) and port (two bytes through the byte
// order); 0x04 the seven film-session and film-box texts; 0x08 the four
// density texts, then their four switch bytes.  Texts are stored as given.
class dicom_printer_base : public grouped_record<dicom_printer_base, item_kind::dicom_printer>
{
public:
    std::wstring name;
    std::wstring calling_ae_title;
    std::wstring called_ae_title;
    std::wstring host = L"127.0.0.1";
    std::uint16_t port = 104;
    std::wstring film_size_id = L"14INX17IN";
    std::wstring film_destination = L"MAGAZINE";
    std::wstring medium_type = L"BLUE FILM";
    std::wstring film_orientation = L"PORTRAIT";
    std::wstring magnification_type = L"BILINEAR";
    std::wstring print_priority = L"MED";
    std::wstring trim = L"NO";
    std::wstring border_density = L"BLACK";
    std::wstring empty_image_density = L"BLACK";
    std::wstring min_density = L"0";
    std::wstring max_density = L"400";
    std::uint8_t use_border_density = 1;
    std::uint8_t use_empty_image_density = 1;
    std::uint8_t use_min_density = 1;
    std::uint8_t use_max_density = 1;
};

extern template class grouped_record<dicom_printer_base, item_kind::dicom_printer>;

} // namespace vemi::db
