#pragma once

// The built-in tag dictionary: a title key for each of its groups and a name
// key for each of its data elements, both beginning with "STR_TAG_GROUP".
// The dictionary holds the keys only; the texts are read from a table that
// the caller passes, normally one filled from fill_default_tag_texts (see
// default_tag_texts.h), so that names and titles are English in every
// language.
//
// Every function is stateless and thread-safe; the table passed is only read.
// A tag that the dictionary does not list is answered from constant tables
// alone (a search by group, then by element): no key is built and nothing is
// allocated.

#include <cstdint>
#include <string>
#include <string_view>

namespace vemi {

class localisation_table;

// The title of a group: "Private" for an odd group (not looked up, the same in
// every language), the table's text of the group's title key for a group of
// the dictionary (every even group of 5000-50FF reads "STR_TAG_GROUP50XX",
// of 6000-60FF "STR_TAG_GROUP60XX"), else the empty text.  A key the table
// lacks gives the empty text.
std::wstring get_tag_group_title(std::uint16_t group, const localisation_table& texts);

// The name of a tag: the table's text of the element's key, or the empty text
// for an odd group, a tag the dictionary does not list, or a key the table
// lacks.  The names listed under 5000 and 6000 serve every even group of
// 5000-50FF and 6000-60FF; (0020,3100) to (0020,31FF) share one name.
std::wstring get_tag_name_text(std::uint16_t group, std::uint16_t element, const localisation_table& texts);

// The keys themselves; empty where the two functions above do not look up.
std::string_view get_tag_group_title_key(std::uint16_t group);
std::string_view get_tag_name_key(std::uint16_t group, std::uint16_t element);

} // namespace vemi
