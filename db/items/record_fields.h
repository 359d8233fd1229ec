/*
 * Describes each record class's fields as tables of member pointers grouped under field-mask bits,
 * and walks those tables to write, read, copy and compare records. each_field is the one walk: it
 * visits a table's groups in table order and skips any group whose bit is absent from the mask,
 * while the write, read and compare helpers decide what happens to each field by visiting its
 * member-pointer variant. grouped_record's copy_to, write, read and same_content handle the
 * item_base header first, then pass the table from record_groups to these helpers, so a table's
 * order is the byte layout of the record's groups.
 */
#pragma once

// Private to the record classes: their groups of fields as tables, and the
// one implementation of writing, reading, copying and comparing by group,
// grouped_record's overrides among them.

#include "core/values/blob.h"
#include "core/values/date_time.h"
#include "db/items/binary_io.h"
#include "db/items/grouped_record.h"
#include "db/items/item_base.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>

namespace vemi::db::detail {

// How an int32 member is stored: as itself, as its low byte read back
// sign-extended, as a flag byte (1 when not 0) or as a flag int32.
enum class encoding
{
    natural,
    // Example: -1 is written as the byte 0xFF and read back as -1, because read_int32_as casts the
    // byte to int8_t before widening it.
    signed_byte,
    // Any non-zero value, negatives included, is written as 1, so 7 reads back as 1; the byte is
    // read unsigned.
    flag_byte,
    // Written as an int32 holding 0 or 1; reading takes read_int32_as's default branch and returns
    // the stored int32 unchanged.
    flag_int32,
};

template <typename Record>
struct field
{
    using member_type = std::variant<std::wstring Record::*, core::date_time Record::*, std::int32_t Record::*,
                                     std::int64_t Record::*, float Record::*, std::uint16_t Record::*,
                                     std::uint8_t Record::*>;

    // Not explicit, so a table can list a bare member pointer, which gets the natural encoding, or
    // a braced pair of pointer and encoding.
    template <typename Member>
    constexpr field(Member m, encoding e = encoding::natural) : member(m), how(e)
    {
    }

