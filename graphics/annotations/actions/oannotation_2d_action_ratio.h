#pragma once

#include "graphics/annotation_action.h"

#include <list>
#include <memory>
#include <string>

namespace vemi::graphics {

class oannotation_2d_ratio_marker;

// "2D_RATIO": one ratio marker per chain of the segments selected in a box,
// each waiting for its reference; the earlier reference markers of the
// box's images are offered too.  The action then waits: the next left press
// picks the reference among the new markers first, then among the earlier
// references; the other new markers measure against it.  A press on none,
// or a cancel, removes the new markers.  GUI thread only.
class oannotation_2d_action_ratio : public annotation_action
{
public:
    using annotation_action::annotation_action;
    using marker_list = std::list<std::shared_ptr<oannotation_2d_ratio_marker>>;

    // The box has a renderer and a selected annotation a selected segment.
    int is_available(const container_ptr& c, int cell) override;
    // Makes the markers and waits for the click (active even when none
    // was made).
    int execute(const container_ptr& c, int cell) override;
    void finish(const container_ptr& c, int cell, int cancel) override;
    // Picks the marker under (x, y), then finishes.
    void on_left_button_down(const container_ptr& c, int cell, double x, double y, int shift, int ctrl) override;
    // No context menu while waiting.
    int allows_context_menu() override { return 0; }

    const marker_list& get_new_markers() const { return m_new_markers; }
    const marker_list& get_reference_candidates() const { return m_reference_candidates; }
    std::shared_ptr<oannotation_2d_ratio_marker> get_chosen() const { return m_chosen; }

private:
    marker_list m_new_markers;
    marker_list m_reference_candidates;
    marker_list m_temporarily_selected;
    std::shared_ptr<oannotation_2d_ratio_marker> m_chosen;
};

// The action with in_menu 1 and no container hooks.
std::shared_ptr<annotation_action> create_annotation_2d_action_ratio(std::shared_ptr<application> app,
                                                                    const std::wstring& id,
                                                                    const std::wstring& title);

} // namespace vemi::graphics
