#pragma once

// The constant tables of the built-in tag dictionary, generated into
// tag_dictionary_data.cpp by scripts/tag_dictionary/generate_tag_dictionary.py.
// Keys and texts are 7-bit ASCII string literals that live for the whole
// program (one text and its key end in a TAB).

#include <cstdint>
#include <span>

namespace vemi::tag_dictionary_data {

// One named element, or for (0020,3100-31FF) one name for a range of element
// numbers: `first` to `last` inclusive.
struct element_entry
{
    std::uint16_t first;
    std::uint16_t last;
    const char* key;
    const char* text;
};

// One row of the group table: the single even group `first` (`last` equal to
// it) or every even group from `first` to `last` (5000-50FF, 6000-60FF),
// whose elements are listed under `first`.  `title` may be empty.
// `elements` is ascending by element number, without overlaps.
struct group_entry
{
    std::uint16_t first;
    std::uint16_t last;
    const char* title_key;
    const char* title;
    std::span<const element_entry> elements;
};

// The 42 rows, ascending and disjoint (0002 ... 4008, 50XX, 5400, 60XX,
// 7FE0, FFFC, FFFE), which is also the order in which the titles are written
// into a table.
std::span<const group_entry> groups();

} // namespace vemi::tag_dictionary_data
