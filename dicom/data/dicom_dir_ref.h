#pragma once

// Referenced File IDs of a DICOMDIR turned into paths below the folder that
// holds it.  Media written elsewhere name files in upper case with "\"
// between components; the IDs come from outside and are checked here.

#include <string>
#include <string_view>

namespace vemi {

// The path of `file_id` (a (0004,1500) value: components separated by "\" or
// "/", UTF-8) below `folder`.  Each component that does not exist as written
// is matched against the folder's entries ignoring letter case (the first
// match in name order).  False, `out` untouched, when a component is empty,
// ".", "..", or holds ":" or a zero byte (so absolute IDs and IDs that would
// leave the folder are refused).
bool resolve_referenced_file_id(const std::wstring& folder, std::string_view file_id, std::wstring& out);

} // namespace vemi
