#pragma once

#include "viewer/container/actions/container_action_factory.h"

#include <memory>
#include <string>

namespace vemi::graphics {
class container_wnd;
class view_layout;
} // namespace vemi::graphics

// The container actions on annotations and on the sizes of the texts drawn
// over the images.  Each factory makes one stateless action; every execute
// answers 1.  GUI thread only.
namespace vemi::viewer {

// "ANNOT_SHOW": the viewer page type's annotation flag, toggled for every
// view of the viewer pages, when a viewer page window is above the
// container and its page type keeps one; else the container's own flag.
container_action_ptr create_container_action_annotation_show(container_action_app app, std::wstring id,
                                                             std::wstring title);
// "ANNOT_DELETE": the selected annotations of the first selected box that
// has some, through the container's controller (events 2810 and 2812, page
// redrawn).  Enabled while annotations are shown and the active renderer
// holds a selected one.
container_action_ptr create_container_action_annotation_delete(container_action_app app, std::wstring id,
                                                               std::wstring title);
// "ANNOT_COPY": the selected annotations of the first selected box holding
// any go to the graphic manager's annotation clipboard.  Enabled while
// annotations are shown and a selected box holds a selected one.
container_action_ptr create_container_action_annotation_copy(container_action_app app, std::wstring id,
                                                             std::wstring title);
// "ANNOT_PASTE": the annotation clipboard into the container's selected
// boxes, when the graphic manager can paste there.
container_action_ptr create_container_action_annotation_paste(container_action_app app, std::wstring id,
                                                              std::wstring title);

// "ANNOT_FONT_BIGGER", "ANNOT_FONT_SMALLER": the application's annotation
// font one step up or down its ladder (8 to 72 points); a size off the
// ladder, or at its end, stays as it is and nothing is stored.
container_action_ptr create_container_action_annotation_font_bigger(container_action_app app, std::wstring id,
                                                                    std::wstring title);
container_action_ptr create_container_action_annotation_font_smaller(container_action_app app, std::wstring id,
                                                                     std::wstring title);

// "DICOM_FONT_BIGGER", "DICOM_FONT_SMALLER": the image information texts.
// While they are shown, the application's default font one step up or down
// its ladder (6 to 72 points); "smaller" at 6 hides them.  While they are
// hidden either shows them at the current size.  Showing and hiding apply
// to the whole view layout above the container, else to the container.
container_action_ptr create_container_action_font_bigger(container_action_app app, std::wstring id, std::wstring title);
container_action_ptr create_container_action_font_smaller(container_action_app app, std::wstring id,
                                                          std::wstring title);

// The point size after one step of a ladder: which is 0 annotation font
// bigger, 1 annotation font smaller, 2 information font bigger, 3 information
// font smaller.  A size off the ladder comes back unchanged.
int font_ladder_step(int which, int size);

// The layout of the first view layout node window above the container whose
// node belongs to a layout; empty when there is none.
std::shared_ptr<graphics::view_layout> find_parent_view_layout(
    const std::shared_ptr<graphics::container_wnd>& container);

} // namespace vemi::viewer
