/*
 * Copies, compares and stores a session's values so that it can travel as a custom value. clone
 * goes through copy_to, and read must follow write's exact field order, since the stored form has
 * no markers: the identifier, the seven texts, a property count patched in after the properties,
 * then a presence byte and a body for each preference set.
 */
#include "sources/session_info_base.h"

#include "core/values/blob.h"
#include "core/values/property_base.h"
#include "db/preferences/preference_set_base.h"

namespace vemi {

session_info_base::session_info_base() = default;
session_info_base::~session_info_base() = default;

std::shared_ptr<custom_property_value> session_info_base::clone() const
{
    auto copy = std::make_shared<session_info_base>();
    copy_to(copy);
    return copy;
}

bool session_info_base::equals(const custom_property_value& other) const
{
    if (&other == this)
        return true;
    auto o = dynamic_cast<const session_info_base*>(&other);
    // Preference sets compare by pointer, not by content, so two sessions holding equal but
    // separate sets are unequal.
    return o && session_id == o->session_id && session_texts == o->session_texts &&
           !properties.is_different(o->properties) && first_preference_set == o->first_preference_set &&
           second_preference_set == o->second_preference_set;
}

bool session_info_base::copy_to(const std::shared_ptr<custom_property_value>& target) const
{
    auto t = std::dynamic_pointer_cast<session_info_base>(target);
    if (!t)
        return false;
    if (t.get() == this)
        return true;
    t->session_id = session_id;
    t->session_texts = session_texts;
    properties.copy_to(t->properties);
    // A set whose clone is not a preference set gives an empty pointer.
    auto clone_set = [](const std::shared_ptr<db::preference_set_base<wchar_t>>& set) {
        return set ? std::dynamic_pointer_cast<db::preference_set_base<wchar_t>>(set->clone()) : nullptr;
    };
    // When this session has no set, the target's own set is left as it was, not cleared.
    if (first_preference_set)
        t->first_preference_set = clone_set(first_preference_set);
    if (second_preference_set)
        t->second_preference_set = clone_set(second_preference_set);
    return true;
}

void session_info_base::write(core::blob& blob, std::int32_t version) const
{
    blob.write_wstring(session_id);
    for (const auto& text : session_texts)
        blob.write_wstring(text);
    // The count is known only after the non-empty properties are written, so a zero is written
    // here and overwritten afterwards; with no properties that zero already stands and the seek is
    // skipped.
    const std::uint32_t count_at = blob.write_position();
    blob.write_int32(0);
    std::int32_t count = 0;
    properties.for_each([&](const std::wstring& name, const std::shared_ptr<property_base<wchar_t>>& value) {
        if (!value)
            return;
        blob.write_wstring(name);
        blob.write_int32(value->type());
        value->write(blob, version);
        ++count;
    });
    if (count) {
        const std::uint32_t end = blob.write_position();
        blob.seek_write(count_at);
        blob.write_int32(count);
        blob.seek_write(end);
    }
    // One byte, 1 when the set is present, lets read tell an absent set from a stored one.
    for (const auto& set : {first_preference_set, second_preference_set}) {
        const std::uint8_t present = set ? 1 : 0;
        blob.write_bytes(&present, 1);
        if (set)
            set->write(blob, version);
    }
}

bool session_info_base::read(core::blob& blob, std::int32_t version)
{
    int error = 0;
    blob.read_wstring(session_id, error);
    // Errors accumulate in `error`, so all texts are attempted and then checked together.
    for (auto& text : session_texts)
        blob.read_wstring(text, error);
    if (error)
        return false;
    // The old properties are dropped before the count is read, so a failure below leaves a partial
    // map.
    properties.clear();
    // A negative stored count becomes a large unsigned value, which the max_properties check
    // refuses.
    const std::uint32_t count = static_cast<std::uint32_t>(blob.read_int32(error));
    if (error || count > max_properties)
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::wstring name;
        blob.read_wstring(name, error);
        const std::int32_t type = blob.read_int32(error);
        if (error)
            return false;
        auto value = property_base<wchar_t>::create(type);
        if (!value || !value->read(blob, version))
            return false;
        properties.put_property(name, value);
    }
    for (auto* set : {&first_preference_set, &second_preference_set}) {
        std::uint8_t present = 0;
        blob.read_bytes(&present, 1, error);
        if (error)
            return false;
        // An absent set clears this session's set; a present one is read into the existing set or
        // into a new one.
        if (!present) {
            set->reset();
            continue;
        }
        if (!*set)
            *set = db::preference_set_base<wchar_t>::create();
        if (!(*set)->read(blob, version))
            return false;
    }
    return true;
}

} // namespace vemi
