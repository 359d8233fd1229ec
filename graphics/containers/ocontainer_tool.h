#pragma once

#include "core/object.h"
#include "graphics/container_tool.h"

#include <map>
#include <utility>

namespace vemi::graphics {

// What a released tool broadcasts (event 2764, second argument): valid only
// during the broadcast.
struct tool_release_record
{
    container_wnd* container = nullptr;
    int view_index = 0;
    int value = 0;
};

// The common base of the container tools: id, title, default shortcut, the
// active and moved flags, the pausing of playback from press to release, and
// the icons by display scale.  Concrete tools call press first and end their
// drag with release.  GUI thread only.
class ocontainer_tool : public base, public container_tool
{
public:
    static constexpr int tool_released_event = 2764;

    using icon_pair = std::pair<std::shared_ptr<platform::bitmap>, std::shared_ptr<platform::bitmap>>;

    ocontainer_tool(std::shared_ptr<application> app, std::wstring id, std::wstring title);
    ~ocontainer_tool() override;

    std::wstring get_id() const override { return id; }
    std::wstring get_title() const override { return title; }
    std::uint8_t get_default_modifiers() const override { return default_modifiers; }
    int get_default_key() const override { return default_key; }
    std::uint8_t get_default_mouse_buttons() const override { return default_mouse_buttons; }

    int is_active() override { return active; }
    // Kind 0 or 1 of the entry of exactly that scale, else of the first of
    // the steps 3.0, 2.75 ... 1.0 strictly below it that has an entry; else
    // empty.
    std::shared_ptr<platform::bitmap> get_icon(int kind, double display_scale) override;
    // Activates the tool; unless the box's driver smooths fast, saves the
    // container's play state and stops playback.  Tells the container and
    // answers 1.
    int press(const container_ptr& container, int view_index, double x, double y, int shift, int ctrl,
              int click) override;
    // Deactivates the tool, ends the container's capture, restores a saved
    // play state and broadcasts 2764 (this tool, tool_release_record*).
    void release(const container_ptr& container, int view_index, int value) override;
    int has_moved() override { return moved; }
    int is_in_menu() const override { return in_menu; }

    int has_shortcut = 1;
    // Offered in the Mouse menu (1 unless cleared).
    int in_menu = 1;
    std::wstring id;
    std::wstring title;
    int active = 0;
    std::uint8_t default_modifiers = 0;
    std::uint8_t default_mouse_buttons = 0;
    int default_key = -1;
    int moved = 0;
    int paused_play_state = 0;
    std::map<double, icon_pair> icons;
};

} // namespace vemi::graphics
