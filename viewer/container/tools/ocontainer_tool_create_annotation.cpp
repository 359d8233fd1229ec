/*
 * Routes the left-button drags of the annotation tool in a box and keeps the drag state between
 * events. A press on annotations goes through press_selection, which changes the selection and may
 * call itself once; without modifiers it reaches start_move_or_edit, which sets `editing` (a
 * handle) or fills `moving` (a sibling group). A press on empty space forwards to the held
 * annotation, creates a new one into `creating`, or runs a rubber band. Later moves, releases and
 * keys go to `creating` first, then `editing`, then the `moving` group. end_drag empties these
 * fields, keeps or removes a new annotation, announces the changes and redraws the box.
 */
#include "viewer/container/tools/ocontainer_tool_create_annotation.h"

#include "core/application.h"
#include "core/managers/cursor_manager.h"
#include "graphics/annotation.h"
#include "graphics/annotation_action.h"
#include "graphics/annotation_type.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "viewer/container/ocontainer_wnd.h"

#include <algorithm>
#include <cstdint>

namespace vemi::viewer {

namespace {

// The point tolerance, used for both x and y by every point hit test here; the rubber band passes
// its own width and height instead.
constexpr double tolerance = 10;

using renderer_ptr = std::shared_ptr<graphics::renderer>;

// The hit code of `a` at (x, y) within the point tolerance; `hits` (may be
// null) receives the hit list.
int hit(const graphics::annotation::container_ptr& c, int box, const std::shared_ptr<graphics::annotation>& a,
        double x, double y, std::vector<int>* hits)
{
    // A result of -1 means a miss, as every caller checks; the null last argument asks for no
    // cursor.
    return a->hit_test(c, box, x, y, tolerance, tolerance, hits, nullptr);
}

} // namespace

ocontainer_tool_create_annotation::ocontainer_tool_create_annotation(std::shared_ptr<application> app,
                                                                     std::wstring id_, std::wstring title_)
    : ocontainer_view_tool(std::move(app), std::move(id_), std::move(title_), L"")
{
}

ocontainer_tool_create_annotation::~ocontainer_tool_create_annotation() = default;

// Both pointers travel as integers; callers pass local lists, so a receiver may not keep the list
// pointer. Without an application nothing is sent.
void ocontainer_tool_create_annotation::announce(int event_id, const container_ptr& container,
                                                 const annotation_list* list) const
{
    if (const auto& app = get_application())
        app->broadcast(event_id, reinterpret_cast<std::intptr_t>(container.get()),
                       reinterpret_cast<std::intptr_t>(list));
}

// Empty for a null container. Renderers that are null, equal `own`, or had nothing to deselect are
// skipped; a deselected renderer still adds no box when the container is not an image container or
// the lookup gives -1.
std::list<int> ocontainer_tool_create_annotation::deselect_other_boxes(const container_ptr& container,
                                                                       const renderer_ptr& own)
{
    // Filled only with boxes found through the image container's lookup.
    std::list<int> boxes;
    if (!container)
        return boxes;
    std::list<renderer_ptr> selected;
    container->collect_selected_renderers(selected);
    auto* image_container = as_image_container(container);
    for (const auto& s : selected) {
        if (!s || s == own || !s->deselect_annotations())
            continue;
        const int b = image_container ? image_container->find_box_of_renderer(s) : -1;
        if (b != -1)
            boxes.push_back(b);
    }
    return boxes;
}

// An image container redraws the whole list in one call; any other container redraws cell by cell.
void ocontainer_tool_create_annotation::redraw_boxes(const container_ptr& container, const std::list<int>& boxes)
{
    if (!container)
        return;
    if (auto* c = as_image_container(container)) {
        c->redraw_boxes(boxes);
        return;
    }
    for (const int b : boxes)
        container->redraw_cell(b);
}

// Empty for a null container or when no type is chosen; this decides between creating and the
// rubber band on a press, and between "CROSS" and "DEFAULT" for the cursor.
std::shared_ptr<graphics::annotation_type>
ocontainer_tool_create_annotation::current_annotation_type(const container_ptr& container) const
{
    std::shared_ptr<graphics::annotation_type> type;
    if (container)
        container->get_current_annotation_type(type);
    return type;
}

// ---- hits ----

ocontainer_tool_create_annotation::annotation_list
ocontainer_tool_create_annotation::collect_hits(const container_ptr& container, int box, double x, double y,
                                                double tolerance_x, double tolerance_y) const
{
    // Empty when the box has no renderer.
    annotation_list out;
    const auto r = box_renderer(container, box);
    if (!r)
        return out;
    for (const auto& img : r->get_images()) {
        if (!img)
            continue;
        graphics::image::annotation_list all;
        img->collect_annotations(all, 2, r);
        for (const auto& a : all)
            if (a && a != creating && a->hit_test(container, box, x, y, tolerance_x, tolerance_y, nullptr, nullptr) != -1)
                out.push_back(a);
    }
    return out;
}

void ocontainer_tool_create_annotation::split_hits(const container_ptr& container, int box, double x, double y,
                                                   const annotation_list& hits, annotation_list& handles,
                                                   annotation_list& bodies) const
{
    // Only hits selected by this renderer are sorted; a hit whose classify_hit fails goes in
    // neither list. For example, a code of 31 goes to `handles`, a code of 30 to `bodies`.
    const auto r = box_renderer(container, box);
    for (const auto& a : hits) {
        if (!a->is_selected_by(r))
            continue;
        const int code = hit(container, box, a, x, y, nullptr);
        int on_point = 0, on_body = 0;
        if (!a->classify_hit(r, code, &on_point, &on_body))
            continue;
        // Part 0 of an element is its body, 1 to 9 its handles.
        (code % 10 != 0 ? handles : bodies).push_back(a);
    }
}

void ocontainer_tool_create_annotation::keep_accepted_hits(const renderer_ptr& renderer, annotation_list& list,
                                                           const container_ptr& container, int box, double x,
                                                           double y) const
{
    // Drops an annotation when the point misses it or when it refuses the renderer given the hit
    // parts at (x, y).
    list.remove_if([&](const annotation_ptr& a) {
        std::vector<int> hits;
        return hit(container, box, a, x, y, &hits) == -1 || !a->accepts_renderer(renderer, &hits);
    });
}

// ---- the press ----

int ocontainer_tool_create_annotation::accepts_press(const container_ptr& container, int box, int, double x,
                                                     double y, int click)
{
    // No press at all while the container hides annotations or there is no container.
    if (!container || !container->get_graphics_shown())
        return 0;
    // Every click value but 3 is accepted; for 3 exactly one annotation must be hit and must take
    // that press.
    if (click != 3)
        return 1;
    const annotation_list hits = collect_hits(container, box, x, y, tolerance, tolerance);
    if (hits.size() != 1)
        return 0;
    return hits.front()->accepts_press(container, box, 3) ? 1 : 0;
}

int ocontainer_tool_create_annotation::press(const container_ptr& container, int box, double x, double y, int shift,
                                             int ctrl, int click)
{
    // Nothing starts without a renderer; otherwise the creation pointer is dropped and the base
    // drag begins.
    if (!box_renderer(container, box))
        return 0;
    creating.reset();
    return begin_drag(container, box, x, y, shift, ctrl, click);
}

void ocontainer_tool_create_annotation::on_left_button_down(const container_ptr& container, int box, double x,
                                                            double y, int shift, int ctrl)
{
    // Resets the recursion guard of press_selection for this press.
    nesting = 0;
    const annotation_list hits = collect_hits(container, box, x, y, tolerance, tolerance);
    // Cleared with the press point stored, so on_mouse_move can skip repeated points and
    // on_left_button_up can tell a click from a drag.
    pointer_moved = 0;
    last_x = x;
    last_y = y;
    if (!hits.empty()) {
        // A press on another annotation abandons an unfinished creation.
        if (creating) {
            // The half-made annotation leaves its image only if that image still exists.
            if (const auto img = creation_image.lock())
                img->remove_annotation(creating);
            creating.reset();
        }
        press_selection(container, box, x, y, shift, ctrl, hits);
        // Makes has_moved report that this press did something even without pointer movement.
        moved = 1;
        return;
    }
    moved = 0;
    // A creation in progress wins over an edit; a multi-click shape, for example, gets each
    // further press here.
    if (const auto held = creating ? creating : editing) {
        held->on_left_button_down(container, box, x, y, shift, ctrl);
        return;
    }
    if (!moving.empty()) {
        // A copy, since a forwarded event may end the drag and clear `moving` while the loop runs.
        const annotation_list group = moving;
        for (const auto& a : group)
            a->on_left_button_down(container, box, x, y, shift, ctrl);
        return;
    }
    if (const auto type = current_annotation_type(container)) {
        create_annotation(container, box, x, y, shift, ctrl, type);
        return;
    }
    // Centre x, centre y, width and height; for a container that is not an image container they
    // stay zero.
    double rectangle[4] = {0, 0, 0, 0};
    if (auto* c = as_image_container(container))
        c->track_rectangle(box, x, y, rectangle[0], rectangle[1], rectangle[2], rectangle[3]);
    // The rubber band is already over here, so the drag ends at once, not cancelled.
    select_in_rectangle(container, box, rectangle, shift, ctrl);
    moved = 1;
    end_drag(container, box, 0);
}

void ocontainer_tool_create_annotation::create_annotation(const container_ptr& container, int box, double x,
                                                          double y, int shift, int ctrl,
                                                          const std::shared_ptr<graphics::annotation_type>& type)
{
    // Creation needs the box's current image; without one the press does nothing.
    const auto r = box_renderer(container, box);
    const auto img = r ? r->get_current_image() : nullptr;
    if (!img)
        return;
    std::shared_ptr<graphics::container_support_set> set;
    container->get_support_set(set);
    // The new annotation gets the support set's name (empty without a set) and a name unique
    // within the renderer.
    const std::wstring first = set ? set->get_name() : std::wstring();
    const std::wstring second = graphics::make_unique_annotation_name(r);
    const auto made = type->create_annotation(first, second, nullptr);
    if (!made)
        return;
    creating = made;
    // A weak reference, so the tool does not keep the image alive; if the image is gone by
    // end_drag the removal is skipped.
    creation_image = img;
    // Added before begin_creation so the annotation is drawn while it is built.
    img->add_annotation(made, nullptr);
    made->begin_creation(container, box);
    made->on_left_button_down(container, box, x, y, shift, ctrl);
}

void ocontainer_tool_create_annotation::press_selection(const container_ptr& container, int box, double x, double y,
                                                        int shift, int ctrl, const annotation_list& hits)
{
    // nesting is counted, not restored: the first entry of a press gives 1, the one recursive
    // entry gives 2, and any third entry returns at once.
    if (++nesting == 3)
        return;
    const auto r = box_renderer(container, box);
    if (!r)
        return;
    // Only on the first pass: when the renderer has no selected annotations, its annotations are
    // refreshed.
    if (nesting == 1) {
        graphics::renderer::annotation_list selected;
        r->collect_annotations(selected, 1);
        if (selected.empty())
            r->refresh_annotations();
    }
    // The held state is rebuilt from scratch on each pass.
    editing.reset();
    moving.clear();
    candidate.reset();
    // The first hit, in drawing order, already selected in this renderer.
    const auto found = std::find_if(hits.begin(), hits.end(), [&](const annotation_ptr& a) { return a->is_selected_by(r); });
    if (found != hits.end()) {
        if (!shift && !ctrl) {
            start_move_or_edit(container, box, x, y, shift, ctrl, hits);
        } else {
            const annotation_ptr a = *found;
            std::vector<int> list;
            if (hit(container, box, a, x, y, &list) != -1) {
                // Shift adds the hit parts (1), Ctrl alone removes them (0); with both held, Shift
                // wins.
                const int changed = a->select_parts(shift ? 1 : 0, r, &list, 0);
                // Announced only when the annotation ends up unselected.
                if (!a->is_selected_by(r))
                    announce(event_annotation_selection_changed, container, nullptr);
                if (changed)
                    container->redraw_cell(box);
            }
        }
    } else if (!ctrl) {
        // No hit is selected: the last hit, drawn on top, is taken; Shift keeps the current
        // selection, otherwise everything in the renderer is deselected.
        const annotation_ptr top = hits.back();
        const int deselected = shift ? 0 : r->deselect_annotations();
        std::vector<int> list;
        if (hit(container, box, top, x, y, &list) != -1 && top->select_parts(1, r, &list, 0)) {
            // This box plus every other box that just lost its selection, so all of them redraw.
            std::list<int> boxes{box};
            boxes.splice(boxes.end(), deselect_other_boxes(container, r));
            announce(event_annotation_selection_changed, container, nullptr);
            redraw_boxes(container, boxes);
            // The annotation is selected now: the press goes on from there.
            press_selection(container, box, x, y, shift, 0, hits);
            return;
        }
        if (deselected)
            container->redraw_cell(box);
    }
    // A press that left nothing to edit or move ends its drag at once.
    if (!editing && moving.empty())
        end_drag(container, box, 0);
}

void ocontainer_tool_create_annotation::start_move_or_edit(const container_ptr& container, int box, double x,
                                                           double y, int shift, int ctrl, const annotation_list& hits)
{
    annotation_list handles, bodies;
    split_hits(container, box, x, y, hits, handles, bodies);
    const auto r = box_renderer(container, box);
    // A handle wins over a body: the topmost handle hit is edited when its begin_edit accepts the
    // hit code; if it refuses, bodies are tried.
    if (!handles.empty()) {
        const annotation_ptr a = handles.back();
        std::vector<int> list;
        const int code = hit(container, box, a, x, y, &list);
        if (code != -1 && a->begin_edit(container, box, code, 2)) {
            editing = a;
            a->on_left_button_down(container, box, x, y, shift, ctrl);
            return;
        }
    }
    if (bodies.empty())
        return;
    // The topmost body that accepts the renderer becomes `candidate`; every selected annotation
    // sharing its parent is offered the move, and only those whose begin_edit accepts join
    // `moving`.
    keep_accepted_hits(r, bodies, container, box, x, y);
    if (!bodies.empty()) {
        candidate = bodies.back();
        const auto parent = candidate->get_parent();
        graphics::renderer::annotation_list selected;
        r->collect_annotations(selected, 1);
        annotation_list group;
        for (const auto& a : selected)
            if (a && a->get_parent() == parent)
                group.push_back(a);
        moving.clear();
        for (const auto& a : group) {
            if (a->begin_edit(container, box, -1, 3)) {
                moving.push_back(a);
                a->on_left_button_down(container, box, x, y, shift, ctrl);
            }
        }
        return;
    }
    // No body accepted: the selection is replaced by the top hit, and the box is redrawn if either
    // step changed anything.
    const int deselected = r->deselect_annotations();
    const annotation_ptr top = hits.back();
    std::vector<int> list;
    if (hit(container, box, top, x, y, &list) != -1 && top->select_parts(1, r, &list, 0))
        container->redraw_cell(box);
    else if (deselected)
        container->redraw_cell(box);
}

void ocontainer_tool_create_annotation::select_in_rectangle(const container_ptr& container, int box,
                                                            const double rectangle[4], int shift, int ctrl)
{
    const auto r = box_renderer(container, box);
    if (!r)
        return;
    // The rectangle's width and height serve as the hit tolerance around its centre.
    const annotation_list hits = collect_hits(container, box, rectangle[0], rectangle[1], rectangle[2], rectangle[3]);
    // With no hits, only a plain drag clears the selection; Shift or Ctrl leaves it as it was.
    if (hits.empty()) {
        if (!shift && !ctrl && r->deselect_annotations())
            announce(event_annotation_selection_changed, container, nullptr);
        return;
    }
    int changed = 0;
    // No modifiers replace the selection; Ctrl removes the hit parts, otherwise they are added.
    if (!shift && !ctrl)
        changed = r->deselect_annotations();
    for (const auto& a : hits) {
        std::vector<int> list;
        if (a->hit_test(container, box, rectangle[0], rectangle[1], rectangle[2], rectangle[3], &list, nullptr) != -1 &&
            a->select_parts(ctrl ? 0 : 1, r, &list, 0))
            changed = 1;
    }
    // Announced only on a change; end_drag, already called by the caller, redraws the box.
    if (changed)
        announce(event_annotation_selection_changed, container, nullptr);
}

// ---- while active ----

void ocontainer_tool_create_annotation::on_mouse_move(const container_ptr& container, int box, double x, double y,
                                                      int shift, int ctrl)
{
    // An event at the same point is ignored, so it cannot mark pointer_moved and turn a click into
    // a drag.
    if (x == last_x && y == last_y)
        return;
    pointer_moved = 1;
    last_x = x;
    last_y = y;
    // The held annotation takes the move alone; the `moving` group is skipped.
    if (const auto held = creating ? creating : editing) {
        held->on_mouse_move(container, box, x, y, shift, ctrl);
        return;
    }
    const auto r = box_renderer(container, box);
    const annotation_list group = moving;
    // Every member moves first, then each one selects its segments, and the box is redrawn once.
    for (const auto& a : group)
        a->on_mouse_move(container, box, x, y, shift, ctrl);
    for (const auto& a : group)
        if (r)
            a->select_segments(r);
    if (container)
        container->redraw_cell(box);
}

void ocontainer_tool_create_annotation::on_left_button_up(const container_ptr& container, int box, double x, double y,
                                                          int shift, int ctrl)
{
    // The held annotation gets the release and ends the drag itself when it is done.
    if (const auto held = creating ? creating : editing) {
        held->on_left_button_up(container, box, x, y, shift, ctrl);
        return;
    }
    const annotation_list group = moving;
    for (const auto& a : group)
        a->on_left_button_up(container, box, x, y, shift, ctrl);
    // Ends the drag before the click check; end_drag empties `moving` but leaves `candidate` set.
    end_drag(container, box, 0);
    // A click without movement on one of several selected annotations
    // leaves it selected alone.
    const auto r = box_renderer(container, box);
    if (pointer_moved || !candidate || !r)
        return;
    // For example, with three sibling annotations selected, a click without movement on one of
    // them leaves only that one selected.
    int changed = r->deselect_annotations();
    std::vector<int> list;
    if (hit(container, box, candidate, x, y, &list) != -1 && candidate->select_parts(1, r, &list, 0))
        changed = 1;
    if (changed)
        container->redraw_cell(box);
}

void ocontainer_tool_create_annotation::on_left_double_click(const container_ptr& container, int box, double x,
                                                             double y, int shift, int ctrl)
{
    // A creation in progress gets the double click, for instance to finish a shape.
    if (creating) {
        const annotation_ptr held = creating;
        held->on_left_double_click(container, box, x, y, shift, ctrl);
        return;
    }
    // Ignored during an edit or a move.
    if (editing || !moving.empty())
        return;
    nesting = 0;
    const auto r = box_renderer(container, box);
    // Only the first hit that is selected in this renderer gets the double click.
    for (const auto& a : collect_hits(container, box, x, y, tolerance, tolerance)) {
        if (a->is_selected_by(r)) {
            a->on_left_double_click(container, box, x, y, shift, ctrl);
            moved = 1;
            break;
        }
    }
}

void ocontainer_tool_create_annotation::on_key_down(const container_ptr& container, int box, int key, int shift,
                                                    int ctrl)
{
    // Escape cancels whatever is held; with nothing held it does nothing.
    if (key == key_escape) {
        if (creating || editing || !moving.empty())
            end_drag(container, box, 1);
        return;
    }
    // Other keys reach only an annotation being created; edits and moves get no keys.
    if (const annotation_ptr held = creating)
        held->on_key_down(container, box, key, shift, ctrl);
}

void ocontainer_tool_create_annotation::on_key_up(const container_ptr& container, int box, int key, int shift, int ctrl)
{
    // The Escape release is never forwarded, matching the press.
    if (key == key_escape)
        return;
    if (const annotation_ptr held = creating)
        held->on_key_up(container, box, key, shift, ctrl);
}

// ---- the end ----

void ocontainer_tool_create_annotation::end_drag(const container_ptr& container, int box, int cancelled)
{
    const auto r = box_renderer(container, box);
    if (creating) {
        // Taken first: the annotation may end the drag again from its end.
        const annotation_ptr made = std::move(creating);
        creating.reset();
        const auto img = creation_image.lock();
        creation_image.reset();
        // The annotation itself decides whether it is complete; an incomplete or cancelled one is
        // removed from its image, and the renderer refreshed and deselected, only while that image
        // still exists.
        const int valid = made->end_creation(container, box);
        if (cancelled || !valid) {
            if (img) {
                img->remove_annotation(made);
                if (r) {
                    r->refresh_annotations();
                    if (r->deselect_annotations())
                        announce(event_annotation_selection_changed, container, nullptr);
                }
            }
        } else {
            // A kept annotation becomes the only selection: other boxes are deselected and listed
            // first, then this renderer, before the new one is selected.
            const std::list<int> boxes = deselect_other_boxes(container, r);
            if (r) {
                r->deselect_annotations();
                made->set_selected(1, r);
                made->select_segments(r);
            }
            announce(event_annotation_selection_changed, container, nullptr);
            redraw_boxes(container, boxes);
        }
    }
    if (editing) {
        const annotation_ptr edited = std::move(editing);
        editing.reset();
        // The edit ends with the cancel flag, and the change is announced only when not cancelled.
        edited->end_edit(container, box, cancelled);
        if (!cancelled) {
            const annotation_list list{edited};
            announce(event_annotations_changed, container, &list);
        }
    } else if (!moving.empty()) {
        const annotation_list group = std::move(moving);
        moving.clear();
        // For a move the change is announced before end_edit, also when cancelled.
        announce(event_annotations_changed, container, &group);
        for (const auto& a : group)
            a->end_edit(container, box, cancelled);
    }
    // The base finishes the drag, then the box is redrawn to show the final state.
    finish_drag(container, box, cancelled);
    if (container)
        container->redraw_cell(box);
}

int ocontainer_tool_create_annotation::has_moved()
{
    // `moved` counts only when neither the tool is active nor the pointer moved.
    if (active || pointer_moved)
        return 1;
    return moved;
}

// ---- the cursor ----

int ocontainer_tool_create_annotation::on_set_cursor(const container_ptr& container, int box, double x, double y,
                                                     int shift, int ctrl)
{
    std::shared_ptr<cursor> chosen;
    // Annotation cursors are looked for only while annotations are shown and no modifier is held.
    if (container && container->get_graphics_shown() && !shift && !ctrl) {
        const annotation_list hits = collect_hits(container, box, x, y, tolerance, tolerance);
        if (!hits.empty()) {
            const auto r = box_renderer(container, box);
            const bool any_selected =
                std::any_of(hits.begin(), hits.end(), [&](const annotation_ptr& a) { return a->is_selected_by(r); });
            annotation_ptr source;
            // The same choice a press makes: with a selected hit, the topmost handle, else the
            // topmost accepted body; with none selected, the topmost hit.
            if (any_selected) {
                annotation_list handles, bodies;
                split_hits(container, box, x, y, hits, handles, bodies);
                if (!handles.empty()) {
                    source = handles.back();
                } else {
                    keep_accepted_hits(r, bodies, container, box, x, y);
                    if (!bodies.empty())
                        source = bodies.back();
                }
            } else {
                source = hits.back();
            }
            if (source) {
                std::vector<int> list;
                // The hit test writes the annotation's own cursor into `chosen`, if it has one.
                source->hit_test(container, box, x, y, tolerance, tolerance, &list, &chosen);
            }
        }
    }
    if (chosen) {
        chosen->set_current();
        return 1;
    }
    // Without an annotation cursor, a chosen annotation type gives the "CROSS" cursor, otherwise
    // "DEFAULT".
    return apply_cursor(current_annotation_type(container) ? L"CROSS" : L"DEFAULT");
}

} // namespace vemi::viewer
