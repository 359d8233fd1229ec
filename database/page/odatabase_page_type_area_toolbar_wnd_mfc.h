#pragma once

#include "database/page/odatabase_page_type_area_toolbar_wnd.h"

namespace vemi {

class dial_database_page_type_area_toolbar;

// The area toolbar on its dialog (template 2088).
class odatabase_page_type_area_toolbar_wnd_mfc : public odatabase_page_type_area_toolbar_wnd
{
public:
    using odatabase_page_type_area_toolbar_wnd::odatabase_page_type_area_toolbar_wnd;
    ~odatabase_page_type_area_toolbar_wnd_mfc() override;

    // Makes the dialog, shown, inside `parent` at its scale and font size.
    int create_window(const std::shared_ptr<base_wnd>& parent);
    void set_item_text(int item, const std::wstring& text) override;
    void show_item(int item, bool show) override;
    void set_item_image(int item, const std::shared_ptr<platform::bitmap>& image) override;
    // The item's text (item 0 the title, 1 the button), for checks.
    std::wstring get_item_text(int item) const;
    bool is_item_shown(int item) const;

private:
    dial_database_page_type_area_toolbar* dialog() const;
};

} // namespace vemi
