#pragma once

#include "graphics/geometry.h"

#include <memory>
#include <vector>

namespace vemi::graphics {

class annotation;
class annotation_line_element;
class container_wnd;
class renderer;

using annotation_element_list = std::vector<std::unique_ptr<annotation_line_element>>;

// The steps the 2D annotation kinds share while the create-annotation tool
// drives them.  GUI thread only.

// The renderer of the cell (empty when none).
std::shared_ptr<renderer> cell_renderer_of(const std::shared_ptr<container_wnd>& c, int cell);

// Rebuilds the segments of the cell renderer's annotations from their
// crossings; answers the renderer (empty when none).
std::shared_ptr<renderer> refresh_cell_annotations(const std::shared_ptr<container_wnd>& c, int cell);

// Asks the container's current tool to end the creation or edit; nothing
// without a tool.
void finish_with_current_tool(const std::shared_ptr<container_wnd>& c, int cell, int cancel);

// 1 when both points of `e` map to the cell's window and lie at most
// `limit` window pixels apart.
int is_short_in_window(annotation& a, const std::shared_ptr<container_wnd>& c, int cell,
                       const annotation_line_element& e, double limit);

// Deletes the elements of `limit` window pixels or less (an element whose
// points cannot be mapped stays); answers the number left.
int drop_short_elements(annotation& a, annotation_element_list& elements, const std::shared_ptr<container_wnd>& c,
                        int cell, double limit = 3.0);

// A new annotation of `a`'s kind made through its type with the same
// support set and name, then copy_from `a`; empty without a type.
std::shared_ptr<annotation> clone_through_type(annotation& a);

// After a cancelled edit: the saved points back into `elements`, the
// children follow, the cell's annotations are refreshed and `a`'s segments
// selected again there.
void restore_cancelled_edit(annotation& a, const annotation_element_list& saved, annotation_element_list& elements,
                            const std::shared_ptr<container_wnd>& c, int cell);

// Copies of the elements' points (flags left at their defaults).
void save_element_points(const annotation_element_list& from, annotation_element_list& to);
// Writes the saved points back into the elements at the same positions
// (as many as both lists have) and recomputes their directions.
void copy_element_points(const annotation_element_list& from, annotation_element_list& to);

// Moves the point named by `hit_code` (element index x 10 + part) of a
// chain whose consecutive elements join, with its copy in the neighbour:
// part 1 the element's start and the previous element's end, any other part
// its end and the next element's start.  Nothing for an index out of range.
void drag_chain_point(annotation_element_list& elements, int hit_code, const point3& p);

// The same in a ring, whose first vertex is also the end of the last
// element: the point moves in the image plane, each copy keeping its own z.
// 0, and nothing moved, for an index out of range.
int drag_ring_point(annotation_element_list& elements, int hit_code, const point3& p);

// Moves every element by (dx, dy) in the image plane (z kept).
void translate_elements(annotation_element_list& elements, double dx, double dy);

// A press while a chain of `a` is being created: the element following the
// pointer ends at p and a new one starts there; the cell's annotations are
// refreshed and the cell redrawn.
void press_chain_point(annotation& a, annotation_element_list& elements, const std::shared_ptr<container_wnd>& c,
                       int cell, const point3& p);
// A move while creating a chain: the last element's end follows p; the cell
// is refreshed and redrawn.
void follow_chain_pointer(annotation_element_list& elements, const std::shared_ptr<container_wnd>& c, int cell,
                          const point3& p);

// A release over a chain of `a`: while creating, only a first element of
// 3 window pixels or less ends the creation; a point drag (edit mode 2)
// ends with it.
void release_chain(annotation& a, const annotation_element_list& elements, const std::shared_ptr<container_wnd>& c,
                   int cell);

// After a step that moved points of `a` (a drag of a point or a handle):
// its measurements are dropped, its children follow, the cell's annotations
// are refreshed, its segments selected again there and the cell redrawn.
void after_point_drag(annotation& a, const std::shared_ptr<container_wnd>& c, int cell);
// After a step of a whole move: measurements dropped, children follow, the
// cell's annotations refreshed.
void after_whole_move(annotation& a, const std::shared_ptr<container_wnd>& c, int cell);

} // namespace vemi::graphics
