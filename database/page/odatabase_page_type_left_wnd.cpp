/*
 * Defines the database page's left column and its host: update_button shows the button only while
 * the page window set by set_page_window still exists and has at least one left-column item, and
 * the host creates the dialog from its template and gives it the current theme.
 */
#include "database/page/odatabase_page_type_left_wnd.h"

#include "core/application.h"
#include "database/page/database_page_stand_in.h"
#include "database/page/dial_database_page_type_left.h"
#include "database/page/odatabase_page_type_wnd.h"
#include "gui/gui_theme.h"

namespace vemi {

odatabase_page_type_left_wnd::~odatabase_page_type_left_wnd() = default;
odatabase_page_type_left_wnd_mfc::~odatabase_page_type_left_wnd_mfc() = default;

void odatabase_page_type_left_wnd::on_init()
{
    update_button();
}

void odatabase_page_type_left_wnd::set_page_window(const std::shared_ptr<odatabase_page_type_wnd>& page)
{
    m_page = page;
    update_button();
}

void odatabase_page_type_left_wnd::update_button()
{
    // Before the dialog exists there is nothing to update; on_init calls this again once it does.
    auto* d = dynamic_cast<dial_database_page_type_left*>(get_dialog());
    if (!d)
        return;
    const auto page = m_page.lock();
    // A page window that has already gone counts as having no items, so the button is hidden.
    d->show_button(page && page->get_left_column_item_count() > 0);
}

int odatabase_page_type_left_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int /*flag*/,
                                                      int show)
{
    // The page parent is turned into its host window, and any nonzero show value means shown.
    return create_window(page_parent_window(parent), show != 0);
}

int odatabase_page_type_left_wnd_mfc::create_window(const std::shared_ptr<base_wnd>& parent, bool show)
{
    auto dialog = std::make_unique<dial_database_page_type_left>(*this);
    // A raw pointer is kept because the unique_ptr is moved into create_in and the theme is
    // applied after creation.
    gui_dialog* made = dialog.get();
    if (!create_in(parent, std::move(dialog), 0, show, resource_module(nullptr),
                   dial_database_page_type_left::template_id))
        return 0;
    const auto& app = get_application();
    gui_theme* theme = app ? app->get_current_theme() : nullptr;
    // The theme is only applied when a current theme exists and has its general_100 entry; a
    // failed creation returns 0 before this step.
    if (theme && theme->general_100)
        made->set_theme(theme->general_100);
    return 1;
}

} // namespace vemi
