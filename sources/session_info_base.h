#pragma once

#include "core/managers/session.h"
#include "core/values/custom_property_value.h"
#include "db/preferences/property_map_base.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

namespace db {
template <typename Char>
class preference_set_base;
}

// The session value of a source node: its identifier, seven texts, keyed
// properties and two optional preference sets.  Travels as a custom value.
// Stored form: the identifier and the seven texts, the property count (at
// most 1,000,000 on reading) and each property (name, type code, value), then
// for each preference set a presence byte and the set's own form.
class session_info_base : public session, public custom_property_value
{
public:
    session_info_base();
    ~session_info_base() override;

    std::wstring get_identifier() const override { return session_id; }

    // A plain session with a copy of this one's values (never a source's
    // own content, such as a folder's records).
    std::shared_ptr<custom_property_value> clone() const override;
    // The same object, or a session with the same identifier, texts and
    // properties and the very same preference sets (or both empty).
    bool equals(const custom_property_value& other) const override;
    // False when `target` is not a session; copies the values and clones of
    // the preference sets.
    bool copy_to(const std::shared_ptr<custom_property_value>& target) const override;
    void write(core::blob& blob, std::int32_t version) const override;
    // False on a short buffer, an unknown property type or more than
    // 1,000,000 properties; fields read before the failure keep their values.
    bool read(core::blob& blob, std::int32_t version) override;

    static constexpr std::uint32_t max_properties = 1000000;

    std::wstring session_id;
    std::array<std::wstring, 7> session_texts;
    property_map_base<wchar_t> properties{std::wstring(), true, -1, 0};
    std::shared_ptr<db::preference_set_base<wchar_t>> first_preference_set;
    std::shared_ptr<db::preference_set_base<wchar_t>> second_preference_set;
};

} // namespace vemi
