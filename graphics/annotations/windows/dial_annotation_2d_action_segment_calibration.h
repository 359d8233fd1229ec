#pragma once

#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_edit_box.h"
#include "gui/gui_static.h"

namespace vemi::graphics {

class oannotation_2d_action_segment_calibration_wnd;

// The segment calibration dialog (template 2135): the current and the new
// length with their labels and units, Calibrate (id 1) and Cancel (id 2).
// A change of the new length tells the window; Enter calibrates only from
// the new-length edit or the Calibrate button; Escape and Cancel end the run
// with 0.
class dial_annotation_2d_action_segment_calibration : public gui_dialog
{
public:
    static constexpr int template_id = 2135;
    // The control ids by the window's index (0 unused).
    static constexpr int control_ids[9] = {0, 2, 1, 2383, 2384, 2385, 2386, 2381, 2382};

    explicit dial_annotation_2d_action_segment_calibration(oannotation_2d_action_segment_calibration_wnd& w);
    ~dial_annotation_2d_action_segment_calibration() override;

    // The control of an index; null outside 1 to 8.
    platform::window* control(int index);
    // The edit box of index 7 or 8, else null.
    gui_edit_box* edit(int index);
    gui_button& calibrate_button() { return m_calibrate; }
    oannotation_2d_action_segment_calibration_wnd& window() { return m_window; }

    platform::lresult on_message(platform::message& msg) override;

protected:
    void do_data_exchange() override;
    bool on_init_dialog() override;
    void on_ok() override;
    void on_cancel() override;

private:
    oannotation_2d_action_segment_calibration_wnd& m_window;
    gui_button m_cancel;
    gui_button m_calibrate;
    // Indices 3 to 6.
    gui_static m_statics[4];
    // Indices 7 and 8.
    gui_edit_box m_edits[2];
};

} // namespace vemi::graphics
