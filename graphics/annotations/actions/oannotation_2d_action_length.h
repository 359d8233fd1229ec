#pragma once

#include "graphics/annotation_action.h"

#include <memory>
#include <string>

namespace vemi::graphics {

// "2D_LENGTH": one length marker per chain of the segments selected in a
// box, hung under the measured annotation; the markers added are selected
// alone afterwards.  One-shot.  GUI thread only.
class oannotation_2d_action_length : public annotation_action
{
public:
    using annotation_action::annotation_action;

    // The box has a renderer and a selected annotation a selected segment.
    int is_available(const container_ptr& c, int cell) override;
    int execute(const container_ptr& c, int cell) override;
};

// The action with in_menu 1 and no container hooks.
std::shared_ptr<annotation_action> create_annotation_2d_action_length(std::shared_ptr<application> app,
                                                                     const std::wstring& id,
                                                                     const std::wstring& title);

} // namespace vemi::graphics
