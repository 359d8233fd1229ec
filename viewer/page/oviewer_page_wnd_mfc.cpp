/*
 * Binds the viewer page window to its dial_viewer_page_type dialog and adds a hook on application
 * event 70. The hook is added after the base on_init and removed after the base on_destroy, or in
 * the destructor when on_destroy has not run. The hook watches left-button presses aimed at the
 * info box or its child windows. When such a press lies just right of the info box's left edge,
 * the hook passes it to the page dialog's press.
 */
#include "viewer/page/oviewer_page_wnd_mfc.h"

#include "core/application.h"
#include "gui/mfc_dialog.h"
#include "platform/message.h"
#include "platform/window.h"
#include "viewer/page/dial_viewer_page_type.h"

namespace vemi {

oviewer_page_wnd_mfc::~oviewer_page_wnd_mfc()
{
    if (m_listening_70 && m_application)
        m_application->remove_listener(70, this);
}

int oviewer_page_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int /*flag*/, int show)
{
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<dial_viewer_page_type>(*this), 0,
                     show != 0, resource_module(nullptr), dial_viewer_page_type::template_id);
}

dial_viewer_page_type* oviewer_page_wnd_mfc::page_dialog() const
{
    return dynamic_cast<dial_viewer_page_type*>(get_dialog());
}

void oviewer_page_wnd_mfc::on_init()
{
    oviewer_page_wnd::on_init();
    if (m_application) {
        m_application->add_listener(70, this, &oviewer_page_wnd_mfc::on_pre_translate_message);
        m_listening_70 = true;
    }
}

void oviewer_page_wnd_mfc::on_destroy()
{
    oviewer_page_wnd::on_destroy();
    if (m_listening_70 && m_application)
        m_application->remove_listener(70, this);
    m_listening_70 = false;
}

int oviewer_page_wnd_mfc::on_pre_translate_message(std::shared_ptr<application>& /*app*/, int /*event_id*/,
                                                   void* data, std::intptr_t a, std::intptr_t /*b*/)
{
    auto* self = static_cast<oviewer_page_wnd_mfc*>(data);
    const auto* msg = reinterpret_cast<const platform::message*>(a);
    // Only a left-button press with no mouse capture is considered; the capture is checked again
    // after the geometry test.
    if (!self || !msg || msg->number != platform::wm::left_button_down || platform::get_capture())
        return 0;
    dial_viewer_page_type* page = self->page_dialog();
    const auto box = self->get_info_box();
    mfc_dialog* box_dialog = box ? box->get_dialog() : nullptr;
    if (!page || !box_dialog || !msg->target)
        return 0;
    const platform::window_handle box_handle = box_dialog->handle();
    // Presses outside the info box window and its descendants are left alone.
    if (msg->target != box_handle && !platform::is_child(box_handle, msg->target))
        return 0;
    platform::window* target = platform::window_from_handle(msg->target);
    if (!target)
        return 0;
    // The position is converted from the target's client coordinates through screen coordinates to
    // the page dialog's client coordinates.
    const platform::point at = page->screen_to_client(target->client_to_screen(msg->position));
    const double edge = page->client_rect().width() - self->get_info_box_width();
    // Both ends of the strip are open; with a client width of 1000 and an info box width of 250,
    // the edge is 750 and only x strictly between 750 and 755 counts.
    if (!(edge < at.x && at.x < edge + 5) || platform::get_capture())
        return 0;
    page->press(at.x, at.y);
    // 2 is returned only when the press has been passed on; every other path returns 0.
    return 2;
}

} // namespace vemi
