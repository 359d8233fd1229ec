/*
 * Checks a DICOM printer's entries as typed and stops at the first fault, in the fixed order name,
 * uniqueness, called AE title, host, port and densities. It also turns a stored printer back into
 * such entries, so the same check can be run on saved settings.
 */
#include "db/items/dicom_printer_check.h"

#include "core/text/text_utils.h"
#include "db/items/dicom_printer_base.h"

namespace vemi::db {

bool parse_printer_number(std::wstring_view text, std::uint16_t& out)
{
    if (!is_port_number(text))
        return false;
    // Digits are accumulated in 32 bits, e.g. "104" gives (1*10+0)*10+4 = 104; the narrowing below
    // depends on is_port_number having refused larger values.
    std::uint32_t value = 0;
    for (const wchar_t c : text)
        value = value * 10 + std::uint32_t(c - L'0');
    out = std::uint16_t(value);
    return true;
}

dicom_printer_fault check_dicom_printer(const dicom_printer_entries& e,
                                        const std::vector<std::shared_ptr<dicom_printer_base>>* others)
{
    if (e.name.empty())
        return dicom_printer_fault::name_missing;
    // Printers with the entry's own id are skipped, so editing a printer does not clash with its
    // stored copy; null entries are skipped too.
    if (others)
        for (const auto& p : *others)
            if (p && p->header().id != e.id && p->name == e.name)
                return dicom_printer_fault::name_taken;
    if (e.called_ae_title.empty())
        return dicom_printer_fault::ae_missing;
    if (e.called_ae_title.size() > 16)
        return dicom_printer_fault::ae_too_long;
    if (!is_ipv4_address(e.host))
        return dicom_printer_fault::host;
    // Only whether parsing succeeds matters here; the parsed numbers are discarded.
    std::uint16_t number = 0;
    if (!parse_printer_number(e.port, number))
        return dicom_printer_fault::port;
    if (!parse_printer_number(e.min_density, number))
        return dicom_printer_fault::min_density;
    if (!parse_printer_number(e.max_density, number))
        return dicom_printer_fault::max_density;
    return dicom_printer_fault::none;
}

dicom_printer_entries entries_of(const dicom_printer_base& printer)
{
    // The port is written in decimal, so parse_printer_number reads it back to the same value.
    return {printer.header().id,printer.name, printer.called_ae_title, printer.host, std::to_wstring(printer.port),
            printer.min_density, printer.max_density};
}

} // namespace vemi::db
