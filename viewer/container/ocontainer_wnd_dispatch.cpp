/*
 * Routes the mouse events of a container and its boxes (box -1 is the container itself) to the
 * objects that handle them. Each dispatch opens a dispatch_scope and drops the event while cine
 * plays. It then offers the event, in order, to the captured responder item, the active tool and
 * the active annotation action. Presses fall through to a responder under the pointer, a shortcut
 * tool, the page slider and the current tool. A press sets m_click_handled and its release reads
 * it: a release whose click nothing else took re-runs the selection of an already selected
 * renderer. Repaints asked during a dispatch wait for the outermost scope.
 */
#include "viewer/container/ocontainer_wnd.h"

#include "core/application.h"
#include "core/managers/cursor_manager.h"
#include "graphics/annotation_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_tool.h"
#include "graphics/container_toolbar.h"
#include "graphics/driver.h"
#include "graphics/omovie_toolbar.h"
#include "graphics/renderer.h"
#include "graphics/responder.h"
#include "gui/base_wnd.h"
#include "viewer/container/container_hover.h"
#include "viewer/container/ocontainer_page_slider.h"

namespace vemi::viewer {

namespace {

using container_ptr = std::shared_ptr<graphics::container_wnd>;
using tool_event = void (graphics::container_tool::*)(const container_ptr&, int, double, double, int, int);
using item_event = int (graphics::responder::*)(const container_ptr&, int, double, double, int, int);
using action_event = void (graphics::annotation_action::*)(const container_ptr&, int, double, double, int, int);

// The three buttons' operations, by press kind (0 left, 1 right, 2 middle).
struct button_events
{
    item_event item_down;
    item_event item_up;
    tool_event tool_down;
    tool_event tool_up;
    action_event action_down;
    action_event action_up;
};

// Indexed by press kind: dispatch_other_down passes 1 or 2, and dispatch_up passes 0 to 2. Double
// clicks (kind 3) have no row and call their handlers directly.
constexpr button_events events_of[3] = {
    {&graphics::responder::on_left_button_down, &graphics::responder::on_left_button_up,
     &graphics::container_tool::on_left_button_down, &graphics::container_tool::on_left_button_up,
     &graphics::annotation_action::on_left_button_down, &graphics::annotation_action::on_left_button_up},
    {&graphics::responder::on_right_button_down, &graphics::responder::on_right_button_up,
     &graphics::container_tool::on_right_button_down, &graphics::container_tool::on_right_button_up,
     &graphics::annotation_action::on_right_button_down, &graphics::annotation_action::on_right_button_up},
    {&graphics::responder::on_middle_button_down, &graphics::responder::on_middle_button_up,
     &graphics::container_tool::on_middle_button_down, &graphics::container_tool::on_middle_button_up,
     &graphics::annotation_action::on_middle_button_down, &graphics::annotation_action::on_middle_button_up},
};

// The annotation action when it takes events (its active flag set).
std::shared_ptr<graphics::annotation_action> active_action(const std::shared_ptr<graphics::annotation_action>& a)
{
    // An inactive action is treated as absent, so the handlers after it still get the event.
    return a && a->active ? a : nullptr;
}

// The listener of the first window from `window` upwards that names one;
// page windows without a history bar are passed over.
std::shared_ptr<container_hover_listener> hover_listener_from(std::shared_ptr<base_wnd> window)
{
    // Each parent is tried in turn and the first listener found wins; a window that is not a
    // container_hover_host is passed over.
    for (; window; window = window->get_parent()) {
        const auto host = std::dynamic_pointer_cast<container_hover_host>(window);
        if (auto listener = host ? host->get_container_hover_listener() : nullptr)
            return listener;
    }
    return nullptr;
}

} // namespace

// Counts the dispatches running (a press re-entered through begin_capture
// counts twice) and keeps the container alive; the outermost one makes the
// repaint asked meanwhile.
class ocontainer_wnd::dispatch_scope
{
public:
    // m_keep holds a shared reference, so the container survives a handler that drops the last
    // outside reference while the dispatch runs.
    explicit dispatch_scope(ocontainer_wnd& c) : m_container(c), m_keep(c.get_self()) { ++c.m_dispatch_depth; }
    ~dispatch_scope()
    {
        // Inner scopes only decrement; just the outermost one flushes the deferred repaint.
        if (--m_container.m_dispatch_depth != 0)
            return;
        std::vector<int> boxes;
        // Swapping empties the pending list before painting, so boxes asked during the paint start
        // a fresh list.
        boxes.swap(m_container.m_pending_boxes);
        // A pending full repaint covers every box, so the box list is dropped in that case.
        if (m_container.m_paint_pending) {
            m_container.m_paint_pending = 0;
            m_container.paint();
        } else if (!boxes.empty()) {
            m_container.paint_boxes(std::move(boxes));
        }
    }
    dispatch_scope(const dispatch_scope&) = delete;
    dispatch_scope& operator=(const dispatch_scope&) = delete;

private:
    ocontainer_wnd& m_container;
    std::shared_ptr<ocontainer_wnd> m_keep;
};

// 0 when the event is dropped (cine plays); else the box's driver draws in
// the box.
int ocontainer_wnd::common_steps(int box)
{
    // is_playing looks at the whole synchro group, so events in any member of a playing group are
    // dropped.
    if (is_playing())
        return 0;
    if (box != -1) {
        if (const auto d = get_box_driver(box)) {
            double x = 0, y = 0, w = 0, h = 0;
            get_view_viewport(box, x, y, w, h);
            // The driver gets the box's viewport before any handler draws in the box.
            d->set_viewport(x, y, w, h);
        }
    }
    return 1;
}

void ocontainer_wnd::select_at_press(int box, int shift, int ctrl, double x, double y, bool left)
{
    // Container-level events and boxes captured by a tool change no selection.
    if (box == -1 || is_box_captured(box))
        return;
    if (left && !shift && !ctrl && get_page_slider() && hit_page_slider(box, x, y)) {
        // A plain left press on the page slider selects nothing and marks the click handled, so
        // the release does not reselect either.
        m_click_handled = 1;
        return;
    }
    m_click_handled = 0;
    renderer_ptr r;
    get_box_renderer(r, box);
    // Only an unselected renderer is selected at press; a selected one is dealt with at release in
    // dispatch_up when nothing else took the click.
    if (r && !is_renderer_selected(r)) {
        click_select(r, shift, ctrl);
        m_click_handled = 1;
    }
}

int ocontainer_wnd::start_tool(const std::shared_ptr<graphics::container_tool>& tool, int box, int shift, int ctrl,
                               double x, double y, int kind)
{
    // The object kept with the current tool goes with whichever tool starts;
    // the container keeps it with the current tool itself.
    set_active_tool(tool);
    // The tool becomes active before its press, so handlers it triggers see it as the active tool;
    // the press result is returned.
    return tool->press(get_self(), box, x, y, shift, ctrl, kind);
}

// The toolbar takes a press inside a box as a press of the container (box
// -1, container pixels).  A left press (kind 0) goes to an item that accepts
// it; a double click (3) to the item without asking.
void ocontainer_wnd::press_responder(const std::shared_ptr<graphics::responder>& item, int box, int shift, int ctrl,
                                     double x, double y, int kind)
{
    const auto self = get_self();
    // Box coordinates are shifted to container ones: a box at (200, 100) and a press at (10, 5)
    // give (210, 105) with box -1.
    if (item == m_toolbar && box != -1) {
        double bx = 0, by = 0, bw = 0, bh = 0;
        get_box_rect(box, bx, by, bw, bh);
        x += bx;
        y += by;
        box = -1;
    }
    // Only left presses ask accepts_press; double clicks (kind 3) go to the item directly.
    if (kind == 0 && !item->accepts_press(self, box, 0))
        return;
    // The item is captured before its press, so later moves and releases reach it first.
    set_captured_item(item);
    item->press(self, box, x, y, shift, ctrl, kind);
}

std::shared_ptr<graphics::responder> ocontainer_wnd::find_responder_at(int box, double x, double y)
{
    // The container toolbar is hit-tested in container pixels and wins over any movie toolbar in
    // the box.
    if (m_toolbar && m_toolbar->visible && m_toolbar->enabled) {
        double px = x, py = y;
        if (box != -1) {
            double bx = 0, by = 0, bw = 0, bh = 0;
            get_box_rect(box, bx, by, bw, bh);
            px += bx;
            py += by;
        }
        if (m_toolbar->hit_test(0, graphics::point2{px, py}))
            return m_toolbar;
    }
    renderer_ptr r;
    if (box != -1)
        get_box_renderer(r, box);
    if (!r)
        return nullptr;
    graphics::renderer::item_list items;
    // The renderer fills `items`. They are scanned from the last to the first, and the first movie
    // toolbar hit is returned.
    r->add_movie_toolbar(items, 1);
    double bx = 0, by = 0, bw = 0, bh = 0;
    get_box_rect(box, bx, by, bw, bh);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const auto movie = std::dynamic_pointer_cast<graphics::omovie_toolbar>(*it);
        if (movie && movie->hit_test(bx, by, bw, bh, x, y))
            return movie;
    }
    return nullptr;
}

