#pragma once

#include "db/items/item_base.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi::core {
class blob;
}

namespace vemi::db {

template <typename Char>
class unknown_preference_item_base;

// Field mask bits of preference items.
namespace preference_field {
inline constexpr std::int32_t name = 0x01;
inline constexpr std::int32_t active = 0x02;
inline constexpr std::int32_t description = 0x04;
inline constexpr std::int32_t shortcut = 0x08;
inline constexpr std::int32_t payload = 0x10;
} // namespace preference_field

// A preference item (kind 6): the fields every kind shares and a section of
// the kind's own fields.  Binary form after the header, each group when its
// mask bit is set: name (text), active (int32), description (text), shortcut
// key (int32) and modifiers (byte), then the payload as an int32 byte count
// followed by what write_payload produces.
template <typename Char>
class preference_item_base : public item_base<Char>
{
public:
    using string_type = std::basic_string<Char>;
    using pointer = std::shared_ptr<preference_item_base>;
    using unknown_pointer = std::shared_ptr<unknown_preference_item_base<Char>>;

    preference_item_base(const string_type& type, const string_type& version);
    ~preference_item_base() override;

    string_type name;
    std::int32_t active = 1;
    string_type description;
    std::int32_t shortcut_key = -1; // virtual-key code, -1 for none
    std::uint8_t shortcut_modifiers = 0;

    const string_type& id() const { return this->m_header.id; }
    const string_type& type() const { return this->m_header.type; }
    const string_type& version() const { return this->m_header.version; }

    bool copy_to(const std::shared_ptr<custom_property_value>& target, std::int32_t mode) const override;
    using item_base<Char>::copy_to;
    void write(core::blob& blob, std::int32_t version) const override;
    bool read(core::blob& blob, std::int32_t version) override;
    bool same_content(const item_base<Char>& other) const override;

    // Takes the fields of a raw item of this type and version and parses its
    // payload into this kind's fields; false when type or version differ or
    // the payload does not parse.
    virtual bool assign(const unknown_preference_item_base<Char>& unknown, std::int32_t version);
    // A raw copy of this item: header and common fields, and the payload as
    // write_payload gives it.
    virtual unknown_pointer make_unknown_copy(std::int32_t version) const;
    // This item as a raw one; null for items of a known kind.
    virtual unknown_pointer as_unknown() { return nullptr; }

    // The kind's own fields.  copy_payload_to copies them into a target of
    // the same class (nothing for another).  read_payload reads them at the
    // blob's read position; `length` is the count written before them.
    virtual void copy_payload_to(preference_item_base& target) const = 0;
    virtual void write_payload(core::blob& blob, std::int32_t version) const = 0;
    virtual bool read_payload(core::blob& blob, std::uint32_t length, std::int32_t version) = 0;
};

// A preference item of any kind held as its raw payload bytes, so that a
// preference set loses nothing it cannot interpret: it writes the bytes back
// unchanged.
template <typename Char>
class unknown_preference_item_base : public preference_item_base<Char>
{
public:
    using string_type = std::basic_string<Char>;

    // A new item with that type and version (empty ones accept any),
    // linked to an empty parent.
    static std::shared_ptr<unknown_preference_item_base> create(const string_type& type, const string_type& version);

    unknown_preference_item_base(const string_type& type, const string_type& version);
    ~unknown_preference_item_base() override;

    // The raw payload bytes; empty when the item holds none.
    const std::shared_ptr<core::blob>& payload() const { return m_payload; }
    void set_payload(std::shared_ptr<core::blob> payload) { m_payload = std::move(payload); }

    bool copy_to(const std::shared_ptr<custom_property_value>& target, std::int32_t mode) const override;
    using preference_item_base<Char>::copy_to;
    bool same_content(const item_base<Char>& other) const override;
    typename item_base<Char>::pointer new_instance() const override;
    typename preference_item_base<Char>::unknown_pointer as_unknown() override;

    void copy_payload_to(preference_item_base<Char>& target) const override;
    void write_payload(core::blob& blob, std::int32_t version) const override;
    // Copies exactly `length` bytes; false when fewer remain.
    bool read_payload(core::blob& blob, std::uint32_t length, std::int32_t version) override;

private:
    std::shared_ptr<core::blob> m_payload;
};

extern template class preference_item_base<wchar_t>;
extern template class preference_item_base<char>;
extern template class unknown_preference_item_base<wchar_t>;
extern template class unknown_preference_item_base<char>;

} // namespace vemi::db
