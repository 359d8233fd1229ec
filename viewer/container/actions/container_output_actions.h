#pragma once

#include <memory>
#include <string>

namespace vemi {
class application;
class dicom_file;
}

namespace vemi::graphics {
class container_action;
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
std::shared_ptr<graphics::container_action> create_container_action_clipboard(std::shared_ptr<application> app,
                                                                               std::wstring id, std::wstring title);
// "INFORMATION": the DICOM tag browser of the one selected box's image, run
// modally over the container.  Enabled by the single-image test; execute
// answers 0.
std::shared_ptr<graphics::container_action> create_container_action_information(std::shared_ptr<application> app,
                                                                                 std::wstring id, std::wstring title);
// "CUSTOM_EXPORT", "TEMPLATE_EXPORT": the exports of the view window above
// the container, when its view type allows them, the container has images,
// is done loading and does not play (nor does its synchronization group);
// the container is activated afterwards.  The templated export answers the
// view's answer.
std::shared_ptr<graphics::container_action> create_container_action_custom_export(
    std::shared_ptr<application> app, std::wstring id, std::wstring title);
std::shared_ptr<graphics::container_action> create_container_action_template_export(
    std::shared_ptr<application> app, std::wstring id, std::wstring title);
// "PRINT": the container through the print controller its view gave it,
// when that controller can print it; answers the controller's answer (0
// without one).
std::shared_ptr<graphics::container_action> create_container_action_print(std::shared_ptr<application> app,
                                                                           std::wstring id, std::wstring title);

// The single-image test: the container has an active renderer, exactly one
// selected box, and that box's current image shows an opened image with a
// DICOM file.  The box and the file, else empties.
std::shared_ptr<graphics::renderer> find_single_image(const std::shared_ptr<graphics::container_wnd>& container,
                                                      std::shared_ptr<dicom_file>* file = nullptr);

} // namespace vemi::viewer
