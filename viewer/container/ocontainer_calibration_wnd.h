#pragma once

#include "gui/wnd.h"
#include "viewer/container/calibration_values.h"

#include <memory>
#include <string>

namespace vemi::graphics {
class container_controller;
}

namespace vemi::viewer {

// The calibration window: proposes the pixel spacing of the images of a
// container's series and, for a single series, the geometry of its stack,
// in a modal dialog (template 2099); Calibrate writes them and ends the run
// with 1, Cancel writes nothing.  Controls by index (1 to 30): radios 1-3
// (pixel resolution: keep, original, calibrate) and 8-10 (data set: keep,
// original, calibrate); edits 6, 7 (spacing, millimetres), 12 (slice
// interval), 17-19 X axis, 20-22 Y axis, 23-25 Z axis (never editable),
// 26-28 origin; statics 4, 5, 11, 13-16; 29 Cancel, 30 Calibrate.  An edit
// is committed when it loses the focus and on Enter.  GUI thread.
class ocontainer_calibration_wnd : public wnd
{
public:
    enum control
    {
        pixel_keep = 1,
        pixel_original = 2,
        pixel_calibrate = 3,
        spacing_x_edit = 6,
        spacing_y_edit = 7,
        dataset_keep = 8,
        dataset_original = 9,
        dataset_calibrate = 10,
        interval_edit = 12,
        first_axis_edit = 17,
        first_z_edit = 23,
        first_origin_edit = 26,
        cancel_button = 29,
        calibrate_button = 30,
        control_count = 30
    };

    ocontainer_calibration_wnd(std::shared_ptr<application> app,
                               std::shared_ptr<graphics::container_controller> controller);
    ~ocontainer_calibration_wnd() override;

    virtual void enable_control(int index, bool enable) = 0;
    virtual void set_control_text(int index, const std::wstring& text) = 0;
    virtual void get_control_text(int index, std::wstring& out) = 0;
    // 1 checks a radio and unchecks the others of its group; 0 does nothing.
    virtual void set_check(int index, int value) = 0;
    // 1 checked, 0 not; -1 for a control that is not a radio.
    virtual int get_check(int index) = 0;

    // The texts, the defaults and the enabling.
    void on_init() override;
    // Edits 6 and 7 follow radio 3; Calibrate is off with radios 1 and 8.
    void update_pixel_controls();
    // Edits 12, 17-22 and 26-28 follow radio 10; 23-25 stay off.
    void update_dataset_controls();
    void on_dataset_choice();
    // A click on radio `index` (1-3, 8-10).
    void on_radio_clicked(int index);
    // Reads edit `index` into its field (scale 10 for the spacing); a text
    // that is not a finite number, a spacing or interval not above 0, or
    // axes whose normal cannot be made, put the previous text back.  An
    // axis change shows the new Z axis.
    void commit_calibration_field(int index);
    // Writes the values and ends the run with 1.
    void calibrate();

    calibration_values values;

protected:
    std::wstring text(const char* key) const;
    virtual void end_run(int result) { end_modal(result); }

private:
    // The field of an edit and its scale; null for other indices.
    double* field_of(int index, double& scale);
    void show_field(int index);

    std::shared_ptr<graphics::container_controller> m_controller;
};

// A new window (the dialog side) for the series of `controller`.
std::shared_ptr<ocontainer_calibration_wnd> create_container_calibration_wnd(
    const std::shared_ptr<application>& app, const std::shared_ptr<graphics::container_controller>& controller);

} // namespace vemi::viewer
