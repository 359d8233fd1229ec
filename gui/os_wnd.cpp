/*
 * Holds the shared application for the window and lets it go when the window is destroyed.
 */
#include "gui/os_wnd.h"

namespace vemi {

OSWnd::OSWnd(std::shared_ptr<application> app) : m_application(std::move(app))
{
}

OSWnd::~OSWnd()
{
    m_application.reset();
}

} // namespace vemi
