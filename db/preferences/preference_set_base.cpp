/*
 * Implements the preference set: a name, items kept in groups by type code, and a list of raw
 * items whose kind is not yet parsed. Reading produces raw items only; resolve_unknown_items then
 * moves the ones the factory knows into their groups. Writing puts the grouped items first and the
 * raw ones after, with each entry preceded by its type and version text. copy_to deep-copies the
 * items through clone, and same_content compares groups as unordered collections.
 */
#include "db/preferences/preference_set_base.h"

#include "core/values/blob.h"
#include "db/items/binary_io.h"

namespace vemi::db {

namespace psf = preference_set_field;

namespace {

// The key of the group that holds the property sets.
template <typename Char>
std::basic_string<Char> ps_group_code()
{
    return {Char('P'), Char('S')};
}

} // namespace

template <typename Char>
std::shared_ptr<preference_set_base<Char>> preference_set_base<Char>::create()
{
    // create links the set to an empty parent; new_instance does not.
    return item_base<Char>::linked(std::make_shared<preference_set_base>());
}

template <typename Char>
preference_set_base<Char>::preference_set_base() : item_base<Char>(item_kind::preference_set)
{
}

template <typename Char>
preference_set_base<Char>::~preference_set_base() = default;

template <typename Char>
std::shared_ptr<property_set_base<Char>> preference_set_base<Char>::find_property_set(const string_type& id)
{
    // A linear search of the PS group; when an id repeats, the first item with it is answered.
    for (const item_pointer& item : groups[ps_group_code<Char>()])
        if (item && item->id() == id)
            return as_property_set(item);
    return nullptr;
}

template <typename Char>
std::shared_ptr<property_base<Char>> preference_set_base<Char>::get_property(const string_type& set_id,
                                                                             const string_type& group,
                                                                             const string_type& key)
{
    auto set = find_property_set(set_id);
    // Null when no property set has that id.
    return set ? set->get_property(group, key) : nullptr;
}

template <typename Char>
int preference_set_base<Char>::resolve_unknown_items(const item_factory& factory)
{
    // One pass: the items that stay unknown move up in their order, so that
    // the time grows with the number of items, not its square.
    int converted = 0;
    // Example: raw items A, B, C, D, of which the factory parses A and C. A and C go to their
    // groups, B moves to slot 0, D to slot 1, and the list is cut to two.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < unknown_items.size(); ++i) {
        unknown_pointer& unknown = unknown_items[i];
        // Without a factory nothing converts. -1 is the version the preference files are written
        // in.
        item_pointer item = factory ? factory(unknown->type(), unknown->version()) : nullptr;
        if (item && item->assign(*unknown, -1)) {
            // A converted item is appended to the group of its own type code, after the items
            // already there.
            groups[item->type()].push_back(std::move(item));
            ++converted;
            continue;
        }
        // A slot below i is free only because its item converted, so moving into it loses nothing.
        if (kept != i)
            unknown_items[kept] = std::move(unknown);
        ++kept;
    }
    unknown_items.resize(kept);
    return converted;
}

template <typename Char>
bool preference_set_base<Char>::copy_to(const std::shared_ptr<custom_property_value>& target,
                                        std::int32_t mode) const
{
    if (!item_base<Char>::copy_to(target, mode))
        return false;
    auto* other = dynamic_cast<preference_set_base*>(target.get());
    // Copying into itself answers true at once, because the items branch clears the target before
    // reading the source and would empty it.
    if (!other || other == this)
        return other != nullptr;
    const std::int32_t mask = this->field_mask();
    std::int32_t target_mask = other->field_mask();
    for (std::int32_t bit : {psf::name, psf::items}) {
        if (!(mask & bit))
            continue;
        const bool copy = mode == copy_replace_mask || mode == copy_merge_mask ||
                          (mode == copy_present_only && (target_mask & bit));
        if (!copy)
            continue;
        if (bit == psf::name) {
            other->name = name;
        } else {
            // Items are replaced, not merged, in every mode that copies them: the target is
            // cleared and filled with clones. Empty groups are not recreated, and a clone of
            // another class is dropped.
            other->groups.clear();
            other->unknown_items.clear();
            for (const auto& [code, items] : groups) {
                if (items.empty())
                    continue;
                auto& copies = other->groups[code];
                for (const item_pointer& item : items)
                    if (auto copy_item = std::dynamic_pointer_cast<preference_item_base<Char>>(item->clone()))
                        copies.push_back(std::move(copy_item));
            }
            for (const unknown_pointer& item : unknown_items)
                if (auto copy_item = std::dynamic_pointer_cast<unknown_preference_item_base<Char>>(item->clone()))
                    other->unknown_items.push_back(std::move(copy_item));
        }
        if (mode != copy_present_only)
            target_mask |= bit;
    }
    other->set_field_mask(mode == copy_replace_mask ? mask : target_mask);
    return true;
}