int ocontainer_wnd::dispatch_left_down(int box, int shift, int ctrl, double x, double y)
{
    dispatch_scope scope(*this);
    if (!common_steps(box))
        return 0;
    select_at_press(box, shift, ctrl, x, y, true);
    const auto self = get_self();
    bool handled = false;
    // The captured item, active tool and active action are not exclusive: each of them present
    // gets the press.
    if (const auto item = get_captured_item()) {
        item->on_left_button_down(self, box, x, y, shift, ctrl);
        handled = true;
    }
    if (box != -1) {
        if (const auto tool = get_active_tool()) {
            tool->on_left_button_down(self, box, x, y, shift, ctrl);
            handled = true;
        }
        if (const auto action = active_action(get_annotation_action())) {
            action->on_left_button_down(self, box, x, y, shift, ctrl);
            handled = true;
        }
    }
    if (!handled) {
        if (const auto item = find_responder_at(box, x, y)) {
            press_responder(item, box, shift, ctrl, x, y, 0);
            handled = true;
        }
    }
    if (!handled && box != -1) {
        const auto tool = find_shortcut_tool();
        // A shortcut tool starts only when it accepts a plain left press at this point.
        if (tool && tool->accepts_press(self, box, 0, x, y, 0)) {
            start_tool(tool, box, shift, ctrl, x, y, 0);
            handled = true;
        }
    }
    if (!handled && box != -1 && !shift && !ctrl && get_page_slider()) {
        // The slider is placed in the box and given its index before the slider tool is asked.
        place_page_slider(box);
        if (m_page_slider)
            m_page_slider->box_index = box;
        std::shared_ptr<graphics::container_support_set> set;
        get_support_set(set);
        if (const auto slider = set ? set->find_tool(L"IMGTOOL_SLIDER") : nullptr;
            slider && slider->accepts_press(self, box, 0, x, y, 0)) {
            if (start_tool(slider, box, shift, ctrl, x, y, 0)) {
                m_click_handled = 1;
                handled = true;
            } else {
                // start_tool made the slider active, so a failed start must clear the active tool
                // again.
                set_active_tool(nullptr);
            }
        }
    }
    if (!handled && box != -1) {
        std::shared_ptr<graphics::container_tool> current;
        get_current_tool(current);
        if (current && current->accepts_press(self, box, 0, x, y, 0)) {
            start_tool(current, box, shift, ctrl, x, y, 0);
            // When the press leaves no active tool but the tool reports a move, the click counts
            // as handled and the release will not reselect.
            if (!get_active_tool() && current->has_moved())
                m_click_handled = 1;
        }
    }
    // Left presses return 0 on every path, whether or not anything took the event.
    return 0;
}

