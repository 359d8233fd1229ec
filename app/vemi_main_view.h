#pragma once

#include "gui/os_wnd_mfc.h"

namespace vemi {

// The root window of the OS window layer, hosted by the main frame's view.
// It has no application reference of its own; its size notification would go
// to the application's view event target, which this system does not have.
class vemi_main_view final : public OSWndMFC
{
public:
    vemi_main_view();
    ~vemi_main_view() override;

    void on_size(int type, double cx, double cy) override;
};

} // namespace vemi
