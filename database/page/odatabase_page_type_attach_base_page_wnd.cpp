/*
 * Gives the attach-wizard pages their shared wizard actions. Each call first locks the weak wizard
 * reference and does nothing once the wizard is gone, so Next and the Back/Next enabling work only
 * while the wizard lives.
 */
#include "database/page/odatabase_page_type_attach_base_page_wnd.h"

#include "database/page/odatabase_page_type_attach_main_wnd.h"

namespace vemi {

odatabase_page_type_attach_base_page_wnd::odatabase_page_type_attach_base_page_wnd(
    std::shared_ptr<application> app, const std::shared_ptr<odatabase_page_type_attach_main_wnd>& wizard)
    : wnd(std::move(app)), m_wizard(wizard)
{
}

odatabase_page_type_attach_base_page_wnd::~odatabase_page_type_attach_base_page_wnd() = default;

void odatabase_page_type_attach_base_page_wnd::update_buttons()
{
    set_wizard_buttons(true, true);
}

void odatabase_page_type_attach_base_page_wnd::next()
{
    if (const auto w = wizard())
        w->go_next();
}

void odatabase_page_type_attach_base_page_wnd::set_wizard_buttons(bool back, bool next)
{
    if (const auto w = wizard()) {
        // Next is set before Back; both item ids are the wizard's own constants, not this page's
        // items.
        w->enable_item(odatabase_page_type_attach_main_wnd::next_button, next);
        w->enable_item(odatabase_page_type_attach_main_wnd::back_button, back);
    }
}

} // namespace vemi
