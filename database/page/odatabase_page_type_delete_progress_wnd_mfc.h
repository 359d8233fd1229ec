#pragma once

#include "database/page/odatabase_page_type_delete_progress_wnd.h"
#include "gui/controls/progress_wnd_host.h"

namespace vemi {

class dial_database_page_type_delete_progress;

extern template class progress_wnd_host<odatabase_page_type_delete_progress_wnd,
                                        dial_database_page_type_delete_progress>;

// The delete progress window over its modal dialog (template 2020).
class odatabase_page_type_delete_progress_wnd_mfc
    : public progress_wnd_host<odatabase_page_type_delete_progress_wnd, dial_database_page_type_delete_progress>
{
public:
    using progress_wnd_host::progress_wnd_host;
    ~odatabase_page_type_delete_progress_wnd_mfc() override;

    // Runs the deletion modally inside `parent`; answers 0.
    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
};

// A new delete progress window (the _mfc class); the caller sets its inputs
// and runs it with do_modal.
std::shared_ptr<odatabase_page_type_delete_progress_wnd> create_delete_progress_wnd(
    const std::shared_ptr<application>& app);

} // namespace vemi
