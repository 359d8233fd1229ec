#pragma once

#include "viewer/page/oviewer_page_wnd.h"

namespace vemi {

class dial_viewer_page_type;

// The viewer page window on its dialog (template 2022, black).  While the
// window exists it listens to event 70 (every message before translation)
// so that a press in the splitter band that lands on the info box's own
// child windows still starts the drag.  GUI thread only.
class oviewer_page_wnd_mfc : public oviewer_page_wnd
{
public:
    using oviewer_page_wnd::oviewer_page_wnd;
    ~oviewer_page_wnd_mfc() override;

    // Creates the dialog inside `parent` (a logic window) at its scale and
    // font size; 0 on failure.
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    void on_init() override;
    void on_destroy() override;

    dial_viewer_page_type* page_dialog() const;

    // The listener of event 70: a left-button press inside the info box's
    // dialog that lies in the splitter band starts the drag (answers 2).
    static int on_pre_translate_message(std::shared_ptr<application>& app, int event_id, void* data,
                                        std::intptr_t a, std::intptr_t b);

private:
    bool m_listening_70 = false;
};

} // namespace vemi
