/*
 * Implements the viewer page window. on_init builds, in order, the view layout, the toolbar, the
 * history bar, the info box and the application listeners, then scales the three part sizes.
 * layout_children asks place_viewer_page_parts to split the client area, moves each part that
 * exists and is visible, and gives the rest to the view layout. The show_* setters keep the
 * visibility flags that counted_parts reads, and the splitter methods let a drag change the info
 * box width. on_destroy releases the layout, removes the listeners and destroys the toolbar and
 * the history bar.
 */
#include "viewer/page/oviewer_page_wnd.h"

#include "core/application.h"
#include "core/managers/base_manager.h"
#include "core/pages/info_box_page_type.h"
#include "core/pages/page.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/containers/container_scout_item.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/graphic_manager.h"
#include "graphics/toolbar_widget.h"
#include "graphics/oview_layout_node_wnd.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_type.h"
#include "graphics/view_wnd.h"
#include "viewer/page/oinfo_box_wnd.h"
#include "viewer/page/oviewer_info_box_container_info.h"
#include "viewer/page/oviewer_page_type.h"
#include "viewer/page/oviewer_page_type_left_wnd.h"
#include "viewer/page/oviewer_page_type_right_wnd.h"
#include "viewer/page/oviewer_view_type_toolbar_widgets.h"
#include "viewer/page/viewer_history_bar_type.h"
#include "viewer/page/viewer_page_type_toolbar_wnd.h"

#include <cmath>

