// Encoding conversions.  Expected bytes come from the encodings' standards
// (UTF-8: RFC 3629 and the Unicode Standard's replacement practice; the code
// pages: their published mapping tables), cross-checked with Python's codecs.

#include "core/text/native_path.h"
#include "core/text/text_utils.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

std::string hex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (!out.empty())
            out.push_back(' ');
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::string code_points(std::wstring_view text)
{
    std::string out;
    char buf[16];
    for (const wchar_t c : text) {
        std::snprintf(buf, sizeof buf, "%sU+%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
        out += buf;
    }
    return out;
}

// UTF-8 bytes and the wide text they stand for.
struct utf8_case
{
    std::string_view utf8;
    std::wstring_view wide;
};

// Well-formed text that converts both ways without loss.
constexpr utf8_case utf8_round_trips[] = {
    {""sv, L""sv},
    {"A"sv, L"A"sv},
    {"\x7f"sv, L"\x7f"sv},
    {"\xc2\x80"sv, L"\x80"sv},                     // first two-byte value
    {"\xc3\xa9t\xc3\xa9"sv, L"\xe9t\xe9"sv},       // "été"
    {"\xdf\xbf"sv, L"\x7ff"sv},                    // last two-byte value
    {"\xe0\xa0\x80"sv, L"\x800"sv},                // first three-byte value
    {"\xe2\x82\xac"sv, L"\x20ac"sv},               // euro sign
    {"\xe6\x97\xa5\xe6\x9c\xac"sv, L"\x65e5\x672c"sv},
    {"\xef\xbf\xbf"sv, L"\xffff"sv},
    {"\xf0\x90\x80\x80"sv, L"\x10000"sv},          // first four-byte value
    {"\xf0\x9d\x84\x9e"sv, L"\x1d11e"sv},          // musical G clef
    {"\xf4\x8f\xbf\xbf"sv, L"\x10ffff"sv},         // last scalar value
};

TEST(text_conversion, utf8_round_trips)
{
    for (const auto& c : utf8_round_trips) {
        SCOPED_TRACE(hex(c.utf8));
        EXPECT_EQ(vemi::from_utf8(c.utf8), c.wide);
        EXPECT_EQ(vemi::to_utf8(c.wide), c.utf8);

        std::string narrow_out = "old content";
        EXPECT_EQ(&vemi::to_utf8_into(c.wide, narrow_out), &narrow_out);
        EXPECT_EQ(narrow_out, c.utf8);

        std::wstring wide_out = L"old content";
        EXPECT_EQ(&vemi::utf8_to_wide(c.utf8, wide_out), &wide_out);
        EXPECT_EQ(wide_out, c.wide);

        EXPECT_EQ(vemi::ansi_to_utf8(c.utf8), c.utf8);
        std::string ansi = "old";
        EXPECT_EQ(vemi::utf8_to_ansi(c.utf8, ansi), c.utf8);
    }
}

// Malformed UTF-8: every maximal ill-formed subsequence becomes one U+FFFD
// (Unicode Standard, "U+FFFD Substitution of Maximal Subparts"); a NUL ends
// the result.
constexpr utf8_case utf8_decodes[] = {
    {"a\x80" "b"sv, L"a\xfffd" L"b"sv},                     // stray continuation byte
    {"\xc3"sv, L"\xfffd"sv},                                // truncated at the end
    {"\xe2\x82" "A"sv, L"\xfffd" L"A"sv},                   // truncated three-byte form: one U+FFFD
    {"\xc0\xaf"sv, L"\xfffd\xfffd"sv},                      // overlong '/'
    {"\xe0\x80\xaf"sv, L"\xfffd\xfffd\xfffd"sv},            // overlong three-byte form
    {"\xed\xa0\x80"sv, L"\xfffd\xfffd\xfffd"sv},            // encoded surrogate
    {"\xf4\x90\x80\x80"sv, L"\xfffd\xfffd\xfffd\xfffd"sv},  // above U+10FFFF
    {"\xf5\xff"sv, L"\xfffd\xfffd"sv},                      // never-valid bytes
    {"\xf0\x9d\x84" "x"sv, L"\xfffd" L"x"sv},               // truncated four-byte form
    {"ab\0cd"sv, L"ab"sv},                                  // stops at NUL
    {"\0x"sv, L""sv},
};

TEST(text_conversion, utf8_decoding_of_malformed_input)
{
    for (const auto& c : utf8_decodes) {
        SCOPED_TRACE(hex(c.utf8));
        EXPECT_EQ(code_points(vemi::from_utf8(c.utf8)), code_points(c.wide));
    }
}

const utf8_case utf8_encodes[] = {
    {"ab"sv, L"ab\0cd"sv},                                  // stops at NUL
    {"\xef\xbf\xbd"sv, std::wstring_view(L"\xd800", 1)},    // lone surrogate
    {"x\xef\xbf\xbd"sv, std::wstring_view(L"x\xdfff", 2)},
    {"\xef\xbf\xbd"sv, std::wstring_view(L"\x110000", 1)},  // beyond Unicode
};

TEST(text_conversion, utf8_encoding_of_invalid_wide_values)
{
    for (const auto& c : utf8_encodes) {
        SCOPED_TRACE(code_points(c.wide));
        EXPECT_EQ(hex(vemi::to_utf8(c.wide)), hex(c.utf8));
    }
}

// Code pages through iconv, both ways.
struct code_page_case
{
    unsigned code_page;
    std::string_view bytes;
    std::wstring_view wide;
};

std::string describe(const code_page_case& c, const std::string& text)
{
    return "code page " + std::to_string(c.code_page) + ": " + text;
}

// The bytes decode to the wide text.
void expect_decodes(const code_page_case& c)
{
    EXPECT_EQ(code_points(vemi::code_page_to_wide(c.bytes, c.code_page)), code_points(c.wide));
}

// The wide text encodes to the bytes, replacing what `out` held.
void expect_encodes(const code_page_case& c)
{
    std::string out = "old";
    EXPECT_EQ(hex(vemi::wide_to_code_page(c.wide, c.code_page, out)), hex(c.bytes));
}

constexpr code_page_case code_page_round_trips[] = {
    // Windows-1252: euro sign, e acute, space, Y diaeresis.
    {1252, "\x80\xe9\x20\x9f"sv, L"\x20ac\xe9\x20\x178"sv},
    // ISO 8859-1 (DICOM ISO_IR 100).
    {28591, "\xe9t\xe9"sv, L"\xe9t\xe9"sv},
    // ISO 8859-5 (ISO_IR 144): "Привет".
    {28595, "\xbf\xe0\xd8\xd2\xd5\xe2"sv, L"\x41f\x440\x438\x432\x435\x442"sv},
    // Shift-JIS as Windows code page 932: kanji, half-width katakana, and the
    // wave dash 81 60, which this code page maps to U+FF5E.
    {932, "\x93\xfa\x96\x7b\xb1\x81\x60"sv, L"\x65e5\x672c\xff71\xff5e"sv},
    // EUC-KR: "한국어".
    {51949, "\xc7\xd1\xb1\xb9\xbe\xee"sv, L"\xd55c\xad6d\xc5b4"sv},
    // GB18030: two hanzi, the euro sign (A2 E3) and a four-byte sequence for
    // a character beyond the BMP.
    {54936, "\xd6\xd0\xce\xc4\xa2\xe3\x94\x32\xbe\x34"sv, L"\x4e2d\x6587\x20ac\x1d11e"sv},
    // ISO-2022-JP: JIS X 0208 designated, then back to ASCII.
    {50222, "\x1b$B\x46\x7c\x4b\x5c\x1b(B"sv, L"\x65e5\x672c"sv},
    // UTF-16: zero bytes inside characters are no NUL characters.
    {1200, "A\0\xe9\0\xac\x20"sv, L"A\xe9\x20ac"sv},
    {1201, "\0A\x65\xe5"sv, L"A\x65e5"sv},
    // UTF-8 code pages.
    {65001, "\xe2\x82\xac"sv, L"\x20ac"sv},
    {0, "\xc3\xa9"sv, L"\xe9"sv},
};

TEST(text_conversion, code_page_round_trips)
{
    for (const auto& c : code_page_round_trips) {
        SCOPED_TRACE(describe(c, hex(c.bytes)));
        expect_decodes(c);
        EXPECT_EQ(vemi::code_page_to_utf8(c.bytes, c.code_page), vemi::to_utf8(c.wide));
        expect_encodes(c);
    }
}

constexpr code_page_case code_page_decodes[] = {
    // Windows-1252's unassigned bytes become the C1 controls of equal value.
    {1252, "\x81\x8d\x8f\x90\x9d"sv, L"\x81\x8d\x8f\x90\x9d"sv},
    // DICOM's Japanese designations: JIS X 0201 katakana (ESC ( I), JIS X 0208
    // (ESC $ B), JIS X 0201 Roman (ESC ( J).
    {50221, "\x1b(I\x31\x1b$B\x46\x7c\x1b(Ja"sv, L"\xff71\x65e5" L"a"sv},
    // A lead byte without its trail byte at the end.
    {932, "a\x93"sv, L"a\xfffd"sv},
    // A NUL ends the result.
    {1252, "ab\0cd"sv, L"ab"sv},
    // Unknown code page, empty input.
    {12345, "abc"sv, L""sv},
    {932, ""sv, L""sv},
};

TEST(text_conversion, code_page_decoding_edge_cases)
{
    for (const auto& c : code_page_decodes) {
        SCOPED_TRACE(describe(c, hex(c.bytes)));
        expect_decodes(c);
    }
}

const code_page_case code_page_encodes[] = {
    // Characters the code page cannot hold become "?".
    {1252, "a?b"sv, L"a\x65e5" L"b"sv},
    {28591, "?"sv, L"\x20ac"sv},
    {12345, ""sv, L"abc"sv},
    {932, "a"sv, L"a\0b"sv},
};

TEST(text_conversion, code_page_encoding_edge_cases)
{
    for (const auto& c : code_page_encodes) {
        SCOPED_TRACE(describe(c, code_points(c.wide)));
        expect_encodes(c);
    }
}

// Converters are kept open between calls: each call must start in the
// initial state, whatever the previous call on the thread left behind (a
// text that ends inside JIS X 0208, or inside a character).
TEST(text_conversion, each_conversion_starts_in_the_initial_state)
{
    const std::pair<std::string_view, std::wstring_view> left_behind[] = {
        {"\x1b$B\x46\x7c"sv, L"\x65e5"sv},
        {"\x1b$B\x46"sv, L"\xfffd"sv},
    };
    const auto check = [&] {
        for (const auto& [bytes, wide] : left_behind) {
            SCOPED_TRACE(hex(bytes));
            EXPECT_EQ(vemi::code_page_to_wide(bytes, 50222), wide);
            EXPECT_EQ(vemi::code_page_to_wide("FOab"sv, 50222), L"FOab");
            std::string out;
            EXPECT_EQ(vemi::wide_to_code_page(L"ab", 50222, out), "ab");
        }
    };
    check();
    std::thread other(check); // another thread, its own converters
    other.join();
    check();
}

struct zero_flags_case
{
    unsigned code_page;
    bool zero_flags;
};

constexpr zero_flags_case zero_flags_cases[] = {
    {932, true},    {50220, true},  {50221, true},  {50222, true},  {50225, true},
    {50227, true},  {50229, true},  {52936, true},  {54936, true},  {57002, true},
    {57011, true},  {65000, true},  {65001, true},  {0, false},     {1252, false},
    {28591, false}, {57001, false}, {57012, false}, {51949, false}, {936, false},
};

TEST(text_conversion, code_page_needs_zero_flags)
{
    for (const auto& c : zero_flags_cases) {
        SCOPED_TRACE(c.code_page);
        EXPECT_EQ(vemi::code_page_needs_zero_flags(c.code_page), c.zero_flags);
    }
}

// File names as bytes: each byte outside valid UTF-8 is kept as U+DC00 plus
// the byte, written back unchanged, and shown read in Windows-1252.
struct file_name_case
{
    std::string_view bytes;
    std::wstring_view kept;
    std::wstring_view shown;
};

const file_name_case file_name_cases[] = {
    {"/data/plain.dcm"sv, L"/data/plain.dcm"sv, L"/data/plain.dcm"sv},
    {"/d/caf\xc3\xa9.dcm"sv, L"/d/caf\x00e9.dcm"sv, L"/d/caf\x00e9.dcm"sv},           // UTF-8 as it is
    {"/d/\xe9.dcm"sv, L"/d/\xdce9.dcm"sv, L"/d/\x00e9.dcm"sv},                         // Latin-1 e acute
    {"\xc9t\xe9\x80"sv, L"\xdcc9t\xdce9\xdc80"sv, L"\x00c9t\x00e9\x20ac"sv},            // run read together
    {"\xe2\x82x"sv, L"\xdce2\xdc82x"sv, L"\x00e2\x201ax"sv},                            // truncated: every byte kept
    {"\xed\xa0\x80"sv, L"\xdced\xdca0\xdc80"sv, L"\x00ed\x00a0\x20ac"sv},               // encoded surrogate
    {"a\xf0\x9f\x98\x80\xff"sv, L"a\x1f600\xdcff"sv, L"a\x1f600\x00ff"sv},              // four bytes, then junk
};

TEST(text_conversion, file_names_keep_their_bytes)
{
    for (const auto& c : file_name_cases) {
        SCOPED_TRACE(hex(c.bytes));
        const std::wstring kept = vemi::path_from_native(c.bytes);
        EXPECT_EQ(code_points(kept), code_points(c.kept));
        EXPECT_EQ(hex(vemi::native_path(kept)), hex(c.bytes));
        EXPECT_EQ(code_points(vemi::path_display_text(kept)), code_points(c.shown));
    }
    // Wide text that came from nowhere else is written as to_utf8 writes it.
    const std::wstring lone(L"x\xd800\xdc7f\xdd00", 4);
    EXPECT_EQ(hex(vemi::native_path(lone)), hex(vemi::to_utf8(lone)));
    EXPECT_EQ(vemi::native_path(std::wstring_view(L"ab\0cd", 5)), "ab");
}

} // namespace
