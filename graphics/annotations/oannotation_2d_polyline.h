#pragma once

#include "graphics/annotations/annotation_point_chain.h"

namespace vemi {
class application;
}

namespace vemi::graphics {

class annotation_type;

// An open chain of straight segments placed point by point ("2D_POLYLINE"),
// one line element a segment, each sharing its start with the previous
// one's end; drawn and edited as point_chain_annotation tells.  GUI thread
// only.
class oannotation_2d_polyline : public point_chain_annotation<annotation, false>
{
public:
    oannotation_2d_polyline(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                            const std::wstring& name);

    // "Points": the start of every segment and the end of the last one.
    int export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r) override;
};

// The type of the polyline ("2D_POLYLINE", icons 1552 ..) for the 2D support set.
std::shared_ptr<annotation_type> create_annotation_2d_polyline_type(std::shared_ptr<application> app,
                                                                    const std::wstring& id, const std::wstring& title,
                                                                    int in_menu);

} // namespace vemi::graphics
