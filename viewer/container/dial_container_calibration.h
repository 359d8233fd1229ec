#pragma once

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_edit_box.h"
#include "gui/gui_radio_button.h"
#include "gui/gui_static.h"

namespace vemi::viewer {

class ocontainer_calibration_wnd;

// The calibration dialog (template 2099).  Radios tell the window of their
// clicks; an edit is committed when it loses the focus and on Enter, which
// keeps the dialog open; Enter on Calibrate calibrates; Cancel ends with 0.
class dial_container_calibration : public gui_dialog
{
public:
    static constexpr int template_id = 2099;
    // The control ids by index (0 unused).
    static const int control_ids[31];

    explicit dial_container_calibration(ocontainer_calibration_wnd& w);
    ~dial_container_calibration() override;

    // The control of an index; null outside 1 to 30.
    platform::window* control(int index);
    gui_radio_button* radio(int index);
    gui_edit_box* edit(int index);

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override;
    void on_cancel() override;

private:
    // The index of the control with `id`, or -1.
    static int index_of(int id);

    ocontainer_calibration_wnd& m_window;
    gui_radio_button m_radios[6];
    gui_static m_statics[7];
    // The "mm" labels of the spacing and interval edits.
    gui_static m_units[3];
    gui_edit_box m_edits[15];
    gui_button m_cancel;
    gui_button m_calibrate;
};

} // namespace vemi::viewer
