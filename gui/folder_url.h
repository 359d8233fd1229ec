#pragma once

#include <string>

namespace vemi {

class wnd;

// The "file://" address of the absolute local path `path`: its UTF-8 bytes
// other than letters, digits, "-", ".", "_", "~" and "/" are percent-encoded,
// so that spaces, "#" and "%" in folder names reach the desktop intact.
std::wstring make_file_url(const std::wstring& path);

// Shows `folder` in the desktop's file manager (platform::shell::open_url of
// its file address); false for an empty path or when nothing opened it.  GUI
// thread.
bool open_folder_in_shell(const std::wstring& folder);

// The "Open Folder" buttons: shows `folder` in the file manager or, when
// nothing opened it (no file manager installed), tells the user in a
// message box over `owner` where the files are ("GEN_OPEN_FOLDER_FAILED"
// and the folder).  Nothing for an empty folder.  True when it opened.
// GUI thread.
bool open_folder_or_tell(wnd& owner, const std::wstring& folder);

} // namespace vemi
