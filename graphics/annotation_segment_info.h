#pragma once

#include <list>
#include <memory>

namespace vemi::graphics {

class annotation_segment;
class renderer;

// The segments of one annotation in one renderer, in the order they were
// made.  Held by shared_ptr; the renderer weakly.
class annotation_segment_info
{
public:
    virtual ~annotation_segment_info();

    static std::shared_ptr<annotation_segment_info> create(const std::shared_ptr<renderer>& r);

    std::weak_ptr<renderer> owner;
    std::list<std::shared_ptr<annotation_segment>> segments;
};

} // namespace vemi::graphics
