#pragma once

#include "graphics/containers/slider.h"

namespace vemi::viewer {

// The page slider of an image container: stands in one box at a time
// (box_index, -1 when none) and counts from the bottom, so the first page is
// at the top.  GUI thread only.
class ocontainer_page_slider : public graphics::slider
{
public:
    ocontainer_page_slider();
    ~ocontainer_page_slider() override;

    // Without notify: stores the value truncated to a whole number.  With
    // notify: shows the page of that value on the container (nothing without
    // a container or outside its grid).
    void set_value(double value, int notify) override;

    int box_index = -1;
};

} // namespace vemi::viewer
