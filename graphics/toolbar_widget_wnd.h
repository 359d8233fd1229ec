#pragma once

#include "gui/wnd.h"

#include <cstdint>
#include <memory>

namespace vemi {

class toolbar_widget;
namespace graphics {
class container_wnd;
class view_wnd;
} // namespace graphics

// The view window in the active cell of `context` (a view layout): its
// active node, the node's window, the view it hosts; empty at the first
// missing link or when the context is no layout.
std::shared_ptr<graphics::view_wnd> find_active_view_wnd(const std::shared_ptr<object>& context);

// The window of a toolbar widget, made by toolbar_widget::create_window and
// held by its host (a toolbar), which sets `context` (for the views' widgets
// the page's view layout) and `host_callback`, creates the dialog with
// create_modeless, places the window by get_width and refreshes it with
// update.  The window holds its widget and context weakly: once either is
// gone it acts on nothing.  GUI thread only.
class toolbar_widget_wnd : public wnd
{
public:
    using host_callback_type = void (*)(toolbar_widget_wnd& window);

    explicit toolbar_widget_wnd(const std::shared_ptr<toolbar_widget>& widget);
    ~toolbar_widget_wnd() override;

    // Re-reads what the window shows and changes its controls where they
    // differ.  Nothing here.
    virtual void update_state() {}
    // The width in pixels the widget needs in the row; 0 keeps the window's
    // current width.
    virtual double get_preferred_width() { return 0.0; }

    // The container of the view the user last made active: the context's
    // active node, its window, the view it hosts, that view's container;
    // empty at the first missing link.  Virtual so that a host (or a test)
    // may hand the widget another container.
    virtual std::shared_ptr<graphics::container_wnd> get_active_container() const;
    // The view window of the same walk, or empty.
    std::shared_ptr<graphics::view_wnd> get_active_view_wnd() const;
    // Calls the host callback with this window when it is set.
    void call_host_callback();

    std::shared_ptr<toolbar_widget> get_widget() const { return m_widget.lock(); }
    void set_context(const std::shared_ptr<object>& context) { m_context = context; }
    std::shared_ptr<object> get_context() const { return m_context.lock(); }
    void set_host_callback(host_callback_type callback) { m_host_callback = callback; }

    // The host shows the window only while this is non-zero.
    std::int32_t visible = 1;

private:
    std::weak_ptr<toolbar_widget> m_widget;
    std::weak_ptr<object> m_context;
    host_callback_type m_host_callback = nullptr;
};

} // namespace vemi
