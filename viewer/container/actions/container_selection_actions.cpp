/*
 * Builds the select-all, preset-reset and interpolation-filter actions as small subclasses that
 * define only execute; whether each is enabled comes from the base it derives from. The four
 * resets share one template keyed on a plain function, so each kind differs only in which apply_
 * call it makes with a null preset. The two filters share one template keyed on the mode number.
 * Every execute answers 1, including the case where it changed nothing.
 */
#include "viewer/container/actions/container_selection_actions.h"

#include "graphics/container_wnd.h"
#include "viewer/container/actions/container_action_bases.h"
#include "viewer/container/ocontainer_wnd.h"

namespace vemi::viewer {

namespace {

class select_all_action final : public active_renderer_action
{
public:
    using active_renderer_action::active_renderer_action;
    int execute(const action_container& container, int) override
    {
        // Only an ocontainer_wnd can select all; other container kinds are left untouched, though
        // execute still answers 1.
        if (const auto image_container = std::dynamic_pointer_cast<ocontainer_wnd>(container))
            image_container->select_all(1, 1, nullptr, nullptr);
        return 1;
    }
};

// A reset of one preset kind: the targets take no preset (notified or not
// as the kind asks), then the page is shown again.
using preset_reset = void (*)(graphics::container_wnd& container);

// Reset is fixed at compile time, so each reset kind is its own class and carries no per-object
// state.
template <preset_reset Reset>
class reset_preset_action final : public selection_rule_action
{
public:
    using selection_rule_action::selection_rule_action;
    int execute(const action_container& container, int) override
    {
        // The presets are cleared before the redisplay, so the page is drawn again with the
        // cleared presets and not the old ones.
        Reset(*container);
        redisplay(container);
        return 1;
    }
};

// No preset with the reset: the images show their own window again.
void reset_targets_window_level(graphics::container_wnd& c) { c.apply_window_level(nullptr, 1, 1, 0); }
// Passes the same null preset as the window-level reset, but with 0 as its second argument where
// that reset passes 1; the header ties this difference to whether the change is notified.
void reset_targets_color_lut(graphics::container_wnd& c) { c.apply_color_lut(nullptr, 0, 1, 0); }
void reset_targets_opacity_table(graphics::container_wnd& c) { c.apply_opacity_table(nullptr, 0, 1, 0); }
void reset_targets_convolution_filter(graphics::container_wnd& c) { c.apply_convolution_filter(nullptr, 0, 1, 0); }

// Sets the interpolation filter to Mode when it is not already.
template <int Mode>
class filter_action final : public active_renderer_action
{
public:
    using active_renderer_action::active_renderer_action;
    int execute(const action_container& container, int) override
    {
        // Comparing first avoids calling set_filter_mode when the mode already matches, so
        // choosing the current filter again causes no redraw.
        if (container->get_filter_mode() != Mode)
            container->set_filter_mode(Mode, 1, 0);
        return 1;
    }
};

} // namespace

// Kept apart: one named factory per action, as the support set's table
// and the tests name them.
container_action_ptr create_container_action_select_all(container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<select_all_action>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_reset_window_level(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<reset_preset_action<&reset_targets_window_level>>(std::move(app), std::move(id),
                                                                                   std::move(title));
}

container_action_ptr create_container_action_reset_color_lut(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<reset_preset_action<&reset_targets_color_lut>>(std::move(app), std::move(id),
                                                                                std::move(title));
}

container_action_ptr create_container_action_reset_opacity_table(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<reset_preset_action<&reset_targets_opacity_table>>(std::move(app), std::move(id),
                                                                                    std::move(title));
}

container_action_ptr create_container_action_reset_convolution_filter(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<reset_preset_action<&reset_targets_convolution_filter>>(std::move(app), std::move(id),
                                                                                         std::move(title));
}

container_action_ptr create_container_action_nearest_filter(
    container_action_app app, std::wstring id, std::wstring title)
{
    // Mode 0 is used by the nearest-filter factory; the linear factory below uses mode 1.
    return make_container_action<filter_action<0>>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_linear_filter(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<filter_action<1>>(std::move(app), std::move(id), std::move(title));
}

} // namespace vemi::viewer
