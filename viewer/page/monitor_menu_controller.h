#pragma once

#include "platform/geometry.h"

#include <vector>

namespace vemi {

class mfc_dialog;
class monitor_menu_button;

// The colours of the menu bar's buttons and the buttons in use, left to
// right.  Colours are 0x00BBGGRR.
class monitor_menu_controller
{
public:
    virtual ~monitor_menu_controller();

    platform::colorref normal_text = 0;
    platform::colorref highlight_text = platform::rgb(255, 255, 255);
    platform::colorref highlight = platform::rgb(0, 120, 215);
    std::vector<monitor_menu_button*> visible;
    // The frame's dialog: the scale, and the owner of the popups.
    mfc_dialog* owner = nullptr;
};

} // namespace vemi
