/*
 * Implements the viewer page type, a single object that the page-type manager keeps for all viewer
 * pages and that holds what those pages share. The constructor subscribes to application events,
 * registers the annotation info box page type and the row-1 toolbar widgets, and gives each tag-0
 * support set the "VIEWER_PGT" entry; release_registrations undoes most of this before the type
 * leaves the manager. Registry changes and display switches are pushed out through viewer_pages(),
 * which finds each monitor's "VIEWER" page window, and through for_each_viewer_container, which
 * walks each layout down to its containers. Page menus are clones of one lazily built root menu,
 * cached per page and per active view type.
 */
#include "viewer/page/oviewer_page_type.h"

#include "core/application.h"
#include "core/managers/base_manager.h"
#include "core/menu/menu.h"
#include "core/pages/info_box_page_type.h"
#include "core/pages/monitor_config.h"
#include "core/text/localisation_table.h"
#include "db/preferences/annotation_set_base.h"
#include "db/preferences/preference_item_base.h"
#include "db/preferences/preference_set_base.h"
#include "graphics/container_support_set.h"
#include "graphics/container_tool.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/containers/container_scout_item.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/graphic_manager.h"
#include "graphics/toolbar_widget.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_type.h"
#include "graphics/view_wnd.h"
#include "viewer/page/oviewer_default_history_bar_type.h"
#include "viewer/page/oviewer_page_type_left_wnd.h"
#include "viewer/page/oviewer_page_type_right_wnd.h"
#include "viewer/page/oviewer_page_type_toolbar_widget_close.h"
#include "viewer/page/oviewer_page_type_toolbar_widget_layout.h"
#include "viewer/page/oviewer_page_type_toolbar_widget_preference.h"
#include "viewer/page/oviewer_widget_annotations_2d.h"
#include "viewer/page/oviewer_widget_cine.h"
#include "viewer/page/oviewer_widget_hp.h"
#include "viewer/page/oviewer_widget_tools.h"
#include "viewer/page/oviewer_page_wnd_mfc.h"
#include "viewer/page/viewer_history_bar_type.h"
#include "viewer/page/viewer_page_layout.h"
#include "viewer/page/viewer_page_type_toolbar_wnd.h"
#include "viewer/page/viewer_page_menus.h"

