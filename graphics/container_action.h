#pragma once

#include <memory>
#include <string>

namespace vemi::graphics {

class container_wnd;

// An action of the image containers: a one-shot command run from menus,
// toolbar widgets and keyboard shortcuts.  The shortcut preferences read its
// id and title; the containers ask whether it applies and run it.  The
// common base with the stored id and title is ocontainer_action
// (graphics/containers).  GUI thread only.
class container_action
{
public:
    virtual ~container_action() = default;
    virtual std::wstring get_id() const = 0;
    virtual std::wstring get_title() const = 0;
    // 1 when the action applies to `container` (0 in this interface).
    virtual int is_enabled(const std::shared_ptr<container_wnd>& /*container*/) { return 0; }
    // Runs the action on `container` (nothing, 0 in this interface).
    virtual int execute(const std::shared_ptr<container_wnd>& /*container*/, int /*value*/) { return 0; }
};

} // namespace vemi::graphics
