#include "db/preferences/preference_file.h"

#include <algorithm>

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
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        return m_fd >= 0;
    }
    bool write(const void* data, std::size_t count) override { return m_fd >= 0 && write_fully(m_fd, data, count); }
    bool write_at(const void* data, std::size_t count, std::uint64_t offset) override
    {
        if (m_fd < 0)
            return false;
        const ssize_t written = ::pwrite(m_fd, data, count, static_cast<off_t>(offset));
        return written == static_cast<ssize_t>(count);
    }
    bool sync() override { return m_fd >= 0 && ::fsync(m_fd) == 0; }
    bool close() override
    {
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
    if (folder.empty())
        return false;
    auto content = core::blob::create(0, core::blob::default_chunk_size);
    set.set_field_mask(preference_set_field::name | preference_set_field::items);
    set.write(*content, -1);
    if (content->size() == 0)
        return false;

    std::unique_ptr<preference_file_io> own_io;
    if (!io) {
        own_io = preference_file_io::create_posix();
        io = own_io.get();
    }
    const std::filesystem::path temporary = folder / local_preferences_temporary_file;
    if (!io->open(temporary))
        return false;
    const std::uint8_t unfinished = 0;
    bool ok = io->write(&unfinished, 1);
    std::uint32_t left = content->size();
    for (std::size_t i = 0; ok && i < content->chunk_count() && left > 0; ++i) {
        const auto chunk = content->chunk(i);
        const auto part = static_cast<std::uint32_t>(std::min<std::size_t>(chunk.size(), left));
        ok = io->write(chunk.data(), part);
        left -= part;
    }
    const std::uint8_t complete = 1;
    ok = ok && io->write_at(&complete, 1, 0) && io->sync();
    ok = io->close() && ok;
    // The old file is replaced only by a complete file that is on the disk.
    return ok && io->rename(temporary, folder / local_preferences_file);
}

std::shared_ptr<wide_preference_set> load_preference_set_file(const std::filesystem::path& path,
                                                              const wide_preference_set::item_factory& factory)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) > max_file_bytes ||
        error)
        return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    char first = 0;
    if (!file.read(&first, 1) || first != 1)
        return nullptr;
    auto content = core::blob::create(0, core::blob::default_chunk_size);
    char buffer[8192];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
        content->write_bytes(buffer, static_cast<std::uint32_t>(file.gcount()));
    if (content->size() == 0)
        return nullptr;
    content->seek_read(0);
    auto set = wide_preference_set::create();
    if (!set->read(*content, -1))
        return nullptr;
    set->resolve_unknown_items(factory);
    drop_repeated_items(*set);
    return set;
}

std::shared_ptr<wide_preference_set> load_preference_set_file(const std::filesystem::path& path,
                                                              const wide_preference_set::item_factory& factory,
                                                              wide_preference_set& target)
{
    auto set = load_preference_set_file(path, factory);
    if (set)
        merge_preference_set(target, *set);
    return set;
}

int drop_repeated_items(wide_preference_set& set)
{
    int dropped = 0;
    for (auto& [code, items] : set.groups) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!items[i])
                continue;
            for (std::size_t j = i + 1; j < items.size();) {
                if (!items[j] || items[j]->id() != items[i]->id()) {
                    ++j;
                    continue;
                }
                // The first copy wins (see the header); a later property
                // set only fills in what the first lacks.
                const auto first = as_property_set(items[i]);
                const auto later = as_property_set(items[j]);
                if (first && later)
                    first->merge(*later, false);
                items.erase(items.begin() + std::ptrdiff_t(j));
                ++dropped;
            }
        }
    }
    return dropped;
}

std::shared_ptr<property_set_base<wchar_t>> add_built_in_property_set(
    wide_preference_set& target, const std::shared_ptr<property_set_base<wchar_t>>& built_in)
{
    if (!built_in)
        return nullptr;
    const auto existing = target.find_property_set(built_in->id());
    if (!existing) {
        target.groups[ps_code].push_back(built_in);
        return built_in;
    }
    if (built_in->id() == shortcuts_id)
        merge_shortcut_sets(*existing, *built_in);
    existing->merge(*built_in, false);
    return existing;
}

void merge_shortcut_sets(property_set_base<wchar_t>& loaded, const property_set_base<wchar_t>& defaults)
{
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
            auto completed = value->get_shortcut(error);
            const auto known = source->get_shortcut(error);
            if (error)
                return;
            completed.category = known.category;
            completed.id = known.id;
            value->set_shortcut(completed);
        });
    }
}

void merge_preference_set(wide_preference_set& target, wide_preference_set& loaded)
{
    auto loaded_shortcuts = loaded.find_property_set(shortcuts_id);
    auto default_shortcuts = target.find_property_set(shortcuts_id);
    if (loaded_shortcuts && default_shortcuts)
        merge_shortcut_sets(*loaded_shortcuts, *default_shortcuts);

    for (const auto& [code, items] : loaded.groups) {
        for (const auto& item : items) {
            if (!item)
                continue;
            bool matched = false;
            auto& target_items = target.groups[code];
            for (const auto& existing : target_items) {
                if (!existing || existing->id() != item->id())
                    continue;
                matched = true;
                if (code == ps_code) {
                    auto target_set = as_property_set(existing);
                    auto loaded_property_set = as_property_set(item);
                    if (target_set && loaded_property_set)
                        target_set->merge(*loaded_property_set, true);
                }
            }
            if (!matched)
                target_items.push_back(item);
        }
    }

    // Items of kinds this build cannot make (written by another version)
    // are carried over as they were read, so that the next save writes them
    // back: the same id rule as for known items, against both the default
    // set's unknown items and its known items of that type code.
    for (const auto& unknown : loaded.unknown_items) {
        if (!unknown)
            continue;
        const auto same = [&](const auto& existing) {
            return existing && existing->type() == unknown->type() && existing->id() == unknown->id();
        };
        bool matched = std::any_of(target.unknown_items.begin(), target.unknown_items.end(), same);
        if (const auto known = target.groups.find(unknown->type()); !matched && known != target.groups.end())
            matched = std::any_of(known->second.begin(), known->second.end(), same);
        if (!matched)
            target.unknown_items.push_back(unknown);
    }
}

} // namespace vemi::db
