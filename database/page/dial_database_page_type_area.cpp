/*
 * Paints the plain area dialog with its blue brush, but only while the owning area window reports
 * no current view type. When a view type is set, both erase and paint skip drawing. Erase and
 * paint are always answered here, so the base dialog never draws either. Dialog and static colour
 * requests get the same brush.
 */
#include "database/page/dial_database_page_type_area.h"

#include "database/page/odatabase_page_type_area_wnd.h"
#include "platform/dc.h"
#include "platform/message.h"

namespace vemi {

dial_database_page_type_area::dial_database_page_type_area(odatabase_page_type_area_wnd& window)
    : gui_dialog(template_id), m_window(window)
{
}

dial_database_page_type_area::~dial_database_page_type_area() = default;

platform::lresult dial_database_page_type_area::on_message(platform::message& msg)
{
    switch (msg.number) {
    case platform::wm::erase_background:
        // The view window covers the area: nothing to erase under it.
        if (m_window.get_current_view_type())
            return 1;
        // With no paint device context there is nothing to fill, yet the erase is still reported
        // as done so the base dialog does not erase.
        if (msg.paint_dc)
            msg.paint_dc->fill_solid_rect(client_rect(), m_background.color);
        return 1;
    case platform::wm::paint:
        if (!m_window.get_current_view_type() && msg.paint_dc)
            msg.paint_dc->fill_solid_rect(client_rect(), m_background.color);
        // Paint answers 0 whether or not it filled, so paint messages never reach
        // gui_dialog::on_message.
        return 0;
    case platform::wm::ctl_color_dialog:
    case platform::wm::ctl_color_static:
        // The result is the address of the member brush, so it stays valid only as long as this
        // dialog exists.
        return platform::lresult(&m_background);
    default:
        break;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
