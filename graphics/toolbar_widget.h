#pragma once

#include "core/object.h"

#include <memory>
#include <string>

namespace vemi {

class toolbar_widget_wnd;

// A control group that a type offers for the viewer page's toolbar (a
// window-level box, a flip button, ...).  `id` identifies it (ids compare
// exactly); `title` is the text hosts show, localised by the owner.  The
// widget keeps no reference to the windows it makes; it is always held by a
// shared pointer.  GUI thread only.
class toolbar_widget : public base, public std::enable_shared_from_this<toolbar_widget>
{
public:
    toolbar_widget(std::shared_ptr<application> app, std::wstring id, std::wstring title);
    ~toolbar_widget() override;

    // A new window of the widget's own window class, holding this widget
    // weakly; the window has no dialog yet.
    virtual std::shared_ptr<toolbar_widget_wnd> create_window() = 0;

    const std::wstring& get_id() const { return m_id; }
    const std::wstring& get_title() const { return m_title; }

private:
    std::wstring m_id;
    std::wstring m_title;
};

} // namespace vemi
