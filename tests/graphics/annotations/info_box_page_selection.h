#pragma once

#include "graphics/annotations/windows/oannotation_info_box_surface_wnd.h"

#include <list>
#include <memory>

// The selection the information box's sub-pages find in their tests: the
// renderer `view` and the annotations `selection` holds at that moment.
namespace vemi::graphics::testing {

template <class R>
info_box_selection_finder fixed_info_box_selection(const std::shared_ptr<R>& view,
                                                   const std::list<std::shared_ptr<annotation>>& selection)
{
    return [view, &selection](std::shared_ptr<container_wnd>& c, std::shared_ptr<renderer>& r,
                              std::list<std::shared_ptr<annotation>>& out) {
        c.reset();
        r = view;
        out = selection;
        return out.empty() ? 0 : 1;
    };
}

} // namespace vemi::graphics::testing
