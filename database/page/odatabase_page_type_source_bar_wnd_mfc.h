#pragma once

#include "database/page/odatabase_page_type_source_bar_wnd.h"
#include "platform/window_handle.h"

namespace vemi {

class dial_database_page_type_source_bar;

// The source bar on its dialog (template 1109).  While it exists it is the
// application's drop target for dragged database records: the handler's
// entity list is a std::list<std::shared_ptr<db::item_base<wchar_t>>>.
// GUI thread only.
class odatabase_page_type_source_bar_wnd_mfc : public odatabase_page_type_source_bar_wnd
{
public:
    using odatabase_page_type_source_bar_wnd::odatabase_page_type_source_bar_wnd;
    ~odatabase_page_type_source_bar_wnd_mfc() override;

    int create_window(const std::shared_ptr<base_wnd>& parent, bool show) override;
    void on_init() override;
    void on_destroy() override;

    dial_database_page_type_source_bar* bar_dialog() const;

    // The drop handler: over a row whose node accepts the records, the row
    // is highlighted (drop 0) or the records are dropped on it (drop 1).
    // Answers 1 when the source bar is the target.  (x, y): screen pixels.
    int offer_drop(platform::window_handle window, int x, int y, void* entities, int drop);

private:
    void set_drop_row(int row);
};

} // namespace vemi
