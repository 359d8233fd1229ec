/*
 * Sets up, in order, a test container that hosts a fixed 200 x 200 window and draws through a GDI
 * driver into a 200 x 200 premultiplied BGRA bitmap. The constructor gives the container itself,
 * its host, init, driver and context, then its grid, and shows page 0. It then clears the
 * broadcasts those steps produced. Helpers read back the broadcast ids, the container's paint
 * count and which renderers are selected.
 */
#pragma once

#include "host_fixture.h"

#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/drivers/odriver_gdi.h"
#include "graphics/render_target.h"
#include "platform/bitmap.h"

#include <algorithm>
#include <memory>
#include <vector>

// A container of recording renderers over a bitmap surface, with an
// application that records (and delivers) its broadcasts, for the
// selection, preset, cine and event tests.
namespace vemi::viewer::testing {

struct container_world
{
    explicit container_world(int renderers, int rows = 2, int columns = 2)
        : app(std::make_shared<host_application>()), controller(std::make_shared<fake_controller>()),
          window(std::make_shared<fixed_window>(200, 200))
    {
        // items keeps the recording renderers that fill returns, in that order, so tests can
        // inspect each one.
        items = controller->fill(renderers);
        container = std::make_shared<test_container>(app, controller, std::weak_ptr<object>());
        container->set_self(container);
        container->set_host(window.get());
        container->on_init();
        target = std::make_shared<platform::bitmap>(200, 200, platform::pixel_format::bgra32_premultiplied);
        driver = graphics::create_gdi_driver(nullptr);
        graphics::render_target t;
        t.bitmap = target;
        // The context renders into target, the same bitmap the world keeps for reading pixels
        // back.
        context = driver->create_context(t);
        container->set_driver(driver, context);
        container->set_grid(rows, columns, 0);
        container->show_page(0, 0);
        // Tests then see only the broadcasts their own actions cause, not those from setup.
        app->broadcasts.clear();
    }
    // The container is torn down while the window, controller and renderers it uses are still
    // alive.
    ~container_world() { container->on_destroy(); }

    // Every renderer gets an image of its own.
    void give_images()
    {
        for (const auto& r : items)
            r->image = graphics::image::create(L"image");
    }
    // The events broadcast other than page changes, in order.
    std::vector<int> events() const
    {
        std::vector<int> out;
        for (const int id : app->broadcasts)
            if (id != 2823)
                out.push_back(id);
        return out;
    }
    int paints() const { return container->get_paint_count(); }
    std::vector<int> selected_ids() const
    {
        std::vector<int> out;
        // The ids come in the order of items, not in the order the renderers were selected.
        for (const auto& r : items)
            if (r->is_selected())
                out.push_back(r->id);
        return out;
    }

    std::shared_ptr<host_application> app;
    std::shared_ptr<fake_controller> controller;
    std::shared_ptr<fixed_window> window;
    std::vector<std::shared_ptr<recording_renderer>> items;
    std::shared_ptr<test_container> container;
    std::shared_ptr<platform::bitmap> target;
    std::shared_ptr<graphics::driver> driver;
    std::shared_ptr<graphics::driver_context> context;
};

} // namespace vemi::viewer::testing
