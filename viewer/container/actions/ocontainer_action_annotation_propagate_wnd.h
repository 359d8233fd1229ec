#pragma once

#include "gui/wnd.h"

#include <memory>
#include <string>

namespace vemi::viewer {

// The annotation propagation window: asks, in a modal dialog (template
// 2055), where the selected annotations go (all the images of the
// container, or only the selected ones) and how (independent copies, or the
// same annotation objects).  Propagate stores the two choices, sets
// `accepted` and ends the run with 1; Cancel ends it with 0 and leaves
// `accepted` at 0.  Controls by index: 0 and 3 the two labels, radios 1 (all
// images) with 2 (selected only) and 4 (independent) with 5 (shared), 6
// Propagate, 7 Cancel.  GUI thread.
class ocontainer_action_annotation_propagate_wnd : public wnd
{
public:
    enum control
    {
        annotations_label = 0,
        all_images_radio = 1,
        selected_only_radio = 2,
        style_label = 3,
        independent_radio = 4,
        shared_radio = 5,
        propagate_button = 6,
        cancel_button = 7,
        control_count = 8
    };

    explicit ocontainer_action_annotation_propagate_wnd(std::shared_ptr<application> app);
    ~ocontainer_action_annotation_propagate_wnd() override;

    // Indices outside 0 to 7 are ignored.
    virtual void set_control_text(int index, const std::wstring& text) = 0;
    // 1 checks a radio and unchecks its partner; other values do nothing.
    virtual void set_check(int index, int value) = 0;
    // 1 checked, 0 not; -1 for a control that is not a radio.
    virtual int get_check(int index) = 0;

    // The title and the eight texts; all images and independent checked.
    void on_init() override;
    // A click on radio `index` checks it and unchecks its partner.
    void on_radio_clicked(int index);
    // Reads both choices, accepts and ends the run with 1.
    void propagate();

    int accepted = 0;
    int all_images = 1;
    int independent = 1;

protected:
    std::wstring text(const char* key) const;
    virtual void end_run(int result) { end_modal(result); }
};

// A new window (the dialog side) over `app`.
std::shared_ptr<ocontainer_action_annotation_propagate_wnd> create_annotation_propagate_wnd(
    const std::shared_ptr<application>& app);

} // namespace vemi::viewer
