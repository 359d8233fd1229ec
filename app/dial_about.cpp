/*
 * The About dialog binds its five controls to their wrappers by dialog item id, themes them when
 * it opens and paints the logo over the erased background. The logic window's item numbers are
 * routed to those wrappers for reading and setting texts. Enter, cancel and the visit button act
 * through the logic window when there is one: the run ends through its end_modal, or through
 * end_dialog when there is none. The logo is loaded once at init and stays null when the resource
 * gives an empty bitmap.
 */
#include "app/dial_about.h"

#include "app/oabout_wnd.h"
#include "core/application.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_dialog.h"
#include "platform/bitmap.h"
#include "platform/control.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/graphics.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <utility>

namespace vemi {

dial_about::dial_about(std::shared_ptr<application> app)
    : gui_dialog(template_id), m_application(std::move(app))
{
}

dial_about::~dial_about() = default;

void dial_about::do_data_exchange()
{
    // Each wrapper subclasses the dialog item of its id; an id the template lacks leaves that
    // wrapper without a window, which the later is_window checks then skip.
    const std::pair<platform::window*, int> bindings[] = {{&m_first_text, first_text_id},
                                                          {&m_second_text, second_text_id},
                                                          {&m_notice, notice_id},
                                                          {&m_visit, visit_id},
                                                          {&m_close, close_id}};
    for (const auto& [control, id] : bindings)
        if (const platform::window_handle h = item(id))
            control->subclass(h);
}

bool dial_about::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // The application's theme on the dialog, its texts and buttons.
    gui_theme* theme = m_application ? m_application->get_current_theme() : nullptr;
    // No application, or no current theme, leaves the dialog with a null theme, which the texts
    // and buttons then take from get_theme.
    set_theme(theme ? theme->general_100 : nullptr);
    for (gui_static* text : {&m_first_text, &m_second_text, &m_notice})
        if (text->is_window()) {
            text->set_theme(get_theme());
            text->set_highlight(text->get_highlight());
        }
    // A bitmap of width 0 is treated as a missing resource: m_logo stays null and the background
    // erase draws no logo.
    platform::bitmap logo = platform::resources::load_bitmap("PNG", logo_id);
    if (logo.width() > 0)
        m_logo = std::make_unique<platform::bitmap>(std::move(logo));
    // The icon is sent only when the application yields one; the call is made again to get the
    // value that is sent.
    if (m_application && m_application->load_application_icon())
        platform::send_message(handle(), platform::wm::set_icon, 1, m_application->load_application_icon());
    // The buttons take the dialog's theme and a border of 1 before rebuilding their skin, so the
    // skin is built from both.
    for (gui_button* button : {&m_visit, &m_close}) {
        button->set_theme(get_theme());
        button->set_border(1);
        button->rebuild_skin();
    }
    if (m_close.is_window())
        m_close.set_focus();
    return false;
}

// Maps an oabout_wnd item number to its wrapper; any other number gives null, which makes
// set_item_text do nothing and get_item_text return an empty text.
platform::window* dial_about::control(int number)
{
    switch (number) {
    case oabout_wnd::first_text:
        return &m_first_text;
    case oabout_wnd::second_text:
        return &m_second_text;
    case oabout_wnd::notice:
        return &m_notice;
    case oabout_wnd::visit_button:
        return &m_visit;
    case oabout_wnd::close_button:
        return &m_close;
    default:
        return nullptr;
    }
}

void dial_about::set_item_text(int number, const std::wstring& text)
{
    platform::window* c = control(number);
    if (!c || !c->is_window())
        return;
    if (auto* label = dynamic_cast<gui_static*>(c))
        label->set_text(text); // repaints the background under it
    else
        c->set_text(text);
}

std::wstring dial_about::get_item_text(int number)
{
    platform::window* c = control(number);
    return c ? c->get_text() : std::wstring();
}

void dial_about::finish(int result)
{
    // With a logic window the modal run is ended there; for example, on_cancel ends it with
    // id_cancel.
    if (wnd* logic = get_logic_window())
        logic->end_modal(result);
    else
        end_dialog(result);
}

void dial_about::on_ok()
{
    // Enter presses the focused button; anywhere else it closes.
    if (m_visit.is_window() && platform::get_focus() == m_visit.handle()) {
        // Without an oabout_wnd as the logic window, Enter on the visit button does nothing and
        // the dialog stays open.
        if (auto* about = dynamic_cast<oabout_wnd*>(get_logic_window()))
            about->visit();
        return;
    }
    finish(platform::id_ok);
}

void dial_about::on_cancel()
{
    finish(platform::id_cancel);
}

platform::lresult dial_about::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::erase_background: {
        // The base erases first, so the logo lands on top of the theme's background rather than
        // under it.
        const platform::lresult r = gui_dialog::on_message(msg);
        if (msg.paint_dc && m_logo) {
            platform::graphics g(*msg.paint_dc);
            // An identity transform puts the logo at (15, 20) in dialog coordinates, and
            // nearest-neighbour sampling at its own size copies its pixels as they are.
            g.reset_transform();
            g.set_compositing_mode(platform::compositing_mode::source_over);
            g.set_smoothing_mode(platform::smoothing_mode::high_speed);
            g.set_interpolation_mode(platform::interpolation_mode::nearest_neighbor);
            g.draw_image(*m_logo, float(logo_x), float(logo_y));
        }
        return r;
    }
    case wm::command:
        // Only the click notification of the visit button is taken here; every other command, the
        // visit button's other codes included, goes to the base.
        if (platform::command_id(msg) == visit_id && platform::command_code(msg) == platform::bn::clicked) {
            if (auto* about = dynamic_cast<oabout_wnd*>(get_logic_window()))
                about->visit();
            return 0;
        }
        return gui_dialog::on_message(msg);
    default:
        return gui_dialog::on_message(msg);
    }
}

} // namespace vemi
