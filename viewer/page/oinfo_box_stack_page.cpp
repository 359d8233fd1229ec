/*
 * Keeps a page's parts together. The destructor destroys the page's window, and the toggle button
 * goes with its unique_ptr.
 */
#include "viewer/page/oinfo_box_stack_page.h"

#include "gui/wnd.h"

namespace vemi {

oinfo_box_stack_page::oinfo_box_stack_page(std::wstring t, std::wstring i, std::shared_ptr<wnd> w,
                                           std::unique_ptr<oinfo_box_stack_toggle_button> button)
    : title(std::move(t)), id(std::move(i)), window(std::move(w)), toggle_button(std::move(button))
{
}

oinfo_box_stack_page::~oinfo_box_stack_page()
{
    if (window)
        window->destroy_window();
}

} // namespace vemi
