#pragma once

#include "gui/wnd.h"
#include "viewer/container/container_hover.h"

#include <memory>

namespace vemi {

class viewer_history_bar_type;

// A history bar window of a viewer page: a logic window made by its bar
// type (kept weakly).  The page window tells it when the pointer comes into
// one of the page's image containers or leaves it.  GUI thread only.
class viewer_history_bar_wnd : public wnd, public viewer::container_hover_listener
{
public:
    explicit viewer_history_bar_wnd(const std::shared_ptr<viewer_history_bar_type>& owner);
    ~viewer_history_bar_wnd() override;

    std::shared_ptr<viewer_history_bar_type> get_owner() const { return m_owner.lock(); }
    // The share of the bar the tree takes: always 0.5 here.
    virtual double get_tree_height() const { return 0.5; }
    virtual void set_tree_height(float /*height*/) {}
    // The pointer came into or left an image container of the page: nothing
    // here.
    void on_container_enter(const std::shared_ptr<graphics::container_wnd>& /*container*/) override {}
    void on_container_leave(const std::shared_ptr<graphics::container_wnd>& /*container*/) override {}

private:
    std::weak_ptr<viewer_history_bar_type> m_owner;
};

} // namespace vemi
