/*
 * Declares the dialog-backed export options window. It overrides the base's control calls, run and
 * on_init, and callers get one through create_export_option_wnd.
 */
#pragma once

#include "database/page/odatabase_page_type_export_option_wnd.h"

namespace vemi {

class dial_database_page_type_export_options;

// The export options window over its modal dialog (template 2104).
class odatabase_page_type_export_option_wnd_mfc : public odatabase_page_type_export_option_wnd
{
public:
    using odatabase_page_type_export_option_wnd::odatabase_page_type_export_option_wnd;
    ~odatabase_page_type_export_option_wnd_mfc() override;

    int run(const std::shared_ptr<base_wnd>& owner) override;
    void on_init() override;

    void set_control_text(int control, const std::wstring& text) override;
    int get_control_value(int control) override;
    void set_control_value(int control, int value) override;
    void enable_control(int control, bool enable) override;
    void add_control_item(int control, const std::wstring& text) override;
    void show_control(int control, bool show) override;

private:
    dial_database_page_type_export_options* options_dialog() const;
    // Owned only while run is active. While it is null or has no window, each control call does
    // nothing and get_control_value returns -1.
    std::unique_ptr<dial_database_page_type_export_options> m_dialog;
};

std::shared_ptr<odatabase_page_type_export_option_wnd> create_export_option_wnd(
    const std::shared_ptr<application>& app);

} // namespace vemi
