#pragma once

#include "graphics/annotation.h"
#include "graphics/annotations/annotation_creation_steps.h"

#include <memory>
#include <string>

namespace vemi::graphics {

// A chain of line elements placed point by point, each element starting
// where the one before it ends: the polyline, and with `Ring` the polygon,
// whose last element ends on the first one's start.  `Base` is the
// annotation base of the kind (the polygon's is the surface); the kinds add
// their own values and export.
//
// Creation (edit mode 1): the first press starts the first element, whose
// end follows the pointer; the release only ends the creation when that
// element is 3 window pixels or shorter; every further press fixes a point
// and starts a new element; a double click or Enter finishes (a ring is
// closed first; an open chain's Enter first drops the element following the
// pointer); Backspace takes back the last point.  end_creation drops the
// elements of 3 window pixels or less.  Editing: mode 2 drags the point
// named by the hit code together with its copy in the neighbour (in a ring
// the first vertex is also the end of the last element), mode 3 moves the
// whole chain.  Both bases' handlers run first.  GUI thread only.
template <class Base, bool Ring>
class point_chain_annotation : public Base
{
public:
    static constexpr int key_enter = 13;
    static constexpr int key_backspace = 8;

    using container_ptr = annotation::container_ptr;
    using target_ptr = annotation::target_ptr;

    point_chain_annotation(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                           const std::wstring& name);
    ~point_chain_annotation() override;

    std::shared_ptr<item> clone() override;
    // The elements, the selected segments and the handles (also while being
    // created), then what the base draws.
    void render(const std::shared_ptr<driver>& d, render_info& info) override;
    int on_left_button_down(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_left_button_up(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_mouse_move(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_left_double_click(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_key_down(const target_ptr& target, int cell, int key, int value_1, int value_2) override;
    // 0 (the tool deletes the chain) when no element is left, or for a ring
    // with fewer than three elements before the short ones are dropped.
    int end_creation(const container_ptr& c, int cell) override;
    int begin_edit(const container_ptr& c, int cell, int hit_code, int mode) override;
    int end_edit(const container_ptr& c, int cell, int cancel) override;
    // Consecutive elements join; in a ring the last and the first join too.
    int element_order(int i, int j) override;

    // A copy of every element's points in saved_elements.
    void save_elements();
    void clear_saved_elements();

    // The hit code given to begin_edit.
    int hit_code = -1;
    // Pointer position (image space) at the last press in edit modes 2 and 3
    // and after each step of a whole move.
    point3 last_pointer_position{0, 0, 0};
    // Window position of the last press or move while creating.
    double last_pointer_window_x = 0;
    double last_pointer_window_y = 0;
    annotation_element_list saved_elements;

protected:
    using Base::m_edit_mode;
    using Base::m_line_elements;

    // Ends the creation with the current tool (cancelled when no element is
    // left); a ring of more than one element is closed and the cell's
    // annotations refreshed first.
    void finish_chain(const target_ptr& target, int cell);
};

// Made for the two kinds in annotation_point_chain.cpp.

} // namespace vemi::graphics
