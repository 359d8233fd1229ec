/*
 * Builds, updates and runs the TOOLS menu of the viewer page. build_viewer_tools_menu lays out
 * fixed items once; the Mouse sub-menu starts empty and is refilled from the context's support set
 * each time its entry is updated. Update and execute both dispatch on the item id, first testing
 * exact ids and then the "TOOLS|MOUSE|" and "TOOLS|PLAY|" prefixes, and both read the same
 * gathered viewer_menu_context. Play mode and play speed items share one prefix and are told apart
 * through the play_modes and play_speeds tables.
 */
#include "viewer/page/viewer_page_menu_handlers.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "graphics/container_support_set.h"
#include "graphics/container_tool.h"
#include "graphics/container_wnd.h"
#include "viewer/page/oviewer_page_type.h"
#include "viewer/page/viewer_page_menus.h"
#include "viewer/view2d/view_type_2D_menus.h"

#include <string>

namespace vemi {

namespace {

constexpr const wchar_t* mouse_prefix = L"TOOLS|MOUSE|";
constexpr const wchar_t* play_prefix = L"TOOLS|PLAY|";

// One Play Mode or Play Speed entry; mode >= 0 marks a mode item, which is how update and execute
// pick get/set_play_mode over get/set_play_speed.
struct play_choice
{
    const wchar_t* name; // after "TOOLS|PLAY|"
    const char* caption;
    int mode;  // -1 for a speed item
    int speed; // 0 for a mode item
};

const play_choice play_modes[] = {
    {L"NORMAL", "PG_VIEWER_MENU_TOOL_PLAY_NORMAL", 0, 0},
    {L"REVERSE", "PG_VIEWER_MENU_TOOL_PLAY_REV", 1, 0},
    {L"SWING", "PG_VIEWER_MENU_TOOL_PLAY_SWING", 2, 0},
};

const play_choice play_speeds[] = {
    {L"1", "PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_1", -1, 1},
    {L"2", "PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_2", -1, 2},
    {L"5", "PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_5", -1, 5},
    {L"10", "PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_10", -1, 10},
    {L"15", "PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_15", -1, 15},
    {L"20", "PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_20", -1, 20},
    {L"30", "PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_30", -1, 30},
    {L"60", "PG_VIEWER_TOOLBAR_WIDGET_CINE_MENU_60", -1, 60},
};

// Expects `id` to start with play_prefix, as both callers check first. The mode table is searched
// before the speed table, and their names do not overlap. For example, "TOOLS|PLAY|REVERSE" gives
// mode 1 and "TOOLS|PLAY|15" gives speed 15; an unknown suffix gives nullptr.
const play_choice* find_play_choice(const std::wstring& id)
{
    const auto name = id.substr(std::wstring(play_prefix).size());
    for (const auto& c : play_modes)
        if (name == c.name)
            return &c;
    for (const auto& c : play_speeds)
        if (name == c.name)
            return &c;
    return nullptr;
}

// Rebuilds the sub-menu of the "TOOLS|MOUSE" item with "None" first, then each non-null tool of
// the support set whose is_in_menu is true, in the set's order. Each new item gets the parent
// item's user object, so execute sees the same context.
void refill_mouse_menu(application& app, const std::shared_ptr<menu_item>& item, const viewer_menu_context& c)
{
    const auto sub = item->get_sub_menu();
    if (!sub)
        return;
    sub->remove_all_items();
    const auto context = item->get_user_object();
    if (auto none = add_viewer_menu_item(app, sub, L"TOOLS|MOUSE|NONE", L"None", 0))
        none->set_user_object(context);
    if (c.support_set) {
        for (const auto& tool : c.support_set->get_tools()) {
            if (!tool || !tool->is_in_menu())
                continue;
            // The item id is the mouse prefix followed by the tool id, and update and execute take
            // the tool id back with substr(12), the prefix length.
            if (auto added = add_viewer_menu_item(app, sub, mouse_prefix + tool->get_id(), tool->get_title(), 0))
                added->set_user_object(context);
        }
    }
}

} // namespace

// Does nothing without a root menu, an application, or a created TOOLS menu. The order is Mouse
// sub-menu, separator, Play, Play Mode sub-menu, Play Speed sub-menu, and then the menu is
// appended to `root`.
void build_viewer_tools_menu(const std::shared_ptr<menu>& root)
{
    const auto app = root ? root->get_application() : nullptr;
    if (!app)
        return;
    const auto& text = app->get_localisation_table();
    auto m = app->create_menu(L"TOOLS", text["PG_VIEWER_MENU_TOOL"]);
    if (!m)
        return;
    add_viewer_sub_menu(*app, m, L"TOOLS|MOUSE", text["PG_VIEWER_MENU_TOOL_MOUSE"]);
    add_viewer_menu_separator(*app, m, L"TOOLS", 1);
    add_viewer_menu_item(*app, m, L"TOOLS|PLAY", text["PG_VIEWER_MENU_TOOL_PLAY"], 0);
    const auto modes = add_viewer_sub_menu(*app, m, L"TOOLS|PLAYMODE", text["PG_VIEWER_MENU_TOOL_PLAY_MODE"]);
    for (const auto& c : play_modes)
        add_viewer_menu_item(*app, modes, play_prefix + std::wstring(c.name), text[c.caption], 0);
    const auto speeds = add_viewer_sub_menu(*app, m, L"TOOLS|PLAYSPEED", text["PG_VIEWER_MENU_TOOL_PLAY_SPEED"]);
    for (const auto& c : play_speeds)
        add_viewer_menu_item(*app, speeds, play_prefix + std::wstring(c.name), text[c.caption], 0);
    append_viewer_menu(*app, root, m, L"TOOLS", text["PG_VIEWER_MENU_TOOL"]);
}

void update_viewer_tools_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                    const viewer_menu_context& c)
{
    if (!item)
        return;
    // The exact ids are tested before the prefixes. "TOOLS|MOUSE|NONE" also starts with
    // mouse_prefix, so it must be matched first to be checked only when no tool is current.
    const auto id = item->get_id();
    if (id == L"TOOLS|MOUSE") {
        if (!item->has_sub_menu())
            return;
        refill_mouse_menu(app, item, c);
        item->set_enabled(1);
    } else if (id == L"TOOLS|MOUSE|NONE") {
        item->set_enabled(1);
        item->set_check(c.current_tool ? 0 : 1);
    } else if (menu_id_starts_with(id, mouse_prefix)) {
        item->set_enabled(1);
        // Checks the item whose id minus the 12-character prefix equals the current tool's id. For
        // example, "TOOLS|MOUSE|<id>" is checked when the current tool's id is "<id>".
        item->set_check(c.current_tool && c.current_tool->get_id() == id.substr(12) ? 1 : 0);
    } else if (id == L"TOOLS|PLAY") {
        item->set_enabled(c.container && c.container->can_play() ? 1 : 0);
        item->set_check(c.container && c.container->is_playing() ? 1 : 0);
    } else if (menu_id_starts_with(id, play_prefix)) {
        // Without a container (or without cine) a mode or speed item cannot
        // act: it is shown disabled and unchecked.
        const auto choice = find_play_choice(id);
        if (!c.container || !choice || !c.container->has_cine()) {
            item->set_enabled(0);
            item->set_check(0);
            return;
        }
        item->set_enabled(1);
        // A mode item is checked when the container's play mode equals its mode, and a speed item
        // when the play speed equals its speed.
        const bool current = choice->mode >= 0 ? c.container->get_play_mode() == choice->mode
                                               : c.container->get_play_speed() == choice->speed;
        item->set_check(current ? 1 : 0);
    }
}

// Mouse items need a support set, and Play, mode and speed items need a container; without one the
// call does nothing.
void execute_viewer_tools_menu_entry(application& /*app*/, const std::shared_ptr<menu_item>& item,
                                     const viewer_menu_context& c)
{
    if (!item)
        return;
    const auto id = item->get_id();
    if (menu_id_starts_with(id, mouse_prefix)) {
        if (!c.support_set)
            return;
        // "None" clears the mouse tool.
        const auto tool = id == L"TOOLS|MOUSE|NONE" ? nullptr : c.support_set->find_tool(id.substr(12));
        if (c.page_type)
            c.page_type->set_mouse_tool(c.support_set, tool, nullptr);
    } else if (id == L"TOOLS|PLAY") {
        if (!c.container)
            return;
        // Play toggles: a playing container is stopped, any other is started.
        if (c.container->is_playing())
            c.container->stop(1);
        else
            c.container->play(1);
    } else if (menu_id_starts_with(id, play_prefix)) {
        const auto choice = find_play_choice(id);
        if (!c.container || !choice)
            return;
        if (choice->mode >= 0)
            c.container->set_play_mode(choice->mode, 1);
        else
            c.container->set_play_speed(choice->speed, 1);
    }
}

} // namespace vemi
