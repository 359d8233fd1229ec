/*
 * Runs the dialog of the page-type toolbar. The menu button control is subclassed at data
 * exchange, gets its picture at init, and is moved flush right on every resize. A background erase
 * draws two black separator lines over the base class's background. A click on the button is
 * forwarded to the logic window when that window is a toolbar window.
 */
#include "viewer/page/dial_viewer_page_type_toolbar.h"

#include "gui/bitmap_makers.h"
#include "gui/wnd.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/message.h"
#include "viewer/page/viewer_page_type_toolbar_wnd.h"

namespace vemi {

namespace {

constexpr int menu_button_image = 1326;

} // namespace

dial_viewer_page_type_toolbar::dial_viewer_page_type_toolbar()
    : gui_dialog(viewer_page_type_toolbar_wnd::template_id)
{
}

dial_viewer_page_type_toolbar::~dial_viewer_page_type_toolbar() = default;

void dial_viewer_page_type_toolbar::do_data_exchange()
{
    // The control is subclassed only when the template holds the item; otherwise `m_menu_button`
    // has no window, and `place_menu_button` returns without doing anything.
    if (const platform::window_handle h = item(viewer_page_type_toolbar_wnd::menu_button_id))
        m_menu_button.subclass(h);
}

bool dial_viewer_page_type_toolbar::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // If the picture fails to load, `icons[0]` keeps what it had and initialisation still
    // succeeds.
    if (auto picture = load_bitmap_from_resource(menu_button_image, "PNG"))
        m_menu_button.icons[0] = picture;
    return true;
}

void dial_viewer_page_type_toolbar::place_menu_button()
{
    if (!m_menu_button.is_window())
        return;
    const platform::rect client = client_rect();
    // Example: a 300×40 client with `button_width` 20 puts the button at x 280, y 0, sized 20×40.
    m_menu_button.set_position(client.width() - button_width, 0, button_width, client.height(),
                               platform::swp_no_zorder | platform::swp_no_activate);
}

platform::lresult dial_viewer_page_type_toolbar::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::erase_background: {
        // The base class erases first, so the lines land on top of its background.
        const platform::lresult r = gui_dialog::on_message(msg);
        if (msg.paint_dc) {
            const wnd* w = get_logic_window();
            const double s = w ? w->get_scale() : 1.0;
            const platform::rect client = client_rect();
            // The row line scales with the window: at scale 1.5 it is one pixel high at y 51.
            const int line_y = int(34 * s);
            msg.paint_dc->fill_solid_rect({0, line_y, client.width(), line_y + 1}, platform::rgb(0, 0, 0));
            // The second line is one pixel left of the button; with client width 300 and
            // `button_width` 20 it is at x 279.
            const int line_x = client.width() - button_width - 1;
            msg.paint_dc->fill_solid_rect({line_x, 0, line_x + 1, client.height()}, platform::rgb(0, 0, 0));
        }
        // The erase is reported as handled even when the base class returned 0.
        return r ? r : 1;
    }
    case wm::size: {
        const platform::lresult r = gui_dialog::on_message(msg);
        place_menu_button();
        // The whole client area is invalidated because both lines move with the size.
        invalidate(true);
        return r;
    }
    case wm::command: {
        const int id = platform::command_id(msg);
        // Commands 1 and 2 are swallowed here and never reach the base class.
        if (id == 1 || id == 2)
            return 0;
        if (id == viewer_page_type_toolbar_wnd::menu_button_id &&
            platform::command_code(msg) == platform::bn::clicked) {
            // The click is consumed even when the logic window is not a
            // `viewer_page_type_toolbar_wnd`.
            if (auto* toolbar = dynamic_cast<viewer_page_type_toolbar_wnd*>(get_logic_window()))
                toolbar->on_menu_button();
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
