#pragma once

#include "viewer/page/oinfo_box_stack_toggle_button.h"

#include <memory>
#include <string>

namespace vemi {

class wnd;

// One page of the stack: title, id, its window (made by its page type) and
// its toggle button.  Destroying the page destroys the window's dialog.
class oinfo_box_stack_page
{
public:
    oinfo_box_stack_page(std::wstring title, std::wstring id, std::shared_ptr<wnd> window,
                         std::unique_ptr<oinfo_box_stack_toggle_button> button);
    virtual ~oinfo_box_stack_page();

    std::wstring title;
    std::wstring id;
    int expanded = 1;
    std::shared_ptr<wnd> window;
    std::unique_ptr<oinfo_box_stack_toggle_button> toggle_button;
};

} // namespace vemi