template <typename Char>
void preference_set_base<Char>::write(core::blob& blob, std::int32_t version) const
{
    item_base<Char>::write(blob, version);
    const std::int32_t mask = this->field_mask();
    if (mask & psf::name)
        write_text(blob, name);
    if (!(mask & psf::items))
        return;
    // The count is patched after the loop because null items are skipped and not counted.
    const std::uint32_t position = write_placeholder(blob);
    std::int32_t count = 0;
    auto write_entry = [&](const preference_item_base<Char>& item) {
        write_text(blob, item.type());
        write_text(blob, item.version());
        item.write(blob, version);
        ++count;
    };
    // Grouped items are written first, in the map's order, and raw items after; a reread makes all
    // of them raw items in that order.
    for (const auto& [code, items] : groups)
        for (const item_pointer& item : items)
            if (item)
                write_entry(*item);
    for (const unknown_pointer& item : unknown_items)
        if (item)
            write_entry(*item);
    patch_count(blob, position, count);
}

template <typename Char>
bool preference_set_base<Char>::read(core::blob& blob, std::int32_t version)
{
    if (!item_base<Char>::read(blob, version))
        return false;
    int error = 0;
    const std::int32_t mask = this->field_mask();
    if (mask & psf::name)
        read_text(blob, name, error);
    // Groups are replaced only when the mask holds items, and a failed name read skips them.
    if ((mask & psf::items) && !error) {
        groups.clear();
        unknown_items.clear();
        const auto count = static_cast<std::uint32_t>(blob.read_int32(error));
        // Each entry takes well over one byte: a count beyond the bytes left
        // is corrupt, whatever the entries would hold.
        if (!error && count > blob.remaining())
            error = 1;
        for (std::uint32_t i = 0; i < count && !error; ++i) {
            string_type type, item_version;
            read_text(blob, type, error);
            read_text(blob, item_version, error);
            if (error)
                break;
            // Every entry is read as a raw item, whatever its type; the known kinds are parsed
            // later. On failure the entries read so far stay in the list.
            auto item = unknown_preference_item_base<Char>::create(type, item_version);
            if (!item->read(blob, version)) {
                error = 1;
                break;
            }
            unknown_items.push_back(std::move(item));
        }
    }
    return !error;
}

template <typename Char>
bool preference_set_base<Char>::same_content(const item_base<Char>& other) const
{
    if (&other == this)
        return true;
    if (!item_base<Char>::same_content(other))
        return false;
    const auto* that = dynamic_cast<const preference_set_base*>(&other);
    if (!that)
        return false;
    // Only groups that both masks hold are compared; with no items bit in common, the base check
    // and the names decide.
    const std::int32_t both = this->field_mask() & that->field_mask();
    if ((both & psf::name) && name != that->name)
        return false;
    if (!(both & psf::items))
        return true;
    if (groups.size() != that->groups.size())
        return false;
    // Every item of a group needs a match of its own in the other's group.
    for (const auto& [code, items] : groups) {
        auto found = that->groups.find(code);
        // The other set must hold the same code with as many items, and an empty group on this
        // side counts as differing.
        if (found == that->groups.end() || found->second.size() != items.size() || items.empty())
            return false;
        // Greedy matching: each item takes the first unused equal item. Example: [x, y] against
        // [y, x] gives slot 1 to x, then slot 0 to y.
        std::vector<bool> used(items.size(), false);
        for (const item_pointer& item : items) {
            bool matched = false;
            for (std::size_t j = 0; j < found->second.size() && !matched; ++j)
                if (!used[j] && item && found->second[j] && item->same_content(*found->second[j]))
                    used[j] = matched = true;
            if (!matched)
                return false;
        }
    }
    return true;
}

template <typename Char>
typename item_base<Char>::pointer preference_set_base<Char>::new_instance() const
{
    // Not linked to a parent, unlike create.
    return std::make_shared<preference_set_base>();
}

// Explicit instantiations for the two character types that the header declares extern.
template class preference_set_base<wchar_t>;
template class preference_set_base<char>;

} // namespace vemi::db
