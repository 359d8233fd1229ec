#pragma once

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_radio_button.h"
#include "gui/gui_static.h"

namespace vemi::viewer {

class ocontainer_action_annotation_propagate_wnd;

// The annotation propagation dialog (template 2055).  Radio clicks go to the
// window, which keeps each pair exclusive; Propagate (and Return) run the
// window's propagate; Cancel ends the run with 0.  The focus starts on
// Propagate.
class dial_annotation_propagate : public gui_dialog
{
public:
    static constexpr int template_id = 2055;
    // The control ids by index.
    static const int control_ids[8];

    explicit dial_annotation_propagate(ocontainer_action_annotation_propagate_wnd& w);
    ~dial_annotation_propagate() override;

    // The control of an index; null outside 0 to 7.
    platform::window* control(int index);
    // The radio of an index (1, 2, 4, 5); null for the others.
    gui_radio_button* radio(int index);

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override;
    void on_cancel() override;

private:
    ocontainer_action_annotation_propagate_wnd& m_window;
    gui_static m_labels[2];
    gui_radio_button m_radios[4];
    gui_button m_propagate;
    gui_button m_cancel;
};

} // namespace vemi::viewer
