#pragma once

#include "graphics/annotation.h"
#include "graphics/annotations/annotation_creation_steps.h"

namespace vemi {
class application;
}

namespace vemi::graphics {

// A straight line between two points over an image ("2D_LINE"): one line
// element, start at the press, end at the release.  While creating, the
// end follows the pointer; an edit drags the grabbed point (mode 2) or
// moves the whole line (mode 3), and a cancelled edit puts both points back.
// Lines of 3 window pixels or less are dropped when the creation ends.
// The measure and the arrow build on it.  GUI thread only.
class oannotation_2d_line : public annotation
{
public:
    oannotation_2d_line(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                        const std::wstring& name);
    ~oannotation_2d_line() override;

    std::shared_ptr<item> clone() override;
    void render(const std::shared_ptr<driver>& d, render_info& info) override;
    int on_left_button_down(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_left_button_up(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    int on_mouse_move(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
    // "Points": the start and the end at their (calibrated) pixel positions;
    // nothing unless there is exactly one element.
    int export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r) override;
    int end_creation(const container_ptr& c, int cell) override;
    int begin_edit(const container_ptr& c, int cell, int hit_code, int mode) override;
    int end_edit(const container_ptr& c, int cell, int cancel) override;

    // 1 while an edit drags the end point, 0 the start point.
    int end_point_grabbed = 0;
    // Pointer position (image space) at the last press and, while the line
    // is moved, after each move.
    point3 last_pointer_position{0, 0, 0};
    // The geometry at begin_edit (one element).
    annotation_element_list saved_elements;

protected:
    // Puts the start (0) or end (1) point at the pointer; 0 when the
    // pointer has no image position.
    int set_line_point(const container_ptr& c, int cell, int index, double x, double y);
    // Moves the line by the pointer's change since last_pointer_position.
    int translate_line(const container_ptr& c, int cell, double x, double y);
    // Renderer refresh between placing the end and finishing (arrow, measure).
    int m_refresh_before_finish = 0;
};

// The types of the line ("2D_LINE", icons 1543 ..) for the 2D support set.
std::shared_ptr<annotation_type> create_annotation_2d_line_type(std::shared_ptr<application> app,
                                                                const std::wstring& id, const std::wstring& title,
                                                                int in_menu);

} // namespace vemi::graphics
