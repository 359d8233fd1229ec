#pragma once

// The built-in localisation blocks (English, French, Japanese) as wide text,
// and the table built from them for a language code.

#include "core/text/builtin_localisation_data.h"
#include "core/text/localisation_table.h"

#include <string_view>

namespace vemi::core {

// The wide block of `language`.  Decoded from UTF-8 once, on first use (a
// thread-safe static); the view stays valid for the life of the process.
std::wstring_view builtin_localisation_text(builtin_language language);

// The three built-in blocks, ready for load_localisation_table.
localisation_blocks builtin_localisation_blocks();

// The table for a language code: English first, then "FR" or "JP" over it;
// any other code gives English alone.
localisation_table load_builtin_localisation_table(std::wstring_view language_code);

} // namespace vemi::core
