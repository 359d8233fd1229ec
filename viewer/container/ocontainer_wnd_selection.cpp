// The container's selection: selecting and deselecting renderers, the bulk
// changes, click selection with its anchor, hidden and key images, the
// active renderer, and the container's place in its groups.
#include "viewer/container/ocontainer_wnd.h"

#include "core/application.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/containers/container_scout_item.h"
#include "graphics/containers/container_synchro_item.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "viewer/container/container_events.h"
#include "viewer/container/container_image_box_info.h"
#include "viewer/container/container_selection_change.h"

#include <algorithm>
#include <cstring>

namespace vemi::viewer {

namespace {

bool contains(const ocontainer_wnd::renderer_list& list, const ocontainer_wnd::renderer_ptr& r)
{
    // shared_ptr equality compares the held pointers, so this finds the same renderer object, not
    // an equal one.
    return std::find(list.begin(), list.end(), r) != list.end();
}

} // namespace

// Broadcasts a selection result: 2810 for 2, then 2820 for 1 or 2.
void ocontainer_wnd::announce_selection(int result)
{
    // Results are 0 for no change, 1 for a selection change, and 2 when annotations were
    // deselected too.
    if (result == 0)
        return;
    const auto app = get_application();
    if (!app)
        return;
    const auto self = std::intptr_t(static_cast<graphics::container_wnd*>(this));
    if (result == 2)
        app->broadcast(container_events::annotation_selection_changed, self, 0);
    app->broadcast(container_events::image_selection_changed, self, 0);
    // Scout lines follow every announced selection change.
    update_scout_lines();
}

int ocontainer_wnd::set_renderers_selected(const renderer_list& renderers, int select, int notify, int redraw,
                                           std::list<int>* boxes)
{
    int result = 0;
    std::list<int> to_redraw;
    for (const auto& r : renderers) {
        // A hidden renderer is never selected by this call but can still be deselected.
        if (!r || (select && r->is_hidden()))
            continue;
        if ((r->is_selected() ? 1 : 0) != (select ? 1 : 0)) {
            // std::max keeps an earlier 2 when a later renderer changes without losing
            // annotations.
            result = std::max(result, 1);
            if (select)
                r->refresh_annotations();
            else if (r->deselect_annotations())
                result = 2;
            r->set_selected(select ? 1 : 0);
        }
        // Boxes are collected for every listed renderer that is on a box, changed or not, so an
        // unchanged renderer is still redrawn.
        if (redraw || boxes) {
            const int box = find_box_of_renderer(r);
            if (box >= 0) {
                if (boxes)
                    boxes->push_back(box);
                to_redraw.push_back(box);
            }
        }
    }
    if (result && notify)
        announce_selection(result);
    if (redraw)
        redraw_boxes(to_redraw);
    return result;
}

int ocontainer_wnd::select_renderer(const renderer_ptr& r, int select, int set_anchor_too, int notify, int redraw,
                                    int* box)
{
    if (box)
        *box = -1;
    std::list<int> found;
    // The box list holds at most this renderer's box, which is then reported through `box`.
    const int result = set_renderers_selected({r}, select, notify, redraw, &found);
    if (box && !found.empty())
        *box = found.front();
    // The anchor moves to a visible renderer even when its selection state did not change.
    if (set_anchor_too && r && !r->is_hidden())
        set_anchor(r);
    return result;
}

int ocontainer_wnd::select_all(int notify, int redraw, renderer_list* renderers, std::list<int>* boxes)
{
    // Mode 1 selects every visible renderer, 0 (below) deselects all but `kept`, and 2 inverts.
    return change_selection({1, notify, redraw, renderers, boxes, nullptr});
}

int ocontainer_wnd::deselect_all_but(int notify, int redraw, const renderer_ptr& kept, renderer_list* renderers,
                                     std::list<int>* boxes)
{
    return change_selection({0, notify, redraw, renderers, boxes, kept});
}

int ocontainer_wnd::invert_selection(int notify, int redraw, renderer_list* renderers, std::list<int>* boxes)
{
    return change_selection({2, notify, redraw, renderers, boxes, nullptr});
}

int ocontainer_wnd::change_selection(const selection_change& change)
{
    renderer_list own_renderers;
    std::list<int> own_boxes;
    // Caller lists are appended to, never cleared; without them local lists take the results.
    renderer_list& changed = change.renderers ? *change.renderers : own_renderers;
    std::list<int>& boxes = change.boxes ? *change.boxes : own_boxes;
    renderer_list this_call;
    int result = 0;
    // A mode outside 0..2 changes nothing, yet the box scan, redraw and announcement below still
    // run and find nothing.
    if (change.mode >= 0 && change.mode <= 2 && m_controller)
        if (auto* list = m_controller->get_renderers())
            for (const auto& r : *list) {
                if (!r || r->is_hidden())
                    continue;
                const bool selected = r->is_selected() != 0;
                const bool deselect = (change.mode == 0 && selected && r != change.kept) ||
                                      (change.mode == 2 && selected);
                const bool select = (change.mode == 1 || change.mode == 2) && !selected;
                if (deselect) {
                    const int lost = r->deselect_annotations();
                    r->set_selected(0);
                    // A 2 stays once set; otherwise 2 only when this renderer lost annotations.
                    result = lost || result == 2 ? 2 : 1;
                } else if (select) {
                    r->set_selected(1);
                    result = std::max(result, 1);
                } else {
                    continue;
                }
                changed.push_back(r);
                this_call.push_back(r);
            }
    std::list<int> found;
    // Only the slots of the visible grid are searched, so changed renderers on other pages add no
    // box.
    for (int i = 0; i < m_rows * m_columns && i < int(m_boxes.size()); ++i)
        if (const auto r = m_boxes[std::size_t(i)]->get_renderer(); r && contains(this_call, r)) {
            boxes.push_back(i);
            found.push_back(i);
        }
    if (change.redraw)
        redraw_boxes(found);
    // A zero result is passed on too; announce_selection then broadcasts nothing.
    if (change.notify)
        announce_selection(result);
    return result;
}

int ocontainer_wnd::has_selection()
{
    // A selected but hidden renderer does not count as a selection.
    if (auto* list = m_controller ? m_controller->get_renderers() : nullptr)
        for (const auto& r : *list)
            if (r && r->is_selected() && !r->is_hidden())
                return 1;
    return 0;
}

void ocontainer_wnd::get_selected_renderers(renderer_list& out)
{
    if (auto* list = m_controller ? m_controller->get_renderers() : nullptr)
        for (const auto& r : *list)
            if (r && r->is_selected() && !r->is_hidden())
                out.push_back(r);
}

int ocontainer_wnd::click_select(const renderer_ptr& r, int shift, int ctrl)
{
    if (!r)
        return 0;
    // Ctrl alone toggles the clicked renderer and makes it the anchor, leaving the others as they
    // were.
    if (ctrl && !shift) {
        select_renderer(r, r->is_selected() ? 0 : 1, 1, 1, 1, nullptr);
        return 1;
    }
    const auto plain_click = [this, &r] {
        std::list<int> boxes;
        int result = 0;
        int box = -1;
        if (r->is_selected()) {
            // Clicking a selected renderer keeps only it selected; its own state is untouched, so
            // the result comes from the others alone.
            result = deselect_all_but(0, 0, r, nullptr, &boxes);
            set_anchor(r);
        } else {
            // An unselected renderer clears everything first; a 2 from that clearing survives the
            // 1 of the new selection so the annotation broadcast still happens.
            const int cleared = deselect_all_but(0, 0, nullptr, nullptr, &boxes);
            result = select_renderer(r, 1, 1, 0, 0, &box);
            if (cleared == 2)
                result = 2;
        }
        // The clicked renderer's box is added once, for redraw, if the clearing did not already
        // list it.
        if (box != -1 && std::find(boxes.begin(), boxes.end(), box) == boxes.end())
            boxes.push_back(box);
        redraw_boxes(boxes);
        announce_selection(result);
        // A click on the image already selected still makes it the one
        // whose plane the other containers show.
        if (result == 0)
            update_scout_lines();
        return 1;
    };
    if (!shift)
        return plain_click();

    // Shift extends from the anchor; a hidden anchor is dropped and the click becomes a plain one.
    renderer_ptr anchor = m_anchor.lock();
    if (anchor && anchor->is_hidden()) {
        m_anchor.reset();
        anchor.reset();
    }
    auto* list = m_controller ? m_controller->get_renderers() : nullptr;
    if (!anchor || !list || list->empty() || !contains(*list, anchor)) {
        m_anchor.reset();
        return plain_click();
    }
    renderer_list range;
    bool met = false;
    // The range runs forward from the anchor over visible renderers up to the clicked one, else
    // backward. Example: list A B C D, anchor B: clicking D gives B C D; clicking A fails forward,
    // then gives B A.
    const auto start = std::find(list->begin(), list->end(), anchor);
    for (auto it = start; it != list->end() && !met; ++it)
        if (*it && !(*it)->is_hidden()) {
            range.push_back(*it);
            met = *it == r;
        }
    if (!met) {
        range.clear();
        // The reverse iterator made from the anchor's successor starts at the anchor itself.
        for (auto it = std::make_reverse_iterator(std::next(start)); it != list->rend() && !met; ++it)
            if (*it && !(*it)->is_hidden()) {
                range.push_back(*it);
                met = *it == r;
            }
    }
    if (!met)
        return plain_click();
    renderer_list changed;
    // Exactly the range ends up selected. Annotations are not deselected here, so at most 1 is
    // announced, and the anchor stays where it was.
    for (const auto& v : *list) {
        if (!v || v->is_hidden())
            continue;
        const bool inside = contains(range, v);
        if (inside && !v->is_selected()) {
            v->set_selected(1);
            changed.push_back(v);
        } else if (!inside && v->is_selected()) {
            v->set_selected(0);
            changed.push_back(v);
        }
    }
    std::list<int> boxes;
    for (int i = 0; i < m_rows * m_columns && i < int(m_boxes.size()); ++i)
        if (const auto shown = m_boxes[std::size_t(i)]->get_renderer(); shown && contains(changed, shown))
            boxes.push_back(i);
    redraw_boxes(boxes);
    announce_selection(changed.empty() ? 0 : 1);
    return 1;
}

// ---- hidden and key images ----

int ocontainer_wnd::set_renderers_hidden(const renderer_list& renderers, int hide, int notify, int redraw)
{
    int result = 0;
    // Renderers are deselected before they are hidden so no hidden renderer stays selected; the
    // result comes only from this deselection.
    if (hide) {
        renderer_list selected;
        for (const auto& r : renderers)
            if (r && r->is_selected())
                selected.push_back(r);
        if (!selected.empty())
            result = set_renderers_selected(selected, 0, 0, 0, nullptr);
        // The anchor is dropped when it is being hidden or is hidden already.
        if (const auto anchor = m_anchor.lock(); anchor && (anchor->is_hidden() || contains(renderers, anchor)))
            m_anchor.reset();
    }
    for (const auto& r : renderers) {
        if (!r || (r->is_hidden() ? 1 : 0) == (hide ? 1 : 0))
            continue;
        r->set_hidden(hide ? 1 : 0);
        // Hidden renderers give back their resources.
        if (hide)
            r->release_resources(0);
    }
    if (notify)
        announce_selection(result);
    // Hiding changes which renderers fill the boxes, so the current page is laid out again.
    if (redraw)
        show_page(m_current_page, 0);
    return result;
}

int ocontainer_wnd::hide_selected(int notify, int redraw)
{
    renderer_list list;
    get_selected_renderers(list);
    // Nothing selected means no change and no notification.
    return list.empty() ? 0 : set_renderers_hidden(list, 1, notify, redraw);
}

void ocontainer_wnd::show_hidden(int notify, int redraw)
{
    renderer_list list;
    get_hidden_renderers(list);
    if (!list.empty())
        set_renderers_hidden(list, 0, notify, redraw);
}

int ocontainer_wnd::hide_unselected(int notify, int redraw)
{
    renderer_list list;
    if (auto* all = m_controller ? m_controller->get_renderers() : nullptr)
        for (const auto& r : *all)
            if (r && !r->is_hidden() && !r->is_selected())
                list.push_back(r);
    return list.empty() ? 0 : set_renderers_hidden(list, 1, notify, redraw);
}

int ocontainer_wnd::show_key_images_only(int notify, int redraw)
{
    renderer_list to_hide;
    renderer_list to_show;
    if (auto* all = m_controller ? m_controller->get_renderers() : nullptr)
        for (const auto& r : *all) {
            if (!r)
                continue;
            // Unmarked visible renderers are hidden and marked hidden ones shown; both passes run
            // quietly so there is one announcement and one redraw.
            if (!r->is_hidden() && !r->get_key_mark())
                to_hide.push_back(r);
            else if (r->is_hidden() && r->get_key_mark())
                to_show.push_back(r);
        }
    const int a = to_hide.empty() ? 0 : set_renderers_hidden(to_hide, 1, 0, 0);
    const int b = to_show.empty() ? 0 : set_renderers_hidden(to_show, 0, 0, 0);
    // The stronger of the two results wins: 2 over 1 over 0.
    const int result = a == 2 || b == 2 ? 2 : (a == 1 || b == 1 ? 1 : 0);
    if (notify)
        announce_selection(result);
    if (redraw)
        show_page(m_current_page, 1);
    return result;
}

int ocontainer_wnd::has_hidden()
{
    renderer_list list;
    get_hidden_renderers(list);
    return list.empty() ? 0 : 1;
}

void ocontainer_wnd::get_hidden_renderers(renderer_list& out)
{
    if (auto* all = m_controller ? m_controller->get_renderers() : nullptr)
        for (const auto& r : *all)
            if (r && r->is_hidden())
                out.push_back(r);
}

int ocontainer_wnd::has_visible()
{
    renderer_list list;
    get_visible_renderers(list);
    return list.empty() ? 0 : 1;
}

void ocontainer_wnd::get_visible_renderers(renderer_list& out)
{
    if (auto* all = m_controller ? m_controller->get_renderers() : nullptr)
        for (const auto& r : *all)
            if (r && !r->is_hidden())
                out.push_back(r);
}

int ocontainer_wnd::has_key_images()
{
    renderer_list list;
    get_key_image_renderers(list);
    return list.empty() ? 0 : 1;
}

void ocontainer_wnd::get_key_image_renderers(renderer_list& out)
{
    if (auto* all = m_controller ? m_controller->get_renderers() : nullptr)
        for (const auto& r : *all)
            if (r && r->get_key_mark())
                out.push_back(r);
}

void ocontainer_wnd::get_active_renderer(renderer_ptr& out)
{
    // Order of choice: a renderer answering has_annotations(1), hidden or not; then a selected,
    // visible anchor; then the first selected renderer in a grid slot; then the first slot showing
    // any renderer. Empty when there is none.
    out.reset();
    if (auto* all = m_controller ? m_controller->get_renderers() : nullptr)
        for (const auto& r : *all)
            if (r && r->has_annotations(1)) {
                out = r;
                return;
            }
    if (const auto anchor = m_anchor.lock(); anchor && anchor->is_selected() && !anchor->is_hidden()) {
        out = anchor;
        return;
    }
    const int n = std::min(m_rows * m_columns, int(m_boxes.size()));
    for (int i = 0; i < n; ++i)
        if (const auto r = m_boxes[std::size_t(i)]->get_renderer(); r && r->is_selected()) {
            out = r;
            return;
        }
    for (int i = 0; i < n; ++i)
        if (const auto r = m_boxes[std::size_t(i)]->get_renderer()) {
            out = r;
            return;
        }
}

int ocontainer_wnd::has_active_renderer()
{
    renderer_ptr r;
    get_active_renderer(r);
    return r ? 1 : 0;
}

std::shared_ptr<graphics::renderer> ocontainer_wnd::get_current_image_box()
{
    renderer_ptr r;
    get_active_renderer(r);
    return r;
}

void ocontainer_wnd::get_current_image(std::shared_ptr<graphics::image>& out)
{
    renderer_ptr r;
    get_active_renderer(r);
    out = r ? r->get_current_image() : nullptr;
}

void ocontainer_wnd::get_selected_images(std::list<std::shared_ptr<graphics::image>>& out)
{
    renderer_list list;
    get_selected_renderers(list);
    for (const auto& r : list)
        if (auto image = r->get_current_image())
            out.push_back(std::move(image));
}

int ocontainer_wnd::get_image_box_index(const std::shared_ptr<graphics::image>& img)
{
    if (!img)
        return -1;
    // Only grid slots are searched, matched by the current image pointer; -1 when the image is not
    // shown.
    const int n = std::min(m_rows * m_columns, int(m_boxes.size()));
    for (int i = 0; i < n; ++i)
        if (const auto r = m_boxes[std::size_t(i)]->get_renderer(); r && r->get_current_image() == img)
            return i;
    return -1;
}

// ---- groups ----

void ocontainer_wnd::set_scout_item(const std::shared_ptr<graphics::container_scout_item>& item)
{
    m_scout_item = item;
    // The container registers with the new item at once, while it is alive.
    if (item)
        item->register_container(m_self.lock(), 1);
}

void ocontainer_wnd::set_propagate_item(const std::shared_ptr<graphics::container_propagate_item>& item)
{
    const std::weak_ptr<graphics::container_wnd> self = m_self.lock();
    // The old group forgets the container before the new one learns of it; passing the same group
    // again leaves it registered.
    if (const auto old = m_propagate_item.lock())
        old->register_container(self, 0);
    m_propagate_item = item;
    if (item)
        item->register_container(self, 1);
}

void ocontainer_wnd::make_current()
{
    const auto self = m_self.lock();
    // Each group this container belongs to takes it as current or reference, then scout lines are
    // redrawn from it before the event goes out.
    if (const auto item = m_propagate_item.lock())
        item->set_current_container(self);
    if (const auto item = m_synchro_item.lock())
        item->set_reference_container(self);
    if (const auto item = m_scout_item.lock()) {
        item->set_reference_container(self);
        item->update(nullptr, nullptr);
    }
    broadcast_object(container_events::current_container_changed, static_cast<graphics::container_wnd*>(this));
}

void ocontainer_wnd::update_scout_lines()
{
    const auto item = m_scout_item.lock();
    if (!item)
        return;
    // The image the user selects here is the one whose plane the other
    // containers show, even when this container had the focus already.
    std::shared_ptr<graphics::container_wnd> reference;
    item->get_reference_container(reference);
    const bool is_reference = reference && reference.get() == static_cast<graphics::container_wnd*>(this);
    // Another container's reference passes here only when this one has a selection.
    if (!is_reference && has_selection())
        item->set_reference_container(m_self.lock());
    // An update runs when this container is or has just become the reference.
    if (is_reference || has_selection())
        item->update(nullptr, nullptr);
}

void ocontainer_wnd::update_scout_lines_after_paging()
{
    // The other containers' lines show the reference's image, which in a
    // single box is whatever image the box shows now.
    const auto item = m_scout_item.lock();
    if (!item)
        return;
    std::shared_ptr<graphics::container_wnd> reference;
    item->get_reference_container(reference);
    if (reference && reference.get() == static_cast<graphics::container_wnd*>(this))
        item->update(nullptr, nullptr);
}

int ocontainer_wnd::set_scout_line(int enabled, const std::weak_ptr<opened_study>& study,
                                   const std::weak_ptr<opened_series>& series, const double* matrix,
                                   const double* size)
{
    // A missing matrix is taken as the identity.
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return set_reference_lines(enabled, std::static_pointer_cast<object>(study.lock()),
                               std::static_pointer_cast<object>(series.lock()), matrix ? matrix : identity, size);
}

void ocontainer_wnd::pass_reference_lines(graphics::renderer& r) const
{
    // With lines off, the renderer is switched off with an identity matrix and no objects.
    if (!m_reference_shown) {
        const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        r.set_scout_line(0, {}, {}, identity, nullptr);
        return;
    }
    r.set_scout_line(1, std::dynamic_pointer_cast<opened_study>(m_reference_first.lock()),
                     std::dynamic_pointer_cast<opened_series>(m_reference_second.lock()), m_reference_matrix,
                     m_reference_offset);
}

// Counts a renderer that reports no host.
int ocontainer_wnd::has_visible_renderer()
{
    if (const auto* list = m_controller ? m_controller->get_renderers() : nullptr)
        for (const auto& r : *list)
            if (r && !r->get_host())
                return 1;
    return 0;
}

void ocontainer_wnd::set_render_mode(int mode, double factor)
{
    m_render_mode = mode;
    m_render_factor = factor;
}

int ocontainer_wnd::set_reference_lines(int shown, const std::shared_ptr<object>& first,
                                        const std::shared_ptr<object>& second, const double matrix[16],
                                        const double* offset)
{
    // A change of on/off always counts. While staying on, new objects, any differing matrix
    // element, or an offset that is missing or non-zero count too, even when that offset equals
    // the stored one.
    int changed = (shown ? 1 : 0) != (m_reference_shown ? 1 : 0) ? 1 : 0;
    if (shown && m_reference_shown) {
        if (first != m_reference_first.lock() || second != m_reference_second.lock())
            changed = 1;
        for (int i = 0; i < 16 && matrix; ++i)
            if (!(matrix[i] == m_reference_matrix[i]))
                changed = 1;
        if (!offset || offset[0] != 0 || offset[1] != 0)
            changed = 1;
    }
    // State is stored whatever the result; matrix and offset are overwritten only when given.
    m_reference_shown = shown ? 1 : 0;
    m_reference_first = first;
    m_reference_second = second;
    if (matrix)
        std::memcpy(m_reference_matrix, matrix, sizeof m_reference_matrix);
    if (offset) {
        m_reference_offset[0] = offset[0];
        m_reference_offset[1] = offset[1];
    }
    return changed;
}

int ocontainer_wnd::get_reference_lines(std::shared_ptr<object>* first, std::shared_ptr<object>* second,
                                        double* matrix, double* offset) const
{
    // With lines off, 0 is returned and the outputs are left as they were.
    if (!m_reference_shown)
        return 0;
    if (first)
        *first = m_reference_first.lock();
    if (second)
        *second = m_reference_second.lock();
    if (matrix)
        std::memcpy(matrix, m_reference_matrix, sizeof m_reference_matrix);
    if (offset) {
        offset[0] = m_reference_offset[0];
        offset[1] = m_reference_offset[1];
    }
    return 1;
}

} // namespace vemi::viewer
