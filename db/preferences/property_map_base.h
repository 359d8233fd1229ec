#pragma once

#include "core/values/property_base.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vemi {

// A named collection of typed properties looked up by name: a group of a
// property set, or the parameter block of a request.  Sorted mode keeps one
// property per name in name order (code-unit order, case-sensitive); ordered
// mode keeps entries in insertion order, and copy_to into an ordered map
// appends without looking, so a name may then appear twice (lookups take the
// first).  A property inside a map has an empty name of its own: the key is
// the map's business.
//
// Scalar getters take the caller's error flag and an optional missing flag:
// with the error already set they return the default at once; a missing name
// sets *missing to 1 and leaves the error; a present name sets *missing to 0
// and a type mismatch sets the error.  Setters find or create the property
// and return false, changing nothing, when it has another type.
//
// Not thread-safe: a map is complete before it passes to another thread.
template <typename Char>
class property_map_base : public std::enable_shared_from_this<property_map_base<Char>>
{
public:
    using string_type = std::basic_string<Char>;
    using property = property_base<Char>;
    using property_pointer = std::shared_ptr<property>;

    struct ordered_entry
    {
        string_type name;
        property_pointer value;
    };

    // A version of -1 stands for 2.
    static std::shared_ptr<property_map_base> create(const string_type& name, bool sorted, std::int32_t version,
                                                     std::uint32_t user_value);
    property_map_base(const string_type& name, bool sorted, std::int32_t version, std::uint32_t user_value);
    property_map_base(const property_map_base&) = delete;
    property_map_base& operator=(const property_map_base&) = delete;

    string_type get_name() const { return m_name; }
    bool is_sorted() const { return m_sorted; }
    std::int32_t version() const { return m_version; }
    std::uint32_t user_value() const { return m_user_value; }
    // Number of entries of the mode's container.
    std::size_t count() const { return m_sorted ? m_index.size() : m_ordered.size(); }

    // Calls `visit(name, property)` for every entry in the map's order, empty
    // ones included.
    template <typename Visit>
    void for_each(Visit&& visit) const
    {
        if (m_sorted)
            for (const auto& [name, value] : m_index)
                visit(name, value);
        else
            for (const auto& entry : m_ordered)
                visit(entry.name, entry.value);
    }

    property_pointer get_property(const string_type& name) const;
    // The property of that name borrowed from the map (valid while the map
    // keeps it); null when there is none.
    const property* property_at(const string_type& name) const;
    // The existing property of that name, whatever its type; else, with
    // `create`, a new one of `type` stored under the name.
    property_pointer find_property(const string_type& name, bool create, std::int32_t type);
    bool put_property(const string_type& name, property_pointer value);
    // Ordered mode: the entry of that name, appended empty when missing;
    // null in sorted mode.
    ordered_entry* find_ordered_entry(const string_type& name);
    void clear();
    // Removes the entry of that name (the first one in ordered mode); false
    // when there is none.
    bool remove_property(const string_type& name);

    bool set_char(const string_type& name, std::int8_t value);
    bool set_int(const string_type& name, std::int32_t value);
    bool set_int64(const string_type& name, std::int64_t value);
    bool set_uchar(const string_type& name, std::uint8_t value);
    bool set_uint(const string_type& name, std::uint32_t value);
    bool set_float(const string_type& name, float value);
    bool set_string(const string_type& name, const string_type& value);
    bool set_custom_value(const string_type& name, std::shared_ptr<custom_property_value> value);
    bool set_file_transfer(const string_type& name, const file_transfer_base<Char>& value);
    bool set_binary_value(const string_type& name, std::shared_ptr<binary_property_value> value);

    std::int8_t get_char(const string_type& name, int& error, int* missing) const;
    std::int32_t get_int(const string_type& name, int& error, int* missing) const;
    std::int64_t get_int64(const string_type& name, int& error, int* missing) const;
    std::uint8_t get_uchar(const string_type& name, int& error, int* missing) const;
    std::uint32_t get_uint(const string_type& name, int& error, int* missing) const;
    std::uint64_t get_uint64(const string_type& name, int& error, int* missing) const;
    string_type get_string(const string_type& name, int& error) const;
    std::shared_ptr<custom_property_value> get_custom_value(const string_type& name, int& error) const;
    std::shared_ptr<unknown_custom_property_value> get_unknown_custom_value(const string_type& name,
                                                                            int& error) const;
    void get_file_transfer(const string_type& name, file_transfer_base<Char>& out, int& error, int* missing) const;
    std::shared_ptr<binary_property_value> get_binary_value(const string_type& name, int& error,
                                                            int* missing) const;

    // Fetches ahead the memory that looking up and reading this map's values
    // will touch, `level` steps deep (0 to fetch_levels - 1): the map, its
    // entries, their names and properties, then the values as
    // property_base::fetch_value_ahead does.  Each level reads only what the
    // level before fetched, so a caller going through many maps fetches the
    // levels of each a few maps apart and finds every step in cache.  Sorted
    // mode only; the first entries only.
    static constexpr int fetch_levels = 5;
    void fetch_ahead(int level) const;

    // Fills `target` with clones of this map's properties: a sorted source
    // clears the target first; an ordered one appends to it.
    void copy_to(property_map_base& target) const;
    // Same name, mode, version and user value, equal values not shared.
    std::shared_ptr<property_map_base> clone() const;
    bool is_different(const property_map_base& other) const;
    // Properties of `source` that this map lacks are added as clones; those
    // it has take the source's value only with `overwrite` (and a like type).
    void merge_from(const property_map_base& source, bool overwrite);

private:
    using sorted_entry = std::pair<string_type, property_pointer>;

    // Sorted mode: where an entry of that name is or would go.
    std::size_t sorted_position(const string_type& name) const;
    // Sorted mode: the entry of that name; null when there is none.
    const sorted_entry* find_sorted(const string_type& name) const;
    // The property for a scalar getter, handling the error and missing flags.
    const property* lookup(const string_type& name, const int& error, int* missing) const;
    void store(const string_type& name, property_pointer value, bool append_blindly);

    string_type m_name;
    std::uint32_t m_user_value;
    bool m_sorted;
    // Sorted mode: the entries in name order in one block, so that a look-up
    // reads one block and the names of the right length only.
    std::vector<sorted_entry> m_index;
    std::list<ordered_entry> m_ordered;             // ordered mode
    std::int32_t m_version;
};

extern template class property_map_base<wchar_t>;
extern template class property_map_base<char>;

} // namespace vemi
