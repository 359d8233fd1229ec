/*
 * Looks resources up in the build-time table with a linear scan, and the first entry matching both
 * type and id wins. find answers the raw bytes, or an empty span when no entry matches.
 * load_bitmap decodes those bytes, and cursor_hotspot reads a CURSOR entry's hot-spot fields.
 * version_value knows only two names, and both give the same text.
 */
#include "platform/resources.h"

#include "platform/resources_table.h"

namespace vemi::platform::resources {

namespace {

const resources_table::entry* lookup(std::string_view type, int id)
{
    for (const resources_table::entry& e : resources_table::entries())
        if (e.id == id && type == e.type)
            return &e;
    return nullptr;
}

} // namespace

std::span<const std::uint8_t> find(std::string_view type, int id)
{
    const resources_table::entry* e = lookup(type, id);
    // For a missing resource bitmap::decode receives this empty span.
    return e ? std::span<const std::uint8_t>(e->data, e->size) : std::span<const std::uint8_t>();
}

bitmap load_bitmap(std::string_view type, int id)
{
    return bitmap::decode(find(type, id));
}

std::optional<point> cursor_hotspot(int id)
{
    const resources_table::entry* e = lookup("CURSOR", id);
    if (!e)
        return std::nullopt;
    return point{e->hot_x, e->hot_y};
}

std::wstring version_value(std::wstring_view name)
{
    if (name == L"FileVersion" || name == L"ProductVersion")
        return resources_table::version_text();
    return {};
}

} // namespace vemi::platform::resources