    // The alternative held picks the blob call in write_groups and read_groups and the comparison
    // in same_groups.
    member_type member;
    // Consulted only for int32 members; every other member type has one fixed blob call.
    encoding how;
};

inline void write_int32_as(core::blob& blob, std::int32_t value, encoding how)
{
    switch (how) {
    case encoding::signed_byte: write_byte(blob, static_cast<std::uint8_t>(value)); break;
    // value ? 1 : 0 turns any non-zero value into 1, so a flag never reaches the blob as anything
    // but 0 or 1.
    case encoding::flag_byte: write_byte(blob, value ? 1 : 0); break;
    case encoding::flag_int32: blob.write_int32(value ? 1 : 0); break;
    default: blob.write_int32(value); break;
    }
}

inline std::int32_t read_int32_as(core::blob& blob, encoding how, int& error)
{
    switch (how) {
    // The cast to int8_t before widening sign-extends the byte, so 0xFF gives -1 rather than 255.
    case encoding::signed_byte: return static_cast<std::int8_t>(read_byte(blob, error));
    case encoding::flag_byte: return read_byte(blob, error);
    // natural and flag_int32 both land here and read a plain int32; nothing narrows a stored flag
    // to 0 or 1 on reading.
    default: return blob.read_int32(error);
    }
}

// One group: its mask bit and its fields in writing order.
template <typename Record>
struct field_group
{
    // A group is written, read, copied or compared only when this bit is set in the record's field
    // mask.
    std::int32_t bit;
    // Views a static table, so the table must outlive every use of the span.
    std::span<const field<Record>> fields;
};

// The groups of `Record` in writing order; each record's .cpp specialises
// this before it instantiates grouped_record for the record.
template <typename Record>
std::span<const field_group<Record>> record_groups();

// Calls each(field) for every field of the groups whose bit is in `mask`, in
// writing order, until one call returns false; false then.
template <typename Record, typename Each>
bool each_field(std::int32_t mask, std::span<const field_group<Record>> groups, Each each)
{
    for (const auto& group : groups) {
        // Groups are taken in table order, not bit order, so writing and reading stay aligned only
        // while the table keeps the same order.
        if (!(mask & group.bit))
            continue;
        for (const auto& f : group.fields)
            if (!each(f))
                return false;
    }
    return true;
}

template <typename Record>
void write_groups(const Record& record, std::span<const field_group<Record>> groups, core::blob& blob)
{
    // The mask decides which groups reach the blob; read_groups must select the same groups from
    // the same mask to find the fields again.
    each_field(record.field_mask(), groups, [&](const field<Record>& f) {
        std::visit(
            [&](auto member) {
                using value_type = std::remove_cvref_t<decltype(record.*member)>;
                // member is a pointer to member, so record.*member is the field itself, and its
                // type picks one branch below at compile time.
                const value_type& value = record.*member;
                if constexpr (std::is_same_v<value_type, std::wstring>)
                    write_text(blob, value);
                else if constexpr (std::is_same_v<value_type, core::date_time>)
                    blob.write_date_time(value);
                else if constexpr (std::is_same_v<value_type, std::int32_t>)
                    write_int32_as(blob, value, f.how);
                else if constexpr (std::is_same_v<value_type, std::int64_t>)
                    blob.write_int64(value);
                else if constexpr (std::is_same_v<value_type, std::uint16_t>)
                    blob.write_int16(value);
                else if constexpr (std::is_same_v<value_type, std::uint8_t>)
                    write_byte(blob, value);
                else
                    blob.write_float(value);
            },
            f.member);
        // Writing never stops early; every field of every selected group is written.
        return true;
    });
}

// Fields read before a failure keep their new values.
template <typename Record>
bool read_groups(Record& record, std::span<const field_group<Record>> groups, core::blob& blob)
{
    // Shared by every read in the walk and never reset, so once one read fails no later non-text
    // field is assigned, although the walk still visits all of them.
    int error = 0;
    each_field(record.field_mask(), groups, [&](const field<Record>& f) {
        std::visit(
            [&](auto member) {
                using value_type = std::remove_cvref_t<decltype(record.*member)>;
                value_type& value = record.*member;
                if constexpr (std::is_same_v<value_type, std::wstring>) {
                    read_text(blob, value, error);
                } else if constexpr (std::is_same_v<value_type, core::date_time>) {
                    // An unset date in the blob leaves the value unset,
                    // whatever the field held before.
                    core::date_time v;
                    blob.read_date_time(v, error);
                    if (!error)
                        value = v;
                } else if constexpr (std::is_same_v<value_type, std::int32_t>) {
                    const auto v = read_int32_as(blob, f.how, error);
                    if (!error)
                        value = v;
                } else if constexpr (std::is_same_v<value_type, std::int64_t>) {
                    const auto v = blob.read_int64(error);
                    if (!error)
                        value = v;
                } else if constexpr (std::is_same_v<value_type, std::uint16_t>) {
                    const auto v = blob.read_int16(error);
                    if (!error)
                        value = static_cast<std::uint16_t>(v);
                } else if constexpr (std::is_same_v<value_type, std::uint8_t>) {
                    const auto v = read_byte(blob, error);
                    if (!error)
                        value = v;
                } else {
                    const auto v = blob.read_float(error);
                    if (!error)
                        value = v;
                }
            },
            f.member);
        return true;
    });
    // True only when no read in the walk failed.
    return !error;
}

template <typename Record>
void copy_group(const Record& from, Record& to, const field_group<Record>& group)
{
    // Copies the whole group whatever the target's mask says; the caller keeps the mask in step.
    for (const auto& f : group.fields)
        std::visit([&](auto member) { to.*member = from.*member; }, f.member);
}

// Copies by group in `mode` (see copy_replace_mask and the others).
template <typename Record>
void copy_groups(const Record& from, Record& to, std::span<const field_group<Record>> groups, std::int32_t mode)
{
    // Copying a record onto itself changes neither its fields nor its mask.
    if (&from == &to)
        return;
    const std::int32_t mask = from.field_mask();
    std::int32_t target_mask = to.field_mask();
    for (const auto& group : groups) {
        if (!(mask & group.bit))
            continue;
        // Example with source mask 0x6 and target mask 0x3: mode 0 copies groups 0x2 and 0x4 and
        // leaves mask 0x6; mode 1 copies the same groups and leaves 0x7; mode 2 copies only 0x2
        // and leaves 0x3.
        if (mode == 0 || mode == 1) {
            target_mask |= group.bit;
            copy_group(from, to, group);
        } else if (mode == 2 && (target_mask & group.bit)) {
            copy_group(from, to, group);
        }
    }
    // Mode 0 makes the target's mask exactly the source's, so groups only the target had drop out
    // of the mask while their fields keep their old values.
    if (mode == 0)
        target_mask = mask;
    // Done for every mode; a mode other than 0, 1 or 2 copies nothing and writes the target's own
    // mask back unchanged.
    to.set_field_mask(target_mask);
}

// Compares the groups present in both masks.
template <typename Record>
bool same_groups(const Record& a, const Record& b, std::span<const field_group<Record>> groups)
{
    // Groups present in only one record are not compared: masks 0x3 and 0x2 compare group 0x2
    // alone, and disjoint masks compare nothing and give true.
    return each_field(a.field_mask() & b.field_mask(), groups, [&](const field<Record>& f) {
        return std::visit(
            [&](auto member) {
                using value_type = std::remove_cvref_t<decltype(a.*member)>;
                // Dates are compared through differs rather than ==.
                if constexpr (std::is_same_v<value_type, core::date_time>)
                    return !(a.*member).differs(b.*member);
                else
                    return a.*member == b.*member;
            },
            f.member);
    });
}

} // namespace vemi::db::detail

