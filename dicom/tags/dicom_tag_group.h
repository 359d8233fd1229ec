#pragma once

// What the tag browser keeps of one DICOM file: its top-level elements,
// grouped by group number.  Plain values, owned by the browser.

#include <cstdint>
#include <string>
#include <vector>

namespace vemi {

// One element of the file.
struct dicom_tag_row
{
    std::uint32_t tag = 0; // group in the high 16 bits, element in the low 16 bits
    std::wstring name;     // the dictionary's name; empty when it has none
    std::wstring value;    // the value as display text; empty when there is none
};

// The elements of one group, in the order in which the walk met them.
struct dicom_tag_group
{
    std::int32_t group = 0; // 0x0000 to 0xFFFF
    std::vector<dicom_tag_row> rows;
};

} // namespace vemi
