#pragma once

// UTF-8 written and read plainly, for the anchors of the benchmarks whose
// program converts text: no checks beyond the bytes' own lengths.

#include <cstdint>
#include <string>
#include <string_view>

namespace vemi::bench {

// UTF-8 of wide text (code points of the Basic Multilingual Plane and
// above), and back.
inline void append_utf8(std::string& out, std::wstring_view text)
{
    for (const wchar_t w : text) {
        const auto c = static_cast<std::uint32_t>(w);
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
}

inline void decode_utf8(const std::uint8_t* p, std::size_t n, std::wstring& out)
{
    out.clear();
    for (std::size_t i = 0; i < n;) {
        std::uint32_t c = p[i];
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        c &= extra == 0 ? 0x7F : extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07;
        for (int k = 1; k <= extra && i + std::size_t(k) < n; ++k)
            c = (c << 6) | (p[i + std::size_t(k)] & 0x3F);
        out.push_back(wchar_t(c));
        i += std::size_t(extra) + 1;
    }
}

} // namespace vemi::bench
