/*
 * Builds the built-in preference sets (general, database view types, fonts and colours, and
 * shortcuts) and joins them to the application's default set. The shortcuts set holds one entry
 * for each tool, action and annotation action of every registered support set, keeping stored
 * bindings and refreshing titles. Listeners on the shortcut events keep those entries in step as
 * support sets, tools and actions are added or removed. They also carry out the general shortcuts
 * that open preferences or toggle viewer bars. The plain sets are built only when a default set
 * exists, and the accelerators are rebuilt last.
 */
#include "app/default_property_sets.h"

#include "app/oapplication.h"
#include "core/pages/monitor_config.h"
#include "core/text/localisation_table.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "db/preferences/shortcut_entries.h"
#include "graphics/annotation_action.h"
#include "graphics/container_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_tool.h"
#include "viewer/page/viewer_page_wnd.h"

#include <array>

namespace vemi {

namespace {

using group_pointer = std::shared_ptr<property_map_base<wchar_t>>;
using property_set = db::property_set_base<wchar_t>;

// on_shortcut_event listens to these ids, and remove_shortcut_listeners removes the same list, so
// the two stay paired.
constexpr std::array<int, 9> shortcut_events = {1850, 2760, 2761, 2770, 2771, 2790, 2791, 2750, 2751};

group_pointer sorted_group(const std::wstring& name)
{
    // The plain sets' groups pass true here, where add_shortcut_group passes false.
    return property_map_base<wchar_t>::create(name, true, -1, 0);
}

// The built-in set joins the default set, or completes the set of its id
// that the local file put there at initialisation: that one is the local
// set's own object, so the user's changes reach the file through it, and a
// second copy would be saved beside it (add_built_in_property_set).
void append_to_defaults(oapplication& app, const std::shared_ptr<property_set>& set)
{
    if (const auto defaults = app.get_default_preference_set(); defaults && set)
        db::add_built_in_property_set(*defaults, set);
}

void create_general(oapplication& app)
{
    // A null set leaves these defaults out, and nothing else is done.
    auto set = app.create_property_set(L"PS_GENERAL", L"General");
    if (!set)
        return;
    auto source = sorted_group(L"SOURCE");
    source->set_string(L"DEFAULT", L"");
    set->add_group(source);
    auto viewer = sorted_group(L"VIEWER");
    viewer->set_uchar(L"FILTER", 1);
    viewer->set_uchar(L"SORTST", 1);
    viewer->set_uchar(L"SORTSR", 1);
    viewer->set_uchar(L"WHEEL", 0);
    viewer->set_uchar(L"SAVE", 2);
    viewer->set_uchar(L"EXPTEMP", 0);
    viewer->set_uchar(L"EXPCUSTOM", 1);
    viewer->set_uchar(L"AUTO_HIDE", 1);
    viewer->set_int(L"AUTO_HIDE_RES", 200);
    set->add_group(viewer);
    append_to_defaults(app, set);
}

void create_database_view_types(oapplication& app)
{
    auto set = app.create_property_set(L"PS_DB_VIEWTYPES", L"Database View types");
    if (!set)
        return;
    auto general = sorted_group(L"GENERAL");
    general->set_string(L"MODALITIES", L"ALL");
    general->set_int(L"AUTOREFRESH", 0);
    general->set_int(L"LIMIT", 500);
    set->add_group(general);
    append_to_defaults(app, set);
}

void create_fonts_and_colours(oapplication& app)
{
    auto set = app.create_property_set(L"PS_FONTS_COLORS", L"Fonts and Colors");
    if (!set)
        return;
    auto g = sorted_group(L"VIEWER_FONTS_COLORS");
    g->set_string(L"DFNW", L"Tahoma");
    g->set_int(L"DFSW", 12);
    g->set_string(L"AFNW", L"Arial");
    g->set_int(L"AFSW", 12);
    // Colours go through put_color so that the property is created with the colour type;
    // 0xFFFFFFFF is stored as given.
    put_color(*g, L"DFCW", 0xFFFFFFFF);
    g->set_string(L"DBFNW", L"Microsoft sans Serif");
    g->set_int(L"DBFSW", 8);
    g->set_string(L"DFNM", L"Helvetica");
    g->set_int(L"DFSM", 16);
    g->set_string(L"AFNM", L"Lucida Grande");
    g->set_int(L"AFSM", 14);
    put_color(*g, L"DFCM", 0xFFFFFFFF);
    g->set_string(L"DBFNM", L"Helvetica");
    g->set_int(L"DBFSM", 8);
    put_color(*g, L"LC", 0xFF0000FF);
    put_color(*g, L"MC", 0xFF00FF00);
    put_color(*g, L"SC", 0xFFFFFF00);
    g->set_float(L"MT", 0.25f);
    g->set_int(L"LW", 2);
    g->set_int(L"ROI", 25);
    set->add_group(g);
    append_to_defaults(app, set);
}

// The category group of "PS_SHORTCUTS" in the default set, or null.
group_pointer category(oapplication& app, const wchar_t* name)
{
    const auto defaults = app.get_default_preference_set();
    // Null when there is no default set, no PS_SHORTCUTS in it, or no group of that name.
    const auto shortcuts = defaults ? defaults->find_property_set(L"PS_SHORTCUTS") : nullptr;
    return shortcuts ? shortcuts->find_group(name) : nullptr;
}

// Creates or refreshes the entry of `id`: a user binding stays, the title
// follows the object's; `fresh` fills a new entry's keys.
template <class Fill>
void add_entry(property_map_base<wchar_t>& group, const std::wstring& id, const std::wstring& title, Fill fresh)
{
    shortcut_base<wchar_t> value;
    int status = 0;
    int not_found = 0;
    // A nonzero status stops here without writing; otherwise the title is always refreshed, and
    // the keys are filled by fresh only when not_found is nonzero.
    db::find_shortcut_in_property_set(group, id, value, status, not_found);
    if (status != 0)
        return;
    value.id = title;
    if (not_found != 0)
        fresh(value);
    put_shortcut(group, id, value);
}

// The entry of a tool in the "IMGTOOL" group: created with the tool's own
// shortcut or refreshed; a tool that cannot be bound (the page slider's) has
// none.
void add_tool_entry(property_map_base<wchar_t>& group, const graphics::container_tool& tool)
{
    const std::wstring id = tool.get_id();
    // A tool with no id, or one that allows no shortcut, has any stored entry of that id removed
    // instead.
    if (id.empty() || !tool.can_have_shortcut()) {
        db::remove_property_set_item(group, id);
        return;
    }
    // The lambda runs only for a new entry, so a key the user has changed survives a refresh.
    add_entry(group, id, tool.get_title(), [&](shortcut_base<wchar_t>& value) {
        value.modifiers = tool.get_default_modifiers();
        value.key = tool.get_default_key();
        value.mouse_buttons = tool.get_default_mouse_buttons();
    });
}

// Removes the entry unless another registered set still offers the id.
template <class Offers>
void remove_entry(oapplication& app, property_map_base<wchar_t>& group, const graphics::container_support_set& set,
                  const std::wstring& id, Offers offers)
{
    // Another registered set offering the same id keeps the entry; the set being removed is
    // skipped by its address.
    for (const auto& other : app.get_support_sets())
        if (other && other.get() != &set && offers(*other))
            return;
    db::remove_property_set_item(group, id);
}

// The entry of an action in its category: added unbound (or refreshed), or
// removed unless another registered set still offers it.
template <class Offers>
void sync_unbound_entry(oapplication& app, const graphics::container_support_set& set, const wchar_t* category_name,
                        const std::wstring& id, const std::wstring& title, int add, Offers offers)
{
    const auto group = category(app, category_name);
    if (!group)
        return;
    // Only add == 1 adds; any other value takes the removal path.
    if (add == 1)
        add_entry(*group, id, title, [](shortcut_base<wchar_t>&) {});
    else
        remove_entry(app, *group, set, id, offers);
}

} // namespace

std::shared_ptr<property_map_base<wchar_t>> add_shortcut_group(property_set& set, const std::wstring& name)
{
    auto group = property_map_base<wchar_t>::create(name, false, -1, 0);
    // Null when the set does not take the group, and the caller then skips that whole category.
    return set.add_group(group) ? group : nullptr;
}

void add_general_shortcut(property_map_base<wchar_t>& group, const std::wstring& name, const std::wstring& title)
{
    shortcut_base<wchar_t> value;
    value.id = title;
    // A general shortcut starts with only its title; every other field keeps shortcut_base's
    // default.
    put_shortcut(group, name, value);
}

int put_shortcut(property_map_base<wchar_t>& group, const std::wstring& name, const shortcut_base<wchar_t>& value)
{
    // A property of any type other than shortcut is not overwritten and gives 0, as does a failed
    // set_shortcut.
    auto p = group.find_property(name, true, property_type::shortcut);
    if (!p || p->type() != property_type::shortcut)
        return 0;
    return p->set_shortcut(value) ? 1 : 0;
}

int put_color(property_map_base<wchar_t>& group, const std::wstring& name, color value)
{
    auto p = group.find_property(name, true, property_type::color);
    if (!p || p->type() != property_type::color)
        return 0;
    return p->set_color(value) ? 1 : 0;
}

void register_default_shortcuts(oapplication& app)
{
    const localisation_table& texts = app.get_localisation_table();
    // Without a default set, no shortcut set is built, but the listeners are still added below.
    if (const auto defaults = app.get_default_preference_set()) {
        // The set is filled before it joins the default set: when the local
        // file already put its shortcuts there, they only take what this
        // one adds (append_to_defaults).
        if (auto set = app.create_property_set(L"PS_SHORTCUTS", L"Shortcuts")) {
            if (auto general = add_shortcut_group(*set, L"GENERAL")) {
                general->set_string(L"NAME", texts["GEN_SHORTCUT_GENERAL_CAT"]);
                // Keep this order: accelerator_table numbers the general shortcuts by their
                // position in this group.
                general->set_uchar(L"MAP", 1);
                add_general_shortcut(*general, L"QUIT", texts["GEN_SHORTCUT_QUIT"]);
                add_general_shortcut(*general, L"SYSTEM_PREF", texts["GEN_SHORTCUT_SYSTEM_PREF"]);
                add_general_shortcut(*general, L"USER_PREF", texts["GEN_SHORTCUT_USER_PREF"]);
                add_general_shortcut(*general, L"INFOBOX", texts["GEN_SHORTCUT_INFO_BOX"]);
                add_general_shortcut(*general, L"TOOLBAR", texts["GEN_SHORTCUT_TOOLBAR"]);
                add_general_shortcut(*general, L"HISTORY", texts["GEN_SHORTCUT_HISTORY"]);
            }
            // Fetched once, so all three categories see the same list of support sets.
            const auto support_sets = app.get_support_sets();
            if (auto tools = add_shortcut_group(*set, L"IMGTOOL")) {
                tools->set_string(L"NAME", texts["GEN_SHORTCUT_TOOL_CAT"]);
                tools->set_uchar(L"MOUSE", 1);
                for (const auto& s : support_sets)
                    if (s)
                        for (const auto& tool : s->get_tools())
                            if (tool)
                                add_tool_entry(*tools, *tool);
            }
            if (auto actions = add_shortcut_group(*set, L"IMGACTION")) {
                actions->set_string(L"NAME", texts["GEN_SHORTCUT_IMGACTION_CAT"]);
                for (const auto& s : support_sets)
                    if (s)
                        for (const auto& action : s->get_actions())
                            if (action)
                                add_entry(*actions, action->get_id(), action->get_title(),
                                          [](shortcut_base<wchar_t>&) {});
            }
            if (auto annotation = add_shortcut_group(*set, L"ANNOTACTION")) {
                annotation->set_string(L"NAME", texts["GEN_SHORTCUT_ANNOTACTION_CAT"]);
                for (const auto& s : support_sets)
                    if (s)
                        for (const auto& action : s->get_annotation_actions())
                            if (action)
                                add_entry(*annotation, action->get_id(), action->get_title(),
                                          [](shortcut_base<wchar_t>&) {});
            }
            append_to_defaults(app, set);
        }
    }
    // The application itself is the listener data, and on_shortcut_event casts it back to
    // oapplication.
    for (int id : shortcut_events)
        app.add_listener(id, &app, &on_shortcut_event);
}

void remove_shortcut_listeners(oapplication& app)
{
    for (int id : shortcut_events)
        app.remove_listener(id, &app);
}

void create_default_property_sets(oapplication& app)
{
    // Shortcuts come first, then the three plain sets when a default set exists; the accelerators
    // are rebuilt last so they see the entries just made.
    register_default_shortcuts(app);
    if (app.get_default_preference_set()) {
        create_general(app);
        create_database_view_types(app);
        create_fonts_and_colours(app);
    }
    app.rebuild_accelerators();
}

void sync_support_set_shortcuts(oapplication& app, const graphics::container_support_set& set, int add)
{
    // For each set, tools come first, then actions, then annotation actions, with add passed
    // through unchanged.
    for (const auto& tool : set.get_tools())
        if (tool)
            sync_tool_shortcut(app, set, *tool, add);
    for (const auto& action : set.get_actions())
        if (action)
            sync_action_shortcut(app, set, *action, add);
    for (const auto& action : set.get_annotation_actions())
        if (action)
            sync_annotation_action_shortcut(app, set, *action, add);
}

void sync_tool_shortcut(oapplication& app, const graphics::container_support_set& set,
                        const graphics::container_tool& tool, int add)
{
    const auto group = category(app, L"IMGTOOL");
    if (!group)
        return;
    const std::wstring id = tool.get_id();
    // add 1 creates or refreshes the entry; any other value removes it unless another set still
    // has a tool with this id.
    if (add == 1) {
        add_tool_entry(*group, tool);
        return;
    }
    remove_entry(app, *group, set, id, [&](const graphics::container_support_set& other) {
        return other.find_tool(id) != nullptr;
    });
}

void sync_action_shortcut(oapplication& app, const graphics::container_support_set& set,
                          const graphics::container_action& action, int add)
{
    const std::wstring id = action.get_id();
    sync_unbound_entry(app, set, L"IMGACTION", id, action.get_title(), add,
                       [&](const graphics::container_support_set& other) { return other.find_action(id) != nullptr; });
}

void sync_annotation_action_shortcut(oapplication& app, const graphics::container_support_set& set,
                                     const graphics::annotation_action& action, int add)
{
    const std::wstring id = action.get_id();
    sync_unbound_entry(app, set, L"ANNOTACTION", id, action.get_title(), add,
                       [&](const graphics::container_support_set& other) {
                           return other.find_annotation_action(id) != nullptr;
                       });
}

namespace {

// "TOOLBAR", "INFOBOX" and "HISTORY" show or hide that bar of the viewer
// page on the current monitor, in turn; answers whether `name` is one of
// them.
bool toggle_viewer_page_bar(const std::shared_ptr<application>& app, const std::wstring& name)
{
    if (name != L"TOOLBAR" && name != L"INFOBOX" && name != L"HISTORY")
        return false;
    // Without a current VIEWER page the name still counts as handled, so no other shortcut is
    // tried for it.
    const auto page = std::dynamic_pointer_cast<viewer_page_wnd>(find_current_page_window(app, L"VIEWER"));
    if (!page)
        return true;
    // Each call flips one bar: a visible bar is hidden and a hidden bar is shown.
    if (name == L"TOOLBAR")
        page->show_toolbar(page->is_toolbar_visible() ? 0 : 1, 1);
    else if (name == L"INFOBOX")
        page->show_info_box(page->is_info_box_visible() ? 0 : 1, 1);
    else
        page->show_history_bar(page->is_history_bar_visible() ? 0 : 1, 1);
    return true;
}

} // namespace

int on_shortcut_event(std::shared_ptr<application>& app, int event_id, void* data, std::intptr_t a,
                      std::intptr_t b)
{
    auto* own = static_cast<oapplication*>(data);
    if (!own || !app)
        return 0;
    // For event 1850, a holds a wstring name, so set is used only in the support-set cases.
    const auto* set = reinterpret_cast<const graphics::container_support_set*>(a);
    switch (event_id) {
    case 1850: {
        const auto* name = reinterpret_cast<const std::wstring*>(a);
        if (!name)
            return 0;
        // SYSTEM_PREF and USER_PREF open preference windows, and TOOLBAR, INFOBOX and HISTORY
        // toggle viewer bars; other names, such as QUIT, do nothing here.
        if (*name == L"SYSTEM_PREF")
            app->show_system_preferences(1);
        else if (*name == L"USER_PREF")
            app->show_user_preferences(1);
        else
            toggle_viewer_page_bar(app, *name);
        return 0;
    }
    case 2750:
    case 2751:
        // Even ids add and odd ids remove: 2750, 2760, 2770 and 2790 pass 1. A zero b skips the
        // tool and action events, and every event answers 0.
        if (set)
            sync_support_set_shortcuts(*own, *set, event_id == 2750 ? 1 : 0);
        return 0;
    case 2760:
    case 2761:
        if (set && b)
            sync_tool_shortcut(*own, *set, *reinterpret_cast<const graphics::container_tool*>(b),
                               event_id == 2760 ? 1 : 0);
        return 0;
    case 2770:
    case 2771:
        if (set && b)
            sync_action_shortcut(*own, *set, *reinterpret_cast<const graphics::container_action*>(b),
                                 event_id == 2770 ? 1 : 0);
        return 0;
    case 2790:
    case 2791:
        if (set && b)
            sync_annotation_action_shortcut(*own, *set, *reinterpret_cast<const graphics::annotation_action*>(b),
                                            event_id == 2790 ? 1 : 0);
        return 0;
    default:
        return 0;
    }
}

} // namespace vemi