namespace vemi {

namespace {

// Event ids broadcast with the registered or unregistered object's raw pointer as data when the
// history bar type and info box page type registries change.
constexpr int event_history_bar_type_registered = 2615;
constexpr int event_history_bar_type_unregistered = 2616;
constexpr int event_info_box_page_type_registered = 2802;
constexpr int event_info_box_page_type_unregistered = 2803;

// The row-1 widgets of every viewer toolbar, in their order.
struct widget_entry
{
    // Key into toolbar_widget_factories(); it is also the name passed to the factory.
    const wchar_t* name;
    // Key looked up in the application's localisation table to get the caption the widget is made
    // with.
    const char* caption_key;
};
// The constructor walks this array in order, so widgets are registered, and later shown, in this
// sequence.
constexpr widget_entry row_1_widgets[] = {
    {L"PREF", "PG_VIEWER_TOOLBAR_WIDGET_PREF"},
    {L"STUDIES", "PG_VIEWER_TOOLBAR_WIDGET_STUDIES"},
    {L"LAYOUT", "PG_VIEWER_TOOLBAR_WIDGET_LAYOUT"},
    {L"HP", "PG_VIEWER_TOOLBAR_WIDGET_HP"},
    {L"TOOLS", "PG_VIEWER_TOOLBAR_WIDGET_TOOLS"},
    {L"2D_ANNOTATIONS", "PG_VIEWER_TOOLBAR_WIDGET_2D_ANNOT"},
    {L"CINE", "PG_VIEWER_TOOLBAR_WIDGET_CINE"},
};

// get_id fills an out-parameter, so this wraps it to return the id by value.
std::wstring view_type_id(graphics::view_type& type)
{
    std::wstring id;
    type.get_id(id);
    return id;
}

// Every support set of the graphic manager (none without one).
graphic_manager::support_set_list support_sets_of(const std::shared_ptr<application>& app)
{
    // Returns an empty list when there is no application or no graphic manager, so callers can
    // loop over it without checks.
    const auto graphics = app ? app->get_graphic_manager() : nullptr;
    return graphics ? graphics->get_container_support_sets() : graphic_manager::support_set_list{};
}

// Makes `p` the user object of the menu and of every item below it.
void target_menu_tree(const std::shared_ptr<menu>& m, const std::shared_ptr<void>& p)
{
    // Called recursively on sub-menus, so an empty sub-menu pointer simply ends that branch.
    if (!m)
        return;
    m->set_user_object(p);
    // Null items are skipped, but their siblings and the sub-menus of the other items still
    // receive `p`.
    for (int i = 0; i < m->get_item_count(); ++i) {
        const auto item = m->get_item(i);
        if (!item)
            continue;
        item->set_user_object(p);
        if (item->has_sub_menu())
            target_menu_tree(item->get_sub_menu(), p);
    }
}

// The view type of the active view of the page, or empty.
std::shared_ptr<graphics::view_type> active_view_type(const std::shared_ptr<page>& p,
                                                      std::shared_ptr<graphics::view_layout>& layout)
{
    // `layout` is an out-parameter: it stays empty unless the page's main window is a
    // viewer_page_wnd, and get_page_menu then passes it to the view type's get_menu.
    const auto window = p ? std::dynamic_pointer_cast<viewer_page_wnd>(p->get_main_window()) : nullptr;
    if (window)
        window->get_view_layout(layout);
    // The view type is requested at index 0; without an active view the returned type stays empty.
    const auto view = active_view_of(layout);
    std::shared_ptr<graphics::view_type> type;
    if (view)
        view->get_view_type(type, 0);
    return type;
}

// The toolbar of a viewer page window whose page is of `type`, or empty.
std::shared_ptr<viewer_page_type_toolbar_wnd> toolbar_of(const std::shared_ptr<viewer_page_wnd>& window,
                                                         const page_type* type)
{
    const auto page_window = std::dynamic_pointer_cast<oviewer_page_wnd>(window);
    const auto p = page_window ? page_window->get_page() : nullptr;
    // Compares page type pointers, so only pages whose type is this very object get toolbar
    // changes.
    return p && p->get_type().get() == type ? page_window->get_toolbar() : nullptr;
}

// Linear search that returns the first non-null item whose name equals `id`. The per-view-type
// lists rely on each item's name matching its view type id.
template <typename Item>
std::shared_ptr<Item> find_item(const std::list<std::shared_ptr<Item>>& items, const std::wstring& id)
{
    for (const auto& item : items)
        if (item && item->get_name() == id)
            return item;
    return nullptr;
}

} // namespace

// Listeners are added only when there is an application, and m_listening records this so the
// destructor and release_registrations remove them only once.
oviewer_page_type::oviewer_page_type(std::shared_ptr<application> app, std::wstring id, std::wstring name,
                                     int setting_1, int setting_2)
    : page_type(std::move(app), std::move(id), std::move(name), setting_1, setting_2)
{
    if (m_application) {
        for (const int event_id : listened_events)
            m_application->add_listener(event_id, this, &oviewer_page_type::on_application_event);
        m_listening = true;
    }
    // The box type is registered only when the graphic manager's object really is an
    // info_box_page_type.
    const auto graphics = m_application ? m_application->get_graphic_manager() : nullptr;
    if (graphics)
        if (const auto box_type =
                std::dynamic_pointer_cast<info_box_page_type>(graphics->get_annotation_info_box_page_type()))
            register_info_box_page_type(box_type, 1);
    // Registers "VIEWER_PGT" in each support set whose tag is 0; set_mouse_tool and
    // get_current_tool later read and write the tool under that key.
    for (const auto& set : support_sets_of(m_application))
        if (set && set->get_tag() == 0)
            set->register_current_tool(page_key, 1);
    if (!m_application)
        return;
    // Entries with no factory, or an empty one, are skipped, as are widgets the factory fails to
    // make.
    const auto& factories = toolbar_widget_factories();
    for (const widget_entry& entry : row_1_widgets) {
        const auto found = factories.find(entry.name);
        if (found == factories.end() || !found->second)
            continue;
        // The caption is localised here, before the factory runs.
        const std::wstring caption = m_application->get_localisation_table()[entry.caption_key];
        if (const auto widget = found->second(m_application, caption, entry.name))
            register_toolbar_widget(widget, 1);
    }
}

// Skipped after release_registrations, because that clears m_listening once it has removed the
// same six event ids.
oviewer_page_type::~oviewer_page_type()
{
    if (m_listening && m_application)
        for (const int event_id : listened_events)
            m_application->remove_listener(event_id, this);
}

std::map<std::wstring, oviewer_page_type::toolbar_widget_factory>& oviewer_page_type::toolbar_widget_factories()
{
    // Function-local static built on first call and shared by every instance. It is returned by
    // non-const reference, so entries added to it are seen by types constructed later.
    static std::map<std::wstring, toolbar_widget_factory> factories = {
        {L"PREF", &create_preference_toolbar_widget},
        {L"STUDIES", &create_studies_toolbar_widget},
        {L"LAYOUT", &create_layout_toolbar_widget},
        {L"HP", &create_protocols_toolbar_widget},
        {L"TOOLS", &create_tools_toolbar_widget},
        {L"2D_ANNOTATIONS", &create_2d_annotations_toolbar_widget},
        {L"CINE", &create_cine_toolbar_widget},
    };
    return factories;
}

// ---- menus -----------------------------------------------------------------

void oviewer_page_type::get_menu(std::shared_ptr<menu>& out)
{
    // A null page selects the root-menu branch of get_page_menu.
    get_page_menu(out, nullptr);
}

// Lookup order for a page: the cache by (page, active view type pointer), otherwise a new clone of
// the root with the view type's own items merged in, which is then cached.
void oviewer_page_type::get_page_menu(std::shared_ptr<menu>& out, const std::shared_ptr<page>& p)
{
    // Cleared first, so every early return leaves `out` empty.
    out.reset();
    // The root is created lazily. register_viewer_page_type fills it with build_viewer_page_menus
    // before any page copy is cloned, and a copy taken earlier would lack those menus.
    if (!m_root_menu && m_application)
        m_root_menu = m_application->create_menu(L"ROOT", L"root");
    if (!p) {
        out = m_root_menu;
        return;
    }
    if (!m_root_menu)
        return;
    std::shared_ptr<graphics::view_layout> layout;
    const std::shared_ptr<graphics::view_type> active = active_view_type(p, layout);
    const void* active_key = active.get();
    // Matches are by identity of the locked page and of the view type pointer, so a page whose
    // active view type changes gets a separate cached copy.
    for (const auto& record : m_page_menus)
        if (record.owner.lock() == p && record.view_type.lock().get() == active_key) {
            out = record.merged;
            return;
        }
    page_menu_record record;
    record.owner = p;
    // Clone of the whole root tree; if it fails, nothing is cached and `out` stays empty.
    record.merged = m_root_menu->clone(nullptr);
    if (!record.merged)
        return;
    // Every menu and item in the copy gets the page as its user object, so commands from this copy
    // act on that page.
    target_menu_tree(record.merged, std::static_pointer_cast<object>(p));
    // Kept as a weak reference, so the cache never keeps a view type alive;
    // drop_menus_of_view_type compares against it.
    record.view_type = std::static_pointer_cast<void>(active);
    if (active) {
        std::shared_ptr<menu> own;
        active->get_menu(own, layout);
        for (int i = 0; own && i < own->get_item_count(); ++i) {
            const auto item = own->get_item(i);
            const auto copy = item ? item->clone(record.merged) : nullptr;
            if (!copy)
                continue;
            // An "EDIT" item goes to position 1; any other item goes before the current last item.
            // Example: a copy holding File, View, Help (count 3) receives "Tools" at index 2,
            // giving File, View, Tools, Help.
            const int index = copy->get_id() == L"EDIT" ? 1 : record.merged->get_item_count() - 1;
            record.merged->insert_item(copy, index);
        }
    }
    out = record.merged;
    m_page_menus.push_back(std::move(record));
}

// Erases the first cached copy whose view type is `type`, then stops scanning.
void oviewer_page_type::drop_menus_of_view_type(const void* type)
{
    for (auto it = m_page_menus.begin(); it != m_page_menus.end(); ++it)
        if (it->view_type.lock().get() == type) {
            m_page_menus.erase(it);
            return;
        }
}

// ---- windows ---------------------------------------------------------------

void oviewer_page_type::create_main_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>& p,
                                           const std::shared_ptr<page_host>& /*host*/)
{
    // The host argument is not used; `out` is reset and then set to the new window.
    out.reset();
    auto window = std::make_shared<oviewer_page_wnd_mfc>(m_application, p);
    const auto graphics = m_application ? m_application->get_graphic_manager() : nullptr;
    if (graphics) {
        // Ensures each view type has one propagation, one synchronization and one scout item,
        // shared by all viewer pages. An item is created only when none with the view type's id
        // exists yet, so later windows reuse the existing items.
        for (const auto& type : graphics->get_view_types()) {
            // Every registered type is asked for its items.
            const auto& maker = type;
            if (!maker)
                continue;
            const std::wstring id = view_type_id(*maker);
            if (!find_item(m_propagate_items, id))
                if (auto item = maker->create_propagate_item())
                    m_propagate_items.push_back(std::move(item));
            if (!find_item(m_synchro_items, id))
                if (auto item = maker->create_synchro_item())
                    m_synchro_items.push_back(std::move(item));
            if (!find_item(m_scout_items, id))
                if (auto item = maker->create_scout_item())
                    m_scout_items.push_back(std::move(item));
        }
    }
    // The window is upcast through viewer_page_wnd before being stored as a page_window.
    out = std::static_pointer_cast<viewer_page_wnd>(window);
}

