#include "sources/reply_item.h"

#include "core/values/blob.h"
#include "core/values/property_base.h"
#include "core/values/unknown_custom_property_value.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"

namespace vemi {

std::shared_ptr<db::item_base<wchar_t>> decode_reply_item(const property_map_base<wchar_t>& values,
                                                          const std::wstring& name, int kind, bool& bad)
{
    // One look-up of the name serves both readings.
    const auto property = values.get_property(name);
    if (!property)
        return nullptr;
    std::shared_ptr<db::item_base<wchar_t>> r;
    int error = 0;
    if (const auto unknown = property->get_unknown_custom_value(error); unknown && !error) {
        if (const auto& content = unknown->content()) {
            content->seek_read(0);
            r = db::read_entity_record(*content);
        }
    } else {
        error = 0;
        if (const auto value = property->get_custom_value(error); value && !error)
            r = db::read_entity_record(value);
    }
    if (!r || r->kind() != kind) {
        bad = true;
        return nullptr;
    }
    return r;
}

} // namespace vemi
