/*
 * Hosts the database page logic on its dialog and watches every message before translation for a
 * left-button press in the splitter band. on_init registers the static listener after the base
 * set-up, and on_destroy removes it before the base tear-down, so it is registered only while the
 * window lives. A press aimed at the source bar's dialog or one of its children is moved into page
 * client pixels, tested against the band and handed to the page dialog's press.
 */
#include "database/page/odatabase_page_type_wnd_mfc.h"

#include "core/application.h"
#include "database/page/database_page_stand_in.h"
#include "database/page/dial_database_page_type.h"
#include "database/page/odatabase_page_type_source_bar_wnd.h"
#include "gui/mfc_dialog.h"
#include "platform/message.h"
#include "platform/window.h"

namespace vemi {

odatabase_page_type_wnd_mfc::~odatabase_page_type_wnd_mfc() = default;

int odatabase_page_type_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int /*flag*/,
                                                 int show)
{
    // The flag is ignored, and any nonzero show becomes true.
    return create_window(page_parent_window(parent), show != 0);
}

int odatabase_page_type_wnd_mfc::create_window(const std::shared_ptr<base_wnd>& parent, bool show)
{
    return create_in(parent, std::make_unique<dial_database_page_type>(*this), 0, show, resource_module(nullptr),
                     dial_database_page_type::template_id);
}

dial_database_page_type* odatabase_page_type_wnd_mfc::page_dialog() const
{
    return dynamic_cast<dial_database_page_type*>(get_dialog());
}

void odatabase_page_type_wnd_mfc::on_init()
{
    odatabase_page_type_wnd::on_init();
    if (const auto app = get_application())
        app->add_listener(70, this, &odatabase_page_type_wnd_mfc::on_pre_translate_message);
}

void odatabase_page_type_wnd_mfc::on_destroy()
{
    if (const auto app = get_application())
        app->remove_listener(70, this);
    odatabase_page_type_wnd::on_destroy();
}

int odatabase_page_type_wnd_mfc::on_pre_translate_message(std::shared_ptr<application>& /*app*/, int /*event_id*/,
                                                          void* data, std::intptr_t a, std::intptr_t /*b*/)
{
    // `data` is the window given at registration and `a` carries the message. Anything but a
    // left-button down while no window holds the capture answers 0.
    auto* self = static_cast<odatabase_page_type_wnd_mfc*>(data);
    const auto* msg = reinterpret_cast<const platform::message*>(a);
    if (!self || !msg || msg->number != platform::wm::left_button_down || platform::get_capture())
        return 0;
    dial_database_page_type* page = self->page_dialog();
    const auto& bar = self->get_source_bar();
    mfc_dialog* bar_dialog = bar ? bar->get_dialog() : nullptr;
    if (!page || !bar_dialog || !msg->target)
        return 0;
    const platform::window_handle bar_handle = bar_dialog->handle();
    if (msg->target != bar_handle && !platform::is_child(bar_handle, msg->target))
        return 0;
    platform::window* target = platform::window_from_handle(msg->target);
    if (!target)
        return 0;
    // The position is relative to the target's client area; going through screen coordinates makes
    // it relative to the page dialog, which is what in_splitter_band expects.
    const platform::point at = page->screen_to_client(target->client_to_screen(msg->position));
    if (!self->in_splitter_band(at.x, at.y))
        return 0;
    page->press(at.x, at.y);
    return 2;
}

} // namespace vemi