int ocontainer_wnd::dispatch_other_down(int box, int shift, int ctrl, double x, double y, int kind)
{
    dispatch_scope scope(*this);
    if (!common_steps(box))
        return 0;
    select_at_press(box, shift, ctrl, x, y, false);
    const auto self = get_self();
    const auto& events = events_of[kind];
    bool handled = false;
    if (const auto item = get_captured_item()) {
        ((*item).*events.item_down)(self, box, x, y, shift, ctrl);
        handled = true;
    }
    // At container level only the captured item gets right and middle presses.
    if (box == -1)
        return 0;
    if (const auto tool = get_active_tool()) {
        ((*tool).*events.tool_down)(self, box, x, y, shift, ctrl);
        handled = true;
    }
    // An active action gets the press even when the item or tool already took it, and it keeps the
    // shortcut tool from starting.
    if (const auto action = active_action(get_annotation_action())) {
        ((*action).*events.action_down)(self, box, x, y, shift, ctrl);
    } else if (!handled) {
        // No can-begin question for these buttons: a shortcut starts its
        // tool, and nothing else does.
        if (const auto tool = find_shortcut_tool())
            start_tool(tool, box, shift, ctrl, x, y, kind);
    }
    return 0;
}

int ocontainer_wnd::dispatch_right_down(int box, int shift, int ctrl, double x, double y)
{
    return dispatch_other_down(box, shift, ctrl, x, y, 1);
}

