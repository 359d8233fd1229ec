/*
 * Builds, updates and runs the viewer page's VIEW menu, with every item known only by its string
 * id. The build step creates the fixed items and three empty sub-menus: view types, DICOM
 * annotation sets and hanging protocols. Each update sets an item's enabled and check state, and
 * empties and refills those three sub-menus. Execution dispatches on the exact id or its prefix.
 * Listed entries carry their data in the id ("<pass id>|<item id>", a layout index, two tiling
 * digits), so execution finds its target again by rebuilding the same ids from the same sources.
 * The refill and execute id formats must therefore stay identical.
 */
#include "viewer/page/viewer_page_menu_handlers.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/managers/session.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "db/preferences/annotation_set_base.h"
#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/hp_layout_base.h"
#include "db/preferences/preference_item_base.h"
#include "db/preferences/preference_set_base.h"
#include "entities/hanging_protocol_matching.h"
#include "entities/opened_image.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "graphics/container_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/image.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_wnd.h"
#include "gui/gui_menu.h"
#include "viewer/page/oviewer_page_type.h"
#include "viewer/page/viewer_page_menus.h"
#include "viewer/page/viewer_page_view_types.h"
#include "viewer/page/viewer_page_wnd.h"
#include "viewer/view2d/preference_window_request.h"
#include "viewer/view2d/view_type_2D_menus.h"

#include <list>
#include <string>
#include <vector>

