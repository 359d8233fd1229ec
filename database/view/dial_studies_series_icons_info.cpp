/*
 * Makes the icons pane. On init it creates the toolbar and the icon list as its children, then
 * stacks them: the toolbar is a strip of scaled height across the top and the list fills the rest.
 * The stacking is redone on each resize.
 */
#include "database/view/dial_studies_series_icons_info.h"

#include "database/view/dial_studies_series_icons_info_icons.h"
#include "database/view/dial_studies_series_icons_info_toolbar.h"
#include "platform/message.h"

namespace vemi {

using namespace platform;

dial_studies_series_icons_info::dial_studies_series_icons_info(ostudies_series_icons_view_type_wnd_mfc& host)
    : dial_studies_series_icons_pane(host, template_id)
{
}

dial_studies_series_icons_info::~dial_studies_series_icons_info()
{
    m_toolbar.reset();
    m_icons.reset();
}

bool dial_studies_series_icons_info::on_init_dialog()
{
    // The base dialog init runs first, so handle() and scale() are ready when the children are
    // made.
    const bool result = gui_dialog::on_init_dialog();
    m_toolbar = std::make_unique<dial_studies_series_icons_info_toolbar>(m_host);
    m_toolbar->create_pane(handle(), scale(), 0);
    m_icons = std::make_unique<dial_studies_series_icons_info_icons>(m_host);
    m_icons->create_icons(handle(), scale());
    place();
    return result;
}

void dial_studies_series_icons_info::apply_theme()
{
    if (m_toolbar)
        m_toolbar->apply_theme();
    if (m_icons)
        m_icons->apply_theme();
}

// Example: scale 1.5 and toolbar_height 19 give a strip of int(28.5) = 28 pixels. Without a
// toolbar window nothing is placed, not even the icons.
void dial_studies_series_icons_info::place()
{
    if (!m_toolbar || !m_toolbar->is_window())
        return;
    const rect r = client_rect();
    const int h = static_cast<int>(scale() * toolbar_height);
    m_toolbar->set_position(0, 0, r.width(), h, swp_no_zorder);
    if (m_icons && m_icons->is_window())
        m_icons->set_position(0, h, r.width(), r.height() - h, swp_no_zorder);
}

lresult dial_studies_series_icons_info::on_message(message& msg)
{
    if (msg.number == wm::size)
        place();
    else if (msg.number == wm::erase_background)
        return 1;
    return dial_studies_series_icons_pane::on_message(msg);
}

} // namespace vemi
