/*
 * Defines the "DATABASE" page type and its registration with the application. The type makes the
 * page's main window and its left column, and links the two to each other when the page's main
 * window is an odatabase_page_type_wnd. Registration adds the type, installs the area maker and
 * adds the studies/series/icons view type. Unregistration removes the view type first, then the
 * page type.
 */
#include "database/page/database_page_type.h"

#include "core/application.h"
#include "core/managers/base_manager.h"
#include "core/text/localisation_table.h"
#include "database/page/odatabase_page_type_area_wnd.h"
#include "database/view/database_view_type_manager.h"
#include "database/view/ostudies_series_icons_view_type.h"
#include "database/page/odatabase_page_type_left_wnd.h"
#include "database/page/odatabase_page_type_wnd_mfc.h"

namespace vemi {

database_page_type::database_page_type(std::shared_ptr<application> app)
    : page_type(std::move(app), L"DATABASE", L"Database", 1, 1)
{
}

database_page_type::~database_page_type() = default;

void database_page_type::create_main_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>& /*p*/,
                                            const std::shared_ptr<page_host>& /*host*/)
{
    // The window holds the type only weakly. shared_from_this needs the type to be owned by a
    // shared_ptr here, as register_database_page_type arranges.
    out = std::make_shared<odatabase_page_type_wnd_mfc>(get_application(),
                                                        std::weak_ptr<page_type>(shared_from_this()));
}

void database_page_type::create_second_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>& p,
                                              const std::shared_ptr<page_window>& /*area*/)
{
    auto column = std::make_shared<odatabase_page_type_left_wnd_mfc>(get_application());
    // The column and the page window know each other: the button follows
    // the page's items.
    if (const auto window = std::dynamic_pointer_cast<odatabase_page_type_wnd>(p ? p->get_main_window() : nullptr)) {
        window->set_left_column(column);
        column->set_page_window(window);
    }
    out = std::move(column);
}

std::shared_ptr<page_type> register_database_page_type(const std::shared_ptr<application>& app)
{
    const auto manager = app ? app->get_page_type_manager() : nullptr;
    if (!manager)
        return nullptr;
    auto type = std::make_shared<database_page_type>(app);
    // A refused registration returns empty before the area maker or the view type are touched.
    if (!manager->set(type, 1))
        return nullptr;
    // The page's areas are made by the source bar through this maker.
    area_maker() = &create_database_area_node;
    // Without a view-type manager the page type is still answered; only the view type is skipped.
    const auto view_types = app->get_database_view_type_manager();
    if (!view_types)
        return type;
    const std::wstring title = app->get_localisation_table()["DB_VT_STUDY_SERIES_ICON_TITLE"];
    // A maker that answers empty leaves the view registry unchanged.
    if (auto view = create_studies_series_icons_view_type(app, studies_series_icons_view_type_id, title))
        view_types->set(view, 1);
    return type;
}

void unregister_database_page_type(const std::shared_ptr<application>& app)
{
    if (!app)
        return;
    // The view type goes before the page type, the reverse of registration.
    if (const auto view_types = app->get_database_view_type_manager())
        if (const auto view = view_types->find_by_id(studies_series_icons_view_type_id))
            view_types->set(view, 0);
    const auto manager = app->get_page_type_manager();
    if (!manager)
        return;
    if (const auto type = manager->find_by_id(L"DATABASE"))
        manager->set(type, 0);
}

} // namespace vemi
