/*
 * Drags the thumb of the container's page slider. A press hit-tests the thumb, or else the track
 * of a vertical slider, in slider coordinates with y flipped to count from the bottom. On a track
 * hit it first sets the value that centres the thumb under the pointer. The slider is kept as a
 * weak_ptr. Moves recompute the value from the pointer row minus the grab offset through value_at,
 * but only while that same vertical slider is still the container's.
 */
#include "viewer/container/tools/ocontainer_tool_slider.h"

#include "viewer/container/ocontainer_page_slider.h"
#include "viewer/container/ocontainer_wnd.h"

#include <algorithm>
#include <cmath>

namespace vemi::viewer {

namespace {

// The container's page slider placed in `box` (empty without one).
std::shared_ptr<ocontainer_page_slider> page_slider_in(ocontainer_wnd* c, int box)
{
    // Each lookup also places the slider in `box` and records that box on it, which happens even
    // when the press then misses.
    if (!c)
        return nullptr;
    const auto s = c->get_page_slider();
    if (!s)
        return nullptr;
    c->place_page_slider(box);
    s->box_index = box;
    return s;
}

} // namespace

ocontainer_tool_slider::ocontainer_tool_slider(std::shared_ptr<application> app, std::wstring id_,
                                               std::wstring title_)
    : ocontainer_view_tool(std::move(app), std::move(id_), std::move(title_), L"")
{
}

ocontainer_tool_slider::~ocontainer_tool_slider() = default;

bool ocontainer_tool_slider::value_at(const graphics::slider& s, double th, double p, double& value)
{
    // The thumb runs over length - th: a slider no longer than its thumb
    // has no position to divide by.
    if (!(s.length - th > 0))
        return false;
    // p is measured from the slider centre. Example: range 0..100, length 200, thumb 20. Then p =
    // -90 gives 0, p = 0 gives 50 and p = 90 gives 100.
    value = (s.maximum - s.minimum) * (s.length / 2 + p - th / 2) / (s.length - th) + s.minimum;
    value = std::clamp(value, s.minimum, s.maximum);
    return true;
}

int ocontainer_tool_slider::press(const container_ptr& container, int box, double x, double y, int shift, int ctrl,
                                  int click)
{
    const auto s = page_slider_in(as_image_container(container), box);
    if (!s || !s->visible)
        return 0;
    double w = 0, h = 0;
    box_size(container, box, w, h);
    // Flips the pointer row so it counts from the bottom. Example: with h 600, y 0 becomes 599.
    const double yy = h - y - 1;
    double thumb[4];
    s->get_thumb_rect(thumb);
    // tx and ty are the thumb centre relative to the slider translation, as the half-size tests
    // below show.
    const double tx = thumb[0], ty = thumb[1], tw = thumb[2], th = thumb[3];
    if (th <= 0)
        return 0;
    const double dx = x - s->translation.x - tx;
    const double dy = yy - s->translation.y - ty;
    const bool vertical = s->orientation == 1;
    // A thumb hit keeps the pointer's offset from the thumb centre, so the thumb does not jump to
    // the pointer.
    if (std::fabs(dx) <= tw / 2 && std::fabs(dy) <= th / 2) {
        slider = s;
        grab_offset = vertical ? dy : dx;
        // begin_drag receives slider-relative offsets, not window coordinates.
        return begin_drag(container, box, dx, dy, shift, ctrl, click);
    }
    // Track presses apply only to a vertical slider with a non-empty range.
    if (!vertical || !(s->maximum > s->minimum))
        return 0;
    const double px = x - s->translation.x;
    const double py = yy - s->translation.y;
    double value = 0;
    // The track is the thumb width wide and the slider length tall, centred on the slider's
    // translation.
    if (std::fabs(px) > tw / 2 || std::fabs(py) > s->length / 2 || !value_at(*s, th, py, value))
        return 0;
    s->set_value(value, 1);
    slider = s;
    grab_offset = 0;
    return begin_drag(container, box, px, py, shift, ctrl, click);
}

// A thumb grabbed on a non-vertical slider starts a drag, but the orientation check below makes
// its moves change nothing.
void ocontainer_tool_slider::on_mouse_move(const container_ptr& container, int box, double, double y, int, int)
{
    const auto s = slider.lock();
    auto* c = as_image_container(container);
    if (!s || !c)
        return;
    double thumb[4];
    s->get_thumb_rect(thumb);
    const double th = thumb[3];
    if (th <= 0 || c->get_page_slider() != s || s->orientation != 1 || !(s->maximum > s->minimum))
        return;
    double w = 0, h = 0;
    box_size(container, box, w, h);
    // Pointer position along the slider, minus the grab offset, gives where the thumb centre
    // should go.
    const double p = (h - y - 1) - grab_offset - s->translation.y;
    double value = 0;
    if (value_at(*s, th, p, value))
        s->set_value(value, 1);
}

} // namespace vemi::viewer
