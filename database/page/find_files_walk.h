#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <string>

namespace vemi {

// Walks `folder` and all its sub-folders in name order and appends the path
// of every regular file to `out` (folder + "/" + name, one "/" per join).
// Skipped: names that are empty or end with "." (so "." and ".."), anything
// that is neither a regular file nor a folder (FIFOs, devices, sockets),
// links that lead nowhere, folders already entered (the same device and
// inode: a link loop is entered once), and paths of PATH_MAX bytes or more.
// A folder that cannot be listed adds nothing.  The walk stops before the
// next entry once `cancel` is set.  `on_folder` is called with each folder
// as it is entered and `on_file` after each file appended; both may be
// empty.  Runs on the caller's thread.
void walk_folder(const std::wstring& folder, std::list<std::wstring>& out, const std::atomic<int>& cancel,
                 const std::function<void(const std::wstring&)>& on_folder,
                 const std::function<void()>& on_file);

} // namespace vemi
