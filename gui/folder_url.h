#pragma once

#include <string>

namespace vemi {

// The "file://" address of the absolute local path `path`: its UTF-8 bytes
// other than letters, digits, "-", ".", "_", "~" and "/" are percent-encoded,
// so that spaces, "#" and "%" in folder names reach the desktop intact.
std::wstring make_file_url(const std::wstring& path);

// Shows `folder` in the desktop's file manager (platform::shell::open_url of
// its file address); false for an empty path or when nothing opened it.  GUI
// thread.
bool open_folder_in_shell(const std::wstring& folder);

} // namespace vemi
