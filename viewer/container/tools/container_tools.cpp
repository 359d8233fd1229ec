/*
 * Factories for the 2D container's pointer tools. Each one builds a single concrete ocontainer
 * tool with std::make_shared and returns it as a graphics::container_tool pointer. Their signature
 * matches the tool_factory pointer type, so the 2D support set's tool table can store them
 * directly and call one per row.
 */
#include "viewer/container/tools/container_tools.h"

#include "viewer/container/tools/ocontainer_tool_create_annotation.h"
#include "viewer/container/tools/ocontainer_tool_frame.h"
#include "viewer/container/tools/ocontainer_tool_pan.h"
#include "viewer/container/tools/ocontainer_tool_rotate.h"
#include "viewer/container/tools/ocontainer_tool_scope.h"
#include "viewer/container/tools/ocontainer_tool_slider.h"
#include "viewer/container/tools/ocontainer_tool_window_level.h"
#include "viewer/container/tools/ocontainer_tool_zoom.h"

namespace vemi::viewer {

// Used by the IMGTOOL_SELECT_ANNOTATION row. The application pointer is taken by value and moved
// into the constructor, so the call adds no extra reference count.
std::shared_ptr<graphics::container_tool> create_container_tool_create_annotation(std::shared_ptr<application> app,
                                                                                  const std::wstring& id,
                                                                                  const std::wstring& title)
{
    return std::make_shared<ocontainer_tool_create_annotation>(std::move(app), id, title);
}

// Used by the IMGTOOL_WINDOW_LEVEL row.
std::shared_ptr<graphics::container_tool> create_container_tool_window_level(std::shared_ptr<application> app,
                                                                             const std::wstring& id,
                                                                             const std::wstring& title)
{
    return std::make_shared<ocontainer_tool_window_level>(std::move(app), id, title);
}

// Used by the IMGTOOL_PAN row.
std::shared_ptr<graphics::container_tool> create_container_tool_pan(std::shared_ptr<application> app,
                                                                    const std::wstring& id, const std::wstring& title)
{
    return std::make_shared<ocontainer_tool_pan>(std::move(app), id, title);
}

// Used by the IMGTOOL_ROTATE row.
std::shared_ptr<graphics::container_tool> create_container_tool_rotate(std::shared_ptr<application> app,
                                                                       const std::wstring& id,
                                                                       const std::wstring& title)
{
    return std::make_shared<ocontainer_tool_rotate>(std::move(app), id, title);
}

// Used by the IMGTOOL_ZOOM row.
std::shared_ptr<graphics::container_tool> create_container_tool_zoom(std::shared_ptr<application> app,
                                                                     const std::wstring& id, const std::wstring& title)
{
    return std::make_shared<ocontainer_tool_zoom>(std::move(app), id, title);
}

// Used by the IMGTOOL_SCOPE row.
std::shared_ptr<graphics::container_tool> create_container_tool_scope(std::shared_ptr<application> app,
                                                                      const std::wstring& id,
                                                                      const std::wstring& title)
{
    return std::make_shared<ocontainer_tool_scope>(std::move(app), id, title);
}

// Used by the IMGTOOL_FRAME row.
std::shared_ptr<graphics::container_tool> create_container_tool_frame(std::shared_ptr<application> app,
                                                                      const std::wstring& id,
                                                                      const std::wstring& title)
{
    return std::make_shared<ocontainer_tool_frame>(std::move(app), id, title);
}

// Used by the IMGTOOL_SLIDER row, the only tool row whose has_shortcut is 0.
std::shared_ptr<graphics::container_tool> create_container_tool_slider(std::shared_ptr<application> app,
                                                                       const std::wstring& id,
                                                                       const std::wstring& title)
{
    return std::make_shared<ocontainer_tool_slider>(std::move(app), id, title);
}

} // namespace vemi::viewer
