/*
 * Supplies the default history bar type and its factory; each window the type creates is a new
 * default history bar holding the type.
 */
#include "viewer/page/oviewer_default_history_bar_type.h"

#include "viewer/page/oviewer_default_history_bar_wnd.h"

namespace vemi {

// The page argument is not used.
std::shared_ptr<viewer_history_bar_wnd> oviewer_default_history_bar_type::create_window(const std::shared_ptr<wnd>&)
{
    return std::make_shared<oviewer_default_history_bar_wnd>(shared_from_this());
}

std::shared_ptr<viewer_history_bar_type> create_default_history_bar_type(const std::shared_ptr<application>& app,
                                                                         const std::wstring& id,
                                                                         const std::wstring& title)
{
    return std::make_shared<oviewer_default_history_bar_type>(app, id, title);
}

} // namespace vemi
