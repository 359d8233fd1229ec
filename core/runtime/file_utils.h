#pragma once

// File-system utilities shared by the application core and the windows.
// Paths are wide texts (UTF-8 at the system boundary).  The functions keep no
// state; the temporary-name functions take a counter and a lock from their
// caller, held around the whole search.

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace vemi {

class file;
class wnd;

// Appends the names (without folder) of the regular files directly in
// `folder` whose extension (".xml", point included, compared exactly) is
// `extension`, or all of them for ".*".  False when `folder` is no folder.
bool list_folder_files(const std::wstring& folder, const std::wstring& extension,
                       std::list<std::wstring>& out);

// Appends the names of the folders directly in `folder`.  An empty `folder`
// lists the roots of the file system, which on this platform is the one root
// "/".  False when `folder` is no folder.
bool list_folders(const std::wstring& folder, std::list<std::wstring>& out);

// path = path joined with name (a separator is added when neither has one).
void append_path(std::wstring& path, const std::wstring& name);

// The parent folder of `path`; its last component goes to `file_name` when
// given.
std::wstring split_path(const std::wstring& path, std::wstring* file_name = nullptr);

// `path` relative to `base` when `path` lies inside `base` (whole components
// compared; "\" and "/" count alike); the rest keeps its separators as they
// were.  Otherwise `path` unchanged.
std::wstring make_relative_path(const std::wstring& path, const std::wstring& base);

// True when something exists at `path` already, or when the folder (with
// every missing parent) was created; false on error.
bool create_folder(const std::wstring& path);

// Creates `name` inside `folder`, or, when `numbered`, the first free of
// name0000 ... name9999.  Returns its path; empty when `folder` does not
// exist, when the candidate exists and is no folder, when another process
// created the numbered candidate first, or when all numbers are taken.
// Throws std::filesystem::filesystem_error when the creation itself fails.
std::wstring create_unique_folder(const std::wstring& folder, const std::wstring& name,
                                  bool numbered);

// Removes the folder and everything in it; true when anything was removed.
bool delete_folder(const std::wstring& path);
// Removes a file (or an empty folder); true when it was removed.
bool delete_file(const std::wstring& path);
// Copies a file, overwriting the target; false on any error.
bool copy_file_to(const std::wstring& source, const std::wstring& target);

// How copy_file_exclusive ended.
enum class exclusive_copy
{
    copied,
    // Something exists at the target already (whoever made it, even
    // between a check and this call); it is left as it was.
    target_exists,
    failed,
};
// Copies `source` into a new file `target`, created exclusively (O_EXCL:
// never an existing file or link) with the user's default permissions (0666
// less the umask), as any file the user saves.  A target left incomplete by
// a failure is removed.
exclusive_copy copy_file_exclusive(const std::wstring& source, const std::wstring& target);

// True when both paths name regular files that hold the same bytes; false
// when either cannot be read.
bool same_file_content(const std::wstring& first, const std::wstring& second);

// Both true when anything exists at the path; an error counts as absent.
bool path_exists(const std::wstring& path);
bool folder_exists(const std::wstring& path);

// True for a name longer than four characters ending in ".tmp", any case.
bool is_temporary_file_name(const std::wstring& path);

// Creates a new file <folder>/<prefix or "vemi"><n>[.<extension>] for reading
// and writing, for the first n from *counter (or 0) whose name is free, and
// leaves *counter at n + 1.  The file is created exclusively (never one that
// exists, whoever made it meanwhile) with owner-only access; `folder` is the
// application's own temporary folder.  Empty after 10,000 numbers in a row
// are taken, or when `folder` does not exist.
std::shared_ptr<file> create_temporary_file(const std::wstring& folder,
                                            const std::wstring& prefix,
                                            const std::wstring& extension,
                                            std::uint32_t* counter,
                                            std::recursive_mutex* lock);

// A free name (not a path) <prefix or "OSTMP"><n>[.<extension>] in `folder`,
// for the first n from *counter (or 0); *counter becomes n + 1.  Empty after
// 10,000 numbers in a row are taken.
std::wstring make_temporary_name(const std::wstring& folder, const std::wstring& prefix,
                                 const std::wstring& extension, std::uint32_t* counter,
                                 std::recursive_mutex* lock);

// The platform's folder chooser, installed by the window layer.
class folder_chooser
{
public:
    virtual ~folder_chooser();
    // The chosen folder, or empty when the user cancels.  `owner` may be empty.
    virtual std::wstring choose_folder(const std::wstring& title, const std::wstring& initial_folder,
                                       const std::shared_ptr<wnd>& owner) = 0;
};

// Installs the chooser that browse_for_folder uses (empty to remove it).
// Called on the GUI thread.
void set_folder_chooser(std::shared_ptr<folder_chooser> chooser);

// Lets the user choose a folder, titled "Select a directory:", starting at
// `initial_folder`; empty when cancelled or when no chooser is installed.
std::wstring browse_for_folder(const std::wstring& initial_folder,
                               const std::shared_ptr<wnd>& owner);

} // namespace vemi
