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

// ---- number parsing ------------------------------------------------------
// Decimal, in the C locale whatever the user's locale: leading white space
// and a sign are accepted, parsing stops at the first character that does
// not fit, and a text without a number gives 0.  Values out of range are
// clamped to the type's limits; wstring_to_uint, as the C library's unsigned
// conversion, negates a value with a minus sign modulo 2^32 ("-1" gives
// 4294967295).

int wstring_to_int(std::wstring_view text);
unsigned wstring_to_uint(std::wstring_view text);
double string_to_double(std::string_view text);
float string_to_float(std::string_view text);
double wstring_to_double(std::wstring_view text);

// ---- validation ----------------------------------------------------------
// None of them accepts an empty text.

// Only the characters 0 to 9.
bool is_digits(std::wstring_view text);
// Digits only, value 0 to 65535.
bool is_port_number(std::wstring_view text);
// At least one digit, optionally after one leading minus sign.
bool is_integer(std::wstring_view text);
// is_integer, and the value is 16 to 4096.
bool is_integer_16_to_4096(std::wstring_view text);
// A decimal floating-point number: optional sign, digits with at most one
// point and at least one digit, then optionally e or E, an optional sign and
// at least one digit ("1e5", "-.5", "5." and "1.5e-3" are accepted).
bool is_float(std::wstring_view text);
bool is_float_narrow(std::string_view text);
// Dotted quad: four groups of one to three digits, each at most 255,
// separated by single points.
bool is_ipv4_address(std::wstring_view text);

// ---- other ---------------------------------------------------------------

// A new random GUID in the 36-character lower-case form
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (no braces); empty when no random
// source is available.
std::wstring create_guid_string();

// Appends to `out`, in order, every maximal run of characters of `text` that
// are not among `separators`; empty runs are dropped and `out` is not
// cleared first.
void split_string(std::vector<std::string>& out, std::string_view separators, std::string_view text);
void split_wstring(std::vector<std::wstring>& out, std::wstring_view separators, std::wstring_view text);
// The same runs as a new list, for callers that split into a fresh list.
std::vector<std::wstring> split_wstring(std::wstring_view text, std::wstring_view separators);

// Sorts in place, ascending by character code ("B" before "a", "a" before
// "ab").
void sort_string_list(std::list<std::wstring>& list);

} // namespace vemi
