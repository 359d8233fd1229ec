#pragma once

// The in-place date or time control of a data grid cell (id 721).  Tab
// walks to the next editable cell; every change is committed through the
// body's WM_NOTIFY handling.  GUI thread.

#include "core/values/date_time.h"
#include "platform/control.h"
#include "platform/control_messages.h"

namespace vemi {

class gui_datagrid_date_control : public platform::control
{
public:
    gui_datagrid_date_control();
    ~gui_datagrid_date_control() override;

    platform::lresult on_message(platform::message& msg) override;
    // Shows the value.  An invalid one (none) shows what the control showed
    // before: the picker has no empty state, so an empty cell keeps the date
    // it opened with, also after a refused change.
    void set_value(const core::date_time& value);
    // The value shown now becomes the one set_value(none) comes back to
    // (after an accepted change).
    void keep_shown();
    // The shown value; is_none is 1 when the control holds none.
    core::date_time get_value(int& is_none);

    int active = 1;
    int allow_none = 0;
    int time_only = 0;
    int none = 0;

private:
    platform::system_time m_shown{}; // what set_value(none) shows again
    bool m_has_shown = false;
};

} // namespace vemi
