#pragma once

// Which files the DICOM layer may delete on its own: only what it made in
// the application's temporary folder, never a path that merely claims to be
// temporary.

#include <string>

namespace vemi {

// True when `path` is a regular file (not a link, device or folder) whose
// real location lies inside `temporary_folder` (that folder or one below
// it).  False for an empty path or folder and on any error.
bool is_deletable_temporary_file(const std::wstring& path, const std::wstring& temporary_folder);

} // namespace vemi
