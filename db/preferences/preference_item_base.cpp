/*
 * Implements the fields that every preference item shares, and the raw item that keeps a payload
 * this build cannot parse as plain bytes. The binary form is the base header, then the groups the
 * field mask selects, in one fixed order, then the payload behind its byte count; write and read
 * walk that order the same way. A preference set reads every entry as a raw item, and assign later
 * parses one into a known kind; make_unknown_copy turns a known item back into a raw one. copy_to
 * and same_content handle only the common groups that the masks select and leave the payload to
 * each kind, or to the raw blob for unknown items.
 */
#include "db/preferences/preference_item_base.h"

#include "core/values/blob.h"
#include "db/items/binary_io.h"

namespace vemi::db {

namespace pf = preference_field;

namespace {

// These are the groups copy_to walks, in the order write and read lay them out. The payload comes
// last, so the default branch of the switch below handles it.
constexpr std::int32_t common_bits[] = {pf::name, pf::active, pf::description, pf::shortcut, pf::payload};

// Whether copy_to in `mode` copies the group `bit`.
bool copies(std::int32_t mode, std::int32_t source_mask, std::int32_t target_mask, std::int32_t bit)
{
    // A group the source does not hold is never copied in any mode. Replace and merge take every
    // group the source holds; present-only takes only those the target already holds too.
    if (!(source_mask & bit))
        return false;
    if (mode == copy_replace_mask || mode == copy_merge_mask)
        return true;
    return mode == copy_present_only && (target_mask & bit);
}

} // namespace

// The kind is fixed to preference item, and type and version go into the header; assign sets the
// id and the field mask from a raw item.
template <typename Char>
preference_item_base<Char>::preference_item_base(const string_type& type, const string_type& version)
    : item_base<Char>(item_kind::preference_item)
{
    this->m_header.type = type;
    this->m_header.version = version;
}

template <typename Char>
preference_item_base<Char>::~preference_item_base() = default;

template <typename Char>
bool preference_item_base<Char>::copy_to(const std::shared_ptr<custom_property_value>& target,
                                         std::int32_t mode) const
{
    // The header goes through the base first; a target of another class then fails the copy.
    if (!item_base<Char>::copy_to(target, mode))
        return false;
    auto* other = dynamic_cast<preference_item_base*>(target.get());
    if (!other)
        return false;
    const std::int32_t mask = this->field_mask();
    std::int32_t target_mask = other->field_mask();
    // Example: source mask 0x03 (name, active), target mask 0x05 (name, description). Merge copies
    // name and active and leaves 0x07; present-only copies only the name and keeps 0x05; replace
    // copies name and active and sets 0x03, so the target's description drops out of its mask.
    for (std::int32_t bit : common_bits) {
        if (!copies(mode, mask, target_mask, bit))
            continue;
        switch (bit) {
        case pf::name: other->name = name; break;
        case pf::active: other->active = active; break;
        case pf::description: other->description = description; break;
        case pf::shortcut:
            other->shortcut_key = shortcut_key;
            other->shortcut_modifiers = shortcut_modifiers;
            break;
        // Only the payload bit reaches this branch. For an unknown item copy_payload_to does
        // nothing, and its own copy_to copies the bytes.
        default: copy_payload_to(*other); break;
        }
        // Present-only never adds a group, so the target keeps its own mask.
        if (mode != copy_present_only)
            target_mask |= bit;
    }
    other->set_field_mask(mode == copy_replace_mask ? mask : target_mask);
    return true;
}

template <typename Char>
void preference_item_base<Char>::write(core::blob& blob, std::int32_t version) const
{
    // This order is the file format; read takes the groups back in the same order, so the two must
    // change together.
    item_base<Char>::write(blob, version);
    const std::int32_t mask = this->field_mask();
    if (mask & pf::name)
        write_text(blob, name);
    if (mask & pf::active)
        blob.write_int32(active);
    if (mask & pf::description)
        write_text(blob, description);
    if (mask & pf::shortcut) {
        blob.write_int32(shortcut_key);
        write_byte(blob, shortcut_modifiers);
    }
    if (mask & pf::payload) {
        // The byte count is reserved ahead of the payload and patched once its size is known,
        // which lets a raw item take exactly the payload's bytes on reading.
        const std::uint32_t position = write_placeholder(blob);
        write_payload(blob, version);
        blob.write_size_at(position);
    }
}

template <typename Char>
bool preference_item_base<Char>::read(core::blob& blob, std::int32_t version)
{
    if (!item_base<Char>::read(blob, version))
        return false;
    // One error flag runs through all reads; active and the shortcut are stored only while no read
    // so far has failed.
    int error = 0;
    const std::int32_t mask = this->field_mask();
    if (mask & pf::name)
        read_text(blob, name, error);
    if (mask & pf::active) {
        const std::int32_t value = blob.read_int32(error);
        if (!error)
            active = value;
    }
    if (mask & pf::description)
        read_text(blob, description, error);
    if (mask & pf::shortcut) {
        const std::int32_t key = blob.read_int32(error);
        const std::uint8_t modifiers = read_byte(blob, error);
        if (!error) {
            shortcut_key = key;
            shortcut_modifiers = modifiers;
        }
    }
    if (mask & pf::payload) {
        // The count is read as unsigned. read_payload is skipped once an earlier read has failed,
        // and a failure there fails the whole item.
        const auto length = static_cast<std::uint32_t>(blob.read_int32(error));
        if (!error && !read_payload(blob, length, version))
            error = 1;
    }
    return !error;
}

template <typename Char>
bool preference_item_base<Char>::same_content(const item_base<Char>& other) const
{
    // After the base header check, only the common groups that both masks hold are compared; the
    // payload is left to the subclasses.
    if (&other == this)
        return true;
    if (!item_base<Char>::same_content(other))
        return false;
    const auto* that = dynamic_cast<const preference_item_base*>(&other);
    if (!that)
        return false;
    const std::int32_t both = this->field_mask() & that->field_mask();
    if ((both & pf::name) && name != that->name)
        return false;
    if ((both & pf::active) && active != that->active)
        return false;
    if ((both & pf::description) && description != that->description)
        return false;
    if ((both & pf::shortcut) &&
        (shortcut_key != that->shortcut_key || shortcut_modifiers != that->shortcut_modifiers))
        return false;
    return true;
}

template <typename Char>
bool preference_item_base<Char>::assign(const unknown_preference_item_base<Char>& unknown, std::int32_t version)
{
    // Type and version must match exactly; when they do not, nothing is changed.
    if (unknown.type() != type() || unknown.version() != this->version())
        return false;
    // Header and common fields are taken before the payload is parsed, so a payload that fails
    // below still leaves them set while false is returned.
    this->m_header.id = unknown.id();
    this->m_header.value = unknown.header().value;
    this->m_header.field_mask = unknown.field_mask();
    const std::int32_t mask = unknown.field_mask();
    if (mask & pf::name)
        name = unknown.name;
    if (mask & pf::description)
        description = unknown.description;
    if (mask & pf::active)
        active = unknown.active;
    if (mask & pf::shortcut) {
        shortcut_key = unknown.shortcut_key;
        shortcut_modifiers = unknown.shortcut_modifiers;
    }
    if ((mask & pf::payload) && unknown.payload()) {
        // Parse a copy: the raw item stays as it was whatever happens here.
        auto bytes = unknown.payload()->clone();
        // read_payload reads at the read position, so the copy is rewound and its whole size is
        // passed as the length.
        bytes->seek_read(0);
        if (!read_payload(*bytes, bytes->size(), version))
            return false;
    }
    return true;
}

template <typename Char>
typename preference_item_base<Char>::unknown_pointer preference_item_base<Char>::make_unknown_copy(
    std::int32_t version) const
{
    // The copy is linked through create and takes the whole header, mask included; the payload is
    // written afresh in the given version, so the raw bytes are what this kind writes now.
    auto copy = unknown_preference_item_base<Char>::create(type(), this->version());
    copy->header() = this->m_header;
    const std::int32_t mask = this->field_mask();
    if (mask & pf::name)
        copy->name = name;
    if (mask & pf::active)
        copy->active = active;
    if (mask & pf::description)
        copy->description = description;
    if (mask & pf::shortcut) {
        copy->shortcut_key = shortcut_key;
        copy->shortcut_modifiers = shortcut_modifiers;
    }
    if (mask & pf::payload) {
        auto payload = core::blob::create(0, core::blob::default_chunk_size);
        write_payload(*payload, version);
        copy->set_payload(std::move(payload));
    }
    return copy;
}

// ---- unknown items ----------------------------------------------------------

template <typename Char>
std::shared_ptr<unknown_preference_item_base<Char>> unknown_preference_item_base<Char>::create(
    const string_type& type, const string_type& version)
{
    // linked ties the new item to an empty parent; new_instance below does not.
    return item_base<Char>::linked(std::make_shared<unknown_preference_item_base>(type, version));
}

template <typename Char>
unknown_preference_item_base<Char>::unknown_preference_item_base(const string_type& type,
                                                                 const string_type& version)
    : preference_item_base<Char>(type, version)
{
}

template <typename Char>
unknown_preference_item_base<Char>::~unknown_preference_item_base() = default;

template <typename Char>
bool unknown_preference_item_base<Char>::copy_to(const std::shared_ptr<custom_property_value>& target,
                                                 std::int32_t mode) const
{
    // Whether to copy the payload is decided before the base copy changes the target's mask, using
    // the same rule the base applies.
    const auto* before = dynamic_cast<const preference_item_base<Char>*>(target.get());
    const bool payload_copied = before && copies(mode, this->field_mask(), before->field_mask(), pf::payload);
    if (!preference_item_base<Char>::copy_to(target, mode))
        return false;
    // The base's copy_payload_to copies no raw bytes, so they are cloned here, and only into an
    // unknown target; a known target gets no payload from a raw item.
    if (payload_copied)
        if (auto* other = dynamic_cast<unknown_preference_item_base*>(target.get()))
            other->m_payload = m_payload ? m_payload->clone() : nullptr;
    return true;
}

template <typename Char>
bool unknown_preference_item_base<Char>::same_content(const item_base<Char>& other) const
{
    if (&other == this)
        return true;
    if (!preference_item_base<Char>::same_content(other))
        return false;
    const auto* that = dynamic_cast<const unknown_preference_item_base*>(&other);
    if (!that)
        return false;
    // Two items without bytes are equal; one with bytes and one without differ.
    if (!m_payload || !that->m_payload)
        return !m_payload && !that->m_payload;
    return !m_payload->differs(that->m_payload);
}

template <typename Char>
typename item_base<Char>::pointer unknown_preference_item_base<Char>::new_instance() const
{
    // Type and version are left empty and the item is not linked, unlike create.
    return std::make_shared<unknown_preference_item_base>(string_type(), string_type());
}

template <typename Char>
typename preference_item_base<Char>::unknown_pointer unknown_preference_item_base<Char>::as_unknown()
{
    // Answers this same object under shared ownership, not a copy.
    return std::static_pointer_cast<unknown_preference_item_base>(this->shared_from_this());
}

// Left empty: the raw bytes are copied in copy_to, which can reach the target's blob.
template <typename Char>
void unknown_preference_item_base<Char>::copy_payload_to(preference_item_base<Char>&) const
{
}

template <typename Char>
void unknown_preference_item_base<Char>::write_payload(core::blob& blob, std::int32_t) const
{
    // A null payload writes nothing, so its byte count covers no bytes.
    if (m_payload)
        blob.write_blob(*m_payload);
}

template <typename Char>
bool unknown_preference_item_base<Char>::read_payload(core::blob& blob, std::uint32_t length, std::int32_t)
{
    // The raw bytes keep the byte order they were written in, so that assign
    // parses them as they were meant.
    return read_raw_bytes(blob, length, blob.swap_bytes(), m_payload);
}

// Explicit instantiations for the two character types that the header declares extern.
template class preference_item_base<wchar_t>;
template class preference_item_base<char>;
template class unknown_preference_item_base<wchar_t>;
template class unknown_preference_item_base<char>;

} // namespace vemi::db
