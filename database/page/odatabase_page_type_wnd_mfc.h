#pragma once

#include "database/page/odatabase_page_type_wnd.h"

namespace vemi {

class dial_database_page_type;

// The database page window on its dialog (template 1108).  While the
// window exists it listens to event 70 (every message before translation)
// so that a press in the splitter band over the source bar starts the drag.
// GUI thread only.
class odatabase_page_type_wnd_mfc : public odatabase_page_type_wnd
{
public:
    using odatabase_page_type_wnd::odatabase_page_type_wnd;
    ~odatabase_page_type_wnd_mfc() override;

    // Creates the dialog inside `parent` (a logic window) at its scale and
    // font size; 0 on failure.
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    int create_window(const std::shared_ptr<base_wnd>& parent, bool show);
    void on_init() override;
    void on_destroy() override;

    dial_database_page_type* page_dialog() const;

    // The listener of event 70: a left-button press inside the source bar's
    // dialog that lies in the band starts the drag (answers 2).
    static int on_pre_translate_message(std::shared_ptr<application>& app, int event_id, void* data,
                                        std::intptr_t a, std::intptr_t b);
};

} // namespace vemi
