#pragma once

#include "graphics/responder.h"

#include <list>

namespace vemi::graphics {

class annotation_intersection;

// Base of the annotation items (type id 4), declared here with what the
// scene graph itself offers them; the annotations subsystem fills it in.
class annotation : public responder
{
public:
    explicit annotation(const std::wstring& name);
    ~annotation() override;

    // Makes every descendant follow the annotation it depends on: for each
    // child in order, update_links(r, value) and then the same below it.
    void propagate_to_children(const std::shared_ptr<renderer>& r, int value);

    // The name of the container support set the annotation belongs to
    // ("2D"); empty in the base.
    virtual std::wstring get_support_set_name() { return {}; }
    // 1 when the annotation measures a surface (0 in the base).
    virtual int is_surface() { return 0; }
    // Drops the surface statistics so they are measured again.
    virtual void invalidate_statistics() {}

    using intersection_list = std::list<std::shared_ptr<annotation_intersection>>;
    // Records where this annotation's segments cross `other`'s (nothing in
    // the base).
    virtual void find_intersections(const std::shared_ptr<renderer>& /*r*/,
                                    const std::shared_ptr<annotation>& /*other*/, intersection_list& /*out*/)
    {
    }
    // Takes the crossings that concern this annotation (nothing in the base).
    virtual void take_intersections(const std::shared_ptr<renderer>& /*r*/, const intersection_list& /*found*/) {}
    // The renderer's view changed: recompute what depends on it (nothing in
    // the base).
    virtual void invalidate_for(const std::shared_ptr<renderer>& /*r*/) {}
};

} // namespace vemi::graphics