namespace vemi {

namespace {

using preference_set = application::preference_set;
using preference_item = application::preference_item;
using annotation_set = oviewer_page_type::annotation_set;

// Tiling ids end in two digits, for example "VIEW|VIEWTILING|23".
constexpr const wchar_t* tiling_prefix = L"VIEW|VIEWTILING|";
constexpr const wchar_t* type_prefix = L"VIEW|TYPE|";
constexpr const wchar_t* dicom_set_prefix = L"VIEW|DICOMSET|";
constexpr const wchar_t* protocol_prefix = L"VIEW|HANGING_PROTOCOL|";
// Starts with protocol_prefix, so layout ids reach execute_protocol, which tests this longer
// prefix first.
constexpr const wchar_t* layouts_prefix = L"VIEW|HANGING_PROTOCOL|LAYOUTS|";
// Placed before each item listed under a header, so the items stand out from it.
const std::wstring indent_text = L"    ";

// The container action an item runs, empty for the other items.
std::wstring view_action_name(const std::wstring& id)
{
    // Only these three ids map to a container action. Zoom is also handled by its own branch in
    // the update.
    return menu_action_of(id, {L"VIEW|DICOM_FONT_BIGGER", L"VIEW|DICOM_FONT_SMALLER", L"VIEW|ZOOM_VIEW"});
}

// The two counts that end a tiling id ("VIEW|VIEWTILING|23": 2 and 3);
// false unless both are digits from 1 to 4.
bool tiling_counts(const std::wstring& id, int& first, int& second)
{
    // Non-digit characters give values outside 1..4 and are rejected. For example
    // "VIEW|VIEWTILING" ends in "NG" and fails; "…|44" gives 4 and 4.
    if (id.size() < 2)
        return false;
    first = id[id.size() - 2] - L'0';
    second = id[id.size() - 1] - L'0';
    return first >= 1 && first <= 4 && second >= 1 && second <= 4;
}

// The number of views (leaves) of the layout.
std::size_t leaf_count(const std::shared_ptr<graphics::view_layout>& layout)
{
    // Gates VIEW|DESTROY: removing is enabled only while the layout has more than one view.
    graphics::view_layout::window_list leaves;
    layout->get_leaf_windows(leaves);
    return leaves.size();
}

// What the page shows: asked of the active container, else of the page type.
int dicom_annotations_shown(const viewer_menu_context& c, std::shared_ptr<annotation_set>* set)
{
    // The active container wins over the page type. With neither, the out-set (which may be null)
    // is cleared and 0 means not shown.
    if (c.container)
        return c.container->get_dicom_annotations_shown(set);
    if (c.page_type)
        return c.page_type->get_dicom_annotations_shown(set);
    if (set)
        set->reset();
    return 0;
}

// The same container-first order as dicom_annotations_shown, with 0 when neither exists.
int graphics_shown(const viewer_menu_context& c)
{
    return c.container ? c.container->get_graphics_shown() : (c.page_type ? c.page_type->get_graphics_shown() : 0);
}

// The same container-first order, with 0 when neither exists.
int rulers_shown(const viewer_menu_context& c)
{
    return c.container ? c.container->get_rulers_shown() : (c.page_type ? c.page_type->get_rulers_shown() : 0);
}

// The user and site preference sets, whether the user set is the default
// one, and the name the site headers carry.
struct preference_sets
{
    // Returned by get_preference_set; may be empty.
    std::shared_ptr<preference_set> user;
    // Filled through get_preference_set's out-parameter; may be empty.
    std::shared_ptr<preference_set> site;
    // False when the user set is empty, even if the default set is empty too.
    bool user_is_default = false;
    // The current session's node and " (<parent name>)" when it has a parent;
    // the local caption ("Local") when the user set is the default set or no
    // node holds a session.  Never empty: the site header always names its
    // set, and the personal header says "Personal".  Menu text.
    std::wstring site_name;
    // Headers are left out only when both the personal and the site set are
    // missing.
    bool headers() const { return !(user_is_default && !site); }
};

// Starts from the localised local caption. It keeps that caption when the user set is the default
// one, when there is no session or node manager, or when the lookup finds no node. Otherwise it
// uses the first found node's name, plus the parent's name in parentheses.
preference_sets read_preference_sets(application& app, const char* local_caption)
{
    preference_sets sets;
    sets.user = app.get_preference_set(&sets.site);
    sets.user_is_default = sets.user && sets.user == app.get_default_preference_set();
    // `local_caption` is a localisation key, so each sub-menu can pass its own.
    sets.site_name = app.get_localisation_table()[local_caption];
    if (sets.user_is_default)
        return sets;
    const auto session = app.get_current_session();
    const auto nodes = app.get_node_manager();
    if (!session || !nodes)
        return sets;
    std::list<std::shared_ptr<node>> found;
    nodes->find_nodes_by_session(nullptr, session, 1, found);
    if (found.empty() || !found.front())
        return sets;
    // Node names are user data, so they go through literal_menu_text like the listed item names.
    sets.site_name = literal_menu_text(found.front()->get_name());
    if (const auto parent = found.front()->get_parent())
        sets.site_name += L" (" + literal_menu_text(parent->get_name()) + L")";
    return sets;
}

// Null for a missing set, a missing group or an empty group, so callers add no header for an empty
// group. The pointer refers into the set's own map and is valid only while the caller holds the
// set.
const std::vector<std::shared_ptr<preference_item>>* items_of(const std::shared_ptr<preference_set>& set,
                                                              const wchar_t* type)
{
    if (!set)
        return nullptr;
    const auto it = set->groups.find(type);
    return it == set->groups.end() || it->second.empty() ? nullptr : &it->second;
}

// Adds a header (never enabled) and answers the indent of the items under it.
std::wstring add_header(application& app, const std::shared_ptr<menu>& sub, const preference_sets& sets,
                        const std::wstring& id, const std::wstring& caption, const std::shared_ptr<void>& context)
{
    // When headers() is false (default user set and no site set), no header is added and the items
    // are not indented.
    if (!sets.headers())
        return {};
    // The header gets the item's context so that its own update and execute see the same page.
    if (const auto header = add_viewer_menu_item(app, sub, id, caption, 0))
        header->set_user_object(context);
    return indent_text;
}

// `caption` is the user's name of the item: drawn as written.
std::shared_ptr<menu_item> add_listed_item(application& app, const std::shared_ptr<menu>& sub, const std::wstring& id,
                                           const std::wstring& caption, const preference_item& from,
                                           const std::shared_ptr<void>& context, bool checked)
{
    // add_viewer_menu_item may return nothing; the caller then simply gets no item.
    const auto added = add_viewer_menu_item(app, sub, id, literal_menu_text(caption), 0);
    if (!added)
        return nullptr;
    added->set_user_object(context);
    added->set_shortcut(from.shortcut_key, from.shortcut_modifiers);
    added->set_enabled(1);
    added->set_check(checked ? 1 : 0);
    return added;
}

// Lists the site pass first, then the user pass, from the "AS" group of each set. Only active
// entries are listed. The checked entry is the very object the active container reports in use, so
// nothing is checked without a container.
void refill_dicom_sets(application& app, const std::shared_ptr<menu_item>& item, const viewer_menu_context& c)
{
    const auto sub = item->get_sub_menu();
    const auto sets = read_preference_sets(app, "PG_VIEWER_MENU_VIEW_DICOMSET_LOCAL");
    // The sub-menu is rebuilt from scratch at each update, so entries never accumulate.
    sub->remove_all_items();
    std::shared_ptr<annotation_set> in_use;
    if (c.container)
        c.container->get_dicom_annotations_shown(&in_use);
    const auto& text = app.get_localisation_table();
    const auto context = item->get_user_object();
    struct pass
    {
        std::shared_ptr<preference_set> set;
        const wchar_t* id;
        std::wstring caption;
    };
    const pass passes[] = {
        {sets.site, L"VIEW|DICOMSET|SITE", text["PG_VIEWER_MENU_VIEW_DICOMSET_SITE"] + sets.site_name},
        {sets.user, L"VIEW|DICOMSET|USER", text["PG_VIEWER_MENU_VIEW_DICOMSET_USER"]},
    };
    for (const auto& p : passes) {
        const auto items = items_of(p.set, L"AS");
        if (!items)
            continue;
        // Reached only for a non-empty group, so an empty set adds neither a header nor items.
        const auto indent = add_header(app, sub, sets, p.id, p.caption, context);
        for (const auto& s : *items) {
            // execute_dicom_set applies the same null and active filter, so every listed id
            // resolves to the same entry.
            if (!s || !s->active)
                continue;
            // Identity check on the object, not a name match: two sets with equal names are told
            // apart.
            const bool used = in_use && static_cast<const preference_item*>(in_use.get()) == s.get();
            add_listed_item(app, sub, std::wstring(p.id) + L"|" + s->id(), indent + s->name, *s, context, used);
        }
    }
}

// The opened study and patient of the active container's current image;
// false at the first missing step.
bool current_study(const viewer_menu_context& c, std::shared_ptr<opened_study>& study,
                   std::shared_ptr<opened_patient>& patient)
{
    // Follows container, current image, opened image, series, study, patient, and stops at the
    // first empty link. True means both `study` and `patient` are set.
    if (!c.container)
        return false;
    std::shared_ptr<graphics::image> img;
    c.container->get_current_image(img);
    const auto opened = img ? img->get_opened_image() : nullptr;
    const auto series = opened ? opened->get_series() : nullptr;
    study = series ? series->get_study() : nullptr;
    patient = study ? study->get_patient() : nullptr;
    return patient != nullptr;
}

// Lists the current patient's matching protocols, user pass first, then site (the reverse of the
// DICOM set order). When the page's current protocol is among the listed ones, its layouts follow.
// With no current patient the sub-menu stays empty.
void refill_protocols(application& app, const std::shared_ptr<menu_item>& item, const viewer_menu_context& c)
{
    const auto sub = item->get_sub_menu();
    const auto sets = read_preference_sets(app, "PG_VIEWER_MENU_VIEW_HP_LOCAL");
    sub->remove_all_items();
    std::shared_ptr<opened_study> study;
    std::shared_ptr<opened_patient> patient;
    if (!current_study(c, study, patient))
        return;
    hanging_protocol_list user_list;
    hanging_protocol_list site_list;
    // The same call execute_protocol makes, so the lists and the ids built from them match at
    // execution.
    find_matching_hanging_protocols(app.shared_from_this(), patient, nullptr, user_list, site_list);
    std::shared_ptr<oviewer_page_type::hanging_protocol> current;
    std::shared_ptr<oviewer_page_type::hp_layout> current_layout;
    if (const auto type = find_viewer_page_type(app))
        type->get_current_hanging_protocol(current, current_layout);
    const auto& text = app.get_localisation_table();
    const auto context = item->get_user_object();
    struct pass
    {
        const hanging_protocol_list* list;
        const wchar_t* id;
        std::wstring caption;
    };
    const pass passes[] = {
        {&user_list, L"VIEW|HANGING_PROTOCOL|USER", text["PG_VIEWER_MENU_VIEW_HP_USER"]},
        {&site_list, L"VIEW|HANGING_PROTOCOL|SITE", text["PG_VIEWER_MENU_VIEW_HP_SITE"] + sets.site_name},
    };
    bool current_listed = false;
    for (const auto& p : passes) {
        if (p.list->empty())
            continue;
        const auto indent = add_header(app, sub, sets, p.id, p.caption, context);
        for (const auto& protocol : *p.list) {
            if (!protocol || !protocol->active)
                continue;
            // Pointer identity with the page type's current protocol.
            const bool is_current = current && protocol == current;
            current_listed = current_listed || is_current;
            add_listed_item(app, sub, std::wstring(p.id) + L"|" + protocol->id(), indent + protocol->name, *protocol,
                            context, is_current);
        }
    }
    // Skips the layouts when the current protocol does not match this patient or is inactive. This
    // also guarantees `current` is non-empty below.
    if (!current_listed)
        return;
    // This header is added whatever headers() says, and its items are always indented.
    if (const auto header =
            add_viewer_menu_item(app, sub, L"VIEW|HANGING_PROTOCOL|LAYOUTS", text["PG_VIEWER_MENU_VIEW_LAYOUT"], 0))
        header->set_user_object(context);
    const auto& layouts = current->get_layouts();
    // The index in the id is the position in get_layouts(), counting the null entries it skips.
    // For layouts [A, null, B], the ids end in |0 and |2, matching execute_protocol's indexing.
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        const auto& layout = layouts[i];
        if (!layout)
            continue;
        const auto added =
            add_viewer_menu_item(app, sub, layouts_prefix + std::to_wstring(i),
                                 indent_text + literal_menu_text(layout->get_name()), 0);
        if (!added)
            continue;
        added->set_user_object(context);
        added->set_enabled(1);
        added->set_check(layout == current_layout ? 1 : 0);
    }
}

// Searches the site set, then the user set, as the refill lists them; the first match wins. The
// shown flag is kept and only the set changes. When no id matches, an empty set is passed.
void execute_dicom_set(application& app, const std::wstring& id, const viewer_menu_context& c)
{
    if (!c.page_type)
        return;
    std::shared_ptr<preference_set> site;
    const auto user = app.get_preference_set(&site);
    std::shared_ptr<annotation_set> found;
    const std::pair<std::shared_ptr<preference_set>, const wchar_t*> passes[] = {{site, L"VIEW|DICOMSET|SITE|"},
                                                                                 {user, L"VIEW|DICOMSET|USER|"}};
    for (const auto& p : passes) {
        const auto items = items_of(p.first, L"AS");
        // Once found, the remaining passes are skipped.
        if (!items || found)
            continue;
        for (const auto& s : *items) {
            // Concatenating the pass prefix with the item id rebuilds exactly the id that
            // refill_dicom_sets gave the item.
            if (s && s->active && p.second + s->id() == id) {
                found = std::dynamic_pointer_cast<annotation_set>(s);
                break;
            }
        }
    }
    // Keeps the shown flag as the context reports it; only the chosen set changes.
    c.page_type->show_dicom_annotations(dicom_annotations_shown(c, nullptr), found, 1);
}

// Layout ids re-apply the page's current protocol with the layout at the given index. Other ids
// look up the protocol among freshly matched user, then site, protocols by rebuilt id, and apply
// it with an empty layout.
void execute_protocol(application& app, const std::wstring& id, const viewer_menu_context& c)
{
    std::shared_ptr<opened_study> study;
    std::shared_ptr<opened_patient> patient;
    if (!current_study(c, study, patient))
        return;
    const auto type = find_viewer_page_type(app);
    std::shared_ptr<oviewer_page_type::hanging_protocol> protocol;
    std::shared_ptr<oviewer_page_type::hp_layout> layout;
    if (menu_id_starts_with(id, layouts_prefix)) {
        if (type)
            type->get_current_hanging_protocol(protocol, layout);
        // The current layout is dropped; only the index in the id chooses the layout.
        layout.reset();
        const auto index_text = id.substr(std::wstring(layouts_prefix).size());
        int index = -1;
        // Allows only 1 to 5 digits, so std::stoi cannot throw. For example "…|LAYOUTS|2" gives 2.
        if (!index_text.empty() && index_text.size() < 6 &&
            index_text.find_first_not_of(L"0123456789") == std::wstring::npos)
            index = std::stoi(index_text);
        // An index out of range leaves the layout empty, and the current protocol is still applied
        // below.
        if (protocol && index >= 0 && index < static_cast<int>(protocol->get_layouts().size()))
            layout = protocol->get_layouts()[static_cast<std::size_t>(index)];
    } else {
        hanging_protocol_list user_list;
        hanging_protocol_list site_list;
        find_matching_hanging_protocols(app.shared_from_this(), patient, nullptr, user_list, site_list);
        const std::pair<const hanging_protocol_list*, const wchar_t*> passes[] = {
            {&user_list, L"VIEW|HANGING_PROTOCOL|USER|"}, {&site_list, L"VIEW|HANGING_PROTOCOL|SITE|"}};
        for (const auto& p : passes) {
            for (const auto& candidate : *p.first) {
                if (candidate && candidate->active && p.second + candidate->id() == id) {
                    protocol = candidate;
                    break;
                }
            }
            // Stops at the first pass with a match, so a user protocol wins over a site protocol
            // with the same id.
            if (protocol)
                break;
        }
    }
    // Needs both a resolved protocol and the viewer page type; otherwise nothing happens.
    if (protocol && type)
        type->apply_hanging_protocol(protocol, layout, study, 1);
}

} // namespace

