/*
 * The database page dialog paints a dark background. It hands splitter hit tests, the splitter
 * top, the drag end and the application lookup to the page window it references, which must
 * outlive it.
 */
#include "database/page/dial_database_page_type.h"

#include "database/page/database_area.h"
#include "database/page/odatabase_page_type_wnd.h"
#include "platform/message.h"

namespace vemi {

dial_database_page_type::dial_database_page_type(odatabase_page_type_wnd& window)
    : splitter_dialog(template_id, false), m_window(window)
{
}

dial_database_page_type::~dial_database_page_type() = default;

bool dial_database_page_type::on_init_dialog()
{
    // The base initialisation runs before the colour is set.
    gui_dialog::on_init_dialog();
    set_background_color(platform::rgb(30, 30, 30), false);
    return true;
}

bool dial_database_page_type::on_splitter(int x, int y) const
{
    return m_window.in_splitter_band(x, y);
}

int dial_database_page_type::splitter_top() const
{
    // The page's layout top is truncated to whole pixels.
    return int(m_window.layout_top());
}

void dial_database_page_type::finish_splitter_drag(int press_x, int release_x)
{
    m_window.finish_splitter_drag(press_x, release_x);
}

std::shared_ptr<application> dial_database_page_type::splitter_application() const
{
    return m_window.get_application();
}

platform::lresult dial_database_page_type::on_message(platform::message& msg)
{
    // Answering 1 reports the background as erased, so nothing is painted under the current
    // source's area. Otherwise the splitter dialog handles the message.
    if (msg.number == platform::wm::erase_background && area_of(m_window.get_current_source()))
        return 1;
    return splitter_dialog::on_message(msg);
}

} // namespace vemi
