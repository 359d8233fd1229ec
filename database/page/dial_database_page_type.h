#pragma once

#include "gui/splitter_dialog.h"

namespace vemi {

class odatabase_page_type_wnd;

// The dialog of the database page window (template 1108): a dark
// RGB(30, 30, 30) background, not erased while the current source has an
// area, and the splitter between source bar and area: a press in the band
// captures the mouse, a 2-pixel bar over the page follows the pointer
// horizontally, and the release applies the new width.  GUI thread only.
class dial_database_page_type : public splitter_dialog
{
public:
    static constexpr int template_id = 1108;

    explicit dial_database_page_type(odatabase_page_type_wnd& window);
    ~dial_database_page_type() override;

    platform::lresult on_message(platform::message& msg) override;

protected:
    bool on_init_dialog() override;
    bool on_splitter(int x, int y) const override;
    int splitter_top() const override;
    void finish_splitter_drag(int press_x, int release_x) override;
    std::shared_ptr<application> splitter_application() const override;

private:
    odatabase_page_type_wnd& m_window;
};

} // namespace vemi
