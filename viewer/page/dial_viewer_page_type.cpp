/*
 * Ties the viewer page dialog to its page window. The splitter base class asks through these
 * overrides whether a point is on the splitter, where its top is and which application to use. It
 * hands the finished drag back to the window.
 */
#include "viewer/page/dial_viewer_page_type.h"

#include "viewer/page/oviewer_page_wnd.h"

namespace vemi {

dial_viewer_page_type::dial_viewer_page_type(oviewer_page_wnd& window)
    : splitter_dialog(template_id, true), m_window(window)
{
}

dial_viewer_page_type::~dial_viewer_page_type() = default;

bool dial_viewer_page_type::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    set_background_color(platform::rgb(0, 0, 0), false);
    return true;
}

bool dial_viewer_page_type::on_splitter(int x, int y) const
{
    return m_window.on_splitter(x, y);
}

int dial_viewer_page_type::splitter_top() const
{
    // The window's top is narrowed to int for the splitter base.
    return int(m_window.splitter_top());
}

void dial_viewer_page_type::finish_splitter_drag(int press_x, int release_x)
{
    // Both x positions are passed on unchanged, and the window decides what the move means.
    m_window.finish_splitter_drag(press_x, release_x);
}

std::shared_ptr<application> dial_viewer_page_type::splitter_application() const
{
    return m_window.get_application();
}

} // namespace vemi
