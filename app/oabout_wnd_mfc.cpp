#include "app/oabout_wnd_mfc.h"

#include "app/dial_about.h"
#include "core/pages/monitor_config.h"
#include "core/pages/page_window.h"

#include <cstdint>

namespace vemi {

int oabout_wnd_mfc::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    dial_about dialog(get_application());
    if (parent)
        return run_modal_in(parent, dialog, resource_module(nullptr), template_id);
    // Without a parent: the font size of the database page's window, when
    // that page is open.
    if (const auto page = std::dynamic_pointer_cast<base_wnd>(find_database_page(get_application())))
        return run_modal(nullptr, dialog, resource_module(nullptr), template_id, L"",
                         std::uint16_t(page->get_font_size()), 1.0);
    return run_modal_in(nullptr, dialog, resource_module(nullptr), template_id);
}

std::shared_ptr<oabout_wnd> create_about_window(std::shared_ptr<application> app)
{
    return std::make_shared<oabout_wnd_mfc>(std::move(app));
}

} // namespace vemi
