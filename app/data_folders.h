#pragma once

#include <memory>
#include <string>

namespace vemi {

// The program's folders on this platform.

// The folder of the running executable (from /proc/self/exe); empty when it
// cannot be read.
std::wstring executable_folder();

// The user's folder for temporary files inside `base` (the system's
// temporary folder when `base` is empty): "vemi-<uid>", made with mode 0700
// when missing.  A "vemi-<uid>" that is a link, no folder, owned by another
// user or open to group or others is refused (one line on standard error)
// and a fresh folder "vemi-<uid>-XXXXXX" made by mkdtemp serves instead;
// `fresh` then says so.  Empty when no folder can be had.
std::wstring prepare_private_temporary_folder(const std::wstring& base, bool* fresh = nullptr);

// One process's own temporary folder: "proc-XXXXXX" inside the user's
// folder, holding the lock file ".lock" that this process keeps locked
// (flock) while the folder is in use.  Every instance of the program run by
// one user shares the user's folder and keeps its files in its own folder,
// so no instance's clean-up reaches the files of another.  The destructor
// removes the folder with its content (and the user's folder too when it
// was made fresh for this run only).
class process_temporary_folder
{
public:
    // Makes the folder inside the user's folder for `base` (see
    // prepare_private_temporary_folder); null when no folder can be had
    // (the reason on standard error).
    static std::unique_ptr<process_temporary_folder> create(const std::wstring& base);
    ~process_temporary_folder();
    process_temporary_folder(const process_temporary_folder&) = delete;
    process_temporary_folder& operator=(const process_temporary_folder&) = delete;

    const std::wstring& path() const { return m_path; }
    const std::wstring& user_folder() const { return m_user_folder; }
    // The `base` it was made for.
    const std::wstring& base() const { return m_base; }

private:
    process_temporary_folder() = default;

    std::wstring m_base;
    std::wstring m_user_folder;
    std::wstring m_path;
    int m_lock = -1;
    bool m_fresh_user_folder = false;
};

// Whether `folder` is a process's own temporary folder (see
// process_temporary_folder).
bool is_process_temporary_folder(const std::wstring& folder);

// Removes the process folders inside `user_folder` whose process has ended:
// their lock is free, whatever process id may have been reused since.  A
// folder whose lock is held stays with everything in it.  Answers how many
// were removed.
int remove_abandoned_process_folders(const std::wstring& user_folder);

} // namespace vemi
