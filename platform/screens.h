#pragma once

#include "platform/geometry.h"

#include <string>
#include <vector>

// The displays of the desktop.  Rectangles are in device pixels of the
// virtual desktop.  GUI thread.
namespace vemi::platform::screens {

struct monitor
{
    std::wstring name;
    rect full; // the whole display
    rect work; // the display without panels and task bars
    double scale = 1.0; // display scale: logical dots per inch / 96
    bool primary = false;
};

// Every display, the primary one first.
std::vector<monitor> monitors();

// The display scale of the primary display (1.0 when there is none).
double display_scale();

} // namespace vemi::platform::screens