// The left column window; the area argument is not used.
void oviewer_page_type::create_second_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>& p,
                                             const std::shared_ptr<page_window>& /*area*/)
{
    out = std::make_shared<oviewer_page_type_left_wnd_mfc>(m_application, p);
}

// The right column window; the area argument is not used.
void oviewer_page_type::create_third_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>& p,
                                            const std::shared_ptr<page_window>& /*area*/)
{
    out = std::make_shared<oviewer_page_type_right_wnd_mfc>(m_application, p);
}

std::shared_ptr<graphics::container_propagate_item> oviewer_page_type::find_propagate_item(const std::wstring& id) const
{
    return find_item(m_propagate_items, id);
}

std::shared_ptr<graphics::container_synchro_item> oviewer_page_type::find_synchro_item(const std::wstring& id) const
{
    return find_item(m_synchro_items, id);
}

std::shared_ptr<graphics::container_scout_item> oviewer_page_type::find_scout_item(const std::wstring& id) const
{
    return find_item(m_scout_items, id);
}

std::vector<oviewer_page_type::viewer_page_entry> oviewer_page_type::viewer_pages() const
{
    std::vector<viewer_page_entry> out;
    const auto config = m_application ? m_application->get_monitor_config() : nullptr;
    if (!config)
        return out;
    // Follows the monitor list order. A monitor with no window, no "VIEWER" page, or a main window
    // that is not a viewer_page_wnd adds no entry.
    for (const auto& m : config->get_monitors()) {
        const auto window = m ? m->get_window() : nullptr;
        const auto p = window ? window->find_page(L"VIEWER") : nullptr;
        auto page_window = p ? std::dynamic_pointer_cast<viewer_page_wnd>(p->get_main_window()) : nullptr;
        if (page_window)
            out.push_back({m, std::move(page_window)});
    }
    return out;
}

