/*
 * Seeks the box's playable renderer by dragging sideways. The press pauses any running playback
 * and stores the pointer x and the position as a fraction of the duration. Each move turns the
 * pixel offset from the press into a change of that fraction, clamps it to 0..1 and seeks. A left
 * release resumes playback that the press paused, then ends the drag.
 */
#include "viewer/container/tools/ocontainer_tool_frame.h"

#include "graphics/renderer.h"

#include <cmath>

namespace vemi::viewer {

namespace {

// The constructor caches the first id at scale 1.0; get_icon chooses among all nine by kind.
constexpr int frame_icon_ids[9] = {1301, 1472, 1473, 1474, 1475, 1476, 1477, 1478, 1479};

} // namespace

ocontainer_tool_frame::ocontainer_tool_frame(std::shared_ptr<application> app, std::wstring id_,
                                             std::wstring title_)
    : ocontainer_view_tool(std::move(app), std::move(id_), std::move(title_), L"")
{
    cache_resource_icon(1.0, frame_icon_ids[0]);
}

ocontainer_tool_frame::~ocontainer_tool_frame() = default;

std::shared_ptr<platform::bitmap> ocontainer_tool_frame::get_icon(int kind, double display_scale)
{
    return get_resource_icon(frame_icon_ids, kind, display_scale);
}

int ocontainer_tool_frame::accepts_press(const container_ptr& container, int box, int, double, double, int click)
{
    // A click value of 3 is refused here, as in the base accepts_press.
    if (click == 3)
        return 0;
    const auto renderer = box_renderer(container, box);
    // Starts only on a playable renderer whose buffering state reads 0.
    return renderer && renderer->is_playable() && renderer->get_buffering_state(nullptr) == 0 ? 1 : 0;
}

int ocontainer_tool_frame::press(const container_ptr& container, int box, double x, double y, int shift, int ctrl,
                                 int click)
{
    press_x = x;
    was_playing = 0;
    // Set to -1.0 first, so on_mouse_move does nothing when the box has no renderer or no usable
    // duration or position.
    start_fraction = -1.0;
    if (const auto renderer = box_renderer(container, box)) {
        if (renderer->is_playing()) {
            // Pausing happens before the position is read, so the start fraction comes from
            // stopped playback.
            renderer->pause(1);
            was_playing = 1;
        }
        const double position = renderer->get_position();
        const double duration = renderer->get_duration();
        start_fraction = duration > 0 && position >= 0 ? position / duration : -1.0;
    }
    return begin_drag(container, box, x, y, shift, ctrl, click);
}

void ocontainer_tool_frame::on_mouse_move(const container_ptr& container, int box, double x, double, int, int)
{
    if (start_fraction == -1.0)
        return;
    const auto renderer = box_renderer(container, box);
    if (!renderer || !(renderer->get_duration() > 0) || !(renderer->get_position() >= 0))
        return;
    double w = 0, h = 0;
    box_size(container, box, w, h);
    // Both values are truncated. Example: box width 500 gives span 300, and 150 px to the right
    // adds 0.5. A start of 0.8 then gives 1.3, clamped to 1.
    const double d = std::trunc(x - press_x);
    const double span = std::trunc(0.6 * w);
    // A box too narrow to hold a span has nothing to divide by.
    if (span <= 0)
        return;
    double f = d / span + start_fraction;
    if (f < 0)
        f = 0;
    if (f > 1)
        f = 1;
    renderer->seek(f);
}

void ocontainer_tool_frame::on_left_button_up(const container_ptr& container, int box, double, double, int, int)
{
    // Only a left release resumes playback. Right and middle releases reach the base end_drag, so
    // the box stays paused.
    if (was_playing) {
        was_playing = 0;
        if (const auto renderer = box_renderer(container, box))
            renderer->play(1);
    }
    end_drag(container, box, 0);
}

} // namespace vemi::viewer
