/*
 * Declares the dialog host of the import progress window and the factory that creates it; the host
 * adds only window creation, theming and layout to the inherited logic.
 */
#pragma once

#include "database/page/odatabase_page_type_import_progress_wnd.h"

namespace vemi {

class dial_database_page_type_import_progress;

// The import progress window over its dialog (template 1230).
class odatabase_page_type_import_progress_wnd_mfc : public odatabase_page_type_import_progress_wnd
{
public:
    using odatabase_page_type_import_progress_wnd::odatabase_page_type_import_progress_wnd;
    ~odatabase_page_type_import_progress_wnd_mfc() override;

    int create_window(const std::shared_ptr<base_wnd>& parent) override;
    void on_init() override;
    void on_size(int type, double cx, double cy) override;

    void layout() override;
    void enable_control(int control, bool enable) override;
    void set_control_text(int control, const std::wstring& text) override;
    void set_progress_range(int bar, int low, int high) override;
    void set_progress_position(int bar, int position) override;
    int add_column(const std::wstring& title, int width) override;
    void refresh_rows() override;

    dial_database_page_type_import_progress* progress_dialog() const;

private:
    // True while layout runs, so layout is not entered a second time.
    bool m_in_layout = false;
};

// A new import progress window (the _mfc class).
std::shared_ptr<database_progress_wnd> create_import_progress_wnd(const std::shared_ptr<application>& app);

} // namespace vemi