// Walk order: viewer page, layout leaf window, view, container. A page without a layout, or a leaf
// without a view, adds nothing, and null containers are never passed to `fn`.
void oviewer_page_type::for_each_viewer_container(
    const std::function<void(const std::shared_ptr<graphics::container_wnd>&)>& fn) const
{
    for (const auto& entry : viewer_pages()) {
        std::shared_ptr<graphics::view_layout> layout;
        entry.window->get_view_layout(layout);
        graphics::view_layout::window_list leaves;
        if (layout)
            layout->get_leaf_windows(leaves);
        for (const auto& leaf : leaves) {
            std::shared_ptr<graphics::view_wnd> view;
            leaf->get_view(view);
            graphics::view_wnd::container_list containers;
            if (view)
                view->get_containers(containers);
            for (const auto& container : containers)
                if (container)
                    fn(container);
        }
    }
}

// ---- registries ------------------------------------------------------------

int oviewer_page_type::register_history_bar_type(const std::shared_ptr<viewer_history_bar_type>& type, int add)
{
    // A null type is refused in both modes.
    if (!type)
        return 0;
    if (add) {
        // Duplicates are detected by id, not by identity, so a second object with the same id is
        // refused and nothing is broadcast.
        if (find_history_bar_type(type->get_id()))
            return 0;
        m_history_bar_types.push_back(type);
        broadcast_object(event_history_bar_type_registered, type.get());
        return 1;
    }
    // Removal compares pointers and broadcasts only when the object was actually listed.
    for (auto it = m_history_bar_types.begin(); it != m_history_bar_types.end(); ++it)
        if (*it == type) {
            m_history_bar_types.erase(it);
            broadcast_object(event_history_bar_type_unregistered, type.get());
            break;
        }
    // Removal returns 0 whether or not anything was found.
    return 0;
}

