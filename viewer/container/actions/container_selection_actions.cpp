#include "viewer/container/actions/container_selection_actions.h"

#include "graphics/container_wnd.h"
#include "graphics/containers/ocontainer_action.h"
#include "viewer/container/actions/container_action_rules.h"
#include "viewer/container/ocontainer_wnd.h"

namespace vemi::viewer {

namespace {

using graphics::container_action;
using graphics::ocontainer_action;

// Enabled by the base rule.
class active_renderer_action : public ocontainer_action
{
public:
    using ocontainer_action::ocontainer_action;
    int is_enabled(const action_container& container) override { return rule_active_renderer(container) ? 1 : 0; }
};

// Enabled by the selection rule.
class selection_action : public ocontainer_action
{
public:
    using ocontainer_action::ocontainer_action;
    int is_enabled(const action_container& container) override { return rule_selection(container) ? 1 : 0; }
};

class select_all_action final : public active_renderer_action
{
public:
    using active_renderer_action::active_renderer_action;
    int execute(const action_container& container, int) override
    {
        if (const auto image_container = std::dynamic_pointer_cast<ocontainer_wnd>(container))
            image_container->select_all(1, 1, nullptr, nullptr);
        return 1;
    }
};

class reset_window_level_action final : public selection_action
{
public:
    using selection_action::selection_action;
    int execute(const action_container& container, int) override
    {
        // No preset with the reset: the images show their own window again.
        container->apply_window_level(nullptr, 1, 1, 0);
        redisplay(container);
        return 1;
    }
};

class reset_color_lut_action final : public selection_action
{
public:
    using selection_action::selection_action;
    int execute(const action_container& container, int) override
    {
        container->apply_color_lut(nullptr, 0, 1, 0);
        redisplay(container);
        return 1;
    }
};

class reset_opacity_table_action final : public selection_action
{
public:
    using selection_action::selection_action;
    int execute(const action_container& container, int) override
    {
        container->apply_opacity_table(nullptr, 0, 1, 0);
        redisplay(container);
        return 1;
    }
};

class reset_convolution_filter_action final : public selection_action
{
public:
    using selection_action::selection_action;
    int execute(const action_container& container, int) override
    {
        container->apply_convolution_filter(nullptr, 0, 1, 0);
        redisplay(container);
        return 1;
    }
};

// Sets the interpolation filter to Mode when it is not already.
template <int Mode>
class filter_action final : public active_renderer_action
{
public:
    using active_renderer_action::active_renderer_action;
    int execute(const action_container& container, int) override
    {
        if (container->get_filter_mode() != Mode)
            container->set_filter_mode(Mode, 1, 0);
        return 1;
    }
};

template <typename Action>
std::shared_ptr<container_action> make_sel(std::shared_ptr<application> app, std::wstring id, std::wstring title)
{
    return std::make_shared<Action>(std::move(app), std::move(id), std::move(title));
}

} // namespace

std::shared_ptr<container_action> create_container_action_select_all(std::shared_ptr<application> app,
                                                                     std::wstring id, std::wstring title)
{
    return make_sel<select_all_action>(std::move(app), std::move(id), std::move(title));
}

std::shared_ptr<container_action> create_container_action_reset_window_level(std::shared_ptr<application> app,
                                                                             std::wstring id, std::wstring title)
{
    return make_sel<reset_window_level_action>(std::move(app), std::move(id), std::move(title));
}

std::shared_ptr<container_action> create_container_action_reset_color_lut(std::shared_ptr<application> app,
                                                                          std::wstring id, std::wstring title)
{
    return make_sel<reset_color_lut_action>(std::move(app), std::move(id), std::move(title));
}

std::shared_ptr<container_action> create_container_action_reset_opacity_table(std::shared_ptr<application> app,
                                                                              std::wstring id, std::wstring title)
{
    return make_sel<reset_opacity_table_action>(std::move(app), std::move(id), std::move(title));
}

std::shared_ptr<container_action> create_container_action_reset_convolution_filter(std::shared_ptr<application> app,
                                                                                   std::wstring id,
                                                                                   std::wstring title)
{
    return make_sel<reset_convolution_filter_action>(std::move(app), std::move(id), std::move(title));
}

std::shared_ptr<container_action> create_container_action_nearest_filter(std::shared_ptr<application> app,
                                                                         std::wstring id, std::wstring title)
{
    return make_sel<filter_action<0>>(std::move(app), std::move(id), std::move(title));
}

std::shared_ptr<container_action> create_container_action_linear_filter(std::shared_ptr<application> app,
                                                                        std::wstring id, std::wstring title)
{
    return make_sel<filter_action<1>>(std::move(app), std::move(id), std::move(title));
}

} // namespace vemi::viewer
