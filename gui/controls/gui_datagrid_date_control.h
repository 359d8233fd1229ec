#pragma once

// The in-place date or time control of a data grid cell (id 721).  Tab
// walks to the next editable cell; every change is committed through the
// body's WM_NOTIFY handling.  GUI thread.

#include "core/values/date_time.h"
#include "platform/control.h"

namespace vemi {

class gui_datagrid_date_control : public platform::control
{
public:
    gui_datagrid_date_control();
    ~gui_datagrid_date_control() override;

    platform::lresult on_message(platform::message& msg) override;
    // Shows the value; an invalid one shows as none.
    void set_value(const core::date_time& value);
    // The shown value; is_none is 1 when the control holds none.
    core::date_time get_value(int& is_none);

    int active = 1;
    int allow_none = 0;
    int time_only = 0;
    int none = 0;
};

} // namespace vemi
