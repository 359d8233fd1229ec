#pragma once

// Single bytes and texts of the narrow and wide string types in a blob, as
// every binary record writes them.  Texts of the wide type are converted to
// UTF-8; those of the narrow type are UTF-8 already and written as they are.
// Both give the same layout: an int32 byte count, then the bytes.

#include "core/values/blob.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace vemi::core {

inline void write_byte(blob& b, std::uint8_t value)
{
    b.write_bytes(&value, 1);
}

// 0 when the read fails or the error flag is already set.
inline std::uint8_t read_byte(blob& b, int& error)
{
    std::uint8_t value = 0;
    b.read_bytes(&value, 1, error);
    return error ? 0 : value;
}

template <typename Char>
void write_text(blob& b, const std::basic_string<Char>& text)
{
    if constexpr (std::is_same_v<Char, wchar_t>)
        b.write_wstring(text);
    else
        b.write_string(text, 1);
}

// `out` is assigned only when the read succeeded.
template <typename Char>
void read_text(blob& b, std::basic_string<Char>& out, int& error)
{
    if constexpr (std::is_same_v<Char, wchar_t>) {
        b.read_wstring(out, error);
    } else {
        std::string text = b.read_string(error);
        if (!error)
            out = std::move(text);
    }
}

// The text read, or an empty text when the read fails.
template <typename Char>
std::basic_string<Char> read_text(blob& b, int& error)
{
    std::basic_string<Char> text;
    read_text(b, text, error);
    return text;
}

} // namespace vemi::core
