/*
 * Declares the dialog-backed retrieve-series window. It overrides the control hooks and window
 * creation of the base class and adds access to its dialog.
 */
#pragma once

#include "database/page/odatabase_page_type_retrieve_series_progress_wnd.h"

namespace vemi {

class dial_database_page_type_retrieve_series_progress;

// The retrieve-series window on its dialog.
class odatabase_page_type_retrieve_series_progress_wnd_mfc : public odatabase_page_type_retrieve_series_progress_wnd
{
public:
    using odatabase_page_type_retrieve_series_progress_wnd::odatabase_page_type_retrieve_series_progress_wnd;
    ~odatabase_page_type_retrieve_series_progress_wnd_mfc() override;

    int create_window(const std::shared_ptr<base_wnd>& parent) override;
    void on_init() override;
    void enable_control(int control, bool enable) override;
    void set_control_text(int control, const std::wstring& text) override;
    void set_progress_range(int bar, int low, int high) override;
    void set_progress_pos(int bar, int position) override;

    // The window's dialog as the retrieve-series dialog type, or null.
    dial_database_page_type_retrieve_series_progress* progress_dialog() const;
};

} // namespace vemi
