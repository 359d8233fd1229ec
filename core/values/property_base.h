#pragma once

#include "core/values/binary_property_value.h"
#include "core/values/custom_property_value.h"
#include "core/values/date_time.h"
#include "core/values/file_transfer_base.h"
#include "core/values/grid_column_info.h"
#include "core/values/shortcut_base.h"
#include "core/values/unknown_custom_property_value.h"

#include <any>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace vemi {

namespace core {
class blob;
}

// A colour kept in a property: four bytes red, green, blue, alpha, that is
// 0xAABBGGRR read as a little-endian 32-bit integer.
using color = std::uint32_t;

// The type codes of property values, with the value each holds.  Codes 10 and
// 11 are not used; 12 holds the same value type as 6 under a second code.
namespace property_type {
inline constexpr std::int32_t int8 = 0;
inline constexpr std::int32_t int16 = 1;
inline constexpr std::int32_t int32 = 2;
inline constexpr std::int32_t int64 = 3;
inline constexpr std::int32_t uint8 = 4;
inline constexpr std::int32_t uint16 = 5;
inline constexpr std::int32_t uint32 = 6;
inline constexpr std::int32_t uint64 = 7;
inline constexpr std::int32_t float32 = 8;
inline constexpr std::int32_t float64 = 9;
inline constexpr std::int32_t unused_10 = 10;
inline constexpr std::int32_t unused_11 = 11;
inline constexpr std::int32_t uint32_second = 12;
inline constexpr std::int32_t boolean = 13;
inline constexpr std::int32_t date_time = 14;       // vemi::core::date_time
inline constexpr std::int32_t string = 15;          // text of the property's character type
inline constexpr std::int32_t custom = 16;          // shared custom_property_value
inline constexpr std::int32_t unknown_custom = 17;  // shared unknown_custom_property_value
inline constexpr std::int32_t color = 18;           // vemi::color
inline constexpr std::int32_t shortcut = 19;        // shortcut_base
inline constexpr std::int32_t grid_column = 20;     // grid_column_info
inline constexpr std::int32_t file_transfer = 21;   // file_transfer_base
inline constexpr std::int32_t binary = 22;          // shared binary_property_value
} // namespace property_type

// A typed value of one of the property_type codes, with typed getters and
// setters that refuse the wrong type, a binary form, comparison, copying and
// cloning.  The cells of every property map.
//
// Getters take the caller's error flag (0 = no error): when it is already set
// they return the empty result and change nothing; on a type mismatch they set
// it and return the empty result; a property holding no value returns the
// empty result with the flag unchanged.  Setters return false on a type
// mismatch and store nothing.  Shared values (16, 17, 22) are stored as passed
// in: the property shares them with the caller.
//
// Binary form: the value alone (name, type code, flags are the holder's):
//   0, 4 byte; 13 byte 1/0; 1, 5 int16; 2, 6, 12 int32; 3, 7 int64;
//   8 float; 9 double; 14 date and time; 15 text;
//   16 int32 byte count, then the custom value's own form;
//   17, 22 the value's own form (int32 count and bytes);
//   18 four single bytes, least significant first (never swapped);
//   19 byte modifiers, int32 key, byte mouse buttons;
//   20 int16 width, byte position, byte shown;
//   21 int32 status, byte, byte, text message, text path, text kind.
//
// Thread safety: a property made with thread_safe 1 runs every operation under
// its own recursive lock; one made by create() (thread_safe 0) is protected by
// its owner.  `Char` is wchar_t for texts in UTF-32 and char for UTF-8 texts.
template <typename Char>
class property_base
{
public:
    using string_type = std::basic_string<Char>;
    using shortcut_type = shortcut_base<Char>;
    using file_transfer_type = file_transfer_base<Char>;

    // Empty name, flags 0, thread_safe 0, the type's default value.
    static std::shared_ptr<property_base> create(std::int32_t type);

    // Stores the type's default value (reset_value).  `flags` is kept for the
    // owner and never interpreted.
    property_base(string_type name, std::int32_t type, std::int32_t flags, std::int32_t thread_safe);
    property_base(const property_base&) = delete;
    property_base& operator=(const property_base&) = delete;

    // Same name, type, flags and thread-safe setting; the value as
    // copy_value_to gives it (custom, unknown and binary values are shared).
    std::shared_ptr<property_base> clone() const;