// Returns without a menu when there is no root, no application or no created menu. The fixed items
// get no state here; it is set in update_viewer_view_menu_entry.
void build_viewer_view_menu(const std::shared_ptr<menu>& root)
{
    const auto app = root ? root->get_application() : nullptr;
    if (!app)
        return;
    const auto& text = app->get_localisation_table();
    auto m = app->create_menu(L"VIEW", text["PG_VIEWER_MENU_VIEW"]);
    if (!m)
        return;
    add_viewer_menu_item(*app, m, L"VIEW|SPLITH", text["PG_VIEWER_MENU_VIEW_SPLITH"], 0);
    add_viewer_menu_item(*app, m, L"VIEW|SPLITV", text["PG_VIEWER_MENU_VIEW_SPLITV"], 0);
    add_viewer_menu_item(*app, m, L"VIEW|DESTROY", text["PG_VIEWER_MENU_VIEW_DELETE"], 0);
    const auto tiling = add_viewer_sub_menu(*app, m, L"VIEW|VIEWTILING", text["PG_VIEWER_MENU_VIEW_TILING"]);
    // Builds a 4 by 4 grid of tiling items with a separator before each row after the first. For
    // first=2 and second=3 this gives id "VIEW|VIEWTILING|23" and caption "2 X 3".
    for (int first = 1; first <= 4; ++first) {
        if (first > 1)
            add_viewer_menu_separator(*app, tiling, L"VIEW|VIEWTILING", first - 1);
        for (int second = 1; second <= 4; ++second)
            add_viewer_menu_item(*app, tiling, tiling_prefix + std::to_wstring(first) + std::to_wstring(second),
                                 std::to_wstring(first) + L" X " + std::to_wstring(second), 0);
    }
    add_viewer_menu_item(*app, m, L"VIEW|ZOOM_VIEW", text["PG_VIEWER_MENU_VIEW_ZOOM"], 0);
    add_viewer_menu_separator(*app, m, L"VIEW", 1);
    // Left empty: refill_viewer_view_types fills it at each update of this item.
    add_viewer_sub_menu(*app, m, L"VIEW|TYPE", text["PG_VIEWER_MENU_VIEW_TYPE"]);
    add_viewer_menu_separator(*app, m, L"VIEW", 2);
    // Left empty: refill_dicom_sets fills it at each update.
    add_viewer_sub_menu(*app, m, L"VIEW|DICOMSET", text["PG_VIEWER_MENU_VIEW_DICOMSET"]);
    add_viewer_menu_item(*app, m, L"VIEW|DISPDICOM", text["PG_VIEWER_MENU_VIEW_DICOM_ANNOT"], 0);
    add_viewer_menu_item(*app, m, L"VIEW|DISPGRAPHICS", text["PG_VIEWER_MENU_VIEW_GRAPHICS"], 0);
    add_viewer_menu_item(*app, m, L"VIEW|DISPRULER", text["PG_VIEWER_MENU_VIEW_RULER"], 0);
    add_viewer_menu_separator(*app, m, L"VIEW", 3);
    // Left empty: refill_protocols fills it at each update.
    add_viewer_sub_menu(*app, m, L"VIEW|HANGING_PROTOCOL", text["PG_VIEWER_MENU_VIEW_HP"]);
    add_viewer_menu_separator(*app, m, L"VIEW", 4);
    add_viewer_menu_item(*app, m, L"VIEW|TOOLBAR", text["PG_VIEWER_MENU_VIEW_TOOLBAR"], 0);
    add_viewer_menu_item(*app, m, L"VIEW|INFOBOX", text["PG_VIEWER_MENU_VIEW_INFOBOX"], 0);
    add_viewer_menu_item(*app, m, L"VIEW|HISTORY", text["PG_VIEWER_MENU_VIEW_HISTORY"], 0);
    add_viewer_menu_separator(*app, m, L"VIEW", 5);
    add_viewer_menu_item(*app, m, L"VIEW|FONTS", text["PG_VIEWER_MENU_VIEW_FONTS"], 0);
    add_viewer_menu_item(*app, m, L"VIEW|DICOM_FONT_BIGGER", text["PG_VIEWER_MENU_VIEW_BIGGER_FONT"], 0);
    add_viewer_menu_item(*app, m, L"VIEW|DICOM_FONT_SMALLER", text["PG_VIEWER_MENU_VIEW_SMALLER_FONT"], 0);
    append_viewer_menu(*app, root, m, L"VIEW", text["PG_VIEWER_MENU_VIEW"]);
}

