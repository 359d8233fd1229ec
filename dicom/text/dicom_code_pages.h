#pragma once

// Byte conversions of the DICOM character sets.  Code page numbers are those
// of the charset table.  Two differ from the program's general conversions:
// - 0, the ANSI code page, is Windows-1252 for DICOM text (UTF-8 elsewhere);
// - 50221 and 50222 (ISO 2022 Japanese) are handled here: the escape
//   sequences are walked by this code and only the JIS X 0208 and JIS X 0212
//   pairs go through iconv (as EUC-JP).  Half-width katakana are accepted as
//   ESC ( I with 7-bit bytes and as 8-bit bytes 0xA1..0xDF, and written as
//   ESC ( I with 7-bit bytes.
// Stateless and re-entrant.

#include <string>
#include <string_view>

namespace vemi {

std::wstring dicom_bytes_to_wide(std::string_view bytes, int code_page);
// Characters the code page cannot hold become "?".
std::string dicom_wide_to_bytes(std::wstring_view text, int code_page);

} // namespace vemi
