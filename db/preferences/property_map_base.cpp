/*
 * Implements the property map. Sorted mode keeps name/property pairs in one vector in name order,
 * found by a short scan or by binary search. Ordered mode keeps a list in insertion order and
 * scans it. Typed setters go through find_property, which creates a property of the requested type
 * and stores it. Typed getters go through lookup, which applies the caller's error and missing
 * flags before reading the property. Whole-map copy, clone, compare and merge walk the entries
 * with for_each and store clones, so no two maps share a property.
 */
#include "db/preferences/property_map_base.h"

#include <algorithm>
#include <cstdint>

namespace vemi {

namespace pt = property_type;

namespace {

// Up to this many entries a look-up compares names for equality (only names
// of the same length are read); longer maps search by halving.
constexpr std::size_t scanned_entries = 8;
// The entries whose memory fetch_ahead fetches.
constexpr std::size_t fetched_entries = 8;

// Prefetches each 64-byte line that overlaps [first, end). The start is rounded down to its line
// boundary, so a range that begins mid-line still fetches that line. For example, first 0x1010 and
// end 0x1090 visit 0x1000, 0x1040 and 0x1080, which makes three lines.
void fetch_lines(const void* first, const void* end)
{
    constexpr std::uintptr_t line = 64;
    for (std::uintptr_t a = reinterpret_cast<std::uintptr_t>(first) & ~(line - 1);
         a < reinterpret_cast<std::uintptr_t>(end); a += line)
        __builtin_prefetch(reinterpret_cast<const void*>(a));
}

} // namespace

template <typename Char>
std::shared_ptr<property_map_base<Char>> property_map_base<Char>::create(const string_type& name, bool sorted,
                                                                         std::int32_t version,
                                                                         std::uint32_t user_value)
{
    return std::make_shared<property_map_base>(name, sorted, version, user_value);
}

// Only -1 is replaced, by 2. Every other version, 0 and negative values included, is kept as
// given.
template <typename Char>
property_map_base<Char>::property_map_base(const string_type& name, bool sorted, std::int32_t version,
                                           std::uint32_t user_value)
    : m_name(name), m_user_value(user_value), m_sorted(sorted), m_version(version == -1 ? 2 : version)
{
}

// lower_bound returns the first entry whose name is not less than `name`, or the size when all
// names are smaller. For names "a", "c", "e", looking up "d" gives 2 and "c" gives 1. store
// inserts at this index, which keeps the vector ordered.
template <typename Char>
std::size_t property_map_base<Char>::sorted_position(const string_type& name) const
{
    const auto at = std::lower_bound(m_index.begin(), m_index.end(), name,
                                     [](const sorted_entry& entry, const string_type& n) { return entry.first < n; });
    return std::size_t(at - m_index.begin());
}

// Both branches return the same entry, because sorted mode holds each name once. The scan only
// avoids the cost of halving on small maps: 8 entries or fewer are scanned, and from 9 on the
// search halves.
template <typename Char>
const typename property_map_base<Char>::sorted_entry* property_map_base<Char>::find_sorted(
    const string_type& name) const
{
    if (m_index.size() <= scanned_entries) {
        for (const sorted_entry& entry : m_index)
            if (entry.first == name)
                return &entry;
        return nullptr;
    }
    const std::size_t i = sorted_position(name);
    return i < m_index.size() && m_index[i].first == name ? &m_index[i] : nullptr;
}

// Returns a shared reference to the stored property. In ordered mode it takes the first match, and
// an entry added empty by find_ordered_entry yields null.
template <typename Char>
typename property_map_base<Char>::property_pointer property_map_base<Char>::get_property(
    const string_type& name) const
{
    if (m_sorted) {
        const sorted_entry* entry = find_sorted(name);
        return entry ? entry->second : nullptr;
    }
    for (const auto& entry : m_ordered)
        if (entry.name == name)
            return entry.value;
    return nullptr;
}

// Same search as get_property, but it hands back a raw pointer and leaves the reference count
// alone. The getters use this path.
template <typename Char>
const typename property_map_base<Char>::property* property_map_base<Char>::property_at(
    const string_type& name) const
{
    if (m_sorted) {
        const sorted_entry* entry = find_sorted(name);
        return entry ? entry->second.get() : nullptr;
    }
    for (const auto& entry : m_ordered)
        if (entry.name == name)
            return entry.value.get();
    return nullptr;
}

// Each level touches only what the previous one fetched. Level 0 or below fetches the index
// vector's own members. Level 1 fetches the lines of the first eight entries. Level 2 fetches each
// of those entries' name characters and property object. Level 3 and up hands level minus 3 to
// each non-null property. Ordered maps fetch nothing.
template <typename Char>
void property_map_base<Char>::fetch_ahead(int level) const
{
    if (!m_sorted)
        return;
    if (level <= 0) {
        __builtin_prefetch(&m_index);
        return;
    }
    const sorted_entry* first = m_index.data();
    const sorted_entry* end = first + std::min(m_index.size(), fetched_entries);
    if (level == 1) {
        fetch_lines(first, end);
        return;
    }
    for (const sorted_entry* entry = first; entry != end; ++entry) {
        if (level == 2) {
            __builtin_prefetch(entry->first.data());
            __builtin_prefetch(entry->second.get());
        } else if (entry->second) {
            entry->second->fetch_value_ahead(level - 3);
        }
    }
}

// An existing property is returned even when its type differs from `type`, and the typed setter
// then decides whether the value fits. When property::create gives null for the type, nothing is
// stored and null is returned. The store appends blindly because the search above has just shown
// the name is absent.
template <typename Char>
typename property_map_base<Char>::property_pointer property_map_base<Char>::find_property(const string_type& name,
                                                                                          bool create,
                                                                                          std::int32_t type)
{
    if (m_sorted) {
        if (const sorted_entry* entry = find_sorted(name))
            return entry->second;
    } else {
        for (const auto& entry : m_ordered)
            if (entry.name == name)
                return entry.value;
    }
    if (!create)
        return nullptr;
    property_pointer value = property::create(type);
    if (value)
        store(name, value, true);
    return value;
}

// In sorted mode the name is replaced in place or inserted at its sorted position, whatever
// `append_blindly` says. Storing "b" into "a", "c" gives index 1, so "b" lands between them. In
// ordered mode, `append_blindly` skips the search and can leave the name in the list twice.
template <typename Char>
void property_map_base<Char>::store(const string_type& name, property_pointer value, bool append_blindly)
{
    if (m_sorted) {
        const std::size_t i = sorted_position(name);
        if (i < m_index.size() && m_index[i].first == name)
            m_index[i].second = std::move(value);
        else
            m_index.emplace(m_index.begin() + std::ptrdiff_t(i), name, std::move(value));
        return;
    }
    if (!append_blindly)
        for (auto& entry : m_ordered)
            if (entry.name == name) {
                entry.value = std::move(value);
                return;
            }
    m_ordered.push_back({name, std::move(value)});
}

// Replaces an existing entry of the same name, or adds a new one. It always reports true.
template <typename Char>
bool property_map_base<Char>::put_property(const string_type& name, property_pointer value)
{
    store(name, std::move(value), false);
    return true;
}

// The appended entry has a null value. for_each still visits it, while lookups treat it as
// missing.
template <typename Char>
typename property_map_base<Char>::ordered_entry* property_map_base<Char>::find_ordered_entry(const string_type& name)
{
    if (m_sorted)
        return nullptr;
    for (auto& entry : m_ordered)
        if (entry.name == name)
            return &entry;
    m_ordered.push_back({name, nullptr});
    return &m_ordered.back();
}

template <typename Char>
void property_map_base<Char>::clear()
{
    m_index.clear();
    m_ordered.clear();
}

// In sorted mode the erase shifts the later entries down, so their order stays intact. In ordered
// mode only the first entry with the name goes.
template <typename Char>
bool property_map_base<Char>::remove_property(const string_type& name)
{
    if (m_sorted) {
        const std::size_t i = sorted_position(name);
        if (i >= m_index.size() || m_index[i].first != name)
            return false;
        m_index.erase(m_index.begin() + std::ptrdiff_t(i));
        return true;
    }
    for (auto it = m_ordered.begin(); it != m_ordered.end(); ++it)
        if (it->name == name) {
            m_ordered.erase(it);
            return true;
        }
    return false;
}

// ---- setters ----------------------------------------------------------------

template <typename Char>
bool property_map_base<Char>::set_char(const string_type& name, std::int8_t value)
{
    // Every setter follows this pattern. find_property creates the property with the setter's type
    // when the name is missing. When the name exists with another type, the property's own set
    // call returns false.
    auto p = find_property(name, true, pt::int8);
    return p && p->set_char(value);
}

template <typename Char>
bool property_map_base<Char>::set_int(const string_type& name, std::int32_t value)
{
    auto p = find_property(name, true, pt::int32);
    return p && p->set_int(value);
}

template <typename Char>
bool property_map_base<Char>::set_int64(const string_type& name, std::int64_t value)
{
    auto p = find_property(name, true, pt::int64);
    return p && p->set_int64(value);
}

template <typename Char>
bool property_map_base<Char>::set_uchar(const string_type& name, std::uint8_t value)
{
    auto p = find_property(name, true, pt::uint8);
    return p && p->set_uchar(value);
}

template <typename Char>
bool property_map_base<Char>::set_uint(const string_type& name, std::uint32_t value)
{
    auto p = find_property(name, true, pt::uint32);
    return p && p->set_uint(value, pt::uint32);
}

template <typename Char>
bool property_map_base<Char>::set_float(const string_type& name, float value)
{
    auto p = find_property(name, true, pt::float32);
    return p && p->set_float(value);
}

template <typename Char>
bool property_map_base<Char>::set_string(const string_type& name, const string_type& value)
{
    auto p = find_property(name, true, pt::string);
    return p && p->set_string(value);
}

template <typename Char>
bool property_map_base<Char>::set_custom_value(const string_type& name, std::shared_ptr<custom_property_value> value)
{
    auto p = find_property(name, true, pt::custom);
    return p && p->set_custom_value(std::move(value), pt::custom);
}

template <typename Char>
bool property_map_base<Char>::set_file_transfer(const string_type& name, const file_transfer_base<Char>& value)
{
    auto p = find_property(name, true, pt::file_transfer);
    return p && p->set_file_transfer(value);
}

template <typename Char>
bool property_map_base<Char>::set_binary_value(const string_type& name, std::shared_ptr<binary_property_value> value)
{
    auto p = find_property(name, true, pt::binary);
    return p && p->set_binary_value(std::move(value));
}

// ---- getters ----------------------------------------------------------------

template <typename Char>
const typename property_map_base<Char>::property* property_map_base<Char>::lookup(const string_type& name,
                                                                                  const int& error,
                                                                                  int* missing) const
{
    // With the error already set, this returns null at once and leaves *missing untouched, so the
    // getter returns its default. For example, error 1 makes get_int return 0 without searching.
    // An absent name or an empty ordered entry sets *missing to 1.
    if (error)
        return nullptr;
    const property* p = property_at(name);
    if (missing)
        *missing = p ? 0 : 1;
    return p;
}

template <typename Char>
std::int8_t property_map_base<Char>::get_char(const string_type& name, int& error, int* missing) const
{
    const property* p = lookup(name, error, missing);
    return p ? p->get_char(error) : 0;
}

template <typename Char>
std::int32_t property_map_base<Char>::get_int(const string_type& name, int& error, int* missing) const
{
    const property* p = lookup(name, error, missing);
    return p ? p->get_int(error) : 0;
}

template <typename Char>
std::int64_t property_map_base<Char>::get_int64(const string_type& name, int& error, int* missing) const
{
    const property* p = lookup(name, error, missing);
    return p ? p->get_int64(error) : 0;
}

template <typename Char>
std::uint8_t property_map_base<Char>::get_uchar(const string_type& name, int& error, int* missing) const
{
    const property* p = lookup(name, error, missing);
    return p ? p->get_uchar(error) : 0;
}

template <typename Char>
std::uint32_t property_map_base<Char>::get_uint(const string_type& name, int& error, int* missing) const
{
    const property* p = lookup(name, error, missing);
    return p ? p->get_uint(error) : 0;
}

template <typename Char>
std::uint64_t property_map_base<Char>::get_uint64(const string_type& name, int& error, int* missing) const
{
    const property* p = lookup(name, error, missing);
    return p ? p->get_uint64(error) : 0;
}

template <typename Char>
typename property_map_base<Char>::string_type property_map_base<Char>::get_string(const string_type& name,
                                                                                  int& error) const
{
    const property* p = lookup(name, error, nullptr);
    return p ? p->get_string(error) : string_type();
}

template <typename Char>
std::shared_ptr<custom_property_value> property_map_base<Char>::get_custom_value(const string_type& name,
                                                                                 int& error) const
{
    const property* p = lookup(name, error, nullptr);
    return p ? p->get_custom_value(error) : nullptr;
}

template <typename Char>
std::shared_ptr<unknown_custom_property_value> property_map_base<Char>::get_unknown_custom_value(
    const string_type& name, int& error) const
{
    const property* p = lookup(name, error, nullptr);
    return p ? p->get_unknown_custom_value(error) : nullptr;
}

template <typename Char>
void property_map_base<Char>::get_file_transfer(const string_type& name, file_transfer_base<Char>& out, int& error,
                                                int* missing) const
{
    const property* p = lookup(name, error, missing);
    if (!p)
        return;
    // The value is read into a temporary. `out` changes only when the read leaves the error clear,
    // so on a type mismatch or a missing name the caller's value stays as it was.
    file_transfer_base<Char> value = p->get_file_transfer(error);
    if (!error)
        out = value;
}

template <typename Char>
std::shared_ptr<binary_property_value> property_map_base<Char>::get_binary_value(const string_type& name,
                                                                                 int& error, int* missing) const
{
    const property* p = lookup(name, error, missing);
    return p ? p->get_binary_value(error) : nullptr;
}

// ---- whole map --------------------------------------------------------------

template <typename Char>
void property_map_base<Char>::copy_to(property_map_base& target) const
{
    // Copying a sorted map into itself would clear it before the walk.
    if (&target == this)
        return;
    // The target's own mode decides how each clone lands. A sorted target replaces by name, and an
    // ordered target appends even when the name already exists. Null entries are skipped, and so
    // are properties whose clone returns null.
    if (m_sorted)
        target.clear();
    for_each([&target](const string_type& name, const property_pointer& value) {
        if (!value)
            return;
        if (property_pointer copy = value->clone())
            target.store(name, std::move(copy), true);
    });
}

template <typename Char>
std::shared_ptr<property_map_base<Char>> property_map_base<Char>::clone() const
{
    // The new map starts empty, so copy_to gives it one clone of each non-null entry.
    auto copy = create(m_name, m_sorted, m_version, m_user_value);
    copy_to(*copy);
    return copy;
}

template <typename Char>
bool property_map_base<Char>::is_different(const property_map_base& other) const
{
    // A count mismatch settles the answer without looking up any names.
    const std::size_t other_count = m_sorted ? other.m_index.size() : other.m_ordered.size();
    if (count() != other_count)
        return true;
    bool different = false;
    // for_each cannot stop early, so the flag makes the remaining visits do nothing. An entry that
    // is null on either side counts as a difference. For example, {a:1, b:2} against {a:1, b:3}
    // has equal counts, b fails equals, and the result is true.
    for_each([&](const string_type& name, const property_pointer& value) {
        if (different)
            return;
        property_pointer that = other.get_property(name);
        if (!that || !value || !that->equals(*value))
            different = true;
    });
    return different;
}

template <typename Char>
void property_map_base<Char>::merge_from(const property_map_base& source, bool overwrite)
{
    // Merging a map into itself would only copy each value onto itself.
    if (&source == this)
        return;
    source.for_each([&](const string_type& name, const property_pointer& value) {
        if (!value)
            return;
        // A name this map already holds keeps its property object, and the source value is copied
        // into it only with `overwrite`. A missing name gets a clone, so the two maps never share
        // a property.
        if (property_pointer mine = get_property(name)) {
            if (overwrite)
                value->copy_value_to(*mine);
            return;
        }
        if (property_pointer copy = value->clone())
            put_property(name, std::move(copy));
    });
}

// Explicit instantiations for wide and narrow text. The extern declarations in the header stop
// other files from instantiating these classes again.
template class property_map_base<wchar_t>;
template class property_map_base<char>;

} // namespace vemi
