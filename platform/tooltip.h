#pragma once

#include "platform/window_handle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vemi::platform {

// The tooltips of a dialog: when the pointer rests on a tool (a control),
// the owner is asked for the text with WM_NOTIFY TTN_NEEDTEXTW (a
// tooltip_text_request whose header names the tool, id_from the tool's
// handle value) and the text is shown beside the pointer.  The owner writes
// at most 79 characters into the 80-character buffer, or points at a text of
// its own.  GUI thread.
class tooltip
{
public:
    tooltip() = default;
    ~tooltip();
    tooltip(const tooltip&) = delete;
    tooltip& operator=(const tooltip&) = delete;

    // The window that answers for the tools (a dialog); false when it is not live.
    bool create(window_handle owner);
    // A tool: a child window (usually a control) of the owner.
    bool add_tool(window_handle tool);
    void remove_tool(window_handle tool);
    void activate(bool active) { m_active = active; }

    // Asks the owner for the tool's text now (as a pointer resting on it would).
    std::wstring text_for(window_handle tool) const;
    // The text shown now; empty when none.
    static std::wstring shown_text();

    window_handle owner() const { return m_owner; }
    bool has_tool(window_handle tool) const;
    bool active() const { return m_active; }

private:
    window_handle m_owner;
    std::vector<window_handle> m_tools;
    bool m_active = true;
};

} // namespace vemi::platform
