#pragma once

#include "database/page/odatabase_page_type_transfer_progress_wnd.h"
#include "gui/controls/progress_wnd_host.h"

namespace vemi {

class dial_database_page_type_transfer_progress;

extern template class progress_wnd_host<odatabase_page_type_transfer_progress_wnd,
                                        dial_database_page_type_transfer_progress>;

// The transfer progress window over its dialog (template 2019), modeless.
class odatabase_page_type_transfer_progress_wnd_mfc
    : public progress_wnd_host<odatabase_page_type_transfer_progress_wnd, dial_database_page_type_transfer_progress>
{
public:
    using progress_wnd_host::progress_wnd_host;
    ~odatabase_page_type_transfer_progress_wnd_mfc() override;

    int create_window(const std::shared_ptr<base_wnd>& parent) override;
};

// A new transfer progress window (the _mfc class).
std::shared_ptr<database_progress_wnd> create_transfer_progress_wnd(const std::shared_ptr<application>& app);

} // namespace vemi
