/*
 * Keeps the buttons of the tools and annotation widgets in step with the graphic manager's support
 * sets. on_init registers on_support_set_event for events 2750 and 2751, adds the special button,
 * then adds the buttons of every existing set through the subclass's add_set_buttons. The static
 * handler maps the raw set pointer of an event back to its shared owner and adds or removes that
 * set's buttons. sync_support_set chooses the shown buttons from the active container. on_destroy
 * and the destructor drop the listeners.
 */
#include "viewer/page/oviewer_widget_list.h"

#include "core/application.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/graphic_manager.h"
#include "viewer/page/viewer_page_menus.h"
#include "viewer/page/viewer_page_type_toolbar_wnd.h"

namespace vemi {

namespace {

constexpr int event_set_registered = 2750;
constexpr int event_set_unregistered = 2751;

} // namespace

oviewer_page_type_toolbar_widget_list_wnd::~oviewer_page_type_toolbar_widget_list_wnd()
{
    remove_listeners();
}

void oviewer_page_type_toolbar_widget_list_wnd::on_init()
{
    const auto& app = get_application();
    // m_listening keeps a second on_init from registering the handler twice.
    if (app && !m_listening) {
        app->add_listener(event_set_registered, this, &on_support_set_event);
        app->add_listener(event_set_unregistered, this, &on_support_set_event);
        m_listening = true;
    }
    // The special button is added before any set's buttons, so it comes first in the list.
    add_special_button();
    const auto graphics = app ? app->get_graphic_manager() : nullptr;
    if (!graphics)
        return;
    for (const auto& set : graphics->get_container_support_sets())
        if (set)
            add_set_buttons(set, 1);
}

void oviewer_page_type_toolbar_widget_list_wnd::remove_listeners()
{
    if (m_listening && get_application()) {
        get_application()->remove_listener(event_set_registered, this);
        get_application()->remove_listener(event_set_unregistered, this);
    }
    m_listening = false;
}

void oviewer_page_type_toolbar_widget_list_wnd::on_destroy()
{
    remove_listeners();
    m_buttons.clear();
}

int oviewer_page_type_toolbar_widget_list_wnd::on_support_set_event(std::shared_ptr<application>& app, int id,
                                                                    void* data, std::intptr_t a, std::intptr_t)
{
    // data is the this pointer given to add_listener, and a carries the set.
    auto* self = static_cast<oviewer_page_type_toolbar_widget_list_wnd*>(data);
    auto* raw = reinterpret_cast<graphics::container_support_set*>(a);
    if (!app || !self || !raw || (id != event_set_registered && id != event_set_unregistered))
        return 0;
    // The argument is the set itself; its shared owner is the manager's entry.
    set_ptr set;
    // A set being registered is found among the manager's sets.
    if (const auto graphics = app->get_graphic_manager())
        for (const auto& s : graphics->get_container_support_sets())
            if (s.get() == raw)
                set = s;
    // A set being unregistered may already be gone from the manager, but the records' weak
    // pointers still reach it while it lives. If neither search finds it, the event changes
    // nothing.
    if (!set)
        for (const auto& r : self->m_buttons.records())
            if (const auto s = r->set.lock(); s.get() == raw)
                set = s;
    if (set)
        self->add_set_buttons(set, id == event_set_registered ? 1 : 0);
    return 0;
}

std::shared_ptr<oviewer_page_type> oviewer_page_type_toolbar_widget_list_wnd::find_page_type() const
{
    return get_viewer_menu_context(get_context()).page_type;
}

bool oviewer_page_type_toolbar_widget_list_wnd::sync_support_set()
{
    set_ptr set;
    // Without an active container the set stays empty, so no set's buttons are shown.
    if (const auto c = get_active_container())
        c->get_support_set(set);
    return m_buttons.sync(set);
}

void oviewer_page_type_toolbar_widget_list_wnd::sync_and_relayout()
{
    if (!sync_support_set())
        return;
    // When the parent is not the viewer toolbar, no relayout happens.
    if (const auto toolbar = std::dynamic_pointer_cast<viewer_page_type_toolbar_wnd>(get_parent()))
        toolbar->layout_main_row();
}

} // namespace vemi
