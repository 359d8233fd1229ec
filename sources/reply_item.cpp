#include "sources/reply_item.h"

#include "core/values/blob.h"
#include "core/values/property_base.h"
#include "core/values/unknown_custom_property_value.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"

#include <typeinfo>

namespace vemi {

namespace {

using record_pointer = std::shared_ptr<db::item_base<wchar_t>>;

template <typename Record>
record_pointer if_exactly(std::shared_ptr<custom_property_value>& value)
{
    if (typeid(*value) != typeid(Record))
        return nullptr;
    return std::static_pointer_cast<Record>(std::move(value));
}

// The record a custom value holds.  A value whose class is exactly the one
// of `kind` (as every source sends them) is taken as it is, without the
// cast's search through the class tree; any other goes the general way.
record_pointer record_of(std::shared_ptr<custom_property_value> value, int kind)
{
    record_pointer r;
    switch (kind) {
    case db::item_kind::patient: r = if_exactly<db::patient_base>(value); break;
    case db::item_kind::study: r = if_exactly<db::study_base>(value); break;
    case db::item_kind::series: r = if_exactly<db::series_base>(value); break;
    case db::item_kind::image: r = if_exactly<db::image_base>(value); break;
    default: break;
    }
    return r ? r : db::read_entity_record(value);
}

} // namespace

std::shared_ptr<db::item_base<wchar_t>> decode_reply_item(const property_map_base<wchar_t>& values,
                                                          const std::wstring& name, int kind, bool& bad)
{
    // One look-up of the name serves both readings.
    const auto* property = values.property_at(name);
    if (!property)
        return nullptr;
    std::shared_ptr<db::item_base<wchar_t>> r;
    int error = 0;
    if (property->type() == property_type::unknown_custom) {
        if (const auto unknown = property->get_unknown_custom_value(error); unknown && !error)
            if (const auto& content = unknown->content()) {
                content->seek_read(0);
                r = db::read_entity_record(*content);
            }
    } else if (auto value = property->get_custom_value(error); value && !error) {
        r = record_of(std::move(value), kind);
    }
    if (!r || r->kind() != kind) {
        bad = true;
        return nullptr;
    }
    return r;
}

void fetch_reply_values_ahead(const std::vector<const property_map_base<wchar_t>*>& replies, std::size_t next)
{
    // Replies between two levels: enough for a level's fetch to arrive
    // before the next level reads it.
    constexpr std::size_t spacing = 2;
    constexpr int levels = property_map_base<wchar_t>::fetch_levels;
    for (int level = 0; level < levels; ++level) {
        const std::size_t i = next + std::size_t(levels - level) * spacing;
        if (i < replies.size() && replies[i])
            replies[i]->fetch_ahead(level);
    }
}

} // namespace vemi
