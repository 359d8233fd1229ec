#pragma once

#include <string>

namespace vemi {

// The program's folders on this platform.

// The folder of the running executable (from /proc/self/exe); empty when it
// cannot be read.
std::wstring executable_folder();

// The application's private temporary folder for this run, inside `base`
// (the system's temporary folder when `base` is empty): "vemi-<uid>", made
// with mode 0700 when missing.  A "vemi-<uid>" that is a link, no folder,
// owned by another user or open to group or others is refused (one line on
// standard error) and a fresh folder "vemi-<uid>-XXXXXX" made by mkdtemp
// serves instead.  Empty when no folder can be had.
std::wstring prepare_private_temporary_folder(const std::wstring& base);

} // namespace vemi
