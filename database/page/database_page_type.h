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

// Registers a new "DATABASE" page type with the application's page-type
// manager; answers it (empty without a manager or when one is registered).
std::shared_ptr<page_type> register_database_page_type(const std::shared_ptr<application>& app);
// Unregisters the registered "DATABASE" page type.
void unregister_database_page_type(const std::shared_ptr<application>& app);

} // namespace vemi
