#pragma once

// A file name is bytes; most are UTF-8, but a name written in another code
// page is not.  path_from_native keeps every byte: valid UTF-8 decodes as
// from_utf8 does, and each byte that is not part of valid UTF-8 becomes
// U+DC00 plus the byte (U+DC80 to U+DCFF, values no UTF-8 text decodes to).
// native_path gives those bytes back, so native_path(path_from_native(b)) == b
// for every name b without NUL; other text is written as to_utf8 writes it.
// path_display_text is the name as shown: each run of kept bytes is read in
// Windows-1252, the code page of 8-bit text that names none.

#include <string>
#include <string_view>

namespace vemi {

std::wstring path_from_native(std::string_view bytes);
std::string native_path(std::wstring_view path);
std::wstring path_display_text(std::wstring_view path);

} // namespace vemi
