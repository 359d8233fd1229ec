/*
 * An open chain of segments: creation and editing come from point_chain_annotation, and this file
 * adds only the points export and the type factory.
 */
#include "graphics/annotations/oannotation_2d_polyline.h"

#include "graphics/annotations/annotation_export.h"
#include "graphics/annotations/annotation_kind_type.h"

namespace vemi::graphics {

oannotation_2d_polyline::oannotation_2d_polyline(const std::shared_ptr<annotation_type>& type,
                                                 const std::wstring& support_set_name, const std::wstring& name)
    : point_chain_annotation(type, support_set_name, name)
{
}

int oannotation_2d_polyline::export_entries(xml::pdoc& doc, xml::dictionary* parent, const renderer_ptr& r)
{
    // The helper's answer is returned as is; no renderer or parent check is made here.
    return write_export_chain_points(doc, parent, r, *this);
}

std::shared_ptr<annotation_type> create_annotation_2d_polyline_type(std::shared_ptr<application> app,
                                                                    const std::wstring& id, const std::wstring& title,
                                                                    int in_menu)
{
    // The kind factory makes the type create polylines.
    return annotation_kind_type::create(std::move(app), id, title, in_menu, 1552,
                                        annotation_kind_factory<oannotation_2d_polyline>());
}

} // namespace vemi::graphics