int ocontainer_wnd::dispatch_middle_down(int box, int shift, int ctrl, double x, double y)
{
    return dispatch_other_down(box, shift, ctrl, x, y, 2);
}

int ocontainer_wnd::dispatch_up(int box, int shift, int ctrl, double x, double y, int kind)
{
    dispatch_scope scope(*this);
    if (!common_steps(box))
        return 0;
    const auto self = get_self();
    const auto& events = events_of[kind];
    if (const auto item = get_captured_item())
        ((*item).*events.item_up)(self, box, x, y, shift, ctrl);
    // Container-level releases reach only the captured item; the click-handled state stays for the
    // next box release.
    if (box == -1)
        return 0;
    if (const auto tool = get_active_tool()) {
        ((*tool).*events.tool_up)(self, box, x, y, shift, ctrl);
        // A tool that moved turns the click into a drag, so the release does not reselect.
        if (m_click_handled == 0 && tool->has_moved())
            m_click_handled = 1;
    }
    if (const auto action = get_annotation_action()) {
        if (action->active)
            ((*action).*events.action_up)(self, box, x, y, shift, ctrl);
        // An action that refuses the context menu marks the click handled, whether or not it is
        // active.
        if (m_click_handled == 0 && action->allows_context_menu() == 0)
            m_click_handled = 1;
    }
    // A click that nothing else took on an already selected renderer runs click_select at release,
    // with the release's modifiers.
    if (m_click_handled == 0) {
        renderer_ptr r;
        get_box_renderer(r, box);
        if (r && is_renderer_selected(r)) {
            click_select(r, shift, ctrl);
            m_click_handled = 1;
        }
    }
    return 0;
}

int ocontainer_wnd::dispatch_left_up(int box, int shift, int ctrl, double x, double y)
{
    return dispatch_up(box, shift, ctrl, x, y, 0);
}

int ocontainer_wnd::dispatch_right_up(int box, int shift, int ctrl, double x, double y)
{
    return dispatch_up(box, shift, ctrl, x, y, 1);
}

int ocontainer_wnd::dispatch_middle_up(int box, int shift, int ctrl, double x, double y)
{
    return dispatch_up(box, shift, ctrl, x, y, 2);
}

