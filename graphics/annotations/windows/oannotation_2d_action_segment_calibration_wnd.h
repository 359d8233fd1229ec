#pragma once

#include "gui/wnd.h"

#include <memory>
#include <string>

namespace vemi::graphics {

// The segment calibration window: shows the current length of the selected
// segment ("%0.4lf", in millimetres, or in pixels for an uncalibrated
// region) and reads the true length in millimetres.  Calibrate is enabled
// only while the new length is a positive finite decimal number, and ends
// the modal run with 1; Cancel and Escape end it with another answer.  The
// host reaches the dialog's controls by index (1 to 8).  GUI thread only.
class oannotation_2d_action_segment_calibration_wnd : public wnd
{
public:
    enum control
    {
        cancel_button = 1,
        calibrate_button = 2,
        current_label = 3,
        new_label = 4,
        current_unit = 5,
        new_unit = 6,
        current_edit = 7,
        new_edit = 8,
        control_count = 8
    };

    // `length` in the region's units: centimetres (shown in millimetres,
    // so multiplied by 10) unless `pixel_units` is 1.
    oannotation_2d_action_segment_calibration_wnd(double length, std::shared_ptr<application> app, int pixel_units);
    ~oannotation_2d_action_segment_calibration_wnd() override;

    virtual void enable_control(int index, int flag) = 0;
    virtual void set_control_text(int index, const std::wstring& text) = 0;
    virtual void get_control_text(int index, std::wstring& out) = 0;
    // Focuses the control; an edit box also gets all its text selected and
    // the caret scrolled into view.
    virtual void focus_control(int index) = 0;
    // Runs the dialog modally over `parent`: 1 when the user calibrated.
    virtual int run(const std::shared_ptr<base_wnd>& parent) = 0;

    // The texts, the current length, the focus on the new length.
    void on_init() override;
    // The new length's text changed: Calibrate follows it.
    void on_new_length_changed();
    // Takes the new length and ends the run with 1 (nothing while the text
    // is not a valid length).
    void calibrate();
    // Enter: calibrates when it comes from the new-length edit (`focus` its
    // index, 0 for another control) while Calibrate is enabled.
    void on_enter(int focus);

    // The length in millimetres of `text`: true for a decimal number whose
    // value is finite and positive.
    static bool parse_length(const std::wstring& text, double& out);

    double current_length = 0;
    int pixels = 0;
    double new_length = 0;

private:
    std::wstring text(const char* key) const;
};

// A new calibration window of the window layer for `length` (region units).
std::shared_ptr<oannotation_2d_action_segment_calibration_wnd> create_segment_calibration_wnd(
    int pixel_units, const std::shared_ptr<application>& app, double length);

} // namespace vemi::graphics
