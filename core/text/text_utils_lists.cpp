// Splitting, sorting and GUID texts (declared in core/text/text_utils.h).

#include "core/text/text_utils.h"

#include <cstdint>
#include <cwchar>
#include <exception>
#include <random>

namespace vemi {

namespace {

// Skips each run of separators with find_first_not_of, then ends the piece at the next separator
// or the text's end, so no empty piece is ever produced. With separators "," the text ",a,,b,"
// gives "a" and "b". With no separators at all, the whole text becomes one piece.
template <typename Char>
void split_into(std::vector<std::basic_string<Char>>& out, std::basic_string_view<Char> separators,
                std::basic_string_view<Char> text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        start = text.find_first_not_of(separators, start);
        if (start == std::basic_string_view<Char>::npos)
            break;
        std::size_t end = text.find_first_of(separators, start);
        if (end == std::basic_string_view<Char>::npos)
            end = text.size();
        out.emplace_back(text.substr(start, end - start));
        // The next search starts at the separator just found, and find_first_not_of then skips it.
        start = end;
    }
}

} // namespace

void split_string(std::vector<std::string>& out, std::string_view separators, std::string_view text)
{
    split_into(out, separators, text);
}

void split_wstring(std::vector<std::wstring>& out, std::wstring_view separators, std::wstring_view text)
{
    split_into(out, separators, text);
}

// Takes the text first and the separators second, the reverse of the two overloads above.
std::vector<std::wstring> split_wstring(std::wstring_view text, std::wstring_view separators)
{
    std::vector<std::wstring> out;
    split_into(out, separators, text);
    return out;
}

void sort_string_list(std::list<std::wstring>& list)
{
    // std::wstring compares by character code, a prefix before the longer
    // text; the sort is stable.
    list.sort();
}

std::wstring create_guid_string()
{
    // A version 4 (random) GUID, as the platform's GUID generator makes.
    std::uint8_t bytes[16];
    // std::random_device may throw when no random source can be opened; that case returns an empty
    // text.
    try {
        std::random_device device;
        // Sixteen bytes come from four 32-bit words, stored lowest byte first within each word.
        for (std::size_t i = 0; i < sizeof bytes; i += 4) {
            const std::uint32_t word = device();
            for (std::size_t k = 0; k < 4; ++k)
                bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
        }
    } catch (const std::exception&) {
        return {};
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

    static constexpr wchar_t digits[] = L"0123456789abcdef";
    std::wstring out;
    out.reserve(36);
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 hex digits: 32 digits plus
        // 4 hyphens make the 36 characters reserved above.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back(L'-');
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

} // namespace vemi
