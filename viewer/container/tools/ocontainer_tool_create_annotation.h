#pragma once

#include "viewer/container/tools/ocontainer_view_tool.h"

#include <list>
#include <memory>
#include <vector>

namespace vemi::graphics {
class annotation;
class annotation_type;
class image;
} // namespace vemi::graphics

namespace vemi::viewer {

// "IMGTOOL_SELECT_ANNOTATION": works with the annotations of a box.  A press
// on annotations selects them (Shift adds, Ctrl removes) and, without
// modifiers, starts dragging a handle of a selected annotation or moving the
// selected annotations that are siblings of the one under the pointer; a
// press on empty space creates an annotation of the type chosen with the
// container's current tool, or starts a rubber band.  The annotations do
// the geometry: the tool forwards the pointer and key events to them, and an
// annotation that finished its creation or edit ends the drag itself.  Hits
// are looked for within 10 x 10 box pixels, drawing order last on top.
//
// Broadcasts 2810 (container_wnd*, 0) when the annotation selection changed,
// 2811 (container_wnd*, const std::list<std::shared_ptr<annotation>>*, valid
// only during the broadcast) when annotations were edited or moved, and
// 2764 at the end of every drag.  No icon; does not end at a right or
// middle release.
class ocontainer_tool_create_annotation : public ocontainer_view_tool
{
public:
    using annotation_ptr = std::shared_ptr<graphics::annotation>;
    using annotation_list = std::list<annotation_ptr>;

    static constexpr int event_annotation_selection_changed = 2810;
    static constexpr int event_annotations_changed = 2811;
    static constexpr int key_escape = 27;

    ocontainer_tool_create_annotation(std::shared_ptr<application> app, std::wstring id, std::wstring title);
    ~ocontainer_tool_create_annotation() override;

    // 0 while the container hides annotations; a double click only when
    // exactly one annotation is hit and it takes double clicks.
    int accepts_press(const container_ptr& container, int box, int reserved, double x, double y, int click) override;
    // 0 (nothing started) for a box without renderer.
    int press(const container_ptr& container, int box, double x, double y, int shift, int ctrl, int click) override;
    void on_left_button_down(const container_ptr& container, int box, double x, double y, int shift,
                             int ctrl) override;
    void on_left_button_up(const container_ptr& container, int box, double x, double y, int shift, int ctrl) override;
    void on_right_button_up(const container_ptr&, int, double, double, int, int) override {}
    void on_middle_button_up(const container_ptr&, int, double, double, int, int) override {}
    void on_mouse_move(const container_ptr& container, int box, double x, double y, int shift, int ctrl) override;
    void on_left_double_click(const container_ptr& container, int box, double x, double y, int shift,
                              int ctrl) override;
    void on_key_down(const container_ptr& container, int box, int key, int shift, int ctrl) override;
    void on_key_up(const container_ptr& container, int box, int key, int shift, int ctrl) override;
    // "CROSS" with an annotation type chosen, else "DEFAULT", unless a hit
    // annotation gives its own cursor (not with Shift or Ctrl).
    int on_set_cursor(const container_ptr& container, int box, double x, double y, int shift, int ctrl) override;
    void end_drag(const container_ptr& container, int box, int cancelled) override;
    // 1 while active or once the pointer moved, else whether the last press
    // changed something.
    int has_moved() override;

    // The annotations of the box's images (each followed by its descendants,
    // the one being created left out) hit within tolerance_x x tolerance_y
    // of (x, y), in drawing order.
    annotation_list collect_hits(const container_ptr& container, int box, double x, double y, double tolerance_x,
                                 double tolerance_y) const;
    // The hits selected in the box's renderer, as handle hits and body hits.
    void split_hits(const container_ptr& container, int box, double x, double y, const annotation_list& hits,
                    annotation_list& handles, annotation_list& bodies) const;
    // Keeps the annotations hit at (x, y) that accept the renderer.
    void keep_accepted_hits(const std::shared_ptr<graphics::renderer>& renderer, annotation_list& list,
                            const container_ptr& container, int box, double x, double y) const;
    void press_selection(const container_ptr& container, int box, double x, double y, int shift, int ctrl,
                         const annotation_list& hits);
    void start_move_or_edit(const container_ptr& container, int box, double x, double y, int shift, int ctrl,
                            const annotation_list& hits);
    // Rectangle: centre x, centre y, width, height in box pixels.
    void select_in_rectangle(const container_ptr& container, int box, const double rectangle[4], int shift,
                             int ctrl);
    // The annotation type chosen with the container's current tool (empty:
    // none).
    std::shared_ptr<graphics::annotation_type> current_annotation_type(const container_ptr& container) const;

    annotation_ptr creating;
    annotation_ptr editing;
    annotation_list moving;
    double last_x = 0;
    double last_y = 0;
    // 1 once the pointer moved after the press.
    int pointer_moved = 0;
    annotation_ptr candidate;
    int nesting = 0;
    std::weak_ptr<graphics::image> creation_image;

private:
    void create_annotation(const container_ptr& container, int box, double x, double y, int shift, int ctrl,
                           const std::shared_ptr<graphics::annotation_type>& type);
    void announce(int event_id, const container_ptr& container, const annotation_list* list) const;
    // The boxes of the container's selected renderers other than `own` whose
    // annotations were deselected by this call.
    static std::list<int> deselect_other_boxes(const container_ptr& container,
                                               const std::shared_ptr<graphics::renderer>& own);
    static void redraw_boxes(const container_ptr& container, const std::list<int>& boxes);
};

} // namespace vemi::viewer
