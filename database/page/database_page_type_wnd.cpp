/*
 * Implements the database_page_host side of the page window by forwarding to the page window's own
 * virtual methods.
 */
#include "database/page/database_page_type_wnd.h"

#include "core/pages/monitor_config.h"

namespace vemi {

database_page_type_wnd::~database_page_type_wnd() = default;

int database_page_type_wnd::add_menu_item(const std::wstring& text, menu_callback callback)
{
    // The callback is wrapped to drop the item id. An empty callback still gets an item, which
    // does nothing when chosen.
    return add_left_column_item(text, [callback = std::move(callback)](
                                          const std::shared_ptr<database_page_type_wnd>& page, int) {
        if (callback)
            callback(page);
    });
}

std::shared_ptr<wnd> database_page_type_wnd::get_page_wnd()
{
    return std::dynamic_pointer_cast<wnd>(shared_from_this());
}

std::vector<std::wstring> database_page_type_wnd::get_modality_list()
{
    // Copies the list into a vector, keeping the order of get_modalities.
    std::list<std::wstring> codes;
    get_modalities(codes);
    return {codes.begin(), codes.end()};
}

std::shared_ptr<database_page_type_wnd> find_database_page_wnd(const std::shared_ptr<application>& app)
{
    return std::dynamic_pointer_cast<database_page_type_wnd>(find_database_page(app));
}

} // namespace vemi
