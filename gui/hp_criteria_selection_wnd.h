#pragma once

#include "gui/wnd.h"

#include <string>
#include <vector>

namespace vemi {

// The window in which the user ticks the names of hanging-protocol criteria
// (application::create_hanging_protocol_criteria_selection_wnd).  Run with
// do_modal; after a result of 1 `get_selected_keys` holds the chosen keys in
// the order of their rows.  GUI thread.
class hp_criteria_selection_wnd : public wnd
{
public:
    using wnd::wnd;

    virtual const std::vector<std::wstring>& get_selected_keys() const = 0;
};

} // namespace vemi
