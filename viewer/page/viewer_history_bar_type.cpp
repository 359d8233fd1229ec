#include "viewer/page/viewer_history_bar_type.h"

#include "viewer/page/oviewer_default_history_bar_wnd.h"

namespace vemi {

viewer_history_bar_wnd::viewer_history_bar_wnd(const std::shared_ptr<viewer_history_bar_type>& owner)
    : wnd(owner ? owner->get_application() : nullptr), m_owner(owner)
{
}

viewer_history_bar_wnd::~viewer_history_bar_wnd() = default;

viewer_history_bar_type::viewer_history_bar_type(std::shared_ptr<application> app, std::wstring id,
                                                 std::wstring title)
    : base(std::move(app)), m_id(std::move(id)), m_title(std::move(title))
{
}

viewer_history_bar_type::~viewer_history_bar_type() = default;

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
