/*
 * Runs the two-row toolbar of a viewer page window. Row 1 is m_main_group, made in on_init and
 * filled through add_widget. Row 2 is the group of the current view type, made by set_view_type
 * the first time a type is seen and then kept in m_view_groups; the current type and group are
 * held only weakly. The static on_notification, registered in on_init with `this` as data,
 * switches the view type when this page's active node or one of its active view's containers
 * changes, and drops a type's group when that type is unregistered. The menu button builds a
 * "Visible" menu whose item ids carry the row, and on_visibility_item routes a choice back to
 * toggle_visibility.
 */
#include "viewer/page/viewer_page_type_toolbar_wnd.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/pages/monitor_config.h"
#include "core/pages/page.h"
#include "db/xml/xml_pdoc.h"
#include "graphics/container_wnd.h"
#include "graphics/toolbar_widget.h"
#include "graphics/toolbar_widget_wnd.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_type.h"
#include "graphics/view_wnd.h"
#include "viewer/page/oviewer_page_wnd.h"
#include "viewer/page/oviewer_view_type_toolbar_widgets.h"

#include <algorithm>

namespace vemi {

namespace {

// Ids that on_notification handles by name; the other listened ids, 2821 and 2822, fall through to
// its container branch.
constexpr int event_active_node_changed = 3002;
constexpr int event_view_type_unregistered = 2611;
constexpr int event_image_selection_changed = 2820;

std::wstring type_name(graphics::view_type& type)
{
    std::wstring id;
    type.get_id(id);
    return id;
}

// The window of the active node of `layout`, or empty.
std::shared_ptr<graphics::view_layout_node_wnd> active_cell(const std::shared_ptr<graphics::view_layout>& layout)
{
    // Stays empty when the layout is null or has no active node, which gives an empty cell.
    std::shared_ptr<graphics::view_layout_node> node;
    if (layout)
        layout->get_active_node(node);
    std::shared_ptr<graphics::view_layout_node_wnd> cell;
    if (node)
        node->get_window(cell);
    return cell;
}

std::shared_ptr<graphics::view_layout> layout_of(const std::shared_ptr<oviewer_page_wnd>& page_window)
{
    std::shared_ptr<graphics::view_layout> layout;
    if (page_window)
        page_window->get_view_layout(layout);
    return layout;
}

// The monitor window that holds `page_window`: its parent, else its page's
// host.
std::shared_ptr<monitor_wnd> monitor_window_of(const std::shared_ptr<oviewer_page_wnd>& page_window)
{
    if (!page_window)
        return nullptr;
    if (auto m = std::dynamic_pointer_cast<monitor_wnd>(page_window->get_parent()))
        return m;
    const auto p = page_window->get_page();
    return p ? std::dynamic_pointer_cast<monitor_wnd>(p->get_host()) : nullptr;
}

void refresh_all(const viewer_page_type_toolbar_wnd::group_ptr& group)
{
    if (!group)
        return;
    // A window's update may change the list (a widget gone): walk a copy.
    const auto windows = group->get_windows();
    for (const auto& w : windows)
        if (w)
            w->update_state();
}

} // namespace

viewer_page_type_toolbar_wnd::viewer_page_type_toolbar_wnd(std::shared_ptr<application> app) : wnd(std::move(app)) {}

// m_listening guards removal, so listeners already removed by on_destroy, which clears the flag,
// are not removed a second time.
viewer_page_type_toolbar_wnd::~viewer_page_type_toolbar_wnd()
{
    if (m_listening && m_application)
        for (const int id : listened_events)
            m_application->remove_listener(id, this);
}

std::shared_ptr<oviewer_page_wnd> viewer_page_type_toolbar_wnd::get_page_window() const
{
    // Empty when the parent is not an oviewer_page_wnd.
    return std::dynamic_pointer_cast<oviewer_page_wnd>(get_parent());
}

int viewer_page_type_toolbar_wnd::get_monitor_label() const
{
    const auto m = monitor_window_of(get_page_window());
    const auto mon = m ? m->get_monitor() : nullptr;
    // Gives -1 when there is no monitor window or no monitor. The value is used to build the
    // settings key, so label 2 reads "Viewer 2".
    return mon ? mon->get_label_index() : -1;
}

// Needs on_init to have made m_main_group; before that the widget is silently dropped. The toolbar
// itself is passed as the window's parent.
void viewer_page_type_toolbar_wnd::add_widget(const std::shared_ptr<toolbar_widget>& widget, int visible,
                                              bool relayout)
{
    if (!m_main_group)
        return;
    const auto window = m_main_group->create_window(widget, shared_from_this());
    if (!window)
        return;
    window->set_host_callback(&on_widget_command);
    window->visible = visible;
    if (relayout)
        layout_main_row();
}

// Lays row 1 out even when nothing was removed or `widget` is null.
void viewer_page_type_toolbar_wnd::remove_widget(const std::shared_ptr<toolbar_widget>& widget)
{
    if (m_main_group && widget)
        m_main_group->remove_window(widget->get_id());
    layout_main_row();
}

viewer_page_type_toolbar_wnd::group_ptr viewer_page_type_toolbar_wnd::find_group(const std::wstring& name) const
{
    for (const auto& g : m_view_groups)
        if (g && g->get_name() == name)
            return g;
    return nullptr;
}

void viewer_page_type_toolbar_wnd::set_view_type(const std::shared_ptr<graphics::view_type>& type)
{
    // An expired weak pointer locks to empty.
    const auto current = m_current_type.lock();
    // Both empty counts as the same type (an expired one counts as empty).
    if (current == type) {
        // Same type: no hiding or relayout, only update_state on the windows of row 1 and the
        // type's group.
        refresh_all(m_main_group);
        if (type)
            refresh_all(find_group(type_name(*type)));
        return;
    }
    // Row 1 is hidden only for an empty type; switching between two types leaves it as it is.
    if (!type && m_main_group)
        m_main_group->hide_all();
    // The previous type's row 2 is hidden before the switch.
    if (const auto group = m_current_group.lock())
        group->hide_all();
    m_current_type = type;
    m_current_group.reset();
    if (!type)
        return;
    const std::wstring name = type_name(*type);
    auto group = find_group(name);
    // Hidden names are read from settings only when a group is created; later toggles live in the
    // windows' visible flags and are kept with the group.
    if (!group) {
        group = std::make_shared<oviewer_view_type_toolbar_widgets>(name);
        m_view_groups.push_back(group);
        name_set hidden;
        load_hidden_widgets(name, hidden);
        if (const auto* widgets = type->get_widgets()) {
            // Iterates a copy of the type's widget list, so the loop does not depend on the list
            // staying unchanged during create_window.
            const auto list = *widgets;
            for (const auto& widget : list) {
                const auto window = group->create_window(widget, shared_from_this());
                if (!window)
                    continue;
                window->set_host_callback(&on_widget_command);
                // A hidden widget gets both visible = 0 and an explicit show(false, false),
                // because its window already exists.
                if (hidden.count(widget->get_id())) {
                    window->visible = 0;
                    window->show(false, false);
                }
            }
        }
    }
    m_current_group = group;
    // The monitor refreshes the page before both rows are laid out, then the new group's windows
    // are updated and the toolbar is invalidated.
    if (const auto m = monitor_window_of(get_page_window()))
        m->refresh_page();
    layout_main_row();
    layout_view_type_row();
    refresh_all(group);
    invalidate();
}

// Walks "Viewer page", "Viewer <label>", "Toolbar items", then "Main" for an empty name or "View
// types"/<name> otherwise, stopping quietly at the first missing level. For example, label 1 with
// an empty name reads Viewer page/Viewer 1/Toolbar items/Main. Empty strings are skipped.
void viewer_page_type_toolbar_wnd::load_hidden_widgets(const std::wstring& name, name_set& out) const
{
    const auto doc = m_application ? m_application->get_system_settings() : nullptr;
    const auto section = doc ? doc->get_dictionary(L"Viewer page") : nullptr;
    const auto group = section ? section->get_dictionary(L"Viewer " + std::to_wstring(get_monitor_label())) : nullptr;
    const auto items = group ? group->get_dictionary(L"Toolbar items") : nullptr;
    if (!items)
        return;
    std::shared_ptr<xml::array> list;
    if (name.empty()) {
        list = items->get_array(L"Main");
    } else if (const auto types = items->get_dictionary(L"View types")) {
        list = types->get_array(name);
    }
    if (!list)
        return;
    for (int i = 0; i < list->count(); ++i) {
        const std::wstring entry = list->get_string(i);
        if (!entry.empty())
            out.insert(entry);
    }
}

void viewer_page_type_toolbar_wnd::row_frame(double& width, double& scale) const
{
    wnd_rect client;
    get_client_rect(client);
    width = client.width;
    scale = get_scale();
}

// Row 1 sits at y 0, 34*s high, with widgets placed up to w - 25*s. For example, a width of 800 at
// scale 1.5 gives a height of 51 and a limit of 762.5.
void viewer_page_type_toolbar_wnd::layout_main_row()
{
    if (!m_main_group)
        return;
    double w = 0, s = 1;
    row_frame(w, s);
    m_main_group->layout_row(0, 34 * s, w - 25 * s);
}

// Row 2 sits at 35*s, directly under row 1's 34*s plus one unit. At scale 2 that is y 70 and
// height 68.
void viewer_page_type_toolbar_wnd::layout_view_type_row()
{
    const auto group = m_current_group.lock();
    if (!group)
        return;
    double w = 0, s = 1;
    row_frame(w, s);
    group->layout_row(35 * s, 34 * s, w - 25 * s);
}

std::shared_ptr<menu> viewer_page_type_toolbar_wnd::build_visibility_menu()
{
    const auto m = m_application ? m_application->create_menu(L"", L"Visible") : nullptr;
    if (!m)
        return nullptr;
    // The toolbar is stored as each item's user object so the static on_visibility_item can cast
    // it back.
    const auto self = std::static_pointer_cast<void>(shared_from_this());
    const auto add = [&](const std::wstring& id, const std::wstring& text, int separator, int check) {
        const auto item = m_application->create_menu_item(id, text, 0, separator, nullptr);
        if (!item)
            return;
        item->set_enabled(1);
        item->set_check(check);
        item->set_execute_callback(&on_visibility_item);
        item->set_user_object(self);
        m->append_item(item);
    };
    if (m_main_group)
        for (const auto& w : m_main_group->get_windows())
            if (const auto widget = w ? w->get_widget() : nullptr)
                add(L"0_" + widget->get_id(), widget->get_title(), 0, w->visible ? 1 : 0);
    if (const auto group = m_current_group.lock()) {
        bool first = true;
        for (const auto& w : group->get_windows()) {
            const auto widget = w ? w->get_widget() : nullptr;
            if (!widget)
                continue;
            // The separator goes only before the first row-2 item, and only when row 1 already
            // added items, so the menu never starts with a separator.
            if (first && m->get_item_count() > 0)
                add(L"SEP1", L"", 1, 0);
            first = false;
            add(L"1_" + widget->get_id(), widget->get_title(), 0, w->visible ? 1 : 0);
        }
    }
    m->assign_command_ids();
    return m;
}

// The command id answered by track_visibility_menu is not used here; choices arrive through the
// items' execute callback.
void viewer_page_type_toolbar_wnd::on_menu_button()
{
    if (const auto m = build_visibility_menu())
        track_visibility_menu(*m);
}

// The base tracks nothing and answers 0; the host class overrides it.
int viewer_page_type_toolbar_wnd::track_visibility_menu(menu& /*m*/)
{
    return 0;
}

void viewer_page_type_toolbar_wnd::on_visibility_item(const std::shared_ptr<menu_item>& item,
                                                      const std::shared_ptr<void>& toolbar)
{
    auto* self = static_cast<viewer_page_type_toolbar_wnd*>(toolbar.get());
    if (!item || !self)
        return;
    const std::wstring id = item->get_id();
    // An id needs at least the row character, the underscore and one name character. For example,
    // "1_abc" gives kind '1' and name "abc".
    if (id.size() < 3)
        return;
    self->toggle_visibility(id[0], id.substr(2));
}

void viewer_page_type_toolbar_wnd::toggle_visibility(wchar_t kind, const std::wstring& name)
{
    // Any kind other than '0' means the current view-type group, which may have expired.
    const group_ptr group = kind == L'0' ? m_main_group : m_current_group.lock();
    if (!group)
        return;
    for (const auto& w : group->get_windows()) {
        const auto widget = w ? w->get_widget() : nullptr;
        if (!widget || widget->get_id() != name)
            continue;
        if (w->visible) {
            w->visible = 0;
        } else {
            // Showing a window also updates its state, because a hidden window may be stale;
            // hiding does not.
            w->visible = 1;
            w->update_state();
        }
        if (kind == L'0')
            layout_main_row();
        else
            layout_view_type_row();
        // Only the first window whose widget id matches is toggled.
        invalidate();
        return;
    }
}

// add_widget and layout_main_row do nothing until m_main_group exists here. `this` is the listener
// data that on_notification casts back.
void viewer_page_type_toolbar_wnd::on_init()
{
    m_main_group = std::make_shared<oviewer_view_type_toolbar_widgets>(L"");
    if (m_application) {
        for (const int id : listened_events)
            m_application->add_listener(id, this, &on_notification);
        m_listening = true;
    }
}

// Clearing m_listening stops the destructor from removing the listeners again.
void viewer_page_type_toolbar_wnd::on_destroy()
{
    m_main_group.reset();
    m_current_group.reset();
    m_view_groups.clear();
    if (m_listening && m_application)
        for (const int id : listened_events)
            m_application->remove_listener(id, this);
    m_listening = false;
}

void viewer_page_type_toolbar_wnd::on_size(int, double, double)
{
    layout_main_row();
    layout_view_type_row();
}

// Walks from the widget window to the toolbar, the page window, its layout's active view and that
// view's active container, and stops at the first missing link. Setting the container's position
// to its own position re-shows the current position.
void viewer_page_type_toolbar_wnd::on_widget_command(toolbar_widget_wnd& window)
{
    const auto toolbar = window.get_parent();
    const auto page_window = std::dynamic_pointer_cast<oviewer_page_wnd>(toolbar ? toolbar->get_parent() : nullptr);
    const auto view = find_active_view_wnd(layout_of(page_window));
    const auto container = view ? view->get_active_container() : nullptr;
    if (!container)
        return;
    container->refresh();
    container->set_position(container->get_position(), 1);
}

int viewer_page_type_toolbar_wnd::on_notification(std::shared_ptr<application>& app, int event_id, void* data,
                                                  std::intptr_t a, std::intptr_t b)
{
    auto* self = static_cast<viewer_page_type_toolbar_wnd*>(data);
    if (!self || !app)
        return 0;
    // Unregistration is handled before the page window is looked up, so it works on a toolbar
    // without a page; `a` carries the view type.
    if (event_id == event_view_type_unregistered) {
        auto* type = reinterpret_cast<graphics::view_type*>(a);
        if (!type)
            return 0;
        const std::wstring name = type_name(*type);
        const auto found = std::find_if(self->m_view_groups.begin(), self->m_view_groups.end(),
                                        [&](const group_ptr& g) { return g && g->get_name() == name; });
        if (found != self->m_view_groups.end()) {
            // When the dropped group was current, both weak references are cleared, so a later
            // set_view_type with any type takes the full switch path.
            if (*found == self->m_current_group.lock()) {
                self->m_current_group.reset();
                self->m_current_type.reset();
            }
            self->m_view_groups.erase(found);
        }
        return 0;
    }
    const auto page_window = self->get_page_window();
    if (!page_window)
        return 0;
    const auto layout = layout_of(page_window);
    // `a` is the layout and `b` the node; the event is ignored unless `a` is this page's own
    // layout.
    if (event_id == event_active_node_changed) {
        auto* node = reinterpret_cast<graphics::view_layout_node*>(b);
        if (!a || !node || reinterpret_cast<graphics::view_layout*>(a) != layout.get())
            return 0;
        std::shared_ptr<graphics::view_layout_node_wnd> cell;
        node->get_window(cell);
        if (cell)
            self->set_view_type(graphics::view_type_of(cell));
        return 0;
    }
    // 2820, 2821, 2822: a container of the active view changed.
    auto* changed = reinterpret_cast<graphics::container_wnd*>(a);
    const auto cell = active_cell(layout);
    std::shared_ptr<graphics::view_wnd> view;
    if (cell)
        cell->get_view(view);
    if (view) {
        graphics::view_wnd::container_list containers;
        view->get_containers(containers);
        const bool listed = std::any_of(containers.begin(), containers.end(),
                                        [&](const auto& c) { return c && c.get() == changed; });
        // The type is usually unchanged, in which case set_view_type only refreshes both rows'
        // windows.
        if (listed)
            self->set_view_type(graphics::view_type_of(cell));
    }
    // A changed image selection: the container stops being its view's
    // current one.
    if (event_id == event_image_selection_changed && changed) {
        const auto owner = std::dynamic_pointer_cast<graphics::view_wnd>(changed->get_owner());
        if (owner && owner->get_active_container().get() == changed)
            owner->set_current_container(nullptr, 0);
    }
    return 0;
}

} // namespace vemi
