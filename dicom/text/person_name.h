#pragma once

// DICOM person names (PN): up to three component groups separated by "="
// (alphabetic, ideographic, phonetic), each of up to five components
// separated by "^" (family, given, middle, prefix, suffix).  Free operations
// on wide text (names shown or edited) and on UTF-8 (names passed to the
// element setters).  Stateless; any thread may call them.

#include "core/text/person_name_display.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace vemi {

class application;
class dicom_charset;

using person_name_group = std::array<std::wstring, 5>;
using person_name_group_utf8 = std::array<std::string, 5>;

// Longest formatted group, in characters.
inline constexpr std::size_t person_name_group_max_length = 64;

// Components joined by "^": trailing empty components vanish, inner ones keep
// their separators (Smith, "", "", Dr, "" gives Smith^^^Dr).
std::wstring format_person_name_group(const person_name_group& group);
std::string format_person_name_group_utf8(const person_name_group_utf8& group);
// Cut at the first four "^"; the fifth component keeps the rest.
void split_person_name_group(std::wstring_view text, person_name_group& group);
void split_person_name_group_utf8(std::string_view text, person_name_group_utf8& group);

std::wstring format_person_name(const person_name_group& alphabetic, const person_name_group& ideographic,
                                const person_name_group& phonetic);
// A, then "=" B when B is not empty and "=" C when C is not empty; "==" C
// when only B is empty; trailing empty groups add nothing.
std::wstring join_person_name_groups(std::wstring_view alphabetic, std::wstring_view ideographic,
                                     std::wstring_view phonetic);
std::string join_person_name_groups_utf8(std::string_view alphabetic, std::string_view ideographic,
                                         std::string_view phonetic);
// Cut at the first two "="; trailing "^" removed from each group.
void split_person_name_groups(std::wstring_view value, std::wstring& alphabetic, std::wstring& ideographic,
                              std::wstring& phonetic);
void parse_person_name(std::wstring_view value, person_name_group& alphabetic, person_name_group& ideographic,
                       person_name_group& phonetic);
void parse_person_name_utf8(std::string_view value, person_name_group_utf8& alphabetic,
                            person_name_group_utf8& ideographic, person_name_group_utf8& phonetic);

// format_person_name_for_display and format_person_name_groups_for_display
// come from core/text/person_name_display.h.

// 1 when every formatted group has at most 64 characters; else 0 and the
// index (0..2) of the first longer group through `group_index` when given.
int check_person_name_length(const person_name_group& alphabetic, const person_name_group& ideographic,
                             const person_name_group& phonetic, int* group_index = nullptr);

// 1 when all 15 components are equal, else 0.
int person_names_equal(const person_name_group (&a)[3], const person_name_group (&b)[3]);
int person_names_equal_utf8(const person_name_group_utf8 (&a)[3], const person_name_group_utf8 (&b)[3]);

// Codes of check_person_name_charset.
inline constexpr int person_name_charset_valid = 0;
inline constexpr int person_name_outside_default_repertoire = -1;
inline constexpr int person_name_needs_multibyte_alphabetic = -2;
inline constexpr int person_name_outside_charset = -3;

// 0 when the name fits `charset` (null means the default set); else a
// negative code above, with the group (0..2) and component (0..4) of the
// first failing component.
int check_person_name_charset(const std::shared_ptr<application>& app, const dicom_charset* charset,
                              const person_name_group (&groups)[3], int* group_index, int* component_index);
int check_person_name_charset_utf8(const std::shared_ptr<application>& app, const dicom_charset* charset,
                                   const person_name_group_utf8 (&groups)[3], int* group_index,
                                   int* component_index);

} // namespace vemi
