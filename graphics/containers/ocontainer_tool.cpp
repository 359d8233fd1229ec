/*
 * Implements the shared tool behaviour. press/release and begin_drag/finish_drag work in pairs:
 * the first saves a container state (play state or filter mode) into a member and switches it off
 * when the view's driver lacks fast smoothing, and the second restores it and broadcasts the
 * release. Icons live in a map keyed by display scale. get_resource_icon fills that map lazily
 * from PNG resources, and get_icon reads it, falling back to lower scales.
 */
#include "graphics/containers/ocontainer_tool.h"

#include "core/application.h"
#include "graphics/container_wnd.h"
#include "core/managers/cursor_manager.h"
#include "graphics/driver.h"
#include "platform/bitmap.h"
#include "platform/resources.h"

#include <cstdint>

namespace vemi::graphics {

ocontainer_tool::ocontainer_tool(std::shared_ptr<application> app, std::wstring id_, std::wstring title_)
    : base(std::move(app)), id(std::move(id_)), title(std::move(title_))
{
}

ocontainer_tool::~ocontainer_tool() { icons.clear(); }

std::shared_ptr<platform::bitmap> ocontainer_tool::get_icon(int kind, double display_scale)
{
    // Only kinds 0 and 1 exist, one for each half of icon_pair; any other kind gives empty.
    if (kind != 0 && kind != 1)
        return nullptr;
    auto pick = [kind](const icon_pair& p) { return kind == 0 ? p.first : p.second; };
    if (const auto exact = icons.find(display_scale); exact != icons.end())
        return pick(exact->second);
    // Steps run from largest down, skipping those not strictly below the scale, so the first hit
    // is the nearest smaller cached step. For 1.6, steps 3.0 through 1.75 are skipped, then 1.5,
    // 1.25 and 1.0 are tried in turn. A scale at or below 1.0 with no exact entry finds nothing.
    static constexpr double steps[] = {3.0, 2.75, 2.5, 2.25, 2.0, 1.75, 1.5, 1.25, 1.0};
    for (const double step : steps) {
        if (step >= display_scale)
            continue;
        if (const auto it = icons.find(step); it != icons.end())
            return pick(it->second);
    }
    return nullptr;
}

int ocontainer_tool::press(const container_ptr& container, int view_index, double x, double y, int shift, int ctrl,
                           int click)
{
    // Every press resets the flags. -1 marks "no saved play state", so release knows whether to
    // restore.
    active = 1;
    moved = 0;
    paused_play_state = -1;
    // Without a container the tool is still marked active and answers 1, but nothing is saved.
    if (!container)
        return 1;
    std::shared_ptr<driver> d;
    container->get_view_driver(d, view_index);
    // A missing driver is treated like one without fast smoothing, so playback is stopped in that
    // case too.
    if (!d || d->supports_fast_smoothing() == 0) {
        paused_play_state = container->get_play_state();
        container->set_play_state(0, 0, 0);
    }
    container->on_tool_press(view_index, x, y, shift, ctrl, click);
    return 1;
}

void ocontainer_tool::release(const container_ptr& container, int view_index, int value)
{
    active = 0;
    if (container) {
        container->release_tool(view_index);
        // Only a play state that press saved is restored; a press that left playback running
        // leaves it alone here.
        if (paused_play_state != -1)
            container->set_play_state(paused_play_state, 1, 0);
    }
    // The record is built even when the container is empty (its container field is then null), so
    // the broadcast happens whenever the application exists.
    tool_release_record record{container.get(), view_index, value};
    if (const auto& app = get_application())
        app->broadcast(tool_released_event,
                       reinterpret_cast<std::intptr_t>(static_cast<container_tool*>(this)),
                       reinterpret_cast<std::intptr_t>(&record));
}

int ocontainer_tool::begin_drag(const container_ptr& container, int view_index, double x, double y, int shift,
                                int ctrl, int click)
{
    active = 1;
    moved = 0;
    // saved_filter is reset before the driver check, so a drag that keeps the filter cannot
    // restore a stale value from an earlier drag.
    saved_filter = -1;
    if (!container)
        return 1;
    std::shared_ptr<driver> d;
    container->get_view_driver(d, view_index);
    // A driver that keeps its filter while dragging answers 1 here; the only
    // driver of this system (GDI+) answers 0.
    if (!d || d->supports_fast_smoothing() == 0) {
        saved_filter = container->get_filter_mode();
        container->set_filter_mode(0, 0, 0);
    }
    container->on_tool_press(view_index, x, y, shift, ctrl, click);
    return 1;
}

void ocontainer_tool::finish_drag(const container_ptr& container, int view_index, int cancelled)
{
    active = 0;
    if (container) {
        container->release_tool(view_index);
        if (saved_filter != -1)
            container->set_filter_mode(saved_filter, 1, 0);
    }
    // Here the record's value field carries the cancelled flag.
    tool_release_record record{container.get(), view_index, cancelled};
    if (const auto& app = get_application())
        app->broadcast(tool_released_event,
                       reinterpret_cast<std::intptr_t>(static_cast<container_tool*>(this)),
                       reinterpret_cast<std::intptr_t>(&record));
}

int ocontainer_tool::apply_cursor(const std::wstring& name) const
{
    // Any missing link (application, cursor manager or a cursor of that name) ends in 0 without
    // touching the current cursor.
    const auto& app = get_application();
    const auto manager = app ? app->get_cursor_manager() : nullptr;
    const auto found = manager ? manager->find_by_id(name) : nullptr;
    if (!found)
        return 0;
    found->set_current();
    return 1;
}

void ocontainer_tool::cache_resource_icon(double display_scale, int id)
{
    // A null bitmap (resource absent or undecodable) leaves the map untouched, so a later call may
    // try again.
    platform::bitmap decoded = platform::resources::load_bitmap("PNG", id);
    if (decoded.is_null())
        return;
    // Only the kind 0 half is written. operator[] creates the pair when it is absent and keeps any
    // kind 1 bitmap already there.
    icons[display_scale].first = std::make_shared<platform::bitmap>(std::move(decoded));
}

std::shared_ptr<platform::bitmap> ocontainer_tool::get_resource_icon(const int (&resource_ids)[9], int kind,
                                                                     double display_scale)
{
    if (icons.find(display_scale) == icons.end()) {
        for (int i = 0; i < 9; ++i) {
            // Quarter steps are exact in binary floating point, so == is reliable: 1.5 selects
            // resource_ids[2]. A scale such as 1.6 loads nothing, and get_icon then falls back to
            // a cached 1.5, 1.25 or 1.0 entry.
            if (display_scale == 1.0 + 0.25 * i) {
                cache_resource_icon(display_scale, resource_ids[i]);
                break;
            }
        }
    }
    // The qualified call bypasses any subclass override of get_icon.
    return ocontainer_tool::get_icon(kind, display_scale);
}

} // namespace vemi::graphics
