#pragma once

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace vemi {
class application;
class opened_series;
} // namespace vemi

namespace vemi::graphics {
class annotation;
class container_action;
class container_wnd;
class image;
class renderer;
} // namespace vemi::graphics

// Propagating the annotations selected in one image box of a container to
// its other boxes ("ANNOT_PROPAGATE").  GUI thread only.
namespace vemi::viewer {

class ocontainer_action_annotation_propagate_wnd;

using annotation_list = std::list<std::shared_ptr<graphics::annotation>>;
// Makes the window that asks where and how to propagate.
using propagate_window_maker =
    std::function<std::shared_ptr<ocontainer_action_annotation_propagate_wnd>(const std::shared_ptr<application>&)>;

// "ANNOT_PROPAGATE": enabled when the container has an active renderer and
// a source box (find_annotation_source); execute asks in the propagation
// dialog, run modally over the container's window, and propagates when the
// user accepts; it answers 1.
std::shared_ptr<graphics::container_action> create_container_action_annotation_propagate(
    std::shared_ptr<application> app, std::wstring id, std::wstring title);
// The same with the dialog's window made by `maker` (tests).
std::shared_ptr<graphics::container_action> create_container_action_annotation_propagate(
    std::shared_ptr<application> app, std::wstring id, std::wstring title, propagate_window_maker maker);

// The first of the container's visible selected boxes (in the container's
// order) that holds annotations selected in that box; `out` receives them
// (each image's annotations with their annotation descendants).  Empty, `out`
// untouched, when no box does.
std::shared_ptr<graphics::renderer> find_annotation_source(const std::shared_ptr<graphics::container_wnd>& container,
                                                           annotation_list& out);

// Puts `annotations` (selected in box `source`) on one image of every other
// box of the container's controller: every box with `all_images` set, else
// the selected boxes (hidden boxes are not left out).  The image is the
// box's first image of the source image's series, else its current image.
// `independent` set: each box gets fresh clones of each annotation with its
// ancestors, its subtree and the annotations it refers to (re-pointed at
// their clones); else the top-level annotations of the whole trees are added
// as they are, once per image.  Each box then recomputes its annotations and
// the container shows its page again.  Nothing happens for an empty list,
// when the source box holds no image of the first annotation, or when that
// image has no series.  No event is raised.
void propagate_annotations(const std::shared_ptr<graphics::container_wnd>& container,
                           const std::shared_ptr<graphics::renderer>& source, const annotation_list& annotations,
                           int all_images, int independent);

// The opened series of the opened image an image item shows; empty when
// either is missing.
std::shared_ptr<opened_series> get_image_series(const std::shared_ptr<graphics::image>& image);

} // namespace vemi::viewer