std::shared_ptr<viewer_history_bar_type> oviewer_page_type::find_history_bar_type(const std::wstring& id)
{
    for (const auto& type : m_history_bar_types)
        if (type && type->get_id() == id)
            return type;
    return nullptr;
}

// Registering also adds the widget live to the toolbar of each open viewer page of this type;
// unregistering removes it from those toolbars before removing it from the list.
int oviewer_page_type::register_toolbar_widget(const std::shared_ptr<toolbar_widget>& widget, int add)
{
    if (!widget)
        return 0;
    if (add) {
        // Like the other registries, duplicates are refused by id.
        if (find_toolbar_widget(widget->get_id()))
            return 0;
        m_toolbar_widgets.push_back(widget);
        for (const auto& entry : viewer_pages())
            if (const auto toolbar = toolbar_of(entry.window, this))
                toolbar->add_widget(widget, 1, true);
        return 1;
    }
    for (auto it = m_toolbar_widgets.begin(); it != m_toolbar_widgets.end(); ++it)
        if (*it == widget) {
            for (const auto& entry : viewer_pages())
                if (const auto toolbar = toolbar_of(entry.window, this))
                    toolbar->remove_widget(widget);
            m_toolbar_widgets.erase(it);
            break;
        }
    return 0;
}

std::shared_ptr<toolbar_widget> oviewer_page_type::find_toolbar_widget(const std::wstring& name)
{
    for (const auto& widget : m_toolbar_widgets)
        if (widget && widget->get_id() == name)
            return widget;
    return nullptr;
}

