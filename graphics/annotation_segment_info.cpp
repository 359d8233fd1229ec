/*
 * Creates per-renderer segment holders that record their renderer weakly and start with an empty
 * segment list.
 */
#include "graphics/annotation_segment_info.h"

#include "graphics/annotation_segment.h"

namespace vemi::graphics {

annotation_segment_info::~annotation_segment_info() = default;

std::shared_ptr<annotation_segment_info> annotation_segment_info::create(const std::shared_ptr<renderer>& r)
{
    auto info = std::make_shared<annotation_segment_info>();
    info->owner = r;
    return info;
}

} // namespace vemi::graphics