void update_viewer_view_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                   const viewer_menu_context& c)
{
    if (!item)
        return;
    const auto id = item->get_id();
    // Non-empty only for the two font items and the zoom item.
    const auto action_id = view_action_name(id);
    if (!action_id.empty()) {
        // The zoomed view's state is its own (below); the font items follow
        // their actions.
        const bool zoom = id == L"VIEW|ZOOM_VIEW";
        show_menu_action_state(app, item, c, action_id, !zoom);
        if (!zoom)
            return;
    }
    // Items inside the type sub-menu ("VIEW|TYPE|<name>") match no branch here and keep the state
    // refill gave them.
    if (id == L"VIEW|TYPE") {
        if (item->has_sub_menu())
            refill_viewer_view_types(app, item, c);
    } else if (id == L"VIEW|FONTS") {
        item->set_enabled(1);
    } else if (id == L"VIEW|SPLITH" || id == L"VIEW|SPLITV") {
        item->set_enabled(c.active_node ? 1 : 0);
    } else if (id == L"VIEW|DESTROY") {
        // Requires an active node and more than one view.
        item->set_enabled(c.active_node && leaf_count(c.layout) > 1 ? 1 : 0);
    } else if (menu_id_starts_with(id, tiling_prefix)) {
        item->set_enabled(1);
        int rows = 0;
        int cols = 0;
        int first = 0;
        int second = 0;
        // The check follows the layout's grid. A 2-row, 3-column grid checks only "…|23"; without
        // a grid nothing is checked.
        const bool grid = c.layout && c.layout->get_grid(rows, cols);
        item->set_check(grid && tiling_counts(id, first, second) && rows == first && cols == second ? 1 : 0);
    } else if (id == L"VIEW|ZOOM_VIEW") {
        std::shared_ptr<graphics::view_layout_node> zoomed;
        if (c.layout)
            c.layout->get_maximized_node(zoomed);
        // A zoomed node keeps the item enabled and checked so it can be unzoomed.
        if (zoomed) {
            item->set_enabled(1);
            item->set_check(1);
        } else {
            item->set_enabled(c.layout && c.layout->can_maximize_node() ? 1 : 0);
            item->set_check(0);
        }
    } else if (id == L"VIEW|DICOMSET") {
        if (item->has_sub_menu())
            refill_dicom_sets(app, item, c);
        item->set_enabled(1);
    } else if (id == L"VIEW|DISPDICOM") {
        item->set_enabled(1);
        item->set_check(dicom_annotations_shown(c, nullptr) ? 1 : 0);
    } else if (id == L"VIEW|INFOBOX" || id == L"VIEW|TOOLBAR" || id == L"VIEW|HISTORY") {
        // Enabled even without a page window. The check is then left as it was.
        set_menu_item_shortcut(app, item, L"GENERAL");
        item->set_enabled(1);
        if (!c.page_window)
            return;
        // Picks the visibility query that matches the id.
        const int shown = id == L"VIEW|INFOBOX"   ? c.page_window->is_info_box_visible()
                          : id == L"VIEW|TOOLBAR" ? c.page_window->is_toolbar_visible()
                                                  : c.page_window->is_history_bar_visible();
        item->set_check(shown ? 1 : 0);
    } else if (id == L"VIEW|DISPGRAPHICS") {
        item->set_enabled(1);
        item->set_check(graphics_shown(c) ? 1 : 0);
    } else if (id == L"VIEW|DISPRULER") {
        item->set_enabled(1);
        item->set_check(rulers_shown(c) ? 1 : 0);
    } else if (id == L"VIEW|HANGING_PROTOCOL") {
        if (item->has_sub_menu())
            refill_protocols(app, item, c);
        item->set_enabled(1);
    }
}