// Unlike the other registries, removal returns 1, including for a null type or one that is not
// listed; adding a null type returns 0.
int oviewer_page_type::register_info_box_page_type(const std::shared_ptr<info_box_page_type>& type, int add)
{
    if (!type)
        return add ? 0 : 1;
    if (add) {
        if (find_info_box_page_type(type->get_id()))
            return 0;
        m_info_box_page_types.push_back(type);
        broadcast_object(event_info_box_page_type_registered, type.get());
        return 1;
    }
    for (auto it = m_info_box_page_types.begin(); it != m_info_box_page_types.end(); ++it)
        if (*it == type) {
            m_info_box_page_types.erase(it);
            broadcast_object(event_info_box_page_type_unregistered, type.get());
            break;
        }
    return 1;
}

std::shared_ptr<info_box_page_type> oviewer_page_type::find_info_box_page_type(const std::wstring& id)
{
    for (const auto& type : m_info_box_page_types)
        if (type && type->get_id() == id)
            return type;
    return nullptr;
}

// Shared by unregister_viewer_page_type and by a refused registration in
// register_viewer_page_type. Toolbar widgets and info box page types are left registered.
void oviewer_page_type::release_registrations()
{
    // Each entry goes through register_history_bar_type, so an unregister event is broadcast for
    // it.
    while (!m_history_bar_types.empty())
        register_history_bar_type(m_history_bar_types.front(), 0);
    m_propagate_items.clear();
    m_synchro_items.clear();
    m_scout_items.clear();
    for (const auto& set : support_sets_of(m_application))
        if (set && set->get_tag() == 0)
            set->register_current_tool(page_key, 0);
    // The same ids as listened_events in a different order; clearing m_listening stops the
    // destructor from removing them again.
    if (m_listening && m_application) {
        for (const int event_id : {50, 51, 2764, 2611, 2750, 2751})
            m_application->remove_listener(event_id, this);
    }
    m_listening = false;
}

// ---- the mouse tool --------------------------------------------------------

void oviewer_page_type::set_mouse_tool(const std::shared_ptr<graphics::container_support_set>& set,
                                       const std::shared_ptr<graphics::container_tool>& tool,
                                       const std::shared_ptr<graphics::annotation_type>& type)
{
    // With an annotation type, only `set` changes. Without one, each support set looks up its own
    // tool object by the id of `tool`; a set that lacks that id keeps its previous tool. A null
    // `tool` clears "VIEWER_PGT" in every set.
    if (type) {
        if (set)
            set->set_current_tool(page_key, tool, type);
    } else {
        for (const auto& each : support_sets_of(m_application)) {
            if (!each)
                continue;
            if (tool) {
                if (const auto own = each->find_tool(tool->get_id()))
                    each->set_current_tool(page_key, own, nullptr);
            } else {
                each->set_current_tool(page_key, nullptr, nullptr);
            }
        }
    }
    // The layouts are asked to re-apply the current tools after the sets have changed, so open
    // viewer pages pick up the new tool.
    for (const auto& entry : viewer_pages()) {
        std::shared_ptr<graphics::view_layout> layout;
        entry.window->get_view_layout(layout);
        if (layout)
            layout->apply_current_tool();
    }
    // Selecting annotations while graphics are hidden turns graphics back on. show_graphics(0) in
    // turn clears this tool, so the two switches never leave it active over hidden annotations.
    if (tool && tool->get_id() == L"IMGTOOL_SELECT_ANNOTATION" && m_graphic_annotations_shown == 0)
        show_graphics(1, 1);
}

// With no set, the returned tool is empty and `*type` is cleared, so the caller never reads a
// stale annotation kind.
std::shared_ptr<graphics::container_tool> oviewer_page_type::get_current_tool(
    const std::shared_ptr<graphics::container_support_set>& set, std::shared_ptr<graphics::annotation_type>* type)
{
    std::shared_ptr<graphics::container_tool> tool;
    if (set)
        set->get_current_tool(tool, page_key, type);
    else if (type)
        type->reset();
    return tool;
}

