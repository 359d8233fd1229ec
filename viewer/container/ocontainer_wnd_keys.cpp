/*
 * Turns key presses in a container into tools, actions, annotation actions, presets or paging.
 * Shortcuts come from the IMGTOOL, IMGACTION and ANNOTACTION groups of the user preference set's
 * PS_SHORTCUTS and are tested against the current key state with graphics::is_pressed. Presets are
 * matched from the WL, CL, OT and CF groups of the user set, then the site set. dispatch_key_down
 * offers the key to hook 10, then the active tool and the active annotation action, then shortcut
 * actions, annotation actions, presets and paging. dispatch_key_up reaches only the hook, the tool
 * and the annotation action. Both ignore box -1 and playback.
 */
#include "viewer/container/ocontainer_wnd.h"

#include "core/application.h"
#include "core/values/property_base.h"
#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/opacity_table_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "db/preferences/shortcut_entries.h"
#include "db/preferences/window_level_base.h"
#include "graphics/annotation_action.h"
#include "graphics/container_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_tool.h"
#include "graphics/containers/ocontainer_tool.h"
#include "graphics/shortcut_pressed.h"
#include "platform/input.h"
#include "viewer/container/container_key_hook_event.h"

#include <algorithm>

namespace vemi::viewer {

namespace {

using group_ptr = std::shared_ptr<property_map_base<wchar_t>>;

// The category group of the user's "PS_SHORTCUTS", or empty.
group_ptr shortcut_group(const std::shared_ptr<application>& app, const wchar_t* category)
{
    // A missing application, set or PS_SHORTCUTS gives an empty pointer.
    const auto user = app ? app->get_preference_set() : nullptr;
    const auto shortcuts = user ? user->find_property_set(L"PS_SHORTCUTS") : nullptr;
    return shortcuts ? shortcuts->find_group(category) : nullptr;
}

// Whether the group's entry of `id` is held now; an entry of another type,
// or none, is no match.
bool entry_pressed(const property_map_base<wchar_t>& group, const std::wstring& id, bool test_mouse)
{
    shortcut_base<wchar_t> record;
    int error = 0;
    int missing = 0;
    db::find_shortcut_in_property_set(group, id, record, error, missing);
    // The entry counts only when the lookup reports neither an error nor a missing part.
    return error == 0 && missing == 0 && graphics::is_pressed(record, test_mouse);
}

// Whether the tool offers a shortcut (the page-slider tool does not).
bool has_shortcut(const graphics::container_tool& tool)
{
    const auto* common = dynamic_cast<const graphics::ocontainer_tool*>(&tool);
    // A tool that is not an ocontainer_tool counts as having a shortcut.
    return !common || common->has_shortcut != 0;
}

} // namespace

// Returns the first tool in the set's order whose shortcut is held. Mouse buttons are tested here
// (test_mouse true), unlike the action lookups.
std::shared_ptr<graphics::container_tool> ocontainer_wnd::find_shortcut_tool()
{
    std::shared_ptr<graphics::container_support_set> set;
    get_support_set(set);
    const auto group = set ? shortcut_group(get_application(), L"IMGTOOL") : nullptr;
    if (!group)
        return nullptr;
    for (const auto& tool : set->get_tools())
        if (tool && has_shortcut(*tool) && entry_pressed(*group, tool->get_id(), true))
            return tool;
    return nullptr;
}

std::shared_ptr<graphics::container_action> ocontainer_wnd::find_shortcut_action()
{
    // During playback no action shortcut is reported.
    if (is_playing())
        return nullptr;
    std::shared_ptr<graphics::container_support_set> set;
    get_support_set(set);
    const auto group = set ? shortcut_group(get_application(), L"IMGACTION") : nullptr;
    if (!group)
        return nullptr;
    for (const auto& action : set->get_actions())
        if (action && entry_pressed(*group, action->get_id(), false))
            return action;
    return nullptr;
}

std::shared_ptr<graphics::annotation_action> ocontainer_wnd::find_shortcut_annotation_action()
{
    if (is_playing())
        return nullptr;
    std::shared_ptr<graphics::container_support_set> set;
    get_support_set(set);
    const auto group = set ? shortcut_group(get_application(), L"ANNOTACTION") : nullptr;
    if (!group)
        return nullptr;
    for (const auto& action : set->get_annotation_actions())
        if (action && entry_pressed(*group, action->get_id(), false))
            return action;
    return nullptr;
}

std::shared_ptr<db::preference_item_base<wchar_t>> ocontainer_wnd::find_shortcut_preset()
{
    const auto app = get_application();
    if (!app)
        return nullptr;
    std::shared_ptr<application::preference_set> site;
    const auto user = app->get_preference_set(&site);
    // The user set is searched before the site set, and the kinds in this order; the first active
    // item whose key and modifiers are held wins. A set without PS_SHORTCUTS is skipped, even
    // though the presets are read from its groups.
    static const wchar_t* const kinds[] = {L"WL", L"CL", L"OT", L"CF"};
    for (const auto& set : {user, site}) {
        if (!set || !set->find_property_set(L"PS_SHORTCUTS"))
            continue;
        for (const wchar_t* kind : kinds) {
            const auto found = set->groups.find(kind);
            if (found == set->groups.end())
                continue;
            for (const auto& item : found->second) {
                if (!item || item->active == 0)
                    continue;
                shortcut_base<wchar_t> record;
                record.key = item->shortcut_key;
                record.modifiers = item->shortcut_modifiers;
                if (graphics::is_pressed(record, false))
                    return item;
            }
        }
    }
    return nullptr;
}

int ocontainer_wnd::dispatch_key_down(int box, int key, int shift, int ctrl)
{
    if (box == -1 || is_playing())
        return 0;
    // keep holds the container alive through the calls below.
    const auto keep = get_self();
    key_hook_event event{box, key, shift, ctrl, 1};
    int hooked = 0;
    // The key is consumed by hook 10 only if the call returns nonzero and sets hooked.
    if (call_hook(10, reinterpret_cast<std::intptr_t>(&event), &hooked) != 0 && hooked)
        return 0;
    const auto tool = get_active_tool();
    // The active tool gets the key even when an annotation action is active.
    if (tool)
        tool->on_key_down(keep, box, key, shift, ctrl);
    if (const auto action = get_annotation_action(); action && action->active) {
        action->on_key_down(keep, box, key, shift, ctrl);
        return 0;
    }
    // With an active tool, no shortcut or paging is tried.
    if (tool)
        return 0;
    // The first shortcut found takes the key, even when it can do nothing.
    if (const auto action = find_shortcut_action()) {
        if (action->is_enabled(keep))
            action->execute(keep, 0);
        return 0;
    }
    if (const auto action = find_shortcut_annotation_action()) {
        if (action->is_available(keep, box))
            action->execute(keep, box);
        return 0;
    }
    const auto preset = find_shortcut_preset();
    if (!preset) {
        page_by_key(key, shift, ctrl);
        return 0;
    }
    // The preset is applied by its type; the page is redrawn even when no type matches.
    if (const auto wl = std::dynamic_pointer_cast<db::window_level_base<wchar_t>>(preset))
        set_window_level_preset(wl, 1, 1, 1, nullptr, 1);
    else if (const auto cl = std::dynamic_pointer_cast<db::color_lut_base<wchar_t>>(preset))
        set_color_lut(cl, 1, 1, nullptr, 1);
    else if (const auto ot = std::dynamic_pointer_cast<db::opacity_table_base<wchar_t>>(preset))
        set_opacity_table(ot, 1, 1, nullptr, 1);
    else if (const auto cf = std::dynamic_pointer_cast<db::convolution_filter_base<wchar_t>>(preset))
        set_convolution_filter(cf, 1, 1, nullptr, 1);
    show_page(get_current_page(), 1);
    return 0;
}

// The navigation keys page when no shortcut took them: Page Down, Down and
// Right one page on, Page Up, Up and Left one page back, Home and End to the
// first and the last page.  Only without Shift, Ctrl and Alt, which the
// user's own shortcuts may combine with these keys.
bool ocontainer_wnd::page_by_key(int key, int shift, int ctrl)
{
    namespace vk = platform::input::vk;
    if (shift || ctrl || platform::input::is_key_down(vk::menu))
        return false;
    switch (key) {
    case vk::next:
    case vk::down:
    case vk::right:
        next_page();
        return true;
    case vk::prior:
    case vk::up:
    case vk::left:
        previous_page();
        return true;
    case vk::home:
    case vk::end:
        // Home goes to page 0 and End to the last page, kept at 0 for an empty container;
        // resynchronize follows the jump.
        show_page(key == vk::home ? 0 : std::max(0, get_page_count() - 1), 0);
        resynchronize();
        return true;
    default:
        return false;
    }
}

int ocontainer_wnd::dispatch_key_up(int box, int key, int shift, int ctrl)
{
    if (box == -1 || is_playing())
        return 0;
    const auto keep = get_self();
    key_hook_event event{box, key, shift, ctrl, 0};
    int hooked = 0;
    if (call_hook(10, reinterpret_cast<std::intptr_t>(&event), &hooked) != 0 && hooked)
        return 0;
    if (const auto tool = get_active_tool())
        tool->on_key_up(keep, box, key, shift, ctrl);
    if (const auto action = get_annotation_action(); action && action->active)
        action->on_key_up(keep, box, key, shift, ctrl);
    return 0;
}

} // namespace vemi::viewer
