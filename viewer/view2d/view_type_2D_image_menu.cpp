/*
 * Builds the 2D view's IMAGE menu and, for each of its items, sets the enabled and checked look
 * and runs the item when chosen, all keyed by the item's id. build_image_menu lays out the fixed
 * items and empty sub-menus and gives each the root menu's user object as context. The update and
 * execute entry points turn that context into the active container and the layout's "VIEWTYPE_2D"
 * propagate item. Ids are then routed in a fixed order: the four preset sub-menus go to the shared
 * preset menu helpers, propagation ids to the flag-word logic, tiling ids to the container's
 * matrix, and the rest to the container action named by the id's last segment.
 */
#include "viewer/view2d/view_type_2D_image_menu.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/object.h"
#include "core/text/localisation_table.h"
#include "graphics/container_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/containers/container_scout_item.h"
#include "graphics/renderer.h"
#include "graphics/view_layout.h"
#include "viewer/view2d/view_type_2D_menus.h"
#include "viewer/view2d/view_type_2D_preset_menu.h"

#include <algorithm>
#include <list>
#include <string>

namespace vemi {

namespace {

using container_ptr = std::shared_ptr<graphics::container_wnd>;
using propagate_ptr = std::shared_ptr<graphics::container_propagate_item>;

// The four preset sub-menus.
struct preset_sub_menu
{
    const wchar_t* id;        // the opening item's id
    const wchar_t* kind;      // the preset kind
    const wchar_t* reset_id;  // the reset row's name
    const char* caption_key;  // the opening item's caption
    const char* reset_key;    // the reset row's caption
};

// The sub-menus appear in this order. preset_sub_menu_of matches by prefix, so the opening item
// and every row built under it (its id plus "|") find the same entry. No id here is a prefix of
// another, so the match is never ambiguous.
constexpr preset_sub_menu preset_sub_menus[] = {
    {L"IMAGE|WINDOW_LEVELS", L"WL", L"RESET_WL", "VIEWTYPE_2D_MENU_IMAGE_WL", "VIEWTYPE_2D_MENU_IMAGE_WL_DEFAULT"},
    {L"IMAGE|COLOR_LUT", L"CL", L"RESET_CL", "VIEWTYPE_2D_MENU_IMAGE_CL", "VIEWTYPE_2D_MENU_IMAGE_CL_DEFAULT"},
    {L"IMAGE|OPACITY_TABLES", L"OT", L"RESET_OT", "VIEWTYPE_2D_MENU_IMAGE_OT", "VIEWTYPE_2D_MENU_IMAGE_OT_DEFAULT"},
    {L"IMAGE|CONVOLUTION_FILTERS", L"CF", L"RESET_CF", "VIEWTYPE_2D_MENU_IMAGE_CF",
     "VIEWTYPE_2D_MENU_IMAGE_CF_DEFAULT"},
};

// Followed by exactly two digits, rows then columns: "IMAGE|IMAGETILING|23" is 2 rows by 3
// columns.
constexpr const wchar_t* tiling_prefix = L"IMAGE|IMAGETILING|";
// Followed by a property key (or "ALL" for every property), then "|" and a mode, as in
// "IMAGE|PROPAGATE|POS|SYNC".
constexpr const wchar_t* propagate_prefix = L"IMAGE|PROPAGATE|";

// Null for ids outside the four sub-menus, which sends the caller on to the other id checks.
const preset_sub_menu* preset_sub_menu_of(const std::wstring& id)
{
    for (const auto& s : preset_sub_menus) {
        if (id.starts_with(s.id))
            return &s;
    }
    return nullptr;
}

// The rows of a preset sub-menu as the IMAGE menu names them.
preset_menu_layout layout_of(application& app, const preset_sub_menu& s)
{
    const auto& text = app.get_localisation_table();
    preset_menu_layout l;
    l.kind = s.kind;
    l.id_prefix = std::wstring(s.id) + L"|";
    l.reset_id = s.reset_id;
    l.site_heading_id = L"FROM_CONNECTION";
    // Only window levels turn on memorize, manually and reset_never_checked in the layout; the
    // other three kinds leave them off.
    const bool window_levels = l.kind == L"WL";
    l.memorize = window_levels;
    l.manually = window_levels;
    l.reset_never_checked = window_levels;
    l.reset_text = text[s.reset_key];
    l.presets_text = text["VIEWTYPE_2D_MENU_IMAGE_PRESET"];
    l.personal_text = text["VIEWTYPE_2D_MENU_IMAGE_PERSONAL"];
    l.local_text = text["VIEWTYPE_2D_MENU_IMAGE_LOCAL"];
    l.memorize_text = text["VIEWTYPE_2D_MENU_IMAGE_MEMORIZE"];
    l.manually_text = text["VIEWTYPE_2D_MENU_IMAGE_WL_MANUALLY"];
    l.editor_text = text["VIEWTYPE_2D_MENU_IMAGE_WL_EDITOR"];
    return l;
}

// Resolves the container's action named by the text after the last "|", so "IMAGE|FLIP_U" looks up
// "FLIP_U". Null without a container, a support set or a "|".
std::shared_ptr<graphics::container_action> action_of(const std::wstring& id, const container_ptr& container)
{
    if (!container)
        return nullptr;
    std::shared_ptr<graphics::container_support_set> set;
    container->get_support_set(set);
    const auto bar = id.rfind(L'|');
    return set && bar != std::wstring::npos ? set->find_action(id.substr(bar + 1)) : nullptr;
}

// The menu API takes int flags, so the bools become 1 or 0.
void set_look(const std::shared_ptr<menu_item>& item, bool enabled, bool checked)
{
    item->set_enabled(enabled ? 1 : 0);
    item->set_check(checked ? 1 : 0);
}

// ---- preset sub-menus ----

void refill_preset_sub_menu(application& app, const std::shared_ptr<menu_item>& item, const preset_sub_menu& s)
{
    // The sub-menu is emptied and rebuilt from the current preset sets on every update of its
    // opener, so the rows follow the sets as they are at that moment.
    const auto sub = item->get_sub_menu();
    if (!sub)
        return;
    const auto layout = layout_of(app, s);
    const auto sets = read_preset_menu_sets(app, layout.local_text);
    // Read from the opener so each new row carries the same context, and its own update and
    // execute reach the same container.
    const auto context = item->get_user_object();
    sub->remove_all_items();
    fill_preset_menu(build_preset_menu_entries(layout, sets),
                     [&](const std::wstring& id, const std::wstring& text, int kind) {
                         auto added = add_view_menu_item(app, sub, id, text, kind);
                         if (added)
                             added->set_user_object(context);
                         return added;
                     });
    // Looked up after filling, because the reset row only exists then.
    if (const auto reset = sub->find_item(layout.id_prefix + layout.reset_id))
        set_menu_item_shortcut(app, reset, L"IMGACTION");
}

void update_preset_item(application& app, const std::shared_ptr<menu_item>& item, const preset_sub_menu& s,
                        const container_ptr& container)
{
    // An item with a sub-menu is the opener; every other item is a row inside it.
    if (item->has_sub_menu()) {
        refill_preset_sub_menu(app, item, s);
        return;
    }
    const auto layout = layout_of(app, s);
    const auto sets = read_preset_menu_sets(app, layout.local_text);
    preset_menu_row row = preset_menu_row::separator;
    preset_item_ptr preset;
    // An id that does not classify against the current sets is shown disabled and unchecked;
    // separators are left untouched.
    if (!classify_preset_menu_id(layout, sets, item->get_id(), row, preset)) {
        set_look(item, false, false);
        return;
    }
    if (row == preset_menu_row::separator)
        return;
    const auto look = preset_menu_entry_look(layout, row, preset, read_preset_menu_state(container, layout.kind));
    set_look(item, look.enabled, look.checked);
}

void execute_preset_item(application& app, const std::shared_ptr<menu_item>& item, const preset_sub_menu& s,
                         const container_ptr& container)
{
    const auto layout = layout_of(app, s);
    const auto sets = read_preset_menu_sets(app, layout.local_text);
    preset_menu_row row = preset_menu_row::separator;
    preset_item_ptr preset;
    // Unknown ids do nothing; the default preset_command_rules serve every kind.
    if (!classify_preset_menu_id(layout, sets, item->get_id(), row, preset))
        return;
    run_preset_menu_row(app, container, layout.kind, row, preset, preset_command_rules{});
}

// ---- propagation ----

struct propagate_mode
{
    const wchar_t* name;
    const char* caption_key;
};

// The null entry becomes a separator with id "<sub-menu id>|SEPARATOR1". The names are the mode
// strings that split_propagate_id hands to update and execute.
constexpr propagate_mode propagate_modes[] = {
    {L"OFF", "VIEWTYPE_2D_MENU_IMAGE_PROPAGATE_OFF"},
    {L"CURRENT", "VIEWTYPE_2D_MENU_IMAGE_PROPAGATE_CURVIEW"},
    {L"SYNC", "VIEWTYPE_2D_MENU_IMAGE_PROPAGATE_SYNC"},
    {L"ALL", "VIEWTYPE_2D_MENU_IMAGE_PROPAGATE_ALL"},
    {nullptr, nullptr}, // separator 1
    {L"PATIENT", "VIEWTYPE_2D_MENU_IMAGE_PROPAGATE_PATIENT"},
    {L"STUDY", "VIEWTYPE_2D_MENU_IMAGE_PROPAGATE_STUDY"},
    {L"SERIES", "VIEWTYPE_2D_MENU_IMAGE_PROPAGATE_SERIES"},
};

// A property sub-menu (or the "ALL" one) with its eight mode items, all
// with `context`.
void add_propagate_sub_menu(application& app, const std::shared_ptr<menu>& parent, const std::wstring& id,
                            const std::wstring& caption, const std::shared_ptr<void>& context)
{
    // The sub-menu, its opener and every mode item carry `context`, so the update and execute of
    // each one find the same layout.
    const auto sub = add_view_sub_menu(app, parent, id, caption);
    if (!sub)
        return;
    sub->set_user_object(context);
    if (const auto opener = parent->find_item(id))
        opener->set_user_object(context);
    const auto& text = app.get_localisation_table();
    for (const auto& mode : propagate_modes) {
        const auto added = mode.name ? add_view_menu_item(app, sub, id + L"|" + mode.name, text[mode.caption_key], 0)
                                     : add_view_menu_item(app, sub, id + L"|SEPARATOR1", {}, 1);
        if (added)
            added->set_user_object(context);
    }
}

void complete_propagate_menu(application& app, const std::shared_ptr<menu_item>& item, const propagate_ptr& setting)
{
    const auto sub = item->get_sub_menu();
    // A sub-menu is only completed while it holds just the two items build_image_menu puts there.
    // The property sub-menus are therefore added once, on the first update that has a setting.
    if (!sub || !setting || sub->get_item_count() != 2)
        return;
    const auto context = item->get_user_object();
    const auto& text = app.get_localisation_table();
    for (const auto& p : setting->get_properties()) {
        // ROT gets no sub-menu of its own. The POS sub-menu covers it: its caption names both, and
        // execute_propagate_item applies POS choices to ROT too.
        if (!p || p->key == L"ROT")
            continue;
        add_propagate_sub_menu(app, sub, propagate_prefix + p->key,
                               p->key == L"POS" ? text["VIEWTYPE_2D_MENU_IMAGE_PROPAGATE_POS_ROT"] : p->title,
                               context);
    }
}

// Splits "IMAGE|PROPAGATE|<P>|<M>"; false without the second "|".
bool split_propagate_id(const std::wstring& id, std::wstring& property, std::wstring& mode)
{
    // Only ids starting with propagate_prefix are routed here. "IMAGE|PROPAGATE|POS|SYNC" gives
    // "POS" and "SYNC"; "IMAGE|PROPAGATE|POS" has no second "|" and gives false.
    const std::wstring rest = id.substr(std::wstring(propagate_prefix).size());
    const auto bar = rest.find(L'|');
    if (bar == std::wstring::npos)
        return false;
    property = rest.substr(0, bar);
    mode = rest.substr(bar + 1);
    return true;
}

// The flag word of a property, or of all of them for "ALL" (none when two
// differ or the property is missing).
bool flags_of(const propagate_ptr& setting, const std::wstring& property, int& flags)
{
    if (property != L"ALL") {
        const auto p = setting->find_property(property);
        if (!p)
            return false;
        flags = p->flags;
        return true;
    }
    // For "ALL", every non-null property must share one flag word. Words 5 and 5 give 5, while 5
    // and 1 give false, so no mode shows checked. No properties at all also gives false.
    bool first = true;
    for (const auto& p : setting->get_properties()) {
        if (!p)
            continue;
        if (!first && p->flags != flags)
            return false;
        flags = p->flags;
        first = false;
    }
    return !first;
}

void update_propagate_item(const std::shared_ptr<menu_item>& item, const propagate_ptr& setting)
{
    set_look(item, false, false);
    std::wstring property, mode;
    if (!setting || !split_propagate_id(item->get_id(), property, mode))
        return;
    // Enabled as soon as the id parses, even when flags_of fails and nothing can show checked.
    item->set_enabled(1);
    int flags = 0;
    if (!flags_of(setting, property, flags))
        return;
    bool checked = false;
    // The low three bits are the mode, which chosen_flags sets one at a time: 1 CURRENT, 2 ALL, 4
    // SYNC, none OFF. Bits 8, 16 and 32 are the PATIENT, STUDY and SERIES limits.
    if (mode == L"OFF")
        checked = (flags & 7) == 0;
    else if (mode == L"CURRENT")
        checked = (flags & 1) != 0;
    else if (mode == L"ALL")
        checked = (flags & 2) != 0;
    else if (mode == L"SYNC")
        checked = (flags & 4) != 0;
    else if (mode == L"PATIENT")
        checked = (flags & 8) != 0;
    else if (mode == L"STUDY")
        checked = (flags & 16) != 0;
    else if (mode == L"SERIES")
        checked = (flags & 32) != 0;
    item->set_check(checked ? 1 : 0);
}

// The new flag word of a mode choice; `was_checked` toggles the limits.
int chosen_flags(int flags, const std::wstring& mode, bool was_checked)
{
    // A mode replaces the low three bits. A limit clears all three limit bits and sets the chosen
    // one unless its item was checked, so limits exclude each other and clicking a checked limit
    // clears it. Example with flags 17 (16|1): SERIES unchecked gives 33, STUDY checked gives 1,
    // SYNC gives 20.
    const auto set_mode = [&](int bit) { return (flags & ~7) | bit; };
    const auto set_limit = [&](int bit) { return (flags & ~(8 | 16 | 32)) | (was_checked ? 0 : bit); };
    if (mode == L"OFF")
        return set_mode(0);
    if (mode == L"CURRENT")
        return set_mode(1);
    if (mode == L"ALL")
        return set_mode(2);
    if (mode == L"SYNC")
        return set_mode(4);
    if (mode == L"PATIENT")
        return set_limit(8);
    if (mode == L"STUDY")
        return set_limit(16);
    if (mode == L"SERIES")
        return set_limit(32);
    return flags;
}

void execute_propagate_item(const std::shared_ptr<menu_item>& item, const propagate_ptr& setting)
{
    std::wstring property, mode;
    if (!setting || !split_propagate_id(item->get_id(), property, mode))
        return;
    // The clicked item's check decides for every concerned property. Under "ALL" with mixed flags,
    // which shows unchecked, a limit is therefore set on all of them.
    const bool was_checked = item->get_check() != 0;
    // Collected first so that "ALL", and "POS" with "ROT" pulled along, apply one choice to each
    // matching property.
    std::list<graphics::propagate_property*> concerned;
    for (const auto& p : setting->get_properties()) {
        if (p && (property == L"ALL" || p->key == property || (property == L"POS" && p->key == L"ROT")))
            concerned.push_back(p.get());
    }
    graphics::propagate_property::container_list changed;
    for (auto* p : concerned)
        p->set_flags(chosen_flags(p->flags, mode, was_checked), 0, &changed);
    // A container reported by several properties gets set_position only once, at its current
    // position.
    std::list<container_ptr> shown;
    for (const auto& c : changed) {
        if (!c || std::find(shown.begin(), shown.end(), c) != shown.end())
            continue;
        shown.push_back(c);
        c->set_position(c->get_position(), 1);
    }
}

// ---- the rest ----

// "IMAGE|IMAGETILING|<r><c>": false for other ids (separators).
bool tiling_of(const std::wstring& id, int& rows, int& columns)
{
    // The length check rejects anything but two characters after the prefix. The 1..4 range
    // matches the grid build_image_menu creates: "...|34" gives 3 rows and 4 columns.
    if (id.size() != std::wstring(tiling_prefix).size() + 2)
        return false;
    rows = id[id.size() - 2] - L'0';
    columns = id[id.size() - 1] - L'0';
    return rows >= 1 && rows <= 4 && columns >= 1 && columns <= 4;
}

void update_command_item(application& app, const std::shared_ptr<menu_item>& item, const container_ptr& container)
{
    const auto id = item->get_id();
    const auto action = action_of(id, container);
    // Without a container or an action the command can do nothing.
    set_look(item, action && action->is_enabled(container), false);
    // The shortcut text is set whether or not the command is enabled.
    set_menu_item_shortcut(app, item, L"IMGACTION");
    if (!container)
        return;
    // Filter items are checked against the container's filter mode: 0 for the nearest item, 1 for
    // the linear one.
    if (id == L"IMAGE|NEAREST_FILTER") {
        item->set_check(container->get_filter_mode() == 0 ? 1 : 0);
    } else if (id == L"IMAGE|LINEAR_FILTER") {
        item->set_check(container->get_filter_mode() == 1 ? 1 : 0);
    } else if (id == L"IMAGE|SCOUT") {
        std::shared_ptr<graphics::container_scout_item> scout;
        container->get_scout_item(scout);
        item->set_check(scout && scout->get_mode() != 0 ? 1 : 0);
    } else if (id == L"IMAGE|OVERLAYS") {
        // Overlays are enabled with any container, overriding the action lookup, because execute
        // toggles them on the container directly.
        item->set_enabled(1);
        item->set_check(container->get_overlays_shown() ? 1 : 0);
    } else if (id == L"IMAGE|KEY_IMAGE") {
        // Checked when the command would take the mark away: the first
        // selected image, whose mark the command turns over, is a key image.
        std::list<std::shared_ptr<graphics::renderer>> selected;
        container->collect_selected_renderers(selected);
        item->set_check(!selected.empty() && selected.front() && selected.front()->get_key_mark() ? 1 : 0);
    }
}

} // namespace

void build_image_menu(const std::shared_ptr<menu>& root)
{
    // Nothing is built without a root menu and its application.
    const auto app = root ? root->get_application() : nullptr;
    if (!app)
        return;
    const auto& text = app->get_localisation_table();
    // The root's user object is the context that every item passes back to update and execute.
    const auto context = root->get_user_object();
    auto m = app->create_menu(L"IMAGE", text["VIEWTYPE_2D_MENU_IMAGE"]);
    if (!m)
        return;
    m->set_user_object(context);
    auto& a = *app;
    const auto item = [&](const std::shared_ptr<menu>& in, const wchar_t* id, const char* key) {
        add_view_menu_item(a, in, id, text[key], 0);
    };
    item(m, L"IMAGE|CLIPBOARD", "VIEWTYPE_2D_MENU_IMAGE_SNAPSHOT");
    add_view_menu_separator(a, m, L"IMAGE", 0);
    if (const auto tiling = add_view_sub_menu(a, m, L"IMAGE|IMAGETILING", text["VIEWTYPE_2D_MENU_IMAGE_TILING"])) {
        // A 4 x 4 grid: r = 2 and c = 3 give the id suffix 23 and the caption "2 X 3". Separators
        // numbered 1..3 divide the rows.
        for (int r = 1; r <= 4; ++r) {
            if (r > 1)
                add_view_menu_separator(a, tiling, L"IMAGE|IMAGETILING", r - 1);
            for (int c = 1; c <= 4; ++c)
                add_view_menu_item(a, tiling, tiling_prefix + std::to_wstring(r * 10 + c),
                                   std::to_wstring(r) + L" X " + std::to_wstring(c), 0);
        }
    }
    add_view_menu_separator(a, m, L"IMAGE", 0);
    // The preset sub-menus start empty; refill_preset_sub_menu fills them each time their opener
    // is updated.
    for (const auto& s : preset_sub_menus)
        add_view_sub_menu(a, m, s.id, text[s.caption_key]);
    if (const auto filter = add_view_sub_menu(a, m, L"IMAGE|FILTER", text["VIEWTYPE_2D_MENU_IMAGE_FILTER"])) {
        item(filter, L"IMAGE|NEAREST_FILTER", "VIEWTYPE_2D_MENU_IMAGE_NEAREST");
        item(filter, L"IMAGE|LINEAR_FILTER", "VIEWTYPE_2D_MENU_IMAGE_LINEAR");
    }
    add_view_menu_separator(a, m, L"IMAGE", 1);
    item(m, L"IMAGE|RESET", "VIEWTYPE_2D_MENU_IMAGE_RESET");
    if (const auto scale = add_view_sub_menu(a, m, L"IMAGE|SCALE", text["VIEWTYPE_2D_MENU_IMAGE_SCALE"])) {
        item(scale, L"IMAGE|SCALE_FIT", "VIEWTYPE_2D_MENU_IMAGE_SCALE_FIT");
        item(scale, L"IMAGE|SCALE_ORIGINAL", "VIEWTYPE_2D_MENU_IMAGE_SCALE_ORIG");
    }
    add_view_menu_separator(a, m, L"IMAGE", 2);
    item(m, L"IMAGE|FLIP_U", "VIEWTYPE_2D_MENU_IMAGE_FLIPU");
    item(m, L"IMAGE|FLIP_V", "VIEWTYPE_2D_MENU_IMAGE_FLIPV");
    item(m, L"IMAGE|ROTATE", "VIEWTYPE_2D_MENU_IMAGE_ROTATE");
    item(m, L"IMAGE|ROTATE_INV", "VIEWTYPE_2D_MENU_IMAGE_ROTATE_INV");
    add_view_menu_separator(a, m, L"IMAGE", 3);
    item(m, L"IMAGE|KEY_IMAGE", "VIEWTYPE_2D_MENU_IMAGE_KEY");
    add_view_menu_separator(a, m, L"IMAGE", 4);
    item(m, L"IMAGE|MF_PLAY", "VIEWTYPE_2D_MENU_IMAGE_PLAY");
    item(m, L"IMAGE|MF_PAUSE", "VIEWTYPE_2D_MENU_IMAGE_PAUSE");
    item(m, L"IMAGE|MF_NEXT", "VIEWTYPE_2D_MENU_IMAGE_NEXT");
    item(m, L"IMAGE|MF_PREV", "VIEWTYPE_2D_MENU_IMAGE_PREV");
    add_view_menu_separator(a, m, L"IMAGE", 5);
    item(m, L"IMAGE|SCOUT", "VIEWTYPE_2D_MENU_IMAGE_SCOUT");
    item(m, L"IMAGE|OVERLAYS", "VIEWTYPE_2D_MENU_IMAGE_OVERLAYS");
    add_view_menu_separator(a, m, L"IMAGE", 6);
    if (const auto propagate =
            add_view_sub_menu(a, m, L"IMAGE|PROPAGATE", text["VIEWTYPE_2D_MENU_IMAGE_PROPAGATE"])) {
        // The disabled placeholder and the ALL sub-menu are the two items complete_propagate_menu
        // looks for before it adds one sub-menu per property.
        if (const auto dummy = add_view_menu_item(a, propagate, L"IMAGE|PROPAGATE_DUMMY", L"BUGMENU", 0))
            dummy->set_enabled(0);
        add_propagate_sub_menu(a, propagate, std::wstring(propagate_prefix) + L"ALL",
                               text["VIEWTYPE_2D_MENU_IMAGE_PROPAGATE_ALL_PROP"], context);
    }
    add_view_menu_separator(a, m, L"IMAGE", 7);
    item(m, L"IMAGE|CALIBRATE", "VIEWTYPE_2D_MENU_IMAGE_CALIBRATE");
    add_view_menu_separator(a, m, L"IMAGE", 8);
    item(m, L"IMAGE|INFORMATION", "VIEWTYPE_2D_MENU_IMAGE_IMGINFO");
    // The IMAGE menu is reached through this opener, which is appended to the root last.
    auto opener = app->create_menu_item(L"IMAGE", text["VIEWTYPE_2D_MENU_IMAGE_IMAGE"], 0, 0, m);
    if (!opener)
        return;
    m->set_user_object(context);
    root->append_item(opener);
}

std::shared_ptr<graphics::container_propagate_item> get_menu_propagate_item(const std::shared_ptr<void>& context)
{
    // Every context handed out by the view type is an object (the layout).
    const auto layout =
        std::dynamic_pointer_cast<graphics::view_layout>(std::static_pointer_cast<object>(context));
    // Null when the context is not a view layout or the layout has no "VIEWTYPE_2D" propagate item
    // of this type; every propagation item then stays disabled.
    return layout ? std::dynamic_pointer_cast<graphics::container_propagate_item>(
                        layout->find_propagate_item(L"VIEWTYPE_2D"))
                  : nullptr;
}

void update_image_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context)
{
    const auto app = get_menu_item_application(item);
    if (app)
        update_image_menu_entry(*app, item, get_menu_active_container(context), get_menu_propagate_item(context));
}