int ocontainer_wnd::dispatch_double_click(int box, int shift, int ctrl, double x, double y)
{
    dispatch_scope scope(*this);
    if (!common_steps(box))
        return 0;
    const auto self = get_self();
    bool handled = false;
    if (const auto item = get_captured_item()) {
        item->on_left_double_click(self, box, x, y, shift, ctrl);
        handled = true;
    }
    if (box != -1) {
        if (const auto tool = get_active_tool()) {
            tool->on_left_double_click(self, box, x, y, shift, ctrl);
            handled = true;
        }
        if (const auto action = active_action(get_annotation_action())) {
            action->on_left_double_click(self, box, x, y, shift, ctrl);
            handled = true;
        } else if (!handled) {
            std::shared_ptr<graphics::container_tool> current;
            get_current_tool(current);
            if (current && current->accepts_press(self, box, 0, x, y, 3)) {
                start_tool(current, box, shift, ctrl, x, y, 3);
                // The double click counts as handled only when the started tool stays active.
                handled = get_active_tool() != nullptr;
            }
        }
    }
    if (!handled) {
        if (const auto item = find_responder_at(box, x, y)) {
            press_responder(item, box, shift, ctrl, x, y, 3);
            handled = true;
        }
    }
    // As the last resort, a double click toggles the maximized state of the container for this
    // box.
    if (!handled && m_maximize_enabled)
        set_maximized(m_maximized ? 0 : 1, box, 1);
    return 0;
}

int ocontainer_wnd::dispatch_mouse_move(int box, int shift, int ctrl, double x, double y)
{
    dispatch_scope scope(*this);
    if (!common_steps(box))
        return 0;
    const auto self = get_self();
    if (const auto item = get_captured_item())
        item->on_mouse_move(self, box, x, y, shift, ctrl);
    if (box != -1) {
        const auto tool = get_active_tool();
        // The tool sees the move before the action does; an active action then ends the move
        // without page redraw or sound change.
        if (tool)
            tool->on_mouse_move(self, box, x, y, shift, ctrl);
        if (const auto action = active_action(get_annotation_action())) {
            action->on_mouse_move(self, box, x, y, shift, ctrl);
            return 0;
        }
        // Only a pointer that drags nothing takes the sound along.
        if (!tool)
            give_sound_to_box(box);
    }
    // Hover feedback of tools and items shows at once in every box (while
    // the 1 ms refresh timer runs, its next tick redraws instead).  A tool
    // being dragged takes the pointer from the items and asks itself for
    // what its move changed (the boxes whose renderers it changed, or the
    // page): drawing every box again on each move of a drag would draw
    // fifteen unchanged boxes of a 4 x 4 grid with the one that changed.
    if (!m_animation_timer_on && !(box != -1 && get_active_tool()))
        show_page(get_current_page(), 1);
    return 0;
}

int ocontainer_wnd::dispatch_set_cursor(int box, int shift, int ctrl, double x, double y)
{
    // Set-cursor runs without a dispatch_scope and leaves container-level positions to the default
    // cursor (0).
    if (box == -1)
        return 0;
    const auto self = get_self();
    // Cursor order: the responder under the pointer, then the page slider, then the current tool,
    // then the annotation action; 1 means a cursor was set.
    if (const auto item = find_responder_at(box, x, y); item && item->on_set_cursor(self, box, x, y, shift, ctrl))
        return 1;
    if (!is_box_captured(box) && !shift && !ctrl && get_page_slider() && hit_page_slider(box, x, y)) {
        const auto app = get_application();
        const auto cursors = app ? app->get_cursor_manager() : nullptr;
        const auto shape = cursors ? cursors->find_by_id(L"VSLIDER") : nullptr;
        // Without the "VSLIDER" shape nothing is set and 0 is returned, rather than falling
        // through to the tools.
        if (!shape)
            return 0;
        shape->set_current();
        return 1;
    }
    std::shared_ptr<graphics::container_tool> current;
    get_current_tool(current);
    if (current)
        return current->on_set_cursor(self, box, x, y, shift, ctrl) ? 1 : 0;
    if (const auto action = get_annotation_action())
        return action->on_set_cursor(self, box, x, y, shift, ctrl) ? 1 : 0;
    return 0;
}

// The container's own window is never a page window: the walk starts with
// the window it lies in.
void ocontainer_wnd::notify_mouse_enter()
{
    if (const auto listener = hover_listener_from(get_parent_window()))
        listener->on_container_enter(get_self());
}

void ocontainer_wnd::notify_mouse_leave()
{
    if (const auto listener = hover_listener_from(get_parent_window()))
        listener->on_container_leave(get_self());
}

} // namespace vemi::viewer
