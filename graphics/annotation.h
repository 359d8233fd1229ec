#pragma once

#include "graphics/responder.h"

namespace vemi::graphics {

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
};

} // namespace vemi::graphics