// ---- display switches ------------------------------------------------------

int oviewer_page_type::get_dicom_annotations_shown(std::shared_ptr<annotation_set>* set)
{
    // The switch value is returned whether or not `set` is given; the default set is looked up
    // only when the caller asks for one.
    if (set) {
        // Also true before any set has been chosen, because a default-constructed weak pointer
        // counts as expired.
        if (m_dicom_annotation_set.expired() && m_application) {
            std::shared_ptr<application::preference_set> site;
            const auto user = m_application->get_preference_set(&site);
            // User preferences come first, then site preferences. The first non-empty "AS" group
            // ends the search even if its first item is not an annotation_set, in which case none
            // is chosen.
            for (const auto& prefs : {user, site}) {
                if (!prefs)
                    continue;
                const auto group = prefs->groups.find(L"AS");
                if (group == prefs->groups.end() || group->second.empty())
                    continue;
                const auto first = std::dynamic_pointer_cast<annotation_set>(group->second.front());
                m_dicom_annotation_set = first;
                m_dicom_annotation_set_chosen = first ? 1 : 0;
                break;
            }
        }
        *set = m_dicom_annotation_set.lock();
    }
    return m_dicom_annotations_shown;
}

void oviewer_page_type::show_dicom_annotations(int show, const std::shared_ptr<annotation_set>& set, int apply)
{
    // The switch is stored before the layouts and containers are updated, so anything reading it
    // during the update already sees the new value.
    m_dicom_annotations_shown = show;
    // Compares against the set only when it was chosen; a lazily found default with the flag clear
    // counts as empty here.
    const std::shared_ptr<annotation_set> held =
        m_dicom_annotation_set_chosen ? m_dicom_annotation_set.lock() : nullptr;
    // An empty `set` clears the choice, so get_dicom_annotations_shown falls back to the
    // preference default the next time the weak pointer has expired.
    if (held != set) {
        m_dicom_annotation_set.reset();
        m_dicom_annotation_set_chosen = 0;
        if (set) {
            m_dicom_annotation_set = set;
            m_dicom_annotation_set_chosen = 1;
        }
    }
    for (const auto& entry : viewer_pages()) {
        std::shared_ptr<graphics::view_layout> layout;
        entry.window->get_view_layout(layout);
        // Layouts always receive apply 0; the caller's `apply` goes only to the containers below.
        if (layout)
            layout->set_show_dicom_info(show, 0);
    }
    // The layouts hand their containers the switch alone; the set picked
    // here goes to every container too, or the View menu's choice would
    // never reach the pictures.
    const auto chosen = m_dicom_annotation_set_chosen ? m_dicom_annotation_set.lock() : nullptr;
    for_each_viewer_container([&](const std::shared_ptr<graphics::container_wnd>& container) {
        container->set_dicom_annotations_shown(show, chosen, apply, 0);
    });
}

// Also serves as set_show_annotations for annotation_display_switch.
void oviewer_page_type::show_graphics(int show, int apply)
{
    m_graphic_annotations_shown = show;
    for (const auto& entry : viewer_pages()) {
        std::shared_ptr<graphics::view_layout> layout;
        entry.window->get_view_layout(layout);
        if (layout)
            layout->set_show_annotations(show, apply);
    }
    // Showing graphics stops here; only hiding them goes on to clear the selection tool.
    if (show != 0)
        return;
    // No selection tool over hidden annotations.
    for_each_viewer_container([this](const std::shared_ptr<graphics::container_wnd>& container) {
        std::shared_ptr<graphics::container_support_set> set;
        container->get_support_set(set);
        const auto tool = get_current_tool(set, nullptr);
        // set_mouse_tool with no annotation type clears "VIEWER_PGT" in every support set, not
        // only in `set`, and re-applies the tools on every viewer page.
        if (tool && tool->get_id() == L"IMGTOOL_SELECT_ANNOTATION")
            set_mouse_tool(set, nullptr, nullptr);
    });
}

