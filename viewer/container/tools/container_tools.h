#pragma once

#include <memory>
#include <string>

namespace vemi {
class application;
namespace graphics {
class container_tool;
}
} // namespace vemi

namespace vemi::viewer {

// The factories of the eight container tools: each makes a new tool with the
// application, its id and its title (the title as the user sees it, already
// looked up).  The tools are single objects shared by every container; the
// support-set registration makes them once at start-up.  GUI thread only.

// Selects, moves, edits and creates annotations; rubber-band selection.
std::shared_ptr<graphics::container_tool> create_container_tool_create_annotation(std::shared_ptr<application> app,
                                                                                  const std::wstring& id,
                                                                                  const std::wstring& title);
// Window centre and width by dragging (default Alt + left button).
std::shared_ptr<graphics::container_tool> create_container_tool_window_level(std::shared_ptr<application> app,
                                                                             const std::wstring& id,
                                                                             const std::wstring& title);
// Moves the camera (default right button).
std::shared_ptr<graphics::container_tool> create_container_tool_pan(std::shared_ptr<application> app,
                                                                    const std::wstring& id, const std::wstring& title);
// Turns the camera, one degree a pixel.
std::shared_ptr<graphics::container_tool> create_container_tool_rotate(std::shared_ptr<application> app,
                                                                       const std::wstring& id,
                                                                       const std::wstring& title);
// Scales the camera extent from the press point (default Alt + right button).
std::shared_ptr<graphics::container_tool> create_container_tool_zoom(std::shared_ptr<application> app,
                                                                     const std::wstring& id, const std::wstring& title);
// A magnifier under the pointer (default right button).
std::shared_ptr<graphics::container_tool> create_container_tool_scope(std::shared_ptr<application> app,
                                                                      const std::wstring& id,
                                                                      const std::wstring& title);
// Seeks through the frames of a multi-frame image or a video.
std::shared_ptr<graphics::container_tool> create_container_tool_frame(std::shared_ptr<application> app,
                                                                      const std::wstring& id,
                                                                      const std::wstring& title);
// Drags the thumb of the container's page slider.
std::shared_ptr<graphics::container_tool> create_container_tool_slider(std::shared_ptr<application> app,
                                                                       const std::wstring& id,
                                                                       const std::wstring& title);

} // namespace vemi::viewer
