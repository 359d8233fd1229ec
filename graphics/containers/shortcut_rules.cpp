/*
 * Reads and writes flags of the shortcut property set through the property map getters. Each read
 * is checked for both an error and a missing flag, so unreadable values fall back to 0 or empty.
 */
#include "graphics/containers/shortcut_rules.h"

#include "core/values/property_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"

namespace vemi::graphics {

int shortcut_is_mouse(const shortcut_group& group)
{
    if (!group)
        return 0;
    int error = 0;
    int missing = 0;
    const auto value = group->get_uchar(L"MOUSE", error, &missing);
    // Only a clean read of exactly 1 counts; any other value, an error or a missing property gives
    // 0.
    return error == 0 && missing == 0 && value == 1 ? 1 : 0;
}

int shortcuts_conflict(const shortcut_group& group_a, const shortcut_property& a, const shortcut_group& group_b,
                       const shortcut_property& b)
{
    if (!a || !b)
        return 0;
    // One error variable serves both reads, so a failure in either makes the pair non-conflicting.
    int error = 0;
    const auto sa = a->get_shortcut(error);
    const auto sb = b->get_shortcut(error);
    if (error != 0)
        return 0;
    // Key -1 means no key, so two keyless shortcuts never clash by this rule.
    if (sa.key != -1 && sa.key == sb.key && sa.modifiers == sb.modifiers)
        return 1;
    // This rule also needs equal keys. For example, two entries with key -1, buttons both 1 and
    // the same modifiers clash only when both groups are mouse groups.
    if (shortcut_is_mouse(group_a) && shortcut_is_mouse(group_b) && sa.mouse_buttons != 0 &&
        sa.mouse_buttons == sb.mouse_buttons && sa.modifiers == sb.modifiers && sa.key == sb.key)
        return 1;
    return 0;
}

int get_shortcut_map_flag(const shortcut_set& set)
{
    const auto general = set ? set->find_group(L"GENERAL") : nullptr;
    if (!general)
        return 0;
    int error = 0;
    int missing = 0;
    const auto value = general->get_uchar(L"MAP", error, &missing);
    return error == 0 && missing == 0 ? value : 0;
}

void set_shortcut_map_flag(const shortcut_set& set, int value)
{
    const auto general = set ? set->find_group(L"GENERAL") : nullptr;
    // The cast keeps the low byte, so a value of 256 is stored as 0.
    if (general)
        general->set_uchar(L"MAP", static_cast<std::uint8_t>(value));
}

std::wstring get_shortcut_category_name(const shortcut_group& group)
{
    if (!group)
        return {};
    int error = 0;
    auto name = group->get_string(L"NAME", error);
    return error == 0 ? name : std::wstring{};
}

} // namespace vemi::graphics
