#pragma once

#include "graphics/annotation_action.h"

#include <memory>
#include <string>

namespace vemi::graphics {

// "2D_SINGLE_ORTHOGONAL", "2D_DOUBLE_ORTHOGONAL" and "2D_PARALLEL": one
// derived line per piece of the chains of the segments selected in a box
// (pieces longer than 0.01 whose midpoint lies on their element), hung
// under the measured annotation: a perpendicular of a quarter of the piece
// from its midpoint (to one side, or to both), or a parallel at 0.2 (scene
// lengths).  The lines added are selected alone with their segments.
// One-shot.  GUI thread only.
class oannotation_2d_action_single_orthogonal : public annotation_action
{
public:
    using annotation_action::annotation_action;
    int is_available(const container_ptr& c, int cell) override;
    int execute(const container_ptr& c, int cell) override;
};

class oannotation_2d_action_double_orthogonal : public annotation_action
{
public:
    using annotation_action::annotation_action;
    int is_available(const container_ptr& c, int cell) override;
    int execute(const container_ptr& c, int cell) override;
};

class oannotation_2d_action_parallel : public annotation_action
{
public:
    using annotation_action::annotation_action;
    int is_available(const container_ptr& c, int cell) override;
    int execute(const container_ptr& c, int cell) override;
};

// The actions with in_menu 1 and no container hooks.
std::shared_ptr<annotation_action> create_annotation_2d_action_single_orthogonal(std::shared_ptr<application> app,
                                                                                const std::wstring& id,
                                                                                const std::wstring& title);
std::shared_ptr<annotation_action> create_annotation_2d_action_double_orthogonal(std::shared_ptr<application> app,
                                                                                const std::wstring& id,
                                                                                const std::wstring& title);
std::shared_ptr<annotation_action> create_annotation_2d_action_parallel(std::shared_ptr<application> app,
                                                                       const std::wstring& id,
                                                                       const std::wstring& title);

} // namespace vemi::graphics
