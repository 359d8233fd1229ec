#pragma once

#include "database/page/odatabase_page_type_export_error_files_wnd.h"

namespace vemi {

class dial_database_page_type_export_error_files;

// The failed-files copy over its modal dialog (template 2137).
class odatabase_page_type_export_error_files_wnd_mfc : public odatabase_page_type_export_error_files_wnd
{
public:
    using odatabase_page_type_export_error_files_wnd::odatabase_page_type_export_error_files_wnd;
    ~odatabase_page_type_export_error_files_wnd_mfc() override;

    int run(const std::shared_ptr<base_wnd>& parent) override;
    void on_init() override;

    void layout() override;
    void enable_control(int control, bool enable) override;
    void set_control_text(int control, const std::wstring& text) override;
    void set_progress_range(int bar, int low, int high) override;
    void set_progress_position(int bar, int position) override;
    int add_column(const std::wstring& title, int width) override;
    void refresh_rows() override;

private:
    dial_database_page_type_export_error_files* progress_dialog() const;
    std::unique_ptr<dial_database_page_type_export_error_files> m_dialog;
};

std::shared_ptr<odatabase_page_type_export_error_files_wnd> create_export_error_files_wnd(
    const std::shared_ptr<application>& app);

} // namespace vemi
