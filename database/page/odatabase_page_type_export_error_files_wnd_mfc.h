/*
 * Declares the dialog-bound variant of the failed-files copy window. It takes all of its behaviour
 * from progress_wnd_host over the base window and adds only run, and callers get one through
 * create_export_error_files_wnd.
 */
#pragma once

#include "database/page/odatabase_page_type_export_error_files_wnd.h"
#include "gui/controls/progress_wnd_host.h"

namespace vemi {

class dial_database_page_type_export_error_files;

// Suppresses implicit instantiation in each file that includes this header, so the template is
// compiled once, in the matching source file.
extern template class progress_wnd_host<odatabase_page_type_export_error_files_wnd,
                                        dial_database_page_type_export_error_files>;

// The failed-files copy over its modal dialog (template 2137).
class odatabase_page_type_export_error_files_wnd_mfc
    : public progress_wnd_host<odatabase_page_type_export_error_files_wnd, dial_database_page_type_export_error_files>
{
public:
    using progress_wnd_host::progress_wnd_host;
    ~odatabase_page_type_export_error_files_wnd_mfc() override;

    int run(const std::shared_ptr<base_wnd>& parent) override;
};

std::shared_ptr<odatabase_page_type_export_error_files_wnd> create_export_error_files_wnd(
    const std::shared_ptr<application>& app);

} // namespace vemi
