#pragma once

#include <string>

namespace vemi {

// True when `path` is a regular file named as a temporary file (ending in
// ".tmp", any case) whose real parent folder is `temporary_folder` (links
// resolved).  Files that a source delivers elsewhere never qualify, whatever
// their name.  False for empty arguments and on any error.
bool is_application_temporary_file(const std::wstring& path, const std::wstring& temporary_folder);

// Deletes `path` when is_application_temporary_file says so; true when it
// was deleted.
bool delete_application_temporary_file(const std::wstring& path, const std::wstring& temporary_folder);

} // namespace vemi
