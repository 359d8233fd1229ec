#pragma once

#include "platform/geometry.h"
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
// its own.  A maximum width (none by default) makes a longer text wrap
// into lines at word boundaries.  GUI thread.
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
    // The widest the shown tip may be, in pixels; a longer text wraps at word
    // boundaries (a single word wider than that stays whole).  0: no limit,
    // the text keeps its own lines.
    void set_max_width(int pixels) { m_max_width = pixels > 0 ? pixels : 0; }
    int max_width() const { return m_max_width; }

    // Asks the owner for the tool's text now (as a pointer resting on it would).
    std::wstring text_for(window_handle tool) const;
    // The text shown now; empty when none.
    static std::wstring shown_text();
    // The screen rectangle of the tip shown now; empty when none.
    static rect shown_rect();

    window_handle owner() const { return m_owner; }
    bool has_tool(window_handle tool) const;
    bool active() const { return m_active; }

private:
    window_handle m_owner;
    std::vector<window_handle> m_tools;
    bool m_active = true;
    int m_max_width = 0;
};

} // namespace vemi::platform
