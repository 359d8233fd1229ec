#pragma once

#include "gui/gui_dialog.h"
#include "viewer/container/box_capture.h"

#include <memory>

namespace vemi::viewer {

class ocontainer_wnd_mfc;
class ole_drop_target_for_opened_entity;

// The dialog of an image container (template 2028): one drawing surface
// for all boxes.  Turns the window's messages into the container's
// painting, wheel, mouse and key handling, tracks hover and mouse capture,
// and feeds the rubber band while the container tracks one in it.
//
// Positions reach the container in box pixels (client pixels minus the
// box's origin); over no box (box -1) in client pixels.  While the mouse is
// captured for a box, that box gets every event.  GUI thread only.
class dial_container final : public gui_dialog
{
public:
    static constexpr int template_id = 2028;

    explicit dial_container(ocontainer_wnd_mfc& container);
    ~dial_container() override;

    // The capture taken for `box` (captured set, then the mouse captured).
    void capture_for(int box);
    // Ends the capture this dialog holds: `captured` is cleared before the
    // mouse is released, so the capture loss that follows is not taken for
    // a cancelled drag.
    void release_capture_quietly();
    int is_captured() const { return m_capture.captured; }
    int get_captured_box() const { return m_capture.box; }
    int is_hovering() const { return m_hovering; }

    platform::lresult on_message(platform::message& msg) override;
    // The container the dialog shows.
    ocontainer_wnd_mfc& get_container() const { return m_container; }

protected:
    // Registers the drop target of opened studies and series.
    bool on_init_dialog() override;

private:
    int box_for_point(double x, double y, double& bx, double& by) const;
    int box_for_keys() const;
    void end_drag_cancelled();

    ocontainer_wnd_mfc& m_container;
    box_capture m_capture;
    int m_hovering = 0;
    std::shared_ptr<ole_drop_target_for_opened_entity> m_drop_target;
};

} // namespace vemi::viewer
