#pragma once

#include "gui/wnd.h"

#include <memory>
#include <string>

namespace vemi::viewer {

// The manual window level window: edits a window centre and width in a
// modal dialog (template 2048).  Apply (or Return) checks both texts and
// ends the run with 1; Cancel ends it with 0 and the values stay as given.
// The controls are addressed by index: 1 Apply, 2 Cancel, 3 the centre
// edit, 4 the width edit, 5 and 6 their labels.  GUI thread.
class ocontainer_manual_window_level_wnd : public wnd
{
public:
    enum control
    {
        apply_button = 1,
        cancel_button = 2,
        centre_edit = 3,
        width_edit = 4,
        centre_label = 5,
        width_label = 6
    };

    ocontainer_manual_window_level_wnd(std::shared_ptr<application> app, double centre, double width);
    ~ocontainer_manual_window_level_wnd() override;

    // Indices outside 1 to 6 are ignored (get_control_text empties `out`).
    virtual void set_control_text(int index, const std::wstring& text) = 0;
    virtual void get_control_text(int index, std::wstring& out) = 0;
    // Focuses the control; an edit gets all its text selected.
    virtual void focus_control(int index) = 0;

    // The caption, the texts and both values ("%0.3lf"), the centre focused.
    void on_init() override;
    // Checks the centre, then the width (a number, finite; a width above 0):
    // an untouched box keeps its full value.  A refused box shows its
    // message and gets the focus back; else the run ends with 1.
    void apply();

    double centre;
    double width;

protected:
    std::wstring text(const char* key) const;
    // Ends the run (the dialog side ends its modal loop).
    virtual void end_run(int result) { end_modal(result); }

private:
    // Reads box `index` into `value`; false after the message was shown.
    bool read_value(int index, double& value, bool positive, const char* error_key);
};

// A new window (the dialog side) over `app` with the values to edit.
std::shared_ptr<ocontainer_manual_window_level_wnd> create_manual_window_level_wnd(
    const std::shared_ptr<application>& app, double centre, double width);

} // namespace vemi::viewer
