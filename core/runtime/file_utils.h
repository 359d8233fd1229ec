#pragma once

// File-system utilities shared by the application core and the windows.
// Paths are wide texts (UTF-8 at the system boundary).  The functions keep no
// state; the temporary-name functions take a counter and a lock from their
// caller, held around the whole search.

#include <cstdint>
#include <functional>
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
// when either cannot be read.  Anything but a regular file (a FIFO, a
// device, a folder; a link counts by what it points to) is never opened, so
// the call never waits on what lies at either path.
bool same_file_content(const std::wstring& first, const std::wstring& second);

// How replace_file ended.
enum class file_replacement
{
    // The file holds the new bytes.
    written,
    // The file held these very bytes already and was left untouched.
    unchanged,
    // The new file would not keep the old one's owner and that owner could
    // not read it: the old file stays.
    owner_kept_out,
    // Anything else failed: the old file stays.
    failed,
};

// The steps replace_file leaves to its caller.  `write` fills the temporary
// file at the path it is given (created empty, mode and owner set); false
// when it could not.  `rename`, when set, takes the place of the rename
// of the temporary file over the target (and of making that durable).
struct file_replacement_steps
{
    std::function<bool(const std::wstring& temporary)> write;
    std::function<bool(const std::wstring& from, const std::wstring& to)> rename;
};

// Saves a file so that a reader or a second running copy saving at the same
// time only ever finds a complete file at `path`, the last complete save:
// a temporary file of this save's own beside `path`
// ("<path>.<process>.<n>.tmp", created exclusively, never followed through
// a link) is given the old file's owner and group where the process may set
// them and its mode, before anything is written into it (a new file gets
// `new_file_mode` less the umask); it is filled (steps.write), compared
// with the old file (same bytes: removed, the old file untouched, answer
// unchanged), flushed to the disk and renamed over `path`.  Where the owner
// could not be kept and the old file's owner could not read the new one,
// nothing is replaced.  Any failure removes the temporary file and leaves
// the old file as it was; it is said on standard error as "vemi: the
// <description> <path> could not be ...; it stays as it was".  Thread-safe.
file_replacement replace_file(const std::wstring& path, const file_replacement_steps& steps,
                              const char* description, unsigned new_file_mode = 0666);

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
