/*
 * Stands in for a view window around one container the test assigns. The view reports no view type
 * and no content, and its activation and content calls do nothing.
 */
#pragma once

// A view window around one given container, for applying hanging-protocol
// viewports to containers made by the tests.

#include "graphics/container_wnd.h"
#include "graphics/view_wnd.h"

#include <memory>

namespace vemi::view2d_testing {

class one_container_view final : public graphics::view_wnd
{
public:
    explicit one_container_view(std::shared_ptr<application> app) : view_wnd(std::move(app)) {}
    void get_view_type(std::shared_ptr<graphics::view_type>& out, int) override { out.reset(); }
    void get_containers(container_list& out) override
    {
        if (container)
            out.push_back(container);
    }
    void activate() override {}
    void notify_shown(int) override {}
    void release_content() override {}
    int has_content() override { return 0; }
    void get_content(content_list&) override {}
    void set_content(content_list&) override {}
    void clear_content() override {}
    void set_current(int) override {}
    std::shared_ptr<graphics::container_wnd> get_active_container() const override { return container; }
    // Null until the test sets it; then it is the only entry get_containers adds and also the
    // active container.
    std::shared_ptr<graphics::container_wnd> container;
};

} // namespace vemi::view2d_testing
