#pragma once

#include "graphics/annotations/oannotation_2d_line.h"

namespace vemi::graphics {

// A line that measures itself ("2D_MEASURE"): at its creation press, when
// the container's support set has the "2D_LENGTH" annotation action, it
// becomes the only selection of the cell with all its segments and runs
// that action, which attaches its length marker.  Without the action it is
// a plain line.  GUI thread only.
class oannotation_2d_measure : public oannotation_2d_line
{
public:
    oannotation_2d_measure(const std::shared_ptr<annotation_type>& type, const std::wstring& support_set_name,
                           const std::wstring& name);
    ~oannotation_2d_measure() override;

    int on_left_button_down(const target_ptr& target, int cell, double x, double y, int shift, int ctrl) override;
};

// The type of the measure ("2D_MEASURE", icons 1507 ..) for the 2D support set.
std::shared_ptr<annotation_type> create_annotation_2d_measure_type(std::shared_ptr<application> app,
                                                                   const std::wstring& id, const std::wstring& title,
                                                                   int in_menu);

} // namespace vemi::graphics