void execute_image_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context)
{
    const auto app = get_menu_item_application(item);
    if (app)
        execute_image_menu_entry(*app, item, get_menu_active_container(context), get_menu_propagate_item(context));
}

void update_image_menu_entry(application& app, const std::shared_ptr<menu_item>& item, const container_ptr& container,
                             const propagate_ptr& propagate)
{
    if (!item || item->is_separator())
        return;
    const auto id = item->get_id();
    // Preset ids are checked first: they also begin with "IMAGE|" and would otherwise fall through
    // to the action lookup.
    if (const auto* preset = preset_sub_menu_of(id)) {
        update_preset_item(app, item, *preset, container);
        return;
    }
    // The exact "IMAGE|PROPAGATE" opener completes its sub-menu. The ids below it carry the prefix
    // with its trailing "|" and are handled further down.
    if (id == L"IMAGE|PROPAGATE") {
        complete_propagate_menu(app, item, propagate);
        return;
    }
    if (id.starts_with(tiling_prefix)) {
        int rows = 0, columns = 0, shown_rows = 0, shown_columns = 0;
        if (container)
            container->get_matrix(shown_rows, shown_columns);
        // Tiling items are enabled with any container, and checked when they match the container's
        // current rows and columns.
        set_look(item, container != nullptr,
                 container && tiling_of(id, rows, columns) && rows == shown_rows && columns == shown_columns);
    } else if (id == L"IMAGE|SCALE") {
        // The scale opener is always enabled; its two items go through the action lookup.
        set_look(item, true, false);
    } else if (id == L"IMAGE|CALIBRATE") {
        set_look(item, container && container->can_calibrate(), false);
    } else if (id.starts_with(propagate_prefix)) {
        update_propagate_item(item, propagate);
    } else {
        update_command_item(app, item, container);
    }
}

void execute_image_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                              const container_ptr& container, const propagate_ptr& propagate)
{
    if (!item)
        return;
    const auto id = item->get_id();
    if (const auto* preset = preset_sub_menu_of(id)) {
        execute_preset_item(app, item, *preset, container);
        return;
    }
    // Preset and propagation items run even without a container; every branch below needs one.
    if (id.starts_with(propagate_prefix)) {
        execute_propagate_item(item, propagate);
        return;
    }
    if (!container)
        return;
    int rows = 0, columns = 0;
    if (id.starts_with(tiling_prefix)) {
        if (tiling_of(id, rows, columns))
            container->set_matrix(rows, columns, 0);
    } else if (id == L"IMAGE|OVERLAYS") {
        // Overlays and calibration are handled on the container directly instead of through an
        // action.
        container->set_overlays_shown(container->get_overlays_shown() ? 0 : 1, 1, 1);
    } else if (id == L"IMAGE|CALIBRATE") {
        if (container->can_calibrate())
            container->calibrate();
    } else if (const auto action = action_of(id, container)) {
        action->execute(container, 0);
    }
}

} // namespace vemi
