#include "viewer/container/actions/container_geometry_actions.h"

#include "core/application.h"
#include "graphics/camera.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "viewer/container/actions/container_action_bases.h"
#include "viewer/container/container_events.h"

#include <cmath>
#include <vector>

namespace vemi::viewer {

namespace {

// The container's propagation item carries the targets' `keys` (joined by
// "|") to the containers that propagate them; every container it changed,
// else the acting one alone, shows its current page again.
void propagate_and_redisplay(const action_container& container, const action_renderer_list& targets,
                             const std::wstring& keys)
{
    graphics::container_propagate_item::container_list changed;
    std::shared_ptr<graphics::container_propagate_item> item;
    container->get_propagate_item(item);
    if (item)
        item->propagate_from_renderers(container, targets, keys, 0, &changed);
    if (changed.empty())
        changed.push_back(container);
    for (const auto& c : changed)
        redisplay(c);
}

// The size of box 0, which every target is sized for.
void box_zero_size(const action_container& container, double& width, double& height)
{
    double x = 0, y = 0;
    container->get_view_viewport(0, x, y, width, height);
}

// The key sets of rule T the geometry actions use.
const std::vector<std::wstring>& flip_keys()
{
    static const std::vector<std::wstring> keys{L"FLIP"};
    return keys;
}
const std::vector<std::wstring>& rotation_keys()
{
    static const std::vector<std::wstring> keys{L"ROT"};
    return keys;
}
const std::vector<std::wstring>& scale_keys()
{
    static const std::vector<std::wstring> keys{L"POS", L"FOV"};
    return keys;
}
const std::vector<std::wstring>& reset_keys()
{
    static const std::vector<std::wstring> keys{L"POS", L"ROT", L"FOV", L"WL", L"CL", L"OT", L"CF", L"FLIP"};
    return keys;
}

// The first target with a camera gets `change`; every later one with a
// camera takes the first one's new value through `copy`.  Each changed
// camera recomputes its matrix and is marked changed (camera_int_3, the
// camera's changed flag).
template <typename Change, typename Copy>
void change_cameras(const action_renderer_list& targets, Change change, Copy copy)
{
    std::shared_ptr<graphics::camera> first;
    for (const auto& r : targets) {
        const auto cam = r ? r->get_camera() : nullptr;
        if (!cam)
            continue;
        if (!first) {
            first = cam;
            change(*cam);
        } else {
            copy(*cam, *first);
        }
        cam->update_matrix();
        cam->camera_int_3 = 1;
    }
}

// The shared enabling of the geometry actions: the base rule and targets for
// the action's keys.
class geometry_action : public active_renderer_action
{
public:
    using active_renderer_action::active_renderer_action;

protected:
    bool also_enabled(const action_container& container) override { return !targets(container).empty(); }
    virtual const std::vector<std::wstring>& keys() const = 0;
    action_renderer_list targets(const action_container& container) const
    {
        return collect_action_targets(container, keys());
    }
    // The camera change of the flips and turns (change_cameras), handed on
    // for the propagation `key`; 0 without targets.
    template <typename Change, typename Copy>
    int change_targets(const action_container& container, Change change, Copy copy, const wchar_t* key)
    {
        const auto list = targets(container);
        if (list.empty())
            return 0;
        change_cameras(list, change, copy);
        propagate_and_redisplay(container, list, key);
        return 1;
    }
};

// Mirrors along x (Axis 0) or y (Axis 1).
template <int Axis>
class flip_action final : public geometry_action
{
public:
    using geometry_action::geometry_action;
    int execute(const action_container& container, int) override
    {
        return change_targets(
            container, [](graphics::camera& first) { component(first) *= -1.0; },
            [](graphics::camera& later, const graphics::camera& first) { component(later) = component(first); },
            L"FLIP");
    }

protected:
    const std::vector<std::wstring>& keys() const override { return flip_keys(); }

private:
    static double& component(graphics::camera& cam) { return Axis == 0 ? cam.scale.x : cam.scale.y; }
    static double component(const graphics::camera& cam) { return Axis == 0 ? cam.scale.x : cam.scale.y; }
};

// Turns about the viewing axis by a quarter turn in the direction of
// Sign.
template <int Sign>
class rotate_action final : public geometry_action
{
public:
    using geometry_action::geometry_action;
    int execute(const action_container& container, int) override
    {
        return change_targets(
            container, [](graphics::camera& first) { first.rotation.z = wrap_angle_360(first.rotation.z + Sign * 90.0); },
            [](graphics::camera& later, const graphics::camera& first) { later.rotation.z = first.rotation.z; },
            L"ROT");
    }

protected:
    const std::vector<std::wstring>& keys() const override { return rotation_keys(); }
};

// Fits the image into the box (Calibrated 0) or shows it pixel for pixel
// (Calibrated 1).
template <int Calibrated>
class scale_action final : public geometry_action
{
public:
    using geometry_action::geometry_action;
    int execute(const action_container& container, int) override
    {
        // The pixel-for-pixel zoom was once enabled without the base rule;
        // it now asks it here too, so an empty container does nothing.
        if (Calibrated && !rule_active_renderer(container))
            return 0;
        const auto list = targets(container);
        if (list.empty())
            return 0;
        double w = 0, h = 0;
        box_zero_size(container, w, h);
        for (const auto& r : list) {
            if (!r || !r->get_camera())
                continue;
            if (Calibrated)
                r->fit_pixel_to_pixel(w, h);
            else
                r->fit_to_view(w, h);
        }
        propagate_and_redisplay(container, list, L"POS|FOV");
        return 1;
    }

protected:
    const std::vector<std::wstring>& keys() const override { return scale_keys(); }
};

class reset_action final : public geometry_action
{
public:
    using geometry_action::geometry_action;
    int execute(const action_container& container, int) override
    {
        const auto list = targets(container);
        if (list.empty())
            return 0;
        for (const auto& r : list) {
            if (!r)
                continue;
            if (const auto cam = r->get_camera()) {
                cam->rotation = {0, 0, 0};
                cam->scale = {1, 1, 1};
                cam->camera_int_3 = 0;
                double w = 0, h = 0;
                box_zero_size(container, w, h);
                r->fit_to_view(w, h);
            }
            if (const auto picture = r->get_current_image()) {
                picture->set_window_level(nullptr, 1);
                picture->set_color_lut(nullptr);
                picture->set_opacity_table(nullptr);
                picture->set_convolution_filter(nullptr);
            }
        }
        propagate_and_redisplay(container, list, L"POS|ROT|FOV|WL|OT|CL|CF|FLIP");
        if (const auto& app = get_application())
            app->broadcast(container_events::container_changed, std::intptr_t(container.get()), 0);
        return 1;
    }

protected:
    const std::vector<std::wstring>& keys() const override { return reset_keys(); }
};

} // namespace

double wrap_angle_360(double angle)
{
    if (angle > 360.0 || angle < 0.0)
        angle -= std::floor(angle / 360.0) * 360.0;
    return angle;
}

// Kept apart: one named factory per action, as the support set's table
// and the tests name them.
container_action_ptr create_container_action_flip_u(container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<flip_action<0>>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_flip_v(container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<flip_action<1>>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_rotate(container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<rotate_action<1>>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_rotate_inv(container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<rotate_action<-1>>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_reset(container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<reset_action>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_scale_fit(container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<scale_action<0>>(std::move(app), std::move(id), std::move(title));
}

container_action_ptr create_container_action_scale_original(
    container_action_app app, std::wstring id, std::wstring title)
{
    return make_container_action<scale_action<1>>(std::move(app), std::move(id), std::move(title));
}

} // namespace vemi::viewer
