#pragma once

#include "graphics/annotation.h"
#include "graphics/annotation_line_element.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {
class application;
}

namespace vemi::graphics {

// Two legs sharing a vertex, drawn with three presses: the first leg from
// the first point to the vertex, the second from the vertex to the third
// point (two elements; the vertex is stored twice and kept together).  The
// value belongs to an angle marker the angle makes for itself as a child
// when its first leg is finished.  GUI thread only.
class oannotation_2d_angle : public annotation
{
public:
    oannotation_2d_angle(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                         const std::wstring& name);
    ~oannotation_2d_angle() override;

    // A new angle of the same type with the same points (no marker).
    std::shared_ptr<item> clone() override;
    void render(const std::shared_ptr<driver>& d, render_info& info) override;
    int on_left_button_down(const target_ptr& c, int cell, double x, double y, int shift, int ctrl) override;
    int on_left_button_up(const target_ptr& c, int cell, double x, double y, int shift, int ctrl) override;
    int on_mouse_move(const target_ptr& c, int cell, double x, double y, int shift, int ctrl) override;
    // Enter ends the creation.
    int on_key_down(const target_ptr& c, int cell, int key, int value_1, int value_2) override;
    // Drops legs of 5 window pixels or less; keeps the angle only with two.
    int end_creation(const container_ptr& c, int cell) override;
    int begin_edit(const container_ptr& c, int cell, int hit_code, int mode) override;
    int end_edit(const container_ptr& c, int cell, int cancel) override;

    // "Points": the start of every element and the end of the last.
    int export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r) override;

    void save_elements();
    void clear_saved_elements() { m_saved_elements.clear(); }
    std::shared_ptr<annotation> get_angle_marker() const { return m_angle_marker; }

private:
    // Makes, links and places the angle marker (none when the support set
    // has no marker type or is not the one the angle came from).
    void make_marker(const target_ptr& c, int cell);
    // The cell's renderer: its annotations are refreshed.
    void refresh(const renderer_ptr& r);

    int m_hit_code = -1;
    point3 m_last_pointer_position{0, 0, 0};
    std::shared_ptr<annotation> m_angle_marker;
    std::vector<std::unique_ptr<annotation_line_element>> m_saved_elements;
};

// The type of the kind (category 1, version "1.0.0"), for the support set's kind rows.
std::shared_ptr<annotation_type> create_annotation_2d_angle_type(std::shared_ptr<application> app,
    const std::wstring& id, const std::wstring& title, int in_menu);

} // namespace vemi::graphics
