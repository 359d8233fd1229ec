/*
 * Saves and loads a wide preference set as a file. Its first byte is a completion marker, 0 while
 * writing and 1 once complete, followed by the set serialized with version -1. Saving goes through
 * a preference_file_io, the POSIX one unless the caller passes another, and through replace_file.
 * That fills a temporary file and renames it over the old one. Loading checks size and marker,
 * parses the rest, resolves unknown items through the factory and folds repeated ids together. The
 * merge functions combine a loaded set with a default one: shortcut names and ids come from the
 * defaults, property sets of one id are merged, and unknown items are carried over.
 */
#include "db/preferences/preference_file.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/runtime/file_utils.h"
#include "core/text/native_path.h"
#include "core/values/blob.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

namespace vemi::db {

namespace {

// The blob addresses its content with 32-bit positions; a larger file is no
// preference file.
constexpr std::uint64_t max_file_bytes = 0x40000000u;

// ::write may write fewer bytes than asked, so the loop continues from where it stopped. EINTR is
// retried, while an error or a zero-byte write fails.
bool write_fully(int fd, const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (count > 0) {
        const ssize_t written = ::write(fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

class posix_io : public preference_file_io
{
public:
    ~posix_io() override { close(); }

    bool open(const std::filesystem::path& path) override
    {
        close();
        // Any file open before is closed first. O_NOFOLLOW refuses a symbolic link as the last
        // path component, and a new file gets mode 0600.
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        return m_fd >= 0;
    }
    bool write(const void* data, std::size_t count) override { return m_fd >= 0 && write_fully(m_fd, data, count); }
    bool write_at(const void* data, std::size_t count, std::uint64_t offset) override
    {
        if (m_fd < 0)
            return false;
        // A single positioned write that leaves the file offset alone, so a short write counts as
        // failure.
        const ssize_t written = ::pwrite(m_fd, data, count, static_cast<off_t>(offset));
        return written == static_cast<ssize_t>(count);
    }
    bool sync() override { return m_fd >= 0 && ::fsync(m_fd) == 0; }
    bool close() override
    {
        // Closing twice is harmless, and the descriptor is forgotten even when ::close fails.
        if (m_fd < 0)
            return true;
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0;
    }
    bool rename(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        if (::rename(from.c_str(), to.c_str()) != 0)
            return false;
        // Make the new directory entry durable too.
        const int dir = ::open(to.parent_path().empty() ? "." : to.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
        // A failed directory open or fsync is ignored, and the rename still counts as done.
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return true;
    }

private:
    int m_fd = -1;
};

const std::wstring shortcuts_id = L"PS_SHORTCUTS";
const std::wstring ps_code = L"PS";

} // namespace

preference_file_io::~preference_file_io() = default;

std::unique_ptr<preference_file_io> preference_file_io::create_posix()
{
    return std::make_unique<posix_io>();
}

bool save_preference_set_file(wide_preference_set& set, const std::filesystem::path& folder, preference_file_io* io)
{
    // An empty folder fails at once, before anything is serialized.
    if (folder.empty())
        return false;
    auto content = core::blob::create(0, core::blob::default_chunk_size);
    // The caller's set keeps this mask after the call.
    set.set_field_mask(preference_set_field::name | preference_set_field::items);
    set.write(*content, -1);
    // When serializing produced no bytes, no file is touched.
    if (content->size() == 0)
        return false;

    // own_io keeps the default POSIX object alive for the rest of the call.
    std::unique_ptr<preference_file_io> own_io;
    if (!io) {
        own_io = preference_file_io::create_posix();
        io = own_io.get();
    }
    const auto fill = [&](const std::wstring& temporary) {
        if (!io->open(std::filesystem::path(native_path(temporary))))
            return false;
        // The marker starts at 0, so a write cut short leaves a file that load_preference_set_file
        // rejects.
        const std::uint8_t unfinished = 0;
        bool ok = io->write(&unfinished, 1);
        // Chunks may hold more room than the content uses, so `left` caps the bytes taken. With
        // 5000 bytes in 4096-byte chunks, the first chunk writes 4096 and the second 904.
        std::uint32_t left = content->size();
        for (std::size_t i = 0; ok && i < content->chunk_count() && left > 0; ++i) {
            const auto chunk = content->chunk(i);
            const auto part = static_cast<std::uint32_t>(std::min<std::size_t>(chunk.size(), left));
            ok = io->write(chunk.data(), part);
            left -= part;
        }
        const std::uint8_t complete = 1;
        // The marker becomes 1 only after every byte is written, and then the file is synced.
        // Close is attempted even when something failed.
        ok = ok && io->write_at(&complete, 1, 0) && io->sync();
        return io->close() && ok;
    };
    // The old file is replaced only by a complete file that is on the disk.
    const auto rename = [&](const std::wstring& from, const std::wstring& to) {
        return io->rename(std::filesystem::path(native_path(from)), std::filesystem::path(native_path(to)));
    };
    // A replacement that leaves the file unchanged also counts as success.
    const file_replacement result = replace_file(path_from_native((folder / local_preferences_file).native()),
                                                 {fill, rename}, "preference file", 0644);
    return result == file_replacement::written || result == file_replacement::unchanged;
}

std::shared_ptr<wide_preference_set> load_preference_set_file(const std::filesystem::path& path,
                                                              const wide_preference_set::item_factory& factory)
{
    std::error_code error;
    // With error_code, file_size reports failure as the largest uintmax_t, which is above the
    // limit. The trailing `error` check catches failures too.
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) > max_file_bytes ||
        error)
        return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    char first = 0;
    // Anything but a complete marker, including an empty file, is refused.
    if (!file.read(&first, 1) || first != 1)
        return nullptr;
    auto content = core::blob::create(0, core::blob::default_chunk_size);
    char buffer[8192];
    // The last read is short and sets failbit, but gcount still carries its bytes, so they are
    // appended before the loop ends.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
        content->write_bytes(buffer, static_cast<std::uint32_t>(file.gcount()));
    if (content->size() == 0)
        return nullptr;
    // The blob has just been written, so its read position must return to the start before
    // parsing.
    content->seek_read(0);
    auto set = wide_preference_set::create();
    if (!set->read(*content, -1))
        return nullptr;
    // Resolving comes first, so repeated ids among the resolved items can be merged as property
    // sets.
    set->resolve_unknown_items(factory);
    drop_repeated_items(*set);
    return set;
}

std::shared_ptr<wide_preference_set> load_preference_set_file(const std::filesystem::path& path,
                                                              const wide_preference_set::item_factory& factory,
                                                              wide_preference_set& target, bool loaded_wins)
{
    auto set = load_preference_set_file(path, factory);
    if (set)
        merge_preference_set(target, *set, loaded_wins);
    return set;
}

// Returns how many items left the set. Null entries are kept in their place and take no part in
// matching.
int drop_repeated_items(wide_preference_set& set)
{
    int dropped = 0;
    for (auto& [code, items] : set.groups) {
        // One pass: the first item of an id keeps its place; a later one is
        // folded into it (see the header) and leaves the list.
        // The ids are viewed in place: the items stay where they are in
        // memory while the list is compacted.
        std::unordered_map<std::wstring_view, std::size_t> first_of;
        first_of.reserve(items.size());
        std::size_t kept = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            auto& item = items[i];
            if (item) {
                // The recorded index is the first item's position after compaction. For [A, B, A,
                // C], A maps to 0 and B to 1; the second A merges into slot 0 and is dropped; C
                // moves to slot 2, and the list ends with three items.
                const auto [found, inserted] = first_of.try_emplace(item->id(), kept);
                if (!inserted) {
                    const auto first = as_property_set(items[found->second]);
                    const auto later = as_property_set(item);
                    // When either item is not a property set, the later one is still dropped, just
                    // without merging.
                    if (first && later)
                        first->merge(*later, false);
                    ++dropped;
                    continue;
                }
            }
            if (kept != i)
                items[kept] = std::move(item);
            ++kept;
        }
        items.resize(kept);
    }
    return dropped;
}

std::shared_ptr<property_set_base<wchar_t>> add_built_in_property_set(
    wide_preference_set& target, const std::shared_ptr<property_set_base<wchar_t>>& built_in)
{
    // Returns the item that now stands for the built-in one in `target`: the built-in itself when
    // it was appended, otherwise the existing set.
    if (!built_in)
        return nullptr;
    const auto existing = target.find_property_set(built_in->id());
    if (!existing) {
        target.groups[ps_code].push_back(built_in);
        return built_in;
    }
    // For the shortcut set, the built-in names, categories and ids are copied into the existing
    // entries before the general merge.
    if (built_in->id() == shortcuts_id)
        merge_shortcut_sets(*existing, *built_in);
    existing->merge(*built_in, false);
    return existing;
}

void merge_shortcut_sets(property_set_base<wchar_t>& loaded, const property_set_base<wchar_t>& defaults)
{
    // Only groups whose name also exists in `defaults` are touched, and only keys present on both
    // sides.
    std::list<property_set_base<wchar_t>::map_pointer> groups;
    loaded.list_groups(groups);
    for (const auto& group : groups) {
        auto reference = defaults.find_group(group->get_name());
        if (!reference)
            continue;
        group->for_each([&](const std::wstring& key, const std::shared_ptr<property_base<wchar_t>>& value) {
            auto source = reference->get_property(key);
            if (!value || !source)
                return;
            int error = 0;
            if (key == L"NAME") {
                const std::wstring text = source->get_string(error);
                if (!error)
                    value->set_string(text);
                return;
            }
            // `error` is shared by both reads, so a failure of either one leaves the value as it
            // was.
            auto completed = value->get_shortcut(error);
            const auto known = source->get_shortcut(error);
            if (error)
                return;
            // Only category and id come from the defaults; the rest of the loaded shortcut is
            // kept.
            completed.category = known.category;
            completed.id = known.id;
            value->set_shortcut(completed);
        });
    }
}

void merge_preference_set(wide_preference_set& target, wide_preference_set& loaded, bool loaded_wins)
{
    // Shortcuts are aligned before the general pass below, so their merge sees the default names
    // and ids.
    auto loaded_shortcuts = loaded.find_property_set(shortcuts_id);
    auto default_shortcuts = target.find_property_set(shortcuts_id);
    if (loaded_shortcuts && default_shortcuts)
        merge_shortcut_sets(*loaded_shortcuts, *default_shortcuts);

    for (const auto& [code, items] : loaded.groups) {
        // The default items of this type code by id (every one of an id; the
        // ids viewed in place, the items never moving in memory), the loaded
        // items appended joining them as they come.
        std::unordered_multimap<std::wstring_view, std::size_t> by_id;
        bool indexed = false;
        for (const auto& item : items) {
            if (!item)
                continue;
            auto& target_items = target.groups[code];
            // The index is built on the first non-null item, so a loaded list holding only nulls
            // never creates a target group.
            if (!indexed) {
                by_id.reserve(target_items.size() + items.size());
                for (std::size_t i = 0; i < target_items.size(); ++i)
                    if (target_items[i])
                        by_id.emplace(target_items[i]->id(), i);
                indexed = true;
            }
            const auto [first, last] = by_id.equal_range(item->id());
            if (first == last) {
                // The appended item is indexed too. A later loaded item with the same id then
                // counts as a match instead of being appended again.
                by_id.emplace(item->id(), target_items.size());
                target_items.push_back(item);
                continue;
            }
            // For type codes other than the property-set one, the existing item stays and the
            // loaded duplicate is dropped.
            if (code != ps_code)
                continue;
            const auto loaded_property_set = as_property_set(item);
            // Every target item with that id takes the loaded values, not only the first.
            for (auto match = first; match != last; ++match) {
                auto target_set = as_property_set(target_items[match->second]);
                if (target_set && loaded_property_set)
                    target_set->merge(*loaded_property_set, loaded_wins);
            }
        }
    }

    // Items of kinds this build cannot make (written by another version)
    // are carried over as they were read, so that the next save writes them
    // back: the same id rule as for known items, against both the default
    // set's unknown items and its known items of that type code.
    std::set<std::pair<std::wstring, std::wstring>> present;
    for (const auto& existing : target.unknown_items)
        if (existing)
            present.emplace(existing->type(), existing->id());
    // A known item counts here only when its type matches the group it sits in.
    for (const auto& [code, items] : target.groups)
        for (const auto& existing : items)
            if (existing && existing->type() == code)
                present.emplace(code, existing->id());
    for (const auto& unknown : loaded.unknown_items) {
        // emplace also marks each carried item as present, so two loaded unknown items with the
        // same type and id are carried over only once.
        if (unknown && present.emplace(unknown->type(), unknown->id()).second)
            target.unknown_items.push_back(unknown);
    }
}

} // namespace vemi::db
