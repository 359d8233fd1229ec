/*
 * Builds the bracketed hexadecimal labels by appending four upper-case digits for each 16-bit
 * value.
 */
#include "dicom/tags/tag_labels.h"

namespace vemi {
namespace {

void append_hex4(std::wstring& out, std::uint16_t value)
{
    static constexpr wchar_t digits[] = L"0123456789ABCDEF";
    // Emits the nibbles from highest to lowest: 0x0A1F gives "0A1F", and 0x8 gives "0008", so
    // leading zeros are always kept.
    for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(digits[(value >> shift) & 0xF]);
}

} // namespace

std::wstring format_group_label(std::uint16_t group)
{
    std::wstring out = L"[";
    append_hex4(out, group);
    out.push_back(L']');
    return out;
}

std::wstring format_tag_label(std::uint16_t group, std::uint16_t element)
{
    std::wstring out = L"[";
    append_hex4(out, group);
    out.push_back(L':');
    append_hex4(out, element);
    out.push_back(L']');
    return out;
}

} // namespace vemi
