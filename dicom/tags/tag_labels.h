#pragma once

// The bracketed labels of the tag windows' lists: "[0008]" for a group and
// "[0010:0020]" for a tag, in upper-case hexadecimal, four digits each.

#include <cstdint>
#include <string>

namespace vemi {

std::wstring format_group_label(std::uint16_t group);
std::wstring format_tag_label(std::uint16_t group, std::uint16_t element);

} // namespace vemi
