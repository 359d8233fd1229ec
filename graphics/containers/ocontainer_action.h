#pragma once

#include "core/object.h"
#include "graphics/container_action.h"

#include <cstdint>
#include <string>

namespace vemi::graphics {

// The common base of the container actions: the id (also the key of the
// action's shortcut in the "IMGACTION" group of "PS_SHORTCUTS") and the
// localisation key of its caption.  Concrete actions override execute and
// usually is_enabled, calling this one first.  GUI thread only.
class ocontainer_action : public base, public container_action
{
public:
    ocontainer_action(std::shared_ptr<application> app, std::wstring id, std::wstring title);
    ~ocontainer_action() override;

    std::wstring get_id() const override { return id; }
    std::wstring get_title() const override { return title; }
    // 1 when `container` is given and has an action target.
    int is_enabled(const std::shared_ptr<container_wnd>& container) override;
    // Nothing; answers 0.
    int execute(const std::shared_ptr<container_wnd>& container, int value) override;

    // The action's keyboard shortcut in the user's preferences; modifiers 0
    // and key -1 when the set, the group or the entry is missing or cannot
    // be read.
    void get_shortcut(std::uint8_t& modifiers, int& key) const;

    std::wstring id;
    std::wstring title;
};

} // namespace vemi::graphics