namespace vemi::db {

// ---- grouped_record: the header through item_base, then the groups ----

template <typename Record, std::int32_t Kind>
bool grouped_record<Record, Kind>::copy_to(const std::shared_ptr<custom_property_value>& target,
                                           std::int32_t mode) const
{
    // The target must be the same record class; otherwise nothing is copied and false comes back.
    auto* other = dynamic_cast<Record*>(target.get());
    // The header is copied first; when that fails the groups are left untouched.
    if (!other || !item_base<wchar_t>::copy_to(target, mode))
        return false;
    detail::copy_groups<Record>(static_cast<const Record&>(*this), *other, detail::record_groups<Record>(), mode);
    return true;
}

template <typename Record, std::int32_t Kind>
void grouped_record<Record, Kind>::write(core::blob& blob, std::int32_t version) const
{
    // Only the header receives version; which groups are written depends on the mask alone.
    item_base<wchar_t>::write(blob, version);
    detail::write_groups<Record>(static_cast<const Record&>(*this), detail::record_groups<Record>(), blob);
}

template <typename Record, std::int32_t Kind>
bool grouped_record<Record, Kind>::read(core::blob& blob, std::int32_t version)
{
    // Short-circuits, so no group is read when the header read fails, and the groups read are
    // chosen by field_mask() as it stands after the header read.
    return item_base<wchar_t>::read(blob, version) &&
           detail::read_groups<Record>(static_cast<Record&>(*this), detail::record_groups<Record>(), blob);
}

template <typename Record, std::int32_t Kind>
bool grouped_record<Record, Kind>::same_content(const item_base<wchar_t>& other) const
{
    // A record always has the same content as itself.
    if (&other == this)
        return true;
    // A record of a different class is never equal.
    const auto* that = dynamic_cast<const Record*>(&other);
    return that && item_base<wchar_t>::same_content(other) &&
           detail::same_groups<Record>(static_cast<const Record&>(*this), *that, detail::record_groups<Record>());
}

template <typename Record, std::int32_t Kind>
item_base<wchar_t>::pointer grouped_record<Record, Kind>::new_instance() const
{
    // A default-constructed record of the same class.
    return std::make_shared<Record>();
}

} // namespace vemi::db
