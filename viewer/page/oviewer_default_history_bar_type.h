#pragma once

#include "viewer/page/viewer_history_bar_type.h"

#include <memory>
#include <string>

namespace vemi {

// The system's one bar type ("DEFAULT"): its windows list the opened
// patients, one at a time, in a strip of study headers and thumbnails.
class oviewer_default_history_bar_type final : public viewer_history_bar_type
{
public:
    using viewer_history_bar_type::viewer_history_bar_type;
    std::shared_ptr<viewer_history_bar_wnd> create_window(const std::shared_ptr<wnd>& page) override;
};

std::shared_ptr<viewer_history_bar_type> create_default_history_bar_type(const std::shared_ptr<application>& app,
                                                                         const std::wstring& id,
                                                                         const std::wstring& title);

} // namespace vemi
