#pragma once

#include "graphics/annotation.h"
#include "graphics/geometry.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace vemi {
class cursor;
}

namespace vemi::graphics {

class annotation;
class container_wnd;
class driver;
class driver_context;
class driver_text;
class render_info;
class renderer;
struct render_request;

// Where a marker's label was drawn in one renderer: centre, width and height
// in window pixels of the cell, y counted upwards from the bottom of its
// viewport.  The renderer is held weakly.
struct marker_label_box
{
    std::weak_ptr<renderer> owner;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The label boxes of one marker, one per renderer it was drawn in.
class marker_label_boxes
{
public:
    // The box of `r`, or null.
    const marker_label_box* find(const std::shared_ptr<renderer>& r) const;
    // Makes the box of `r` when missing and gives it the centre and size.
    void store(const std::shared_ptr<renderer>& r, double x, double y, double width, double height);
    // While there are more boxes than the container has cells, drops (in list
    // order) the boxes of renderers no cell shows any more.
    void prune(const std::shared_ptr<container_wnd>& c);
    std::size_t size() const { return m_boxes.size(); }

private:
    std::list<marker_label_box> m_boxes;
};

// The matrices and viewport a marker maps image points with: those of the
// render pass while drawing, the ones kept from the last drawing otherwise.
struct marker_view
{
    matrix4 view = identity_matrix4();
    matrix4 projection = identity_matrix4();
    double width = 0;
    double height = 0;
};

// The view of the pass: the render info's matrices and the driver's viewport size.
marker_view marker_view_of(const render_info& info, driver& d);

// Image point of `a` (mapped through its holding image in `r`) to window
// pixels of the cell, y up from the bottom of the viewport.  0 when a
// mapping fails.
int image_point_to_window(annotation& a, const std::shared_ptr<renderer>& r, const marker_view& v, const point3& p,
                          point2& out);
// The same for a marker, which needs its parent annotation.
int marker_point_to_window(annotation& a, const std::shared_ptr<renderer>& r, const marker_view& v, const point3& p,
                           point2& out);
// A direction in image coordinates to a unit direction in window pixels, y up.
int marker_direction_to_window(annotation& a, const std::shared_ptr<renderer>& r, const marker_view& v,
                               const point3& d, point2& out);

// The text object of `owner` showing `text` in the renderer's annotation
// font; made and cached in `context` when missing and `create` is set.
std::shared_ptr<driver_text> marker_text(const std::shared_ptr<driver_context>& context,
                                         const std::shared_ptr<annotation>& owner, const std::shared_ptr<renderer>& r,
                                         const std::wstring& text, bool create);

// Makes sure the drawing context of `request` holds the text object of
// `marker` for `text` (none for an empty text), in the marker's colour, and
// prepares it.
void prepare_marker_text(annotation& marker, const render_request& request, const std::wstring& text);

// Draws a label centred on `centre` (window pixels of the cell, y up): a box
// of w x h in black at alpha 180, snapped to the pixel grid, then the text in
// `colour` (red in the lowest byte).
void draw_marker_label(const std::shared_ptr<driver>& d, const std::shared_ptr<renderer>& r, driver_text& text,
                       const point2& centre, double width, double height, std::uint32_t colour);

// The colour a label of `marker` is drawn in: yellow when it is selected in
// `r`, else the line colour of its parent annotation.
std::uint32_t marker_label_colour(annotation& marker, const std::shared_ptr<renderer>& r);

// The label hit of a marker: 1 (cursor "MOVE") when the w x h box centred on
// the pointer (x, y, window pixels of the cell, y down) touches the label box
// of the cell's renderer, else -1.  A marker whose label is not drawn, or
// that has no box in this cell, is not hit.
int marker_hit_test(annotation& marker, marker_label_boxes& boxes, int label_drawn,
                    const std::shared_ptr<container_wnd>& c, int cell, double x, double y, double w, double h,
                    std::shared_ptr<cursor>* cursor_out);

// The offset of a press (window pixels, y down) from the centre of the
// label box of the cell's renderer, (0, 0) without one.
void marker_drag_offset(const marker_label_boxes& boxes, int label_drawn, const std::shared_ptr<container_wnd>& c,
                        int cell, double x, double y, double offset[2]);

// The release shared by the label markers: during a label drag (edit mode 2)
// the container's current tool ends the gesture; answers 1 then, else 0.
int marker_button_up(int edit_mode, const std::shared_ptr<container_wnd>& c, int cell);

// The base of the markers that show their value in a label the user can
// drag (the length, ratio and angle markers): where the label was drawn in
// each renderer and whether the last pass drew it, the matrices of that pass,
// the text object prepared for the label, and the label's hit test, press
// (which keeps the pointer's offset from the label's centre) and release.
// A kind draws the label and moves it while it is dragged.
class marker_label_annotation : public annotation
{
public:
    using annotation::annotation;

    // The label's text object in the request's context, then the base's
    // preparation; nothing without a context.
    void prepare(const render_request& request, int recursive) override;
    // Only the label is hit.
    int hit_test(const container_ptr& c, int cell, double x, double y, double w, double h, std::vector<int>* hits,
                 std::shared_ptr<cursor>* cursor) override;
    int on_left_button_down(const target_ptr& c, int cell, double x, double y, int shift, int ctrl) override;
    int on_left_button_up(const target_ptr& c, int cell, double x, double y, int shift, int ctrl) override;

    // The text of the label in `r`; `refreshable` is set to 0 when the text
    // object must not take it while drawing (it is 1 on entry).
    virtual std::wstring label_text(const std::shared_ptr<renderer>& r, int& refreshable) = 0;

    const marker_label_boxes& get_label_boxes() const { return m_label_boxes; }
    int is_label_drawn() const { return m_label_drawn; }

protected:
    // Keeps the matrices of the drawing pass.
    void keep_view(const render_info& info);

    matrix4 m_last_projection = identity_matrix4();
    matrix4 m_last_view = identity_matrix4();
    double m_drag_offset[2] = {0, 0};
    marker_label_boxes m_label_boxes;
    int m_label_drawn = 0;
};


} // namespace vemi::graphics
