#pragma once

#include "graphics/annotation.h"
#include "graphics/annotations/annotation_creation_steps.h"

namespace vemi {
class application;
}

namespace vemi::graphics {

class annotation_type;

// An open chain of straight segments placed point by point ("2D_POLYLINE"),
// one line element a segment, each sharing its start with the previous
// one's end.  The first segment is dragged out from the first press; the
// release fixes no point; every further press fixes the end of the segment
// following the pointer and starts a new one.  A double click or Enter
// finishes, Backspace takes back the last point.  Segments of 3 window
// pixels or less are dropped when the creation ends.  GUI thread only.
class oannotation_2d_polyline : public annotation
{
public:
    static constexpr int key_enter = 13;
    static constexpr int key_backspace = 8;

    oannotation_2d_polyline(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                            const std::wstring& name);
    ~oannotation_2d_polyline() override;

    std::shared_ptr<item> clone() override;
    void render(const std::shared_ptr<driver>& d, render_info& info) override;
    int on_left_button_down(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_left_button_up(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_mouse_move(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_left_double_click(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_key_down(const target_ptr& target, int cell, int key, int value_1, int value_2) override;
    // "Points": the start of every segment and the end of the last one.
    int export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r) override;
    int end_creation(const container_ptr& c, int cell) override;
    int begin_edit(const container_ptr& c, int cell, int hit_code, int mode) override;
    int end_edit(const container_ptr& c, int cell, int cancel) override;
    // Consecutive segments join; the first and the last do not.
    int element_order(int i, int j) override;

    // A copy of every segment's points in saved_elements.
    void save_elements();
    void clear_saved_elements();

    // The hit code given to begin_edit.
    int hit_code = -1;
    // Pointer position (image space) at the last press and after each step
    // of a whole move.
    point3 last_pointer_position{0, 0, 0};
    // Window position of the last press or move while creating.
    double last_pointer_window_x = 0;
    double last_pointer_window_y = 0;
    annotation_element_list saved_elements;
};

// The type of the polyline ("2D_POLYLINE", icons 1552 ..) for the 2D support set.
std::shared_ptr<annotation_type> create_annotation_2d_polyline_type(std::shared_ptr<application> app,
                                                                    const std::wstring& id, const std::wstring& title,
                                                                    int in_menu);

} // namespace vemi::graphics
