#pragma once

#include "graphics/annotation_action.h"

#include <memory>
#include <string>

namespace vemi::graphics {

// "2D_ANGLE": an angle marker between the two line elements selected in a
// box (two of one annotation, or one each of two annotations listed last in
// the selection), hung under the first one's annotation and selected alone.
// One-shot.  GUI thread only.
class oannotation_2d_action_angle : public annotation_action
{
public:
    using annotation_action::annotation_action;

    // The box has a renderer and exactly two selected elements in all.
    int is_available(const container_ptr& c, int cell) override;
    int execute(const container_ptr& c, int cell) override;
};

// The action with in_menu 1 and no container hooks.
std::shared_ptr<annotation_action> create_annotation_2d_action_angle(std::shared_ptr<application> app,
                                                                    const std::wstring& id,
                                                                    const std::wstring& title);

} // namespace vemi::graphics
