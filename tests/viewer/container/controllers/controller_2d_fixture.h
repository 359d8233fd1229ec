#pragma once
// An application with a real graphic manager, the drivers, the renderer
// types and the controller types, and a container over a fixed window whose
// controller is a real 2D controller.
#include "../container_fixture.h"
#include "../../view2d/view2d_test_support.h"

#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "entities/series_state.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "viewer/container/controllers/container_controller_2d.h"
#include "viewer/container/controllers/container_controller_2d_type.h"
#include "viewer/container/controllers/register_container_controllers.h"

#include <map>
#include <memory>
#include <vector>

namespace vemi::viewer::testing {

// Records what the controllers ask of the application and answers a
// broadcast with the largest listener answer.
class controller_application final : public view2d_testing::view_application
{
public:
    int broadcast(int id, std::intptr_t a, std::intptr_t b) override
    {
        broadcasts.push_back({id, a});
        std::shared_ptr<application> self = shared_from_this();
        const auto copy = listeners;
        int answer = 0;
        for (const auto& [key, callback] : copy)
            if (key.first == id && listeners.count(key))
                answer = std::max(answer, callback(self, id, key.second, a, b));
        return answer;
    }
    void add_series_loading_queue(const std::shared_ptr<opened_series>& s, int start) override
    {
        queued.push_back({s, start});
    }
    void start_series_downloads() override { ++downloads_started; }
    int count(int id) const
    {
        int n = 0;
        for (const auto& [event, arg] : broadcasts)
            n += event == id ? 1 : 0;
        return n;
    }
    int listeners_of(void* data) const
    {
        int n = 0;
        for (const auto& [key, callback] : listeners)
            n += key.second == data ? 1 : 0;
        return n;
    }

    std::vector<std::pair<int, std::intptr_t>> broadcasts;
    std::vector<std::pair<std::shared_ptr<opened_series>, int>> queued;
    int downloads_started = 0;
};

// The saved order of a series, as the view keeps it.
class saved_order final : public series_state
{
public:
    saved_order(const std::shared_ptr<opened_series>& owner, const std::vector<std::shared_ptr<opened_image>>& order)
        : series_state(L"2D", owner)
    {
        for (const auto& i : order)
            m_references.push_back(i);
    }
};

struct controller_world
{
    // `type_name`: the controller type whose controller fills the container.
    explicit controller_world(double w = 100, double h = 100, const wchar_t* type_name = L"2D CONTROLLER")
    {
        app = std::make_shared<controller_application>();
        app->dicom = create_dicom_manager(app);
        app->manager = create_graphic_manager(app);
        graphics::register_graphics_drivers(app);
        graphics::register_renderer_types(app);
        register_container_controller_types(app);
        type = app->manager->find_container_controller_type(type_name);
        controller = std::dynamic_pointer_cast<container_controller_2d>(type ? type->create_controller() : nullptr);
        window = std::make_shared<fixed_window>(w, h);
        container = std::make_shared<test_container>(app, controller, std::weak_ptr<object>());
        container->set_self(container);
        container->set_host(window.get());
        container->on_init();
    }
    ~controller_world()
    {
        container->on_destroy();
        container->set_host(nullptr);
    }

    // The opened image each renderer shows, or null for a placeholder.
    std::vector<opened_image*> shown_images() const
    {
        std::vector<opened_image*> out;
        for (const auto& r : *controller->get_renderers()) {
            const auto i = r ? r->get_current_image() : nullptr;
            out.push_back(i ? i->get_opened_image().get() : nullptr);
        }
        return out;
    }

    std::shared_ptr<controller_application> app;
    std::shared_ptr<graphics::container_controller_type> type;
    std::shared_ptr<container_controller_2d> controller;
    std::shared_ptr<fixed_window> window;
    std::shared_ptr<test_container> container;
};

// A series of `count` images (no files) and its images.
inline std::shared_ptr<opened_series> series_of_images(int count, std::vector<std::shared_ptr<opened_image>>& out)
{
    auto s = opened_series::create();
    for (int i = 0; i < count; ++i) {
        out.push_back(opened_image::create());
        s->set_image(out.back(), i, count);
    }
    return s;
}

inline std::intptr_t arg(const void* p)
{
    return reinterpret_cast<std::intptr_t>(p);
}

} // namespace vemi::viewer::testing
