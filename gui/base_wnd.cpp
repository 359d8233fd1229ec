/*
 * Keeps the parent weakly and caches the application's localisation table once; the base
 * create_modeless creates nothing and answers 0.
 */
#include "gui/base_wnd.h"

#include "core/application.h"

namespace vemi {

base_wnd::base_wnd(std::shared_ptr<application> app) : base(std::move(app))
{
    if (m_application)
        m_localisation = &m_application->get_localisation_table();
}

base_wnd::~base_wnd()
{
    m_parent.reset();
}

int base_wnd::create_modeless(const std::shared_ptr<page_window>&, int, int)
{
    return 0;
}

std::shared_ptr<base_wnd> base_wnd::get_parent() const
{
    return m_parent.lock();
}

} // namespace vemi
