/*
 * Constructs a history bar type from its application, id and title; bar windows keep it only
 * weakly.
 */
#include "viewer/page/viewer_history_bar_type.h"

namespace vemi {

viewer_history_bar_type::viewer_history_bar_type(std::shared_ptr<application> app, std::wstring id,
                                                 std::wstring title)
    : base(std::move(app)), m_id(std::move(id)), m_title(std::move(title))
{
}

viewer_history_bar_type::~viewer_history_bar_type() = default;

} // namespace vemi
