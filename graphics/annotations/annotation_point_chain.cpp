/*
 * Implements the polyline and the polygon as one template, where Ring selects the closed form on
 * annotation_surface and the open form on annotation. Creation runs in edit mode 1: presses go to
 * press_chain_point and moves go to follow_chain_pointer. Mode 2 drags the point named by
 * hit_code, which begin_edit sets, and mode 3 translates every element by the pointer's image
 * delta. A double click, Enter or Backspace ends or shortens creation, and end_creation drops
 * short elements and rejects a ring below three elements. begin_edit saves the element points so
 * that a cancelled end_edit can restore them.
 */
#include "graphics/annotations/annotation_point_chain.h"

#include "graphics/annotation_line_element.h"
#include "graphics/annotations/annotation_drawing.h"
#include "graphics/annotations/annotation_surface.h"

namespace vemi::graphics {

template <class Base, bool Ring>
point_chain_annotation<Base, Ring>::point_chain_annotation(const std::shared_ptr<annotation_type>& type,
                                                           const std::wstring& support_set_name,
                                                           const std::wstring& name)
    : Base(type, support_set_name, name)
{
}

template <class Base, bool Ring>
point_chain_annotation<Base, Ring>::~point_chain_annotation() = default;

template <class Base, bool Ring>
std::shared_ptr<item> point_chain_annotation<Base, Ring>::clone()
{
    return clone_through_type(*this);
}

template <class Base, bool Ring>
void point_chain_annotation<Base, Ring>::render(const std::shared_ptr<driver>& d, render_info& info)
{
    // The base draws last, over the elements and handles.
    draw_line_elements(*this, d, info);
    draw_selection_and_handles(*this, d, info, 1);
    Base::render(d, info);
}

template <class Base, bool Ring>
int point_chain_annotation<Base, Ring>::on_left_button_down(const target_ptr& target, int cell, double x, double y,
                                                            int shift, int ctrl)
{
    // The base always sees the press first, whatever the mode.
    Base::on_left_button_down(target, cell, x, y, shift, ctrl);
    if (m_edit_mode == 2 || m_edit_mode == 3) {
        // Modes 2 and 3 only record the image point of the press as the reference for later moves;
        // a failed mapping is ignored.
        this->window_to_image(target, cell, last_pointer_position, x, y);
        return 1;
    }
    // Outside creation (mode 1), a press does nothing more.
    if (m_edit_mode != 1)
        return 1;
    point3 p;
    if (!this->window_to_image(target, cell, p, x, y))
        return 1;
    press_chain_point(*this, m_line_elements, target, cell, p);
    // The window position is kept so that Backspace can replay a move to it.
    last_pointer_window_x = x;
    last_pointer_window_y = y;
    return 1;
}

template <class Base, bool Ring>
int point_chain_annotation<Base, Ring>::on_mouse_move(const target_ptr& target, int cell, double x, double y,
                                                      int shift, int ctrl)
{
    Base::on_mouse_move(target, cell, x, y, shift, ctrl);
    point3 p;
    // A pointer that cannot be mapped to the image ends the move without changing any element.
    if (!this->window_to_image(target, cell, p, x, y))
        return 1;
    if (m_edit_mode == 1) {
        last_pointer_window_x = x;
        last_pointer_window_y = y;
        follow_chain_pointer(m_line_elements, target, cell, p);
    } else if (m_edit_mode == 2) {
        if constexpr (Ring) {
            // A ring drag that drag_ring_point rejects skips the after-drag refresh.
            if (!drag_ring_point(m_line_elements, hit_code, p))
                return 1;
        } else {
            drag_chain_point(m_line_elements, hit_code, p);
        }
        after_point_drag(*this, target, cell);
    } else if (m_edit_mode == 3) {
        // The move uses the delta since the last event and then advances the reference, so deltas
        // never accumulate twice; a reference of (10, 5) and a pointer at (12, 4) shift everything
        // by (2, -1).
        translate_elements(m_line_elements, p.x - last_pointer_position.x, p.y - last_pointer_position.y);
        last_pointer_position.x = p.x;
        last_pointer_position.y = p.y;
        after_whole_move(*this, target, cell);
    }
    return 1;
}

template <class Base, bool Ring>
int point_chain_annotation<Base, Ring>::on_left_button_up(const target_ptr& target, int cell, double x, double y,
                                                          int shift, int ctrl)
{
    // A surface finishes a label drag itself (the edit mode is then 0).
    Base::on_left_button_up(target, cell, x, y, shift, ctrl);
    release_chain(*this, m_line_elements, target, cell);
    return 1;
}

template <class Base, bool Ring>
void point_chain_annotation<Base, Ring>::finish_chain(const target_ptr& target, int cell)
{
    if constexpr (Ring) {
        if (m_line_elements.size() > 1) {
            // Closes the ring: the last element ends at the first element's start, and its
            // direction is recomputed. With a single element nothing is joined.
            m_line_elements.back()->end = m_line_elements.front()->start;
            m_line_elements.back()->update_direction();
        }
        refresh_cell_annotations(target, cell);
    }
    finish_with_current_tool(target, cell, m_line_elements.empty() ? 1 : 0);
}

template <class Base, bool Ring>
int point_chain_annotation<Base, Ring>::on_left_double_click(const target_ptr& target, int cell, double, double, int,
                                                             int)
{
    if (m_edit_mode == 1)
        finish_chain(target, cell);
    return 1;
}

template <class Base, bool Ring>
int point_chain_annotation<Base, Ring>::on_key_down(const target_ptr& target, int cell, int key, int, int)
{
    // Keys other than Enter and Backspace, and every key outside creation, answer 0 so that other
    // handlers may take them.
    if (m_edit_mode != 1 || (key != key_enter && key != key_backspace))
        return 0;
    // On a ring, Enter closes the chain at once and keeps the last element.
    if (Ring && key == key_enter) {
        finish_chain(target, cell);
        return 1;
    }
    // Backspace, or Enter on an open chain: the point following the pointer
    // goes first.
    if (!m_line_elements.empty())
        m_line_elements.pop_back();
    refresh_cell_annotations(target, cell);
    // Emptying the chain, or Enter on an open chain, finishes creation; otherwise a move is
    // replayed at the last window position kept by presses and moves.
    if (m_line_elements.empty() || key == key_enter)
        finish_with_current_tool(target, cell, m_line_elements.empty() ? 1 : 0);
    else
        on_mouse_move(target, cell, last_pointer_window_x, last_pointer_window_y, 0, 0);
    return 1;
}

template <class Base, bool Ring>
int point_chain_annotation<Base, Ring>::end_creation(const container_ptr& c, int cell)
{
    // The mode is cleared before any check, so even a rejected creation leaves mode 0.
    m_edit_mode = 0;
    // Two elements on a ring, for example, give 0 and are left untouched.
    if (Ring && m_line_elements.size() < 3)
        return 0;
    // A result of 0 from drop_short_elements rejects the annotation; statistics are invalidated
    // only on success.
    if (drop_short_elements(*this, m_line_elements, c, cell) == 0)
        return 0;
    this->invalidate_statistics();
    return 1;
}

template <class Base, bool Ring>
int point_chain_annotation<Base, Ring>::begin_edit(const container_ptr& c, int cell, int code, int mode)
{
    Base::begin_edit(c, cell, code, mode);
    // The points are saved at every edit start for a cancelled end_edit, and hit_code tells mode 2
    // which point to drag.
    save_elements();
    hit_code = code;
    return 1;
}

template <class Base, bool Ring>
int point_chain_annotation<Base, Ring>::end_edit(const container_ptr& c, int cell, int cancel)
{
    if (cancel) {
        // On cancel, the saved points come back, the copy is cleared and the statistics are
        // invalidated, all before the base ends its edit.
        restore_cancelled_edit(*this, saved_elements, m_line_elements, c, cell);
        clear_saved_elements();
        this->invalidate_statistics();
    }
    Base::end_edit(c, cell, cancel);
    return 1;
}

template <class Base, bool Ring>
int point_chain_annotation<Base, Ring>::element_order(int i, int j)
{
    // Answers 1 when j follows i, -1 when it precedes i, and 0 otherwise. A ring also links its
    // last element to the first, so with 4 elements (0, 3) gives -1; with 2 elements, (0, 1) meets
    // the ring rule first and gives -1.
    const int last = int(m_line_elements.size()) - 1;
    if (Ring && i == 0 && j == last)
        return -1;
    if (Ring && i == last && j == 0)
        return 1;
    return j == i + 1 ? 1 : j == i - 1 ? -1 : 0;
}

template <class Base, bool Ring>
void point_chain_annotation<Base, Ring>::save_elements()
{
    save_element_points(m_line_elements, saved_elements);
}

template <class Base, bool Ring>
void point_chain_annotation<Base, Ring>::clear_saved_elements()
{
    saved_elements.clear();
}

// The polyline and the polygon.
template class point_chain_annotation<annotation, false>;
// Explicit instantiation compiles these template bodies for exactly these two Base and Ring pairs.
template class point_chain_annotation<annotation_surface, true>;

} // namespace vemi::graphics
