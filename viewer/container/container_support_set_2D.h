#pragma once

#include <memory>

namespace vemi {
class application;
namespace graphics {
class container_support_set;
}
} // namespace vemi

namespace vemi::viewer {

// The "2D" container support set: the tools, container actions, annotation
// types and annotation actions of the 2D view's containers, the only support
// set of the system.  These functions are defined by the tools library
// (vemi_viewer_container_tools), which links the tools and the actions.  GUI
// thread only; no error is reported.

// Builds the set named "2D", fills it in the four steps below (tools,
// container actions, annotation types, annotation actions; each title looked
// up once in the current language) and hands it to the graphic manager,
// which then announces it (2750) once.  Nothing without an application or
// without its graphic manager.
void register_container_support_set_2D(const std::shared_ptr<application>& app);
// Takes the "2D" set back from the graphic manager (2751); nothing when none
// is registered.
void unregister_container_support_set_2D(const std::shared_ptr<application>& app);

// The four fill steps, in this order; each uses the application the set
// holds (nothing when it holds none) and ignores the answer of every add.
void register_container_tools_2D(const std::shared_ptr<graphics::container_support_set>& set);
void register_container_actions_2D(const std::shared_ptr<graphics::container_support_set>& set);
void register_annotation_types_2D(const std::shared_ptr<graphics::container_support_set>& set);
void register_annotation_actions_2D(const std::shared_ptr<graphics::container_support_set>& set);

} // namespace vemi::viewer
