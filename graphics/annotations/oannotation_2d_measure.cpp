/*
 * Turns the line into a self-measuring one. After the base line's press handling has placed both
 * points, a creation press looks up the cell renderer and the support set's "2D_LENGTH" action. It
 * then makes this annotation, with its segments, the cell's only selection and runs the action
 * when the action reports itself available. The constructor sets m_refresh_before_finish, so the
 * base line refreshes the cell annotations between placing the end and finishing.
 */
#include "graphics/annotations/oannotation_2d_measure.h"

#include "graphics/annotation_action.h"
#include "graphics/annotations/annotation_kind_type.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/renderer.h"

namespace vemi::graphics {

oannotation_2d_measure::oannotation_2d_measure(const std::shared_ptr<annotation_type>& type,
                                               const std::wstring& support_set_name, const std::wstring& name)
    : oannotation_2d_line(type, support_set_name, name)
{
    m_refresh_before_finish = 1;
}

oannotation_2d_measure::~oannotation_2d_measure() = default;

int oannotation_2d_measure::on_left_button_down(const target_ptr& target, int cell, double x, double y, int shift,
                                                int ctrl)
{
    oannotation_2d_line::on_left_button_down(target, cell, x, y, shift, ctrl);
    // Only the creation press (mode 1) with a target goes on; edit presses are left to the base
    // handler.
    if (m_edit_mode != 1 || !target)
        return 1;
    const renderer_ptr r = cell_renderer_of(target, cell);
    std::shared_ptr<container_support_set> set;
    target->get_support_set(set);
    const std::shared_ptr<annotation_action> length = set ? set->find_annotation_action(L"2D_LENGTH") : nullptr;
    if (!r || !length)
        return 1;
    // Intersections are refreshed first, then the selection is reset to this annotation and its
    // segments, before the action is checked and run.
    r->update_annotation_intersections();
    r->deselect_annotations();
    select(1, r);
    select_segments(r);
    if (length->is_available(target, cell))
        length->execute(target, cell);
    return 1;
}

std::shared_ptr<annotation_type> create_annotation_2d_measure_type(std::shared_ptr<application> app,
                                                                   const std::wstring& id, const std::wstring& title,
                                                                   int in_menu)
{
    return annotation_kind_type::create(std::move(app), id, title, in_menu, 1507,
                                        annotation_kind_factory<oannotation_2d_measure>());
}

} // namespace vemi::graphics