namespace vemi {

namespace {

// Shares the id constant defined by oview_layout_node_wnd.
constexpr int event_view_set = graphics::oview_layout_node_wnd::event_view_set;
// Added and removed together with event_view_set, but on_application_event takes no action for it.
constexpr int event_auto_export = 2824;

// The viewer page type of the page that owns the layout's window.
std::shared_ptr<oviewer_page_type> page_type_of_layout(const std::shared_ptr<graphics::view_layout>& layout)
{
    // Follows the chain from layout to owner window to page to page type; any missing or wrongly
    // typed link yields null.
    std::shared_ptr<base_wnd> owner;
    if (layout)
        layout->get_owner(owner);
    const auto window = std::dynamic_pointer_cast<oviewer_page_wnd>(owner);
    const auto p = window ? window->get_page() : nullptr;
    return p ? std::dynamic_pointer_cast<oviewer_page_type>(p->get_type()) : nullptr;
}

// The three finders are handed to create_view_layout; on each call, each one finds the page type
// again from the layout and returns null when there is none.
std::shared_ptr<object> find_propagate(const std::shared_ptr<graphics::view_layout>& layout, const std::wstring& id)
{
    const auto type = page_type_of_layout(layout);
    return type ? std::static_pointer_cast<object>(type->find_propagate_item(id)) : nullptr;
}

std::shared_ptr<object> find_synchro(const std::shared_ptr<graphics::view_layout>& layout, const std::wstring& id)
{
    const auto type = page_type_of_layout(layout);
    return type ? std::static_pointer_cast<object>(type->find_synchro_item(id)) : nullptr;
}

std::shared_ptr<object> find_scout(const std::shared_ptr<graphics::view_layout>& layout, const std::wstring& id)
{
    const auto type = page_type_of_layout(layout);
    return type ? std::static_pointer_cast<object>(type->find_scout_item(id)) : nullptr;
}

// A null window is ignored.
void place(const std::shared_ptr<base_wnd>& w, const wnd_rect& r)
{
    if (w)
        w->set_position(r.x, r.y, r.width, r.height);
}

} // namespace

oviewer_page_wnd::oviewer_page_wnd(std::shared_ptr<application> app, std::weak_ptr<page> owner)
    : wnd(std::move(app)), m_page(std::move(owner))
{
}

oviewer_page_wnd::~oviewer_page_wnd()
{
    // Removal happens here only when on_destroy has not already done it, because on_destroy clears
    // m_listening.
    if (m_listening && m_application) {
        m_application->remove_listener(event_view_set, this);
        m_application->remove_listener(event_auto_export, this);
    }
}

int oviewer_page_wnd::create_modeless(const std::shared_ptr<page_window>& /*parent*/, int /*flag*/, int /*show*/)
{
    // The host class makes the dialog.
    return 0;
}

void oviewer_page_wnd::on_init()
{
    // self owns the history bar and the container info; self_wnd is the parent passed to each
    // child's create_modeless.
    const auto self = std::static_pointer_cast<oviewer_page_wnd>(shared_from_this());
    const auto self_wnd = std::static_pointer_cast<base_wnd>(self);
    const auto p = m_page.lock();
    const auto type = p ? std::dynamic_pointer_cast<oviewer_page_type>(p->get_type()) : nullptr;

    // 1. The view layout.
    if (const auto graphics = m_application ? m_application->get_graphic_manager() : nullptr) {
        // The layout's owner is this window, which page_type_of_layout relies on when the finders
        // look up items.
        m_view_layout = graphics->create_view_layout(self_wnd, &find_propagate, &find_synchro, &find_scout);
        if (m_view_layout) {
            m_view_layout->set_current_tool_name(oviewer_page_type::page_key);
            m_view_layout->set_name(L"VIEWER");
            m_view_layout->activate_first_leaf(0);
        }
    }
    // 2. The toolbar, not shown, with the page type's widgets (those named
    // in the hidden list start hidden).
    m_toolbar = create_viewer_page_type_toolbar_wnd(m_application);
    // A zero result from create_modeless counts as failure; the toolbar is dropped, and later code
    // sees no toolbar.
    if (m_toolbar && !m_toolbar->create_modeless(self_wnd, 0, 0))
        m_toolbar.reset();
    if (m_toolbar && p) {
        viewer_page_type_toolbar_wnd::name_set hidden;
        // Hidden names are loaded with an empty key; a widget whose id is in the set is added with
        // 0 (hidden), any other with 1.
        m_toolbar->load_hidden_widgets(L"", hidden);
        if (type)
            for (const auto& widget : type->get_toolbar_widgets())
                if (widget)
                    m_toolbar->add_widget(widget, hidden.count(widget->get_id()) ? 0 : 1, false);
    }
    // The toolbar was created with show 0 and is shown only here, and only while m_toolbar_visible
    // is set.
    if (m_toolbar && m_toolbar_visible)
        m_toolbar->show(true, false);
    // 3. The history bar of the "DEFAULT" type.
    if (type) {
        if (const auto bar_type = type->find_history_bar_type(L"DEFAULT")) {
            m_history_bar = bar_type->create_window(self);
            // The current visibility flag is the show argument; a failed creation drops the
            // history bar.
            if (m_history_bar && !m_history_bar->create_modeless(self_wnd, 0, m_history_bar_visible))
                m_history_bar.reset();
        }
    }
    // 4. The info box with one page per registered info box page type.
    m_container_info = std::make_shared<oviewer_info_box_container_info>(m_application, self);
    if (m_application) {
        // When create_modeless fails, m_info_box is null, so the cast below fails and no pages are
        // added.
        m_info_box = m_application->create_info_box(m_container_info);
        if (m_info_box && !m_info_box->create_modeless(self_wnd, 0, m_info_box_visible))
            m_info_box.reset();
        const auto box = std::dynamic_pointer_cast<oinfo_box_wnd>(m_info_box);
        if (box && type)
            for (const auto& page_type : type->get_info_box_page_types())
                box->add_page(page_type, 1);
    }
    // 5. The listeners.
    if (m_application) {
        m_application->add_listener(event_view_set, this, &oviewer_page_wnd::on_application_event);
        m_application->add_listener(event_auto_export, this, &oviewer_page_wnd::on_application_event);
        // Marks the listeners as added so that on_destroy and the destructor remove them just
        // once.
        m_listening = true;
    }
    // 6. The sizes at the window's scale.
    const double s = get_scale();
    m_toolbar_height *= s;
    m_history_bar_width *= s;
    m_info_box_width *= s;
}

void oviewer_page_wnd::on_destroy()
{
    m_view_layout.reset();
    if (m_listening && m_application) {
        m_application->remove_listener(event_view_set, this);
        m_application->remove_listener(event_auto_export, this);
    }
    // Clearing the flag keeps the destructor from removing the listeners a second time.
    m_listening = false;
    if (m_toolbar)
        m_toolbar->destroy_window();
    if (m_history_bar)
        m_history_bar->destroy_window();
}

void oviewer_page_wnd::on_size(int, double, double)
{
    layout_children();
}

viewer_page_parts oviewer_page_wnd::counted_parts() const
{
    // A part counts only when its window exists and its flag is set; sizes and positions are
    // copied whatever the visibility.
    viewer_page_parts parts;
    parts.toolbar = m_toolbar && m_toolbar_visible;
    parts.history_bar = m_history_bar && m_history_bar_visible;
    parts.info_box = m_info_box && m_info_box_visible;
    parts.toolbar_height = m_toolbar_height;
    parts.history_bar_width = m_history_bar_width;
    parts.history_bar_position = m_history_bar_position;
    parts.info_box_width = m_info_box_width;
    parts.info_box_position = m_info_box_position;
    return parts;
}

void oviewer_page_wnd::layout_children()
{
    wnd_rect client;
    get_client_rect(client);
    const viewer_page_parts parts = counted_parts();
    // Parts that do not count are not moved; the view layout always gets placed.views.
    const viewer_page_placement placed = place_viewer_page_parts(parts, client.width, client.height);
    if (parts.toolbar)
        place(m_toolbar, placed.toolbar);
    if (parts.history_bar)
        place(m_history_bar, placed.history_bar);
    if (parts.info_box)
        place(m_info_box, placed.info_box);
    if (m_view_layout)
        m_view_layout->set_rect(placed.views);
}

void oviewer_page_wnd::show_toolbar(int show, int relayout)
{
    // The flag and the window change only on a new value; show_toolbar(1, 1) on a shown toolbar
    // only lays out again.
    if (show != m_toolbar_visible) {
        m_toolbar_visible = show;
        if (m_toolbar)
            m_toolbar->show(show != 0, false);
    }
    if (relayout)
        layout_children();
}

void oviewer_page_wnd::show_info_box(int show, int relayout)
{
    if (show != m_info_box_visible) {
        m_info_box_visible = show;
        if (m_info_box)
            m_info_box->show(show != 0, false);
        // Column button texts are updated only on an actual change of visibility.
        update_column_buttons();
    }
    if (relayout)
        layout_children();
}

void oviewer_page_wnd::show_history_bar(int show, int relayout)
{
    if (show != m_history_bar_visible) {
        m_history_bar_visible = show;
        if (m_history_bar)
            m_history_bar->show(show != 0, false);
        update_column_buttons();
    }
    if (relayout)
        layout_children();
}

void oviewer_page_wnd::update_column_buttons()
{
    const auto p = m_page.lock();
    if (!p)
        return;
    // The left column button reads "<" while the history bar is shown and ">" when it is hidden;
    // the right column's arrows are the other way round.
    if (const auto left = std::dynamic_pointer_cast<oviewer_page_type_left_wnd>(p->get_second_window()))
        left->set_item_text(oviewer_page_type_left_wnd::button_item, m_history_bar_visible ? L"<" : L">");
    if (const auto right = std::dynamic_pointer_cast<oviewer_page_type_right_wnd>(p->get_third_window()))
        right->set_item_text(oviewer_page_type_right_wnd::button_item, m_info_box_visible ? L">" : L"<");
}

void oviewer_page_wnd::activate_current_container(int refresh)
{
    // With refresh set, the active container gets its own position again, with 1 as the second
    // argument; with refresh 0, or with no active view or container, nothing happens.
    const auto view = active_view_of(m_view_layout);
    const auto container = view ? view->get_active_container() : nullptr;
    if (container && refresh)
        container->set_position(container->get_position(), 1);
}

double oviewer_page_wnd::splitter_top() const
{
    // A toolbar height of 87.5, for example, gives a splitter top of 87.
    return m_toolbar_visible ? std::trunc(m_toolbar_height) : 0.0;
}

bool oviewer_page_wnd::on_splitter(int x, int y) const
{
    // An absent or hidden info box has no splitter to hit.
    if (!m_info_box || !m_info_box_visible)
        return false;
    wnd_rect client;
    get_client_rect(client);
    return on_viewer_page_splitter(client.width, m_info_box_width, splitter_top(), x, y);
}

void oviewer_page_wnd::finish_splitter_drag(int press_x, int release_x)
{
    if (!m_info_box || !m_info_box_visible)
        return;
    wnd_rect client;
    get_client_rect(client);
    // The horizontal distance of the drag, together with the client width and the history bar
    // width, goes to dragged_info_box_width; its result replaces the width.
    m_info_box_width =
        dragged_info_box_width(m_info_box_width, release_x - press_x, client.width, m_history_bar_width);
    layout_children();
}

int oviewer_page_wnd::on_application_event(std::shared_ptr<application>& /*app*/, int event_id, void* data,
                                           std::intptr_t a, std::intptr_t b)
{
    // data is the window registered in on_init; a null one is ignored.
    auto* self = static_cast<oviewer_page_wnd*>(data);
    if (!self)
        return 0;
    if (event_id == event_view_set) {
        // The toolbar follows the active node's view type once the toolbar
        // exists; without one there is nothing to follow.
        const auto* layout = reinterpret_cast<const graphics::view_layout*>(a);
        // a carries the layout pointer and b the node pointer as integers; events from another
        // layout, or events that arrive before the toolbar exists, are ignored.
        if (!layout || layout != self->m_view_layout.get() || !self->m_toolbar)
            return 0;
        std::shared_ptr<graphics::view_layout_node> active;
        self->m_view_layout->get_active_node(active);
        // Only a change on the currently active node moves the toolbar to another view type.
        if (!active || active.get() != reinterpret_cast<const graphics::view_layout_node*>(b))
            return 0;
        std::shared_ptr<graphics::view_layout_node_wnd> cell;
        active->get_window(cell);
        if (!cell)
            return 0;
        self->m_toolbar->set_view_type(graphics::view_type_of(cell));
    }
    return 0;
}

const oviewer_page_wnd::widget_window_list* oviewer_page_wnd::get_main_toolbar_windows() const
{
    const auto group = m_toolbar ? m_toolbar->get_main_group() : nullptr;
    return group ? &group->get_windows() : nullptr;
}

const oviewer_page_wnd::widget_window_list* oviewer_page_wnd::get_view_type_toolbar_windows(
    const std::wstring& name) const
{
    const auto group = m_toolbar ? m_toolbar->find_group(name) : nullptr;
    return group ? &group->get_windows() : nullptr;
}

} // namespace vemi
