#pragma once

#include "core/pages/page.h"

#include <memory>

namespace vemi {

// The page type "DATABASE": its window factory makes the database page
// window.  The view types and the left column come with the rest of the
// database page.  GUI thread only.
class database_page_type : public page_type
{
public:
    explicit database_page_type(std::shared_ptr<application> app);
    ~database_page_type() override;

    void create_main_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>& p,
                            const std::shared_ptr<page_host>& host) override;
    // The left column.
    void create_second_window(std::shared_ptr<page_window>& out, const std::shared_ptr<page>& p,
                              const std::shared_ptr<page_window>& area) override;
};

// The identifier of the studies/series/icons view type the page registers.
inline constexpr const wchar_t* studies_series_icons_view_type_id = L"OSDBTYPE_STUDIES_SERIES_ICONS";

// Registers a new "DATABASE" page type with the application's page-type
// manager and, once it is accepted, the studies/series/icons view type with
// the database view-type manager; answers the page type (empty without a
// manager or when one is registered, and then no view type is added).
std::shared_ptr<page_type> register_database_page_type(const std::shared_ptr<application>& app);
// Removes the studies/series/icons view type, then the "DATABASE" page
// type; each step is skipped when its manager or entry is missing.
void unregister_database_page_type(const std::shared_ptr<application>& app);

} // namespace vemi
