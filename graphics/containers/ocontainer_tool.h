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
    int can_have_shortcut() const override { return has_shortcut; }

    // The drag steps the container tools share.  begin_drag: active, nothing
    // changed yet, the container's interpolation filter remembered and
    // switched off (no redraw, no notification) unless the box's driver
    // keeps it during a drag, then the container captures the mouse for the
    // box (and runs a left press or a double click again, now reaching the
    // active tool).  Answers 1.
    int begin_drag(const container_ptr& container, int view_index, double x, double y, int shift, int ctrl,
                   int click);
    // finish_drag: inactive, the container's capture ended, a remembered
    // filter restored with a redraw (no notification), then 2764 (this tool,
    // tool_release_record* {container, box, cancelled}).
    void finish_drag(const container_ptr& container, int view_index, int cancelled);
    // Applies the cursor of that name from the application's cursor manager;
    // 1 when it exists.
    int apply_cursor(const std::wstring& name) const;
    // Loads "PNG" resource `resource_ids[i]` as the kind 0 icon of display
    // scale 1.0 + 0.25 i (nine steps) when `display_scale` is exactly one of
    // them and it is not cached yet; then answers as get_icon.
    std::shared_ptr<platform::bitmap> get_resource_icon(const int (&resource_ids)[9], int kind, double display_scale);
    // Caches the kind 0 icon of one display scale from "PNG" resource `id`
    // (nothing when it cannot be loaded).
    void cache_resource_icon(double display_scale, int id);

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
    // The container's filter state remembered by begin_drag; -1 when none.
    int saved_filter = -1;
};

} // namespace vemi::graphics
