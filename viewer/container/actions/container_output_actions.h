#pragma once

#include "viewer/container/actions/container_action_factory.h"

#include <memory>
#include <string>

namespace vemi {
class dicom_file;
}

namespace vemi::graphics {
class container_wnd;
class renderer;
} // namespace vemi::graphics

// The container actions that take images out of a container: the
// clipboard, the tag browser, the exports of the 2D view and printing.
// GUI thread only.
namespace vemi::viewer {

// "CLIPBOARD": the one selected box's image, drawn off screen by its
// renderer at the image's own size (columns x rows, whatever the box's
// size), over opaque black, put on the system clipboard as an image.  Nothing
// goes there when the image gives no size, the drawing gives no picture or
// the picture cannot be converted.  Enabled by the single-image test;
// execute answers 0.
container_action_ptr create_container_action_clipboard(container_action_app app, std::wstring id, std::wstring title);
// "INFORMATION": the DICOM tag browser of the one selected box's image, run
// modally over the container.  Enabled by the single-image test; execute
// answers 0.
container_action_ptr create_container_action_information(container_action_app app, std::wstring id, std::wstring title);
// "CUSTOM_EXPORT", "TEMPLATE_EXPORT": the exports of the view window above
// the container, when its view type allows them, the container has images,
// is done loading and does not play (nor does its synchronization group);
// the container is activated afterwards.  The templated export answers the
// view's answer.
container_action_ptr create_container_action_custom_export(container_action_app app, std::wstring id,
                                                           std::wstring title);
container_action_ptr create_container_action_template_export(container_action_app app, std::wstring id,
                                                             std::wstring title);
// "PRINT": the container through the print controller its view gave it,
// when that controller can print it; answers the controller's answer (0
// without one).
container_action_ptr create_container_action_print(container_action_app app, std::wstring id, std::wstring title);

// The single-image test: the container has an active renderer, exactly one
// selected box, and that box's current image shows an opened image with a
// DICOM file.  The box and the file, else empties.
std::shared_ptr<graphics::renderer> find_single_image(const std::shared_ptr<graphics::container_wnd>& container,
                                                      std::shared_ptr<dicom_file>* file = nullptr);

} // namespace vemi::viewer
