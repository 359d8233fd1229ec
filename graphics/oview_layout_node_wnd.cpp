/*
 * Implements the layout cell window. on_init builds the toolbar, selects the default view type and
 * registers the listeners. set_view_type finds or creates the view for a type, places it, copies
 * the layout's display settings to its containers and moves content over from the previous view.
 * on_destroy unregisters and destroys the toolbar and every cached view. The layout is reached
 * each time through the node the window is attached to, so a detached window skips settings,
 * activation and the broadcast. update_layout reads the toolbar flag from the layout, and
 * place_view uses that flag to offset the view from the top.
 */
#include "graphics/oview_layout_node_wnd.h"

#include "core/application.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/graphic_manager.h"
#include "graphics/oview_layout_toolbar_wnd_mfc.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_type.h"
#include "graphics/view_wnd.h"

#include <algorithm>

namespace vemi::graphics {

namespace {

// Both ids are registered in on_init and unregistered in on_destroy and the destructor.
constexpr int event_current_container = 2821;
constexpr int event_view_type_removed = 2611;
const wchar_t* const default_view_type = L"VIEWTYPE_2D";

// Empty for a null view or one without a type.
std::shared_ptr<view_type> type_of(const std::shared_ptr<view_wnd>& view)
{
    std::shared_ptr<view_type> type;
    if (view)
        view->get_view_type(type, 0);
    return type;
}

// The layout's display settings and current tool for every container of
// `view`, without redraw or notification.
void apply_layout_settings(view_layout& layout, view_wnd& view)
{
    view_wnd::container_list containers;
    view.get_containers(containers);
    std::wstring tool_name;
    layout.get_current_tool_name(tool_name);
    for (const auto& c : containers) {
        if (!c)
            continue;
        // The trailing 0 asks each container for no redraw.
        c->set_show_rulers(layout.get_show_rulers(), 0);
        c->set_show_dicom_info(layout.get_show_dicom_info(), 0);
        c->set_show_annotations(layout.get_show_annotations(), 0);
        c->set_show_overlays(layout.get_show_overlays(), 0);
        std::shared_ptr<container_support_set> support;
        c->get_support_set(support);
        std::shared_ptr<container_tool> tool;
        // The tool is applied only when the support set knows the layout's current tool name;
        // otherwise the container keeps its tool.
        if (support && support->get_current_tool(tool_name, tool)) {
            std::shared_ptr<annotation_type> type;
            // This second lookup gets the annotation type for that tool, which is set before the
            // tool.
            support->get_current_tool(tool, tool_name, &type);
            c->set_current_annotation_type(type);
            c->set_current_tool(tool, 0);
        }
    }
}

} // namespace

oview_layout_node_wnd::oview_layout_node_wnd(std::shared_ptr<application> app) : view_layout_node_wnd(std::move(app))
{
}

oview_layout_node_wnd::~oview_layout_node_wnd()
{
    // Unregisters only when on_destroy has not already done so.
    if (m_listening && m_application) {
        m_application->remove_listener(event_current_container, this);
        m_application->remove_listener(event_view_type_removed, this);
    }
}

std::shared_ptr<view_layout> oview_layout_node_wnd::layout() const
{
    std::shared_ptr<view_layout_node> node;
    // get_node is not const, hence the cast.
    const_cast<oview_layout_node_wnd*>(this)->get_node(node);
    std::shared_ptr<view_layout> out;
    if (node)
        node->get_layout(out);
    return out;
}

void oview_layout_node_wnd::create_toolbar()
{
    const auto self = std::static_pointer_cast<view_layout_node_wnd>(shared_from_this());
    auto toolbar = create_layout_toolbar_wnd(self);
    // The toolbar is kept only when its creation succeeds; otherwise update_layout returns at
    // once.
    if (toolbar && toolbar->create_modeless(self, 0, 1))
        m_toolbar = std::move(toolbar);
}

void oview_layout_node_wnd::on_init()
{
    create_toolbar();
    // Without a graphic manager or the default type, the cell has no view.
    if (m_application)
        if (const auto manager = m_application->get_graphic_manager())
            if (const auto type = manager->find_view_type(default_view_type))
                set_view_type(type, 0);
    // Settings are applied only when a layout is reachable through the node.
    if (const auto owner_layout = layout(); owner_layout && m_current_view)
        apply_layout_settings(*owner_layout, *m_current_view);
    if (m_application) {
        m_application->add_listener(event_current_container, this, &oview_layout_node_wnd::on_event);
        m_application->add_listener(event_view_type_removed, this, &oview_layout_node_wnd::on_event);
        // Records the registration so that each listener is removed at most once.
        m_listening = true;
    }
}

void oview_layout_node_wnd::on_destroy()
{
    if (m_listening && m_application) {
        m_application->remove_listener(event_current_container, this);
        m_application->remove_listener(event_view_type_removed, this);
    }
    // Cleared so the destructor does not unregister a second time.
    m_listening = false;
    if (m_toolbar)
        m_toolbar->destroy_window();
    m_toolbar.reset();
    // Every cached view is destroyed, not just the current one.
    for (const auto& view : m_views)
        if (view)
            view->destroy_window();
    m_views.clear();
    m_current_view.reset();
}

void oview_layout_node_wnd::on_size(int /*type*/, double /*cx*/, double /*cy*/)
{
    // The size arguments are ignored; placement reads the client rectangle again.
    update_layout();
}

void oview_layout_node_wnd::set_view_type(const std::shared_ptr<view_type>& type, int flag)
{
    // The old view is kept so its content can be handed over below.
    const std::shared_ptr<view_wnd> old_view = m_current_view;
    m_current_view.reset();
    for (const auto& view : m_views) {
        // The first view of the type becomes current and every other view is hidden; a null type
        // hides them all.
        if (!m_current_view && type && type_of(view) == type) {
            m_current_view = view;
            view->show(true, false);
            view->notify_shown(flag);
        } else {
            view->show(false, false);
        }
    }

    std::shared_ptr<view_layout_node> node;
    get_node(node);
    const std::shared_ptr<view_layout> owner_layout = layout();
    // A view is created only for a type in the layout's offered list; otherwise the cell is left
    // without a current view.
    if (!m_current_view && type && owner_layout) {
        const view_layout::view_type_list* offered = owner_layout->get_view_types();
        if (offered && std::find(offered->begin(), offered->end(), type) != offered->end()) {
            std::shared_ptr<view_wnd> view;
            // The new view is a child of this window and receives the caller's flag.
            type->create_view(view, std::static_pointer_cast<wnd>(shared_from_this()), flag);
            if (view) {
                m_views.push_back(view);
                m_current_view = view;
                view->show(true, false);
            }
        }
    }
    place_view();

    if (node && m_current_view && owner_layout)
        apply_layout_settings(*owner_layout, *m_current_view);
    // Content moves only when the current view changed: the old view gives up its content and
    // loses its current mark. With no old view, the new one gets an empty list.
    if (node && m_current_view && m_current_view != old_view) {
        view_wnd::content_list content;
        if (old_view) {
            old_view->get_content(content);
            old_view->clear_content();
            old_view->set_current(0);
        }
        m_current_view->set_current(1);
        m_current_view->set_content(content);
    }
    // The broadcast goes out whenever a layout is reachable, even when no view was found or the
    // view did not change; a null node is sent as 0.
    if (owner_layout && m_application)
        m_application->broadcast(event_view_set, reinterpret_cast<std::intptr_t>(owner_layout.get()),
                                 reinterpret_cast<std::intptr_t>(node.get()));
}

void oview_layout_node_wnd::get_view_type(std::shared_ptr<view_type>& out, int /*flag*/)
{
    out = type_of(m_current_view);
}

// Hidden cached views release their content too.
void oview_layout_node_wnd::release_views_content()
{
    for (const auto& view : m_views)
        if (view)
            view->release_content();
}

int oview_layout_node_wnd::has_content()
{
    // Only the current view counts.
    return m_current_view ? m_current_view->has_content() : 0;
}

void oview_layout_node_wnd::activate_node()
{
    std::shared_ptr<view_layout_node> node;
    get_node(node);
    if (const auto owner_layout = layout())
        owner_layout->set_active_node(node, 1);
}

void oview_layout_node_wnd::update_layout()
{
    // Without a toolbar, nothing is placed here, not even the view.
    if (!m_toolbar)
        return;
    const auto owner_layout = layout();
    // A detached cell reads 0, so the toolbar hides and the view uses the full height.
    m_toolbar_shown = owner_layout ? owner_layout->get_show_node_toolbars() : 0;
    wnd_rect client;
    if (get_client_rect(client)) {
        m_toolbar->show(m_toolbar_shown != 0, false);
        m_toolbar->set_position(0, 0, client.width, toolbar_height);
    }
    place_view();
}

void oview_layout_node_wnd::place_view()
{
    wnd_rect client;
    if (!m_current_view || !get_client_rect(client))
        return;
    const double top = m_toolbar_shown ? toolbar_height : 0.0;
    // Example: client 200x150 with the toolbar shown puts the view at (3, 23) with size 194x124;
    // with the toolbar hidden it goes to (3, 3) with size 194x144.
    m_current_view->set_position(margin, margin + top, client.width - 2 * margin, client.height - 2 * margin - top);
}

int oview_layout_node_wnd::on_event(std::shared_ptr<application>& app, int id, void* data, std::intptr_t a,
                                    std::intptr_t /*b*/)
{
    // data is the window registered in on_init.
    auto* self = static_cast<oview_layout_node_wnd*>(data);
    if (!self)
        return 0;
    if (id == event_current_container) {
        if (!self->m_current_view)
            return 0;
        view_wnd::container_list containers;
        self->m_current_view->get_containers(containers);
        // a carries the address of the container that became current.
        const bool ours = std::any_of(containers.begin(), containers.end(), [a](const auto& c) {
            return reinterpret_cast<std::intptr_t>(c.get()) == a;
        });
        std::shared_ptr<view_layout_node> node;
        self->get_node(node);
        // Skipped when the node is already active, so repeated events do not activate and redraw
        // again.
        if (ours && node && !node->is_active())
            if (const auto owner_layout = self->layout())
                owner_layout->set_active_node(node, 1);
        return 0;
    }
    if (id == event_view_type_removed) {
        // Used only for address comparison.
        const auto* removed = reinterpret_cast<const view_type*>(a);
        // Switching first moves the content to the fallback view before the removed type's view is
        // destroyed.
        if (self->m_current_view && type_of(self->m_current_view).get() == removed) {
            if (const auto manager = app ? app->get_graphic_manager() : nullptr)
                if (const auto fallback = manager->find_view_type(default_view_type))
                    self->set_view_type(fallback, 0);
        }
        // Only the first view of the type is erased; the break follows because erase invalidates
        // the iterator.
        for (auto it = self->m_views.begin(); it != self->m_views.end(); ++it) {
            if (type_of(*it).get() == removed) {
                const auto view = *it;
                self->m_views.erase(it);
                if (view == self->m_current_view)
                    self->m_current_view.reset();
                view->destroy_window();
                break;
            }
        }
    }
    return 0;
}

} // namespace vemi::graphics
