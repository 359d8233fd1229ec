#pragma once

// The bytes of the built-in localisation blocks, compiled from
// resources/l10n (english.txt, french.txt, japanese.txt) into a generated
// source of the vemi_l10n_data library.

#include <string_view>

namespace vemi::core {

enum class builtin_language { english, french, japanese };

// The UTF-8 text of one built-in block: "~~", then "KEY;text~~" entries with
// nothing between them.  The bytes are static and never change.
std::string_view builtin_localisation_utf8(builtin_language language);

} // namespace vemi::core
