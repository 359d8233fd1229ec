#pragma once

// Free text and number utilities shared by every layer.  They hold no state
// and are re-entrant.
//
// Wide text is std::wstring with UTF-32 wchar_t; narrow text is a
// std::string of bytes (UTF-8 unless a function names another code page).
// Code page numbers are the Windows ones that the DICOM character sets map to
// (28591, 932, 50221, 65001, ...); code page 0, "the ANSI code page", is
// UTF-8 here.  Code pages other than UTF-8 are converted through iconv.
//
// Conversions never report an error: an empty input, an unknown code page or
// a conversion that yields nothing gives an empty text, and every result stops
// at the first NUL character the conversion produced.  Malformed UTF-8 and
// wide values that are no Unicode scalar value become U+FFFD.

#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace vemi {

// ---- encoding conversions ------------------------------------------------

std::string to_utf8(std::wstring_view text);
// As to_utf8, written into `out` (replacing its content); returns `out`.
std::string& to_utf8_into(std::wstring_view text, std::string& out);

std::wstring from_utf8(std::string_view text);
// As from_utf8, assigned to `out`; returns `out`.
std::wstring& utf8_to_wide(std::string_view text, std::wstring& out);

// True for the code pages whose decoders accept no flags (the stateful and
// multi-byte ones named in the conversion table).  Kept for callers that
// compose their own conversion flags.
bool code_page_needs_zero_flags(unsigned code_page);

// Bytes in `code_page` to wide text.  Bytes that cannot be decoded become
// U+FFFD; an unknown code page gives an empty text.
std::wstring code_page_to_wide(std::string_view bytes, unsigned code_page);
std::string code_page_to_utf8(std::string_view bytes, unsigned code_page);
// Wide text to bytes in `code_page`, assigned to `out`; returns `out`.
// Characters the code page cannot hold become "?".
std::string& wide_to_code_page(std::wstring_view text, unsigned code_page, std::string& out);

// Text in the ANSI code page (UTF-8 here) to UTF-8 and back.
std::string ansi_to_utf8(std::string_view text);
std::string& utf8_to_ansi(std::string_view text, std::string& out);

} // namespace vemi
