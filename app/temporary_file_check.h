#pragma once

#include <string>

namespace vemi {

// True when `path` is a regular file (not a link) named as a temporary file
// (ending in ".tmp", any case) whose real location lies in
// `temporary_folder` (the program's own; that folder or one the program
// made below it).  Files that a source delivers elsewhere never qualify,
// whatever their name.  False for empty arguments and on any error.
bool is_application_temporary_file(const std::wstring& path, const std::wstring& temporary_folder);

// Deletes `path` when is_application_temporary_file says so; true when it
// was deleted.
bool delete_application_temporary_file(const std::wstring& path, const std::wstring& temporary_folder);

} // namespace vemi
