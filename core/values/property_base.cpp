/*
 * Holds one property value of a fixed type code in a std::any and moves it between typed getters
 * and setters, a binary blob form, and comparisons with other properties. Every typed access goes
 * through get_as or set_as, which check the requested code against m_type, so a value can only be
 * read or replaced as the type it was made with. reset_value gives each code its empty value at
 * construction. write and read encode and decode that value in the blob, and equals and
 * copy_value_to compare or copy between properties of the same code. The lock is taken only for
 * properties built as thread-safe.
 */
#include "core/values/property_base.h"

#include "core/values/blob.h"
#include "core/values/blob_values.h"

#include <type_traits>
#include <utility>

namespace vemi {

namespace {

namespace pt = property_type;

// The version handed to custom values: -1 stands for the current one, 2.
std::int32_t custom_version(std::int32_t version)
{
    // Any other value, including 0, 1 or 2, passes through unchanged; write and read hand every
    // custom, unknown custom and binary value the translated version.
    return version == -1 ? 2 : version;
}

using core::read_byte;
using core::read_text;
using core::write_byte;
using core::write_text;

// A shared value held in `value`, or null when there is none.
template <typename T>
std::shared_ptr<T> held(const std::any& value)
{
    // The pointer form of any_cast gives null when the any is empty or holds another type, so a
    // mismatch yields a null shared pointer rather than an exception; a non-null result is one
    // more owner of the held object.
    const auto* p = std::any_cast<std::shared_ptr<T>>(&value);
    return p ? *p : nullptr;
}

// The held value only when the any holds exactly T: no conversion takes place, so an int32 value
// is not found when asking for uint32, and the caller then substitutes its empty value.
template <typename T>
const T* held_plain(const std::any& value)
{
    return std::any_cast<T>(&value);
}

// Shared values compare by their own differs; a side holding none counts as
// equal to anything.
template <typename T>
bool same_shared(const std::any& ours, const std::any& theirs)
{
    // When both sides hold an object they are equal exactly when differs is false; a null on
    // either side makes the result true.
    const auto a = held<T>(ours);
    const auto b = held<T>(theirs);
    return !a || !b || !a->differs(*b);
}

} // namespace

// Takes the property's lock only when the property is thread-safe.
template <typename Char>
class property_base<Char>::optional_lock
{
public:
    // The guard starts unlocked and locks only for thread-safe properties. m_thread_safe is set
    // once in the constructor, so reading it here needs no lock. A recursive mutex can be taken
    // again by the thread that already holds it.
    explicit optional_lock(const property_base& property) : m_guard(property.m_lock, std::defer_lock)
    {
        if (property.m_thread_safe)
            m_guard.lock();
    }

private:
    std::unique_lock<std::recursive_mutex> m_guard;
};

template <typename Char>
std::shared_ptr<property_base<Char>> property_base<Char>::create(std::int32_t type)
{
    // A standalone property of the given code with an empty name, flags 0 and no locking; its
    // value starts as reset_value chooses.
    return std::make_shared<property_base>(string_type{}, type, 0, 0);
}

template <typename Char>
property_base<Char>::property_base(string_type name, std::int32_t type, std::int32_t flags, std::int32_t thread_safe)
    : m_name(std::move(name)), m_type(type), m_flags(flags), m_thread_safe(thread_safe ? 1 : 0)
{
    // Puts the empty value of the type into m_value, so the any holds the expected type for every
    // code that reset_value lists and stays empty for the others; thread_safe is folded to 0 or 1
    // above.
    reset_value();
}

template <typename Char>
std::shared_ptr<property_base<Char>> property_base<Char>::clone() const
{
    // The copy takes the name, code, flags and locking choice. copy_value_to then copies the any,
    // so custom, unknown custom and binary objects end up shared by both properties through their
    // shared pointers, while plain values are duplicated.
    auto copy = std::make_shared<property_base>(m_name, type(), m_flags, m_thread_safe);
    copy_value_to(*copy);
    return copy;
}

template <typename Char>
std::int32_t property_base<Char>::type() const
{
    const optional_lock lock(*this);
    return m_type;
}

template <typename Char>
std::any property_base<Char>::value_copy() const
{
    // A copy taken under this property's lock, so equals can compare with it after that lock is
    // released.
    const optional_lock lock(*this);
    return m_value;
}

template <typename Char>
template <typename T>
T property_base<Char>::get_as(std::int32_t code, int& error, T empty) const
{
    // Errors are sticky: once error is non-zero, every later getter returns its empty value
    // without reading, so a caller can chain several getters and test error once.
    if (error)
        return empty;
    const optional_lock lock(*this);
    // A wrong code sets error to 1. A right code with no T in the any returns empty and leaves
    // error at 0; a string property that was never set, which reset_value leaves empty, is one
    // such case.
    if (m_type != code) {
        error = 1;
        return empty;
    }
    if (const T* value = std::any_cast<T>(&m_value))
        return *value;
    return empty;
}

template <typename Char>
template <typename T>
bool property_base<Char>::set_as(std::int32_t code, T value)
{
    const optional_lock lock(*this);
    // A wrong code returns false and leaves the value as it was; a right code replaces the any
    // with exactly type T, whatever it held before.
    if (m_type != code)
        return false;
    m_value = std::move(value);
    return true;
}

// ---- getters ----

template <typename Char>
std::int8_t property_base<Char>::get_char(int& error) const
{
    return get_as<std::int8_t>(pt::int8, error, 0);
}

template <typename Char>
std::int32_t property_base<Char>::get_int(int& error) const
{
    return get_as<std::int32_t>(pt::int32, error, 0);
}

template <typename Char>
std::int64_t property_base<Char>::get_int64(int& error) const
{
    return get_as<std::int64_t>(pt::int64, error, 0);
}

template <typename Char>
std::uint8_t property_base<Char>::get_uchar(int& error) const
{
    return get_as<std::uint8_t>(pt::uint8, error, 0);
}

template <typename Char>
std::uint32_t property_base<Char>::get_uint(int& error) const
{
    return get_as<std::uint32_t>(pt::uint32, error, 0);
}

template <typename Char>
std::uint64_t property_base<Char>::get_uint64(int& error) const
{
    return get_as<std::uint64_t>(pt::uint64, error, 0);
}

template <typename Char>
float property_base<Char>::get_float(int& error) const
{
    return get_as<float>(pt::float32, error, 0.0f);
}

template <typename Char>
double property_base<Char>::get_double(int& error) const
{
    return get_as<double>(pt::float64, error, 0.0);
}

template <typename Char>
typename property_base<Char>::string_type property_base<Char>::get_string(int& error) const
{
    // A string property starts with an empty any, so before the first set_string or read this
    // gives an empty string with no error.
    return get_as<string_type>(pt::string, error, {});
}

template <typename Char>
std::shared_ptr<custom_property_value> property_base<Char>::get_custom_value(int& error) const
{
    // Null when no custom object is held. A property whose custom read switched it to unknown
    // custom fails here with error 1 and must be read with get_unknown_custom_value.
    return get_as<std::shared_ptr<custom_property_value>>(pt::custom, error, nullptr);
}

template <typename Char>
std::shared_ptr<unknown_custom_property_value> property_base<Char>::get_unknown_custom_value(int& error) const
{
    return get_as<std::shared_ptr<unknown_custom_property_value>>(pt::unknown_custom, error, nullptr);
}

template <typename Char>
void property_base<Char>::fetch_value_ahead(int level) const
{
    // Thread-safe properties are skipped, since this reads m_type and m_value without the lock.
    // The prefetches are hints only and change no state or result.
    if (m_thread_safe)
        return;
    const void* stored = nullptr;
    const void* object = nullptr;
    if (m_type == pt::custom) {
        const auto* value = std::any_cast<std::shared_ptr<custom_property_value>>(&m_value);
        stored = value;
        // At level 0 or below only the any's stored shared pointer is fetched; above 0 the object
        // it points to is fetched, and nothing when that object is null.
        object = value && level > 0 ? value->get() : nullptr;
    } else if (m_type == pt::unknown_custom) {
        const auto* value = std::any_cast<std::shared_ptr<unknown_custom_property_value>>(&m_value);
        stored = value;
        object = value && level > 0 ? value->get() : nullptr;
    }
    if (level <= 0) {
        if (stored)
            __builtin_prefetch(stored);
    } else if (object) {
        // A shared object made in one block has its counts just before it.
        __builtin_prefetch(static_cast<const char*>(object) - 2 * sizeof(void*));
        __builtin_prefetch(object);
    }
}

template <typename Char>
void property_base<Char>::get_color(color& out, int& error) const
{
    // Same rules as get_as: sticky error, error 1 for a wrong code, and out left untouched when no
    // color is held.
    if (error)
        return;
    const optional_lock lock(*this);
    if (m_type != pt::color) {
        error = 1;
        return;
    }
    if (const color* value = std::any_cast<color>(&m_value))
        out = *value;
}

template <typename Char>
typename property_base<Char>::shortcut_type property_base<Char>::get_shortcut(int& error) const
{
    return get_as<shortcut_type>(pt::shortcut, error, {});
}

template <typename Char>
grid_column_info property_base<Char>::get_grid_column_info(int& error) const
{
    return get_as<grid_column_info>(pt::grid_column, error, {});
}

template <typename Char>
typename property_base<Char>::file_transfer_type property_base<Char>::get_file_transfer(int& error) const
{
    return get_as<file_transfer_type>(pt::file_transfer, error, {});
}

template <typename Char>
std::shared_ptr<binary_property_value> property_base<Char>::get_binary_value(int& error) const
{
    return get_as<std::shared_ptr<binary_property_value>>(pt::binary, error, nullptr);
}

// ---- setters ----

template <typename Char>
bool property_base<Char>::set_char(std::int8_t value)
{
    return set_as(pt::int8, value);
}

template <typename Char>
bool property_base<Char>::set_short(std::int16_t value)
{
    return set_as(pt::int16, value);
}

template <typename Char>
bool property_base<Char>::set_int(std::int32_t value)
{
    return set_as(pt::int32, value);
}

template <typename Char>
bool property_base<Char>::set_int64(std::int64_t value)
{
    return set_as(pt::int64, value);
}

template <typename Char>
bool property_base<Char>::set_uchar(std::uint8_t value)
{
    return set_as(pt::uint8, value);
}

template <typename Char>
bool property_base<Char>::set_ushort(std::uint16_t value)
{
    return set_as(pt::uint16, value);
}

template <typename Char>
bool property_base<Char>::set_uint(std::uint32_t value, std::int32_t code)
{
    // Only the two unsigned 32-bit codes are accepted. With either one the value is stored as
    // uint32_t, and set_as still requires the code to be the property's own.
    if (code != pt::uint32 && code != pt::uint32_second)
        return false;
    return set_as(code, value);
}

template <typename Char>
bool property_base<Char>::set_uint64(std::uint64_t value)
{
    return set_as(pt::uint64, value);
}

template <typename Char>
bool property_base<Char>::set_float(float value)
{
    return set_as(pt::float32, value);
}

template <typename Char>
bool property_base<Char>::set_double(double value)
{
    return set_as(pt::float64, value);
}

template <typename Char>
bool property_base<Char>::set_bool(bool value)
{
    return set_as(pt::boolean, value);
}

template <typename Char>
bool property_base<Char>::set_date_time(const core::date_time& value)
{
    return set_as(pt::date_time, value);
}

template <typename Char>
bool property_base<Char>::set_string(const string_type& value)
{
    return set_as(pt::string, value);
}

template <typename Char>
bool property_base<Char>::set_custom_value(std::shared_ptr<custom_property_value> value, std::int32_t code)
{
    // For the custom code the pointer is stored as given, null included. For the unknown custom
    // code it must point to an unknown custom value (checked with dynamic_pointer_cast) or be
    // null. Any other object or code is refused with false.
    if (code == pt::custom)
        return set_as(pt::custom, std::move(value));
    if (code != pt::unknown_custom)
        return false;
    auto unknown = std::dynamic_pointer_cast<unknown_custom_property_value>(value);
    if (value && !unknown)
        return false;
    return set_as(pt::unknown_custom, std::move(unknown));
}

template <typename Char>
bool property_base<Char>::set_unknown_custom_value(std::shared_ptr<unknown_custom_property_value> value)
{
    return set_as(pt::unknown_custom, std::move(value));
}

template <typename Char>
bool property_base<Char>::set_color(color value)
{
    return set_as(pt::color, value);
}

template <typename Char>
bool property_base<Char>::set_shortcut(const shortcut_type& value)
{
    return set_as(pt::shortcut, value);
}

template <typename Char>
bool property_base<Char>::set_grid_column_info(const grid_column_info& value)
{
    return set_as(pt::grid_column, value);
}

template <typename Char>
bool property_base<Char>::set_file_transfer(const file_transfer_type& value)
{
    return set_as(pt::file_transfer, value);
}

template <typename Char>
bool property_base<Char>::set_binary_value(std::shared_ptr<binary_property_value> value)
{
    return set_as(pt::binary, std::move(value));
}

// ---- defaults, binary form ----

template <typename Char>
void property_base<Char>::reset_value()
{
    const optional_lock lock(*this);
    // Codes not listed here, among them date_time, string and custom, leave the any empty, and
    // getters, write and equals then substitute an empty value. Unknown custom and binary get a
    // fresh object each, so read fills an existing object.
    switch (m_type) {
    case pt::int8: m_value = std::int8_t{0}; break;
    case pt::int16: m_value = std::int16_t{0}; break;
    case pt::int32: m_value = std::int32_t{0}; break;
    case pt::int64: m_value = std::int64_t{0}; break;
    case pt::uint8: m_value = std::uint8_t{0}; break;
    case pt::uint16: m_value = std::uint16_t{0}; break;
    case pt::uint32:
    case pt::uint32_second: m_value = std::uint32_t{0}; break;
    case pt::uint64: m_value = std::uint64_t{0}; break;
    case pt::float32: m_value = 0.0f; break;
    case pt::float64: m_value = 0.0; break;
    case pt::boolean: m_value = false; break;
    case pt::unknown_custom: m_value = unknown_custom_property_value::create(); break;
    case pt::color: m_value = color{0xFF000000u}; break;
    case pt::shortcut: m_value = shortcut_type{}; break;
    case pt::grid_column: m_value = grid_column_info{}; break;
    case pt::file_transfer: m_value = file_transfer_type{}; break;
    case pt::binary: m_value = binary_property_value::create(); break;
    default: m_value.reset(); break; // 10, 11, 14, 15, 16 and unknown codes
    }
}

template <typename Char>
void property_base<Char>::write(core::blob& blob, std::int32_t version) const
{
    const optional_lock lock(*this);
    const std::any& v = m_value;
    // A property holding no value writes its type's empty form.
    auto plain = [&v]<typename T>(T empty) {
        const T* value = held_plain<T>(v);
        return value ? *value : empty;
    };
    switch (m_type) {
    case pt::int8: write_byte(blob, static_cast<std::uint8_t>(plain(std::int8_t{0}))); break;
    case pt::uint8: write_byte(blob, plain(std::uint8_t{0})); break;
    case pt::boolean: write_byte(blob, plain(false) ? 1 : 0); break;
    case pt::int16: blob.write_int16(plain(std::int16_t{0})); break;
    case pt::uint16: blob.write_int16(plain(std::uint16_t{0})); break;
    case pt::int32: blob.write_int32(plain(std::int32_t{0})); break;
    case pt::uint32:
    // Unsigned values go through the signed writers. The casts keep the bit pattern and read's
    // casts restore it: 4294967295 is written as -1 and read back as 4294967295.
    case pt::uint32_second: blob.write_int32(static_cast<std::int32_t>(plain(std::uint32_t{0}))); break;
    case pt::int64: blob.write_int64(plain(std::int64_t{0})); break;
    case pt::uint64: blob.write_int64(static_cast<std::int64_t>(plain(std::uint64_t{0}))); break;
    case pt::float32: blob.write_float(plain(0.0f)); break;
    case pt::float64: blob.write_double(plain(0.0)); break;
    case pt::date_time: blob.write_date_time(plain(core::date_time{})); break;
    case pt::string: write_text(blob, plain(string_type{})); break;
    case pt::custom: {
        // A 32-bit slot is reserved before the value's bytes and passed to write_size_at once they
        // are written; read takes that slot as the count of bytes the value occupies. With no
        // object held, no bytes follow the slot.
        const std::uint32_t at = blob.write_position();
        blob.write_int32(0);
        if (auto value = held<custom_property_value>(v))
            value->write(blob, custom_version(version));
        blob.write_size_at(at);
        break;
    }
    case pt::unknown_custom:
        // These values write their own form; with no object held, a single 32-bit zero is written
        // in its place.
        if (auto value = held<unknown_custom_property_value>(v))
            value->write(blob, custom_version(version));
        else
            blob.write_int32(0);
        break;
    case pt::binary:
        if (auto value = held<binary_property_value>(v))
            value->write(blob, custom_version(version));
        else
            blob.write_int32(0);
        break;
    case pt::color: {
        const color c = plain(color{0xFF000000u});
        // Four bytes, least significant first: 0xFF000000 goes out as 00 00 00 FF.
        for (int shift = 0; shift < 32; shift += 8)
            write_byte(blob, static_cast<std::uint8_t>(c >> shift));
        break;
    }
    case pt::shortcut: {
        // Only modifiers, key and mouse buttons are written. Category and id are not part of the
        // binary form, so a shortcut that is read back has them at their defaults.
        const shortcut_type s = plain(shortcut_type{});
        write_byte(blob, s.modifiers);
        blob.write_int32(s.key);
        write_byte(blob, s.mouse_buttons);
        break;
    }
    case pt::grid_column: {
        const grid_column_info g = plain(grid_column_info{});
        blob.write_int16(g.width());
        write_byte(blob, g.position());
        write_byte(blob, g.shown());
        break;
    }
    case pt::file_transfer: {
        // The two counts are not written, so a transfer read back has them at 0 and compares
        // unequal to a source whose counts were non-zero.
        const file_transfer_type t = plain(file_transfer_type{});
        blob.write_int32(t.status);
        write_byte(blob, t.first_flag);
        write_byte(blob, t.second_flag);
        write_text(blob, t.message);
        write_text(blob, t.path);
        write_text(blob, t.kind);
        break;
    }
    default: break; // 10, 11 and unknown codes have no form
    }
}

template <typename Char>
bool property_base<Char>::read(core::blob& blob, std::int32_t version)
{
    const optional_lock lock(*this);
    // One error flag is passed to every blob read. The plain cases store whatever the reads
    // returned even when one failed, so after a false result the value may not match the stream.
    int error = 0;
    switch (m_type) {
    case pt::int8: m_value = static_cast<std::int8_t>(read_byte(blob, error)); break;
    case pt::uint8: m_value = read_byte(blob, error); break;
    case pt::boolean: m_value = read_byte(blob, error) != 0; break;
    case pt::int16: m_value = blob.read_int16(error); break;
    case pt::uint16: m_value = static_cast<std::uint16_t>(blob.read_int16(error)); break;
    case pt::int32: m_value = blob.read_int32(error); break;
    case pt::uint32:
    case pt::uint32_second: m_value = static_cast<std::uint32_t>(blob.read_int32(error)); break;
    case pt::int64: m_value = blob.read_int64(error); break;
    case pt::uint64: m_value = static_cast<std::uint64_t>(blob.read_int64(error)); break;
    case pt::float32: m_value = blob.read_float(error); break;
    case pt::float64: m_value = blob.read_double(error); break;
    case pt::date_time: {
        core::date_time value;
        blob.read_date_time(value, error);
        // A date-time is stored only when its read succeeded; otherwise the previous value stays.
        if (!error)
            m_value = value;
        break;
    }
    case pt::string: m_value = read_text<Char>(blob, error); break;
    case pt::custom: {
        auto value = held<custom_property_value>(m_value);
        // No custom object is held, which is how reset_value leaves a custom property. The code
        // changes to unknown custom for good, and the unknown reader consumes the value from the
        // main stream. If that read fails, the code has still changed and the any is not replaced.
        if (!value) {
            // A kind this program does not know: keep the bytes as they are.
            m_type = pt::unknown_custom;
            auto unknown = unknown_custom_property_value::create();
            if (unknown->read(blob, custom_version(version)))
                m_value = std::move(unknown);
            else
                error = 1;
            break;
        }
        // The count bounds the value: it reads from a copy of exactly those
        // bytes, and the stream goes on behind them whatever the value did, so
        // a damaged or newer value cannot take the following values with it.
        const auto count = static_cast<std::uint32_t>(blob.read_int32(error));
        if (error)
            break;
        if (count > blob.remaining()) {
            error = 1;
            break;
        }
        // The copy uses the stream's byte-swap setting and chunk size, so the value decodes its
        // bytes as the stream would. A count of 0 leaves the copy empty, and the value reads from
        // an empty blob.
        auto bytes = core::blob::create(blob.swap_bytes(), blob.chunk_size());
        if (count > 0)
            blob.read_blob(*bytes, count, error);
        if (!error && !value->read(*bytes, custom_version(version)))
            error = 1;
        break;
    }
    case pt::unknown_custom: {
        auto value = held<unknown_custom_property_value>(m_value);
        // A missing object is created and stored before reading, so a failed read leaves that
        // object in place in whatever state its read left it.
        if (!value) {
            value = unknown_custom_property_value::create();
            m_value = value;
        }
        if (!value->read(blob, custom_version(version)))
            error = 1;
        break;
    }
    case pt::binary: {
        auto value = held<binary_property_value>(m_value);
        if (!value) {
            value = binary_property_value::create();
            m_value = value;
        }
        if (!value->read(blob, custom_version(version)))
            error = 1;
        break;
    }
    case pt::color: {
        color c = 0;
        // The inverse of write: bytes 00 00 00 FF give 0xFF000000.
        for (int shift = 0; shift < 32; shift += 8)
            c |= color{read_byte(blob, error)} << shift;
        m_value = c;
        break;
    }
    case pt::shortcut: {
        shortcut_type s;
        s.modifiers = read_byte(blob, error);
        s.key = blob.read_int32(error);
        s.mouse_buttons = read_byte(blob, error);
        m_value = std::move(s);
        break;
    }
    case pt::grid_column: {
        // All three setters run, so every bit of the packed value comes from the stream and the
        // default is fully replaced.
        grid_column_info g;
        g.set_width(static_cast<std::uint16_t>(blob.read_int16(error)));
        g.set_position(read_byte(blob, error));
        g.set_shown(read_byte(blob, error));
        m_value = g;
        break;
    }
    case pt::file_transfer: {
        file_transfer_type t;
        t.status = blob.read_int32(error);
        t.first_flag = read_byte(blob, error);
        t.second_flag = read_byte(blob, error);
        t.message = read_text<Char>(blob, error);
        t.path = read_text<Char>(blob, error);
        t.kind = read_text<Char>(blob, error);
        m_value = std::move(t);
        break;
    }
    // Codes without a binary form fail the read and leave the value untouched.
    default: error = 1; break; // 10, 11 and unknown codes have no form
    }
    return error == 0;
}

// ---- comparison and copying ----

template <typename Char>
bool property_base<Char>::equals(const property_base& other) const
{
    const optional_lock lock(*this);
    // The other property's code and value come through its own locking calls while this lock is
    // held. When other is this property, its fields are read directly under the lock already held.
    const std::int32_t other_type = &other == this ? m_type : other.type();
    if (other_type != m_type)
        return false;
    const std::any theirs = &other == this ? m_value : other.value_copy();
    const std::any& ours = m_value;

    // A side with no value of the exact type counts as the type's empty value, so an empty any
    // equals a stored zero.
    auto same = [&]<typename T>(T empty) {
        const T* a = held_plain<T>(ours);
        const T* b = held_plain<T>(theirs);
        return (a ? *a : empty) == (b ? *b : empty);
    };

    switch (m_type) {
    case pt::int8: return same(std::int8_t{0});
    case pt::int16: return same(std::int16_t{0});
    case pt::int32: return same(std::int32_t{0});
    case pt::int64: return same(std::int64_t{0});
    case pt::uint8: return same(std::uint8_t{0});
    case pt::uint16: return same(std::uint16_t{0});
    case pt::uint32:
    case pt::uint32_second: return same(std::uint32_t{0});
    case pt::uint64: return same(std::uint64_t{0});
    case pt::boolean: return same(false);
    case pt::float32: return same(0.0f); // IEEE: NaN equals nothing, -0 equals +0
    case pt::float64: return same(0.0);
    case pt::date_time: {
        const auto* a = held_plain<core::date_time>(ours);
        const auto* b = held_plain<core::date_time>(theirs);
        // Date-times compare through differs; an unset value equals another unset one.
        return !(a ? *a : core::date_time{}).differs(b ? *b : core::date_time{});
    }
    case pt::string: return same(string_type{});
    // A null on either side counts as equal; see same_shared.
    case pt::custom: return same_shared<custom_property_value>(ours, theirs);
    case pt::unknown_custom: return same_shared<unknown_custom_property_value>(ours, theirs);
    case pt::binary: return same_shared<binary_property_value>(ours, theirs);
    case pt::color: return same(color{0xFF000000u});
    case pt::shortcut: {
        const auto* pa = held_plain<shortcut_type>(ours);
        const auto* pb = held_plain<shortcut_type>(theirs);
        const shortcut_type a = pa ? *pa : shortcut_type{};
        const shortcut_type b = pb ? *pb : shortcut_type{};
        if (a.modifiers != b.modifiers || a.key != b.key || a.mouse_buttons != b.mouse_buttons)
            return false;
        // With modifiers, key and mouse buttons equal, only this side's category decides whether
        // ids matter. Category 0 makes the shortcuts equal whatever their ids, and the other
        // side's category is not looked at.
        return a.category == 0 || a.id == b.id;
    }
    case pt::grid_column: return same(grid_column_info{});
    case pt::file_transfer: return same(file_transfer_type{});
    // Such a property never equals another, itself included.
    default: return false; // 10, 11 and unknown codes
    }
}

template <typename Char>
bool property_base<Char>::copy_value_to(property_base& target) const
{
    // Copying onto itself succeeds without change. A differing code fails with false and leaves
    // target untouched.
    if (&target == this)
        return true;
    if (target.type() != type())
        return false;
    const optional_lock lock(*this);
    // The any is copied as a whole, so shared values become shared by both properties; the
    // assignment happens while only this property's lock is held.
    target.m_value = m_value;
    return true;
}

// Both the wide and the narrow string forms of the class are instantiated here.
template class property_base<wchar_t>;
template class property_base<char>;

} // namespace vemi
