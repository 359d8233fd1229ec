#pragma once

#include <memory>
#include <string>

namespace vemi {
class application;
}

namespace vemi::graphics {
class container_action;
}

// What the container action factories take and make.  The support set's
// table calls every factory alike: the application, the action's id and its
// localised title; each factory makes one stateless action that serves
// every container.  GUI thread only.
namespace vemi::viewer {

using container_action_ptr = std::shared_ptr<graphics::container_action>;
using container_action_app = std::shared_ptr<application>;

// One `Action` made with the factory's arguments and the action's own
// `extra` ones (the action class is complete where this is called).
template <typename Action, typename... Extra>
container_action_ptr make_container_action(container_action_app app, std::wstring id, std::wstring title,
                                           Extra... extra)
{
    return std::make_shared<Action>(std::move(app), std::move(id), std::move(title), extra...);
}

} // namespace vemi::viewer
