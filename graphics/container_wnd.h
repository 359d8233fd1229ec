#pragma once

#include "core/object.h"
#include "graphics/client_window.h"

#include <list>
#include <memory>

namespace vemi::graphics {

class container_support_set;
class container_tool;
class renderer;

// The image container window: shows the image boxes of one container and
// dispatches mouse and keyboard events to responders, passing itself as the
// target.  Declared here with only the operations the responders call; the
// image container fills it in.  GUI thread only.
class container_wnd : public base, public client_window
{
public:
    explicit container_wnd(std::shared_ptr<application> app);
    ~container_wnd() override;

    // A responder took a press (view_index -1 for none; x, y pixels in the
    // image box, y down; click 0 press, 3 double click).
    virtual void on_tool_press(int view_index, double x, double y, int shift, int ctrl, int click) = 0;
    // Forgets the captured responder and the active tool.
    virtual int release_tool(int view_index) = 0;

    // What the annotation clipboard asks of a container; the image
    // container answers them (the defaults: nothing selected, no set).
    // 1 when one of its renderers is selected.
    virtual int has_selected_renderer() { return 0; }
    // Appends the selected renderers in the container's order.
    virtual void collect_selected_renderers(std::list<std::shared_ptr<renderer>>& /*out*/) {}
    // The container's support set (may be empty).
    virtual void get_support_set(std::shared_ptr<container_support_set>& out) { out.reset(); }
    // The container's annotation flag.
    virtual int get_annotation_flag() { return 0; }
    virtual int get_position() { return 0; }
    // Shows the container at `position` again.
    virtual void set_position(int /*position*/) {}

    // The display settings and the current tool a view layout hands to every
    // container it shows; the image container stores them, gives them to
    // its renderers and redraws when `redraw` is set (the defaults: ignored).
    virtual void set_show_dicom_info(int /*show*/, int /*redraw*/) {}
    virtual void set_show_annotations(int /*show*/, int /*redraw*/) {}
    virtual void set_show_rulers(int /*show*/, int /*redraw*/) {}
    virtual void set_show_overlays(int /*show*/, int /*redraw*/) {}
    // Makes `tool` (may be empty) the tool of the left button; `notify` set:
    // the change is broadcast.
    virtual void set_current_tool(const std::shared_ptr<container_tool>& /*tool*/, int /*notify*/) {}
};

} // namespace vemi::graphics
