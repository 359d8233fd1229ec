#pragma once

#include "graphics/annotations/oannotation_2d_line.h"

namespace vemi::graphics {

// A line with a solid head at its first point ("2D_ARROW"): pressed where
// it points, dragged back to its tail.  The head is 25 window pixels long at
// display scale 1 at every zoom, its sides 12 degrees off the shaft.  It
// measures nothing: no export entries.  GUI thread only.
class oannotation_2d_arrow : public oannotation_2d_line
{
public:
    oannotation_2d_arrow(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                         const std::wstring& name);
    ~oannotation_2d_arrow() override;

    void render(const std::shared_ptr<driver>& d, render_info& info) override;
    int is_measurable() override { return 0; }
    int export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r) override;

    // Fills the head at the start of `e`: two triangles, selection colour
    // when selected by the renderer being drawn, else the line colour.
    void draw_head(const std::shared_ptr<driver>& d, render_info& info, const annotation_line_element& e);
};

// The type of the arrow ("2D_ARROW", icons 1525 ..) for the 2D support set.
std::shared_ptr<annotation_type> create_annotation_2d_arrow_type(std::shared_ptr<application> app,
                                                                 const std::wstring& id, const std::wstring& title,
                                                                 int in_menu);

} // namespace vemi::graphics