    const string_type& name() const { return m_name; }
    std::int32_t type() const;
    std::int32_t flags() const { return m_flags; }
    std::int32_t thread_safe() const { return m_thread_safe; }

    // ---- getters (see the class comment) ----
    std::int8_t get_char(int& error) const;
    std::int32_t get_int(int& error) const;
    std::int64_t get_int64(int& error) const;
    std::uint8_t get_uchar(int& error) const;
    std::uint32_t get_uint(int& error) const; // type 6 only
    std::uint64_t get_uint64(int& error) const;
    float get_float(int& error) const;
    double get_double(int& error) const;
    string_type get_string(int& error) const;
    std::shared_ptr<custom_property_value> get_custom_value(int& error) const;
    std::shared_ptr<unknown_custom_property_value> get_unknown_custom_value(int& error) const;
    // Writes into `out`, which stays untouched when nothing is returned
    // (callers preset it to 0xFF000000).
    void get_color(color& out, int& error) const;
    shortcut_type get_shortcut(int& error) const;
    grid_column_info get_grid_column_info(int& error) const;
    file_transfer_type get_file_transfer(int& error) const;
    std::shared_ptr<binary_property_value> get_binary_value(int& error) const;

    // Fetches ahead the memory that reading a custom or unknown custom value
    // will touch, `level` steps deep: 0 the stored value, 1 the shared object
    // it points to (read from what level 0 fetched).  Nothing for other types
    // nor for a thread-safe property.
    void fetch_value_ahead(int level) const;

    // ---- setters (see the class comment) ----
    bool set_char(std::int8_t value);
    bool set_short(std::int16_t value);
    bool set_int(std::int32_t value);
    bool set_int64(std::int64_t value);
    bool set_uchar(std::uint8_t value);
    bool set_ushort(std::uint16_t value);
    // `code` (6 or 12) must equal the property's type.
    bool set_uint(std::uint32_t value, std::int32_t code);
    bool set_uint64(std::uint64_t value);
    bool set_float(float value);
    bool set_double(double value);
    bool set_bool(bool value);
    bool set_date_time(const core::date_time& value);
    bool set_string(const string_type& value);
    // `code` (16 or 17) must equal the property's type; for 17 the value must
    // be an unknown custom value.
    bool set_custom_value(std::shared_ptr<custom_property_value> value, std::int32_t code);
    bool set_unknown_custom_value(std::shared_ptr<unknown_custom_property_value> value);
    bool set_color(color value);
    bool set_shortcut(const shortcut_type& value);
    bool set_grid_column_info(const grid_column_info& value);
    bool set_file_transfer(const file_transfer_type& value);
    bool set_binary_value(std::shared_ptr<binary_property_value> value);

    // The type's default: 0 for numbers, false, a new empty unknown or binary
    // value, 0xFF000000, the empty shortcut or file transfer, the default grid
    // column; no value for 14, 15, 16 and the unused codes.
    void reset_value();

    // `version` goes unchanged to the custom values of types 16, 17 and 22,
    // with -1 replaced by 2.  A type-16 property without a value writes the
    // count 0 alone.
    void write(core::blob& blob, std::int32_t version) const;
    // True when the value was read without error.  Whatever was decoded before
    // a failure is still stored.  A type-16 value is read from exactly the
    // bytes its count covers and the stream goes on after them, whatever the
    // value itself consumed.  A type-16 property holding no value becomes
    // type 17 and keeps the bytes.
    bool read(core::blob& blob, std::int32_t version);

    // Same type and equal values (see the .cpp for the rules of each type).
    bool equals(const property_base& other) const;
    // The target's value becomes a copy of this one (custom, unknown and binary
    // values are shared); false when the types differ.  The target's lock is
    // not taken.
    bool copy_value_to(property_base& target) const;

private:
    class optional_lock;

    template <typename T>
    T get_as(std::int32_t code, int& error, T empty) const;
    template <typename T>
    bool set_as(std::int32_t code, T value);
    std::any value_copy() const;

    const string_type m_name;
    std::int32_t m_type;
    const std::int32_t m_flags;
    std::any m_value; // guarded by m_lock when m_thread_safe is 1
    const std::int32_t m_thread_safe;
    mutable std::recursive_mutex m_lock;
};

extern template class property_base<wchar_t>;
extern template class property_base<char>;

} // namespace vemi
