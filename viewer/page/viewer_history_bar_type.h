#pragma once

#include "core/object.h"
#include "viewer/page/viewer_history_bar_wnd.h"

#include <memory>
#include <string>

namespace vemi {

class wnd;

// A kind of history bar that viewer pages find by id.  Held by a shared
// pointer.  GUI thread only.
class viewer_history_bar_type : public base, public std::enable_shared_from_this<viewer_history_bar_type>
{
public:
    viewer_history_bar_type(std::shared_ptr<application> app, std::wstring id, std::wstring title);
    ~viewer_history_bar_type() override;

    std::wstring get_id() const { return m_id; }
    std::wstring get_title() const { return m_title; }
    // A new bar window for `page` (no dialog yet).
    virtual std::shared_ptr<viewer_history_bar_wnd> create_window(const std::shared_ptr<wnd>& page) = 0;

private:
    std::wstring m_id;
    std::wstring m_title;
};

} // namespace vemi
