#pragma once

#include <memory>

namespace vemi {

class node;

// What the viewer asks of the database area of a source node to move on to
// the neighbouring study or patient of the area's list: the area passes the
// calls on to its current database view.  GUI thread only.
class database_area_navigation
{
public:
    // Levels of the relative selection.
    static constexpr int level_patients = 0;
    static constexpr int level_studies = 1;
    // Step flags: counted from the current selection, one item, the next or
    // the previous one.
    static constexpr int step_from_selection = 2;
    static constexpr int step_one = 4;
    static constexpr int step_next = 32;
    static constexpr int step_previous = 64;
    static constexpr int step_next_one = step_from_selection | step_one | step_next;
    static constexpr int step_previous_one = step_from_selection | step_one | step_previous;

    virtual ~database_area_navigation();
    // True when the current view finds the item select_relative would
    // select (false here: an area without a view finds nothing).
    virtual bool can_select_relative(int /*level*/, int /*step_flags*/) { return false; }
    // Makes the current view select that item; false when it found none.
    virtual bool select_relative(int /*level*/, int /*step_flags*/) { return false; }
    // Opens the view's current selection in the viewer (level -1: the most
    // specific level that has a selection).
    virtual void open_selection(int level) = 0;
};

// The navigation side of the area a node keeps, or null when the node is
// empty, has no area or its area is of another kind.
database_area_navigation* navigation_of(const std::shared_ptr<node>& n);

} // namespace vemi