// Stores the switch and passes it to each viewer page layout; containers are not visited here.
void oviewer_page_type::show_rulers(int show, int apply)
{
    m_rulers_shown = show;
    for (const auto& entry : viewer_pages()) {
        std::shared_ptr<graphics::view_layout> layout;
        entry.window->get_view_layout(layout);
        if (layout)
            layout->set_show_rulers(show, apply);
    }
}

// Same pattern as show_rulers, for overlays.
void oviewer_page_type::show_overlays(int show, int apply)
{
    m_overlays_shown = show;
    for (const auto& entry : viewer_pages()) {
        std::shared_ptr<graphics::view_layout> layout;
        entry.window->get_view_layout(layout);
        if (layout)
            layout->set_show_overlays(show, apply);
    }
}

// ---- automatically exported entities ---------------------------------------

bool oviewer_page_type::is_auto_exported(const std::shared_ptr<void>& entity)
{
    // Entries are weak, so the list never keeps entities alive. Expired entries are erased while
    // scanning, but the scan stops at the first match, so expired entries after it remain.
    for (auto it = m_auto_exported.begin(); it != m_auto_exported.end();) {
        const auto held = it->lock();
        if (!held) {
            it = m_auto_exported.erase(it);
            continue;
        }
        if (held == entity)
            return true;
        ++it;
    }
    return false;
}

// Stored as a weak reference, taken from the shared pointer.
void oviewer_page_type::add_auto_exported(const std::shared_ptr<void>& entity)
{
    m_auto_exported.push_back(entity);
}

// ---- registration ----------------------------------------------------------

void create_oviewer_page_type(std::shared_ptr<oviewer_page_type>& out, const std::shared_ptr<application>& app,
                              const std::wstring& id, const std::wstring& name, int setting_1, int setting_2)
{
    // make_shared allocates the object and its control block together.
    out = std::make_shared<oviewer_page_type>(app, id, name, setting_1, setting_2);
}

// Order matters: the root menu is built before any page copy is cloned, and the "DEFAULT" history
// bar is registered before the manager can expose the type.
std::shared_ptr<oviewer_page_type> register_viewer_page_type(const std::shared_ptr<application>& app)
{
    const auto manager = app ? app->get_page_type_manager() : nullptr;
    if (!manager)
        return nullptr;
    std::shared_ptr<oviewer_page_type> type;
    create_oviewer_page_type(type, app, L"VIEWER", L"Viewer", 0, 1);
    if (!type)
        return nullptr;
    std::shared_ptr<menu> root;
    // A null page returns the lazily created root, which build_viewer_page_menus then fills.
    type->get_page_menu(root, nullptr);
    if (root)
        build_viewer_page_menus(root);
    if (const auto history = create_default_history_bar_type(app, L"DEFAULT", L"DEFAULT"))
        type->register_history_bar_type(history, 1);
    // On refusal the history bar types, per-view-type items, support set keys and listeners are
    // released, and the function returns empty.
    if (!manager->set(type, 1)) {
        type->release_registrations();
        return nullptr;
    }
    return type;
}

// Finds the "VIEWER" type by id; if that registered object is not an oviewer_page_type, nothing is
// done.
void unregister_viewer_page_type(const std::shared_ptr<application>& app)
{
    const auto manager = app ? app->get_page_type_manager() : nullptr;
    if (!manager)
        return;
    const auto type = std::dynamic_pointer_cast<oviewer_page_type>(manager->find_by_id(L"VIEWER"));
    if (!type)
        return;
    // Registrations are released before the manager drops the type.
    type->release_registrations();
    manager->set(type, 0);
}

} // namespace vemi
