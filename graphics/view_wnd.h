#pragma once

#include "gui/wnd.h"

#include <list>
#include <memory>
#include <string>

namespace vemi {
class image_state;
class opened_series;
class series_state;
} // namespace vemi

namespace vemi::graphics {

class container_wnd;
class view_type;

// A view window made by a view type for a cell of a view layout.  The layout
// and its node windows drive it through these operations besides show,
// set_position and destroy_window.  GUI thread only.
class view_wnd : public wnd
{
public:
    using container_list = std::list<std::shared_ptr<container_wnd>>;
    using content_list = std::list<std::shared_ptr<object>>;

    explicit view_wnd(std::shared_ptr<application> app) : wnd(std::move(app)) {}
    ~view_wnd() override = default;

    // The type that made the view.
    virtual void get_view_type(std::shared_ptr<view_type>& out, int flag) = 0;
    // Appends the view's image containers.
    virtual void get_containers(container_list& out) = 0;
    // The view takes the focus of its cell.
    virtual void activate() = 0;
    // A cached view became current again (`flag` as given to set_view_type).
    virtual void notify_shown(int flag) = 0;
    // Releases what the view shows (its window was parked).
    virtual void release_content() = 0;
    virtual int has_content() = 0;
    // Appends the entities the view shows.
    virtual void get_content(content_list& out) = 0;
    // Shows the entities of `list`.
    virtual void set_content(content_list& list) = 0;
    virtual void clear_content() = 0;
    // 1: the view became its cell's current view; 0: it stopped being it.
    virtual void set_current(int current) = 0;
    // The container the view's commands act on (the one the user made
    // active); empty when none.
    virtual std::shared_ptr<container_wnd> get_active_container() const { return nullptr; }
    // Makes `container` (empty: none) the current one.  A view that holds a
    // single container keeps it current: the default does nothing.
    virtual void set_current_container(const std::shared_ptr<container_wnd>& /*container*/, int /*flag*/) {}

    // The states a view keeps of the series it shows (the defaults: no key,
    // no series, no state, nothing applied).
    // The name of the view's states, "<layout name>_<view type id>"; empty
    // when the view keeps none.
    virtual std::wstring get_state_key() const { return {}; }
    virtual bool shows_series(const std::shared_ptr<opened_series>& /*s*/) { return false; }
    // The view's series state of `s` and its image states of `s` (appended);
    // `flag` 1 asks for the form a series is saved in.
    virtual std::shared_ptr<series_state> get_saved_series_state(const std::shared_ptr<opened_series>& /*s*/,
                                                                 int /*flag*/)
    {
        return nullptr;
    }
    virtual void get_saved_image_states(const std::shared_ptr<opened_series>& /*s*/,
                                        std::list<std::shared_ptr<image_state>>& /*out*/, int /*flag*/)
    {
    }
    // Applies states saved elsewhere to the view's images of `s`: the series
    // state (may be empty) first, then the image states.
    virtual void apply_saved_states(const std::shared_ptr<opened_series>& /*s*/,
                                    const std::shared_ptr<series_state>& /*series*/,
                                    const std::list<std::shared_ptr<image_state>>& /*images*/)
    {
    }
};

} // namespace vemi::graphics
