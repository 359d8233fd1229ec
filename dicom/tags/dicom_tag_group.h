#pragma once

// What the tag browser keeps of one DICOM file: its top-level elements,
// grouped by group number, each sequence with its items and their elements
// below it.  Plain values, owned by the browser.

#include <cstdint>
#include <string>
#include <vector>

namespace vemi {

// One element of the file, or one item of a sequence.
struct dicom_tag_row
{
    std::uint32_t tag = 0; // group in the high 16 bits, element in the low 16 bits
    std::wstring name;     // the dictionary's name ("Item n" for an item); empty when it has none
    std::wstring value;    // the value as display text; empty when there is none
    int depth = 0;         // 0 at the top level, one more inside each sequence and each item
    // A sequence's items, an item's elements: listed below the row while it
    // is open.
    std::vector<dicom_tag_row> children;
    bool open = false;
};

// The elements of one group, in the order in which the walk met them.
struct dicom_tag_group
{
    std::int32_t group = 0; // 0x0000 to 0xFFFF
    std::vector<dicom_tag_row> rows;
};

} // namespace vemi
