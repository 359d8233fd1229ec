/*
 * Lays out and paints the area toolbar strip: a bold title on the left and a button placed by
 * layout_area_toolbar. It fills a dark background with a grey line along the bottom edge and gives
 * the title light text on a transparent background. Controls are subclassed in do_data_exchange
 * before on_init_dialog sets the bold font and positions them. Each resize repeats the layout and
 * repaints. A click on the button is passed to the owning toolbar window's on_button.
 */
#include "database/page/dial_database_page_type_area_toolbar.h"

#include "database/page/odatabase_page_type_area_toolbar_wnd.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/message.h"
#include "platform/pen.h"

namespace vemi {

dial_database_page_type_area_toolbar::dial_database_page_type_area_toolbar(
    odatabase_page_type_area_toolbar_wnd& window)
    : gui_dialog(template_id), m_window(window)
{
}

dial_database_page_type_area_toolbar::~dial_database_page_type_area_toolbar() = default;

void dial_database_page_type_area_toolbar::do_data_exchange()
{
    // Each control is subclassed only when the template has it, so later code checks is_window
    // before using either one.
    if (platform::window_handle h = item(title_id))
        m_title.subclass(h);
    if (platform::window_handle h = item(button_id))
        m_button.subclass(h);
}

bool dial_database_page_type_area_toolbar::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // The bold font is kept in a member because set_font receives only its address, so the font
    // must live as long as the dialog.
    m_bold = dialog_font();
    m_bold.weight = 700;
    if (m_title.is_window())
        m_title.send_message(platform::wm::set_font, platform::wparam(&m_bold), 0);
    // The layout runs after the font is set, but it uses the title's current window height and
    // does not measure text.
    place_controls();
    return true;
}

void dial_database_page_type_area_toolbar::place_controls()
{
    // The layout needs both controls and does nothing if either one is missing.
    if (!m_button.is_window() || !m_title.is_window())
        return;
    const platform::rect client = client_rect();
    const platform::rect b = m_button.window_rect();
    const platform::rect t = m_title.window_rect();
    const auto places = layout_area_toolbar(client.width(), b.width());
    // The button is centred vertically and keeps its size. For example, a 40-pixel client with a
    // 24-pixel button gives y = 8.
    m_button.set_position(places.button_x, (client.height() - b.height()) / 2, 0, 0,
                          platform::swp_no_size | platform::swp_no_zorder);
    // The title starts 5 pixels from the left. It keeps its height and takes the width that
    // layout_area_toolbar returns.
    m_title.set_position(5, (client.height() - t.height()) / 2, places.title_width, t.height(),
                         platform::swp_no_zorder);
}

platform::lresult dial_database_page_type_area_toolbar::on_message(platform::message& msg)
{
    using namespace platform;
    switch (msg.number) {
    case wm::erase_background:
        // Nothing is erased because paint fills the whole client area, which avoids drawing twice.
        return 1;
    case wm::paint:
        if (msg.paint_dc) {
            const rect r = client_rect();
            msg.paint_dc->fill_solid_rect(r, m_background.color);
            pen p;
            p.color = rgb(130, 130, 130);
            const pen old = msg.paint_dc->select_pen(p);
            // The separator runs along the last pixel row, from x 0 to width − 1.
            msg.paint_dc->move_to(0, r.height() - 1);
            msg.paint_dc->line_to(r.width() - 1, r.height() - 1);
            // The previous pen goes back into the device context once the line is drawn.
            msg.paint_dc->select_pen(old);
        }
        return 0;
    case wm::ctl_color_static:
        if (msg.w) {
            // For a static, wparam carries its device context. A transparent text background lets
            // the dark strip show behind the title.
            auto* d = reinterpret_cast<dc*>(msg.w);
            d->set_text_color(rgb(220, 220, 220));
            d->set_bk_mode(background_mode::transparent);
        }
        return lresult(&m_background);
    case wm::ctl_color_dialog:
        return lresult(&m_background);
    case wm::size:
        place_controls();
        // The whole client area is invalidated after a resize because the bottom line moves with
        // the height. The message then still goes on to the base dialog.
        invalidate(true);
        break;
    case wm::command:
        // Only a click on the button goes to the window. Any other command falls through to the
        // base dialog.
        if (command_id(msg) == button_id && command_code(msg) == bn::clicked) {
            m_window.on_button();
            return 0;
        }
        break;
    default:
        break;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