// Kept apart from the update above: the same ids, but what each item does
// differs from how it is shown.
void execute_viewer_view_menu_entry(application& app, const std::shared_ptr<menu_item>& item,
                                    const viewer_menu_context& c)
{
    if (!item)
        return;
    const auto id = item->get_id();
    // The two font items and zoom run their container action here, with no further branch.
    const auto action_id = view_action_name(id);
    if (!action_id.empty()) {
        run_menu_action(c, action_id);
    } else if (id == L"VIEW|FONTS") {
        // Opens the preferences on their "FONT AND COLORS" page.
        preference_window_request request;
        request.page_name = L"FONT AND COLORS";
        open_preference_window(app, request);
    } else if (id == L"VIEW|INFOBOX" || id == L"VIEW|TOOLBAR" || id == L"VIEW|HISTORY") {
        if (!c.page_window)
            return;
        // Each part is toggled from its current visibility, with `update` set so the page is laid
        // out again.
        if (id == L"VIEW|INFOBOX")
            c.page_window->show_info_box(c.page_window->is_info_box_visible() ? 0 : 1, 1);
        else if (id == L"VIEW|TOOLBAR")
            c.page_window->show_toolbar(c.page_window->is_toolbar_visible() ? 0 : 1, 1);
        else
            c.page_window->show_history_bar(c.page_window->is_history_bar_visible() ? 0 : 1, 1);
    } else if (id == L"VIEW|SPLITH" || id == L"VIEW|SPLITV") {
        // Passes 0 for SPLITH and 1 for SPLITV.
        if (c.active_node)
            c.active_node->split(id == L"VIEW|SPLITH" ? 0 : 1, 0.5, 1);
    } else if (id == L"VIEW|DESTROY") {
        // Nothing here checks the view count; the more-than-one-view rule acts only through the
        // enabled state set in the update.
        if (c.active_node)
            c.active_node->remove(1);
    } else if (menu_id_starts_with(id, tiling_prefix)) {
        int first = 0;
        int second = 0;
        // Rows come from the first digit and columns from the second, the order the update
        // compares them in.
        if (tiling_counts(id, first, second) && c.layout)
            c.layout->set_grid(first, second);
    } else if (menu_id_starts_with(id, type_prefix)) {
        // Passes only the variant name, for example "<name>" from "VIEW|TYPE|<name>".
        execute_viewer_view_type(app, id.substr(std::wstring(type_prefix).size()), c);
    } else if (id == L"VIEW|DISPGRAPHICS" || id == L"VIEW|DISPRULER" || id == L"VIEW|DISPDICOM" ||
               menu_id_starts_with(id, dicom_set_prefix)) {
        // All the display switches need both a layout and a page type. The state is read
        // container-first, but it is written through the page type.
        if (!c.layout || !c.page_type)
            return;
        if (id == L"VIEW|DISPGRAPHICS") {
            c.page_type->show_graphics(graphics_shown(c) ? 0 : 1, 1);
        } else if (id == L"VIEW|DISPRULER") {
            c.page_type->show_rulers(rulers_shown(c) ? 0 : 1, 1);
        } else if (id == L"VIEW|DISPDICOM") {
            std::shared_ptr<annotation_set> set;
            const int shown = dicom_annotations_shown(c, &set);
            // Keeps the annotation set currently in use and flips only the shown flag.
            c.page_type->show_dicom_annotations(shown ? 0 : 1, set, 1);
        } else {
            execute_dicom_set(app, id, c);
        }
    } else if (menu_id_starts_with(id, protocol_prefix)) {
        // Reached by both protocol ids and layout ids, which share the prefix.
        execute_protocol(app, id, c);
    }
}

} // namespace vemi
