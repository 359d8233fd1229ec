#pragma once

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_edit_box.h"
#include "gui/gui_static.h"

namespace vemi::viewer {

class ocontainer_manual_window_level_wnd;

// The manual window level dialog (template 2048).  Return in an edit and
// the Apply button run the window's apply; Cancel ends the run with 0.
class dial_container_manual_window_level : public gui_dialog
{
public:
    static constexpr int template_id = 2048;
    // The control ids by index (0 unused).
    static const int control_ids[7];

    explicit dial_container_manual_window_level(ocontainer_manual_window_level_wnd& w);
    ~dial_container_manual_window_level() override;

    // The control of an index; null outside 1 to 6.
    platform::window* control(int index);
    gui_edit_box* edit(int index);

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override;
    void on_cancel() override;

private:
    ocontainer_manual_window_level_wnd& m_window;
    gui_button m_apply;
    gui_button m_cancel;
    gui_edit_box m_centre;
    gui_edit_box m_width;
    gui_static m_centre_label;
    gui_static m_width_label;
};

} // namespace vemi::viewer
