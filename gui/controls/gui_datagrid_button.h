#pragma once

// The small drop-down button of a choice cell (body, id 720) or of a
// band value (header, id 721): an owner-drawn button showing a downward
// triangle.  Tab walks to the next editable cell.  GUI thread.

#include "platform/control.h"

namespace vemi {

class gui_datagrid_button : public platform::control
{
public:
    explicit gui_datagrid_button(int in_body);
    ~gui_datagrid_button() override;

    platform::lresult on_message(platform::message& msg) override;

    int in_body = 1;
    int active = 1;
};

} // namespace vemi
