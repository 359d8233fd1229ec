#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vemi::db {

class dicom_printer_base;

// What is wrong with a DICOM printer's entries, in the order they are
// checked.
enum class dicom_printer_fault
{
    none,
    name_missing,
    name_taken,  // another printer (another id) has exactly this name
    ae_missing,
    ae_too_long, // above 16 characters
    host,        // not a dotted quad of groups 0 to 255
    port,        // not only digits, or above 65535
    min_density, // likewise
    max_density,
};

// The entries of a printer as typed or read from the settings.
struct dicom_printer_entries
{
    std::wstring id;
    std::wstring name;
    std::wstring called_ae_title;
    std::wstring host;
    std::wstring port;
    std::wstring min_density;
    std::wstring max_density;
};

// A port or density text: digits only, 0 to 65535 (a long digit string is
// refused, never wrapped).
bool parse_printer_number(std::wstring_view text, std::uint16_t& out);

// The first fault of `entries`; the names are compared with `others`
// (may be null), skipping the printers with the same id.
dicom_printer_fault check_dicom_printer(const dicom_printer_entries& entries,
                                        const std::vector<std::shared_ptr<dicom_printer_base>>* others);

// The entries of a stored printer (port as "%u").
dicom_printer_entries entries_of(const dicom_printer_base& printer);

} // namespace vemi::db
