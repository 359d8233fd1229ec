#pragma once

#include "db/preferences/preference_set_base.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace vemi::db {

// The preference files next to the executable.  Layout: one completion byte
// (1 = complete, 0 = writing has not finished), then one preference set as
// it writes itself into a little-endian blob with version -1.  Bytes after
// the set are ignored.
inline constexpr const char* local_preferences_file = "local_user_preferences.cfg";
inline constexpr const char* site_preferences_file = "site_user_preferences.cfg";

using wide_preference_set = preference_set_base<wchar_t>;

// The file operations of a save, so that a test can stop a save at any step.
// Each returns false on failure; the default implementation is POSIX.
class preference_file_io
{
public:
    virtual ~preference_file_io();
    // Opens the save's temporary file (made beforehand, owner-only or with
    // the old file's mode) for writing, truncating it; false when it cannot.
    virtual bool open(const std::filesystem::path& path) = 0;
    // Writes all bytes at the current position.
    virtual bool write(const void* data, std::size_t count) = 0;
    // Writes all bytes at `offset`, leaving the current position.
    virtual bool write_at(const void* data, std::size_t count, std::uint64_t offset) = 0;
    // Flushes the file's bytes to the disk.
    virtual bool sync() = 0;
    virtual bool close() = 0;
    // Replaces `to` by `from` in one step, and makes the change durable.
    virtual bool rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;

    static std::unique_ptr<preference_file_io> create_posix();
};

// Writes `set` to `folder`/local_user_preferences.cfg through replace_file:
// the set's field mask becomes 3 (name and items) and it is written to a
// temporary file of this save's own (created exclusively, with the old
// file's owner, group and mode where the process may set them; a new file
// 0644 less the umask) as byte 0, the set, then byte 1 over the first byte;
// the file is flushed to the disk and only then renamed over the old file,
// so two programs saving at once leave the last complete save, never a
// mixture.  A file that holds these bytes already is left untouched (true).
// Any failure, or an owner who could not read the new file, returns false,
// is said on standard error and leaves the old file as it was.  `io` may be
// null for the POSIX one.
bool save_preference_set_file(wide_preference_set& set, const std::filesystem::path& folder,
                              preference_file_io* io = nullptr);

// Reads a preference file: null when it does not open, is empty, its first
// byte is not 1, or the set does not read.  The items read are turned into
// objects through `factory`; those it cannot make stay unknown; an id that
// the file holds more than once under one type code is kept once
// (drop_repeated_items, in one pass).  The file is opened and read once.
// Nothing is written and nothing is merged here.
std::shared_ptr<wide_preference_set> load_preference_set_file(const std::filesystem::path& path,
                                                              const wide_preference_set::item_factory& factory);

// As above, then, when a set was read, merges it into `target` (the
// application's default preference set; merge_preference_set with
// `loaded_wins`).
std::shared_ptr<wide_preference_set> load_preference_set_file(const std::filesystem::path& path,
                                                              const wide_preference_set::item_factory& factory,
                                                              wide_preference_set& target, bool loaded_wins = true);

// Keeps one item per id in each type code list of `set` (the unknown items
// are left as they are).  Files written by earlier versions hold
// the built-in property sets twice: the start-up appended the built-in set
// after the file's own copy of that id, and both were saved.  The first copy
// is the one the user's changes went to (the services read the first of an
// id), the later one a start-up's copy of the file.  So the first copy
// stays where it is; a later property set of the same id only adds the
// groups and properties the first lacks, and is then dropped; a later item
// of another kind is dropped as it is.  Answers the number dropped.
int drop_repeated_items(wide_preference_set& set);

// Adds a built-in property set to `target`, the default preference set,
// unless `target` already holds a property set of that id (read from a
// preference file before the built-in sets were made): then that set stays
// the only one and only takes from `built_in` what it lacks: the groups and
// properties it does not hold and, for "PS_SHORTCUTS", the names and titles
// of the shortcuts (merge_shortcut_sets), never a value the file gave.
// Answers the property set `target` holds for that id.
std::shared_ptr<property_set_base<wchar_t>> add_built_in_property_set(
    wide_preference_set& target, const std::shared_ptr<property_set_base<wchar_t>>& built_in);

// Merges a loaded set into the default one: shortcuts of the loaded
// "PS_SHORTCUTS" are completed from the default's; for each loaded item by
// type code, a default item with the same id keeps its place (property sets
// take the loaded groups, their values overwriting the default's when
// `loaded_wins`, else only adding what the default lacks), otherwise the
// loaded item itself is appended.  Unknown items (kinds this build cannot
// make) are carried over by the same id rule, so that a save writes them
// back unchanged.  Time grows with the number of items, not its square.
void merge_preference_set(wide_preference_set& target, wide_preference_set& loaded, bool loaded_wins = true);

// Completes a loaded shortcut set from the default one: in each group both
// hold, "NAME" takes the default's text and every shortcut both hold keeps
// its keys and takes the default's category and identifier text.
void merge_shortcut_sets(property_set_base<wchar_t>& loaded, const property_set_base<wchar_t>& defaults);

} // namespace vemi::db
