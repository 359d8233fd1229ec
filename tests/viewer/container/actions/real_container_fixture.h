/*
 * Builds a container over real 2D renderers for tests that inspect real output. real_container
 * creates the DICOM and graphic managers and registers drivers and renderer types. It then writes
 * each renderer's file into a temporary folder and loads it through its own dicom_file and
 * opened_image. Each renderer goes into the fake controller's list. A test_container is then laid
 * out as a 2 by 2 grid over a GDI+ context on a bitmap, with every renderer fitted to its box.
 * picture and grey read the painted bitmap back, and the destructor releases containers,
 * renderers, images, files and then the managers.
 */
#pragma once

// A 2 x 2 container over real 2D renderers and cameras: each renderer shows
// its own load of one generated DICOM image (48 columns by 64 rows, dark
// with a bright block in its top-left corner and a grey bar along its top
// edge), drawn through the GDI+ driver into a bitmap.  The application
// records what is broadcast.

#include "../container_fixture.h"

#include "entities/entities_test_support.h"
#include "support/temp_folder.h"
#include "tools/render_session.h"

#include "graphics/camera.h"
#include "graphics/drivers/odriver_gdi.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/render_target.h"
#include "platform/bitmap.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vemi::viewer::testing {

class recording_render_application final : public render_tool::render_application
{
public:
    // Only the event id and first argument are kept; the second is dropped and every broadcast
    // reports 0.
    int broadcast(int id, std::intptr_t a, std::intptr_t b) override
    {
        broadcasts.push_back({id, a});
        (void)b;
        return 0;
    }
    // How many recorded broadcasts carry event `id`.
    int count(int id) const
    {
        int n = 0;
        for (const auto& [event, data] : broadcasts)
            n += event == id ? 1 : 0;
        return n;
    }
    std::vector<std::pair<int, std::intptr_t>> broadcasts;
};

// The picture of every renderer: 0 outside, 250 in the block, 128 in the bar.
inline void write_marked_image(const std::string& path)
{
    test::write_dicom_file(path, {{DCM_Columns, "48"}, {DCM_Rows, "64"}}, {}, true, [](DcmDataset& d) {
        // Pixels are row-major at 48 per row, starting at 10; for example (5, 5) lies in the block
        // and becomes 250, (20, 2) lies in the bar and becomes 128, and (20, 10) stays 10.
        std::vector<Uint8> pixels(48 * 64, 10);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 48; ++x) {
                if (x < 16 && y < 16)
                    pixels[std::size_t(y * 48 + x)] = 250;
                else if (y < 4)
                    pixels[std::size_t(y * 48 + x)] = 128;
            }
        d.putAndInsertUint8Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
        // A centre of 128 and width 256 spans the whole 8-bit range, so stored levels map straight
        // to grey.
        d.putAndInsertString(DCM_WindowCenter, "128");
        d.putAndInsertString(DCM_WindowWidth, "256");
    });
}

struct real_container
{
    // Writes the file of renderer `index` at `path`.
    using file_writer = std::function<void(const std::string& path, int index)>;

    // `write`, when given, makes each renderer's file in place of the marked
    // image.
    explicit real_container(int renderers = 4, int width = 400, int height = 300, const file_writer& write = {})
        : app(std::make_shared<recording_render_application>()), controller(std::make_shared<fake_controller>()),
          window(std::make_shared<fixed_window>(width, height))
    {
        app->dicom = create_dicom_manager(app);
        app->manager = create_graphic_manager(app);
        graphics::register_graphics_drivers(app);
        graphics::register_renderer_types(app);
        app->user_set = db::preference_set_base<wchar_t>::create();
        // marked.dcm is written even when a writer is given; it is then left unused.
        write_marked_image(folder.narrow("marked.dcm"));
        for (int i = 0; i < renderers; ++i) {
            // Without a writer every renderer loads marked.dcm through a file and image of its
            // own, so no two renderers share a loaded image.
            if (!write) {
                add_renderer("marked.dcm");
                continue;
            }
            const std::string name = "image" + std::to_string(i) + ".dcm";
            write(folder.narrow(name), i);
            add_renderer(name);
        }
        // The container is made only after the controller lists every renderer.
        container = make_container(controller, window);
        target = std::make_shared<platform::bitmap>(width, height, platform::pixel_format::bgra32_premultiplied);
        driver = graphics::create_gdi_driver(nullptr);
        graphics::render_target t;
        t.bitmap = target;
        context = driver->create_context(t);
        container->set_driver(driver, context);
        // The grid and first page are set before fitting so each box can be asked for its renderer
        // and rectangle.
        container->set_grid(2, 2, 0);
        container->show_page(0, 0);
        // Every renderer fitted into its box, as a view shows a new image.
        for (int box = 0; box < container->get_box_count(); ++box) {
            std::shared_ptr<graphics::renderer> r;
            container->get_box_renderer(r, box);
            double x = 0, y = 0, w = 0, h = 0;
            container->get_box_rect(box, x, y, w, h);
            // With fewer than four renderers some boxes are empty and are skipped.
            if (r)
                r->reset_view(w, h);
        }
        container->show_page(0, 1);
        // Broadcasts from setting up are dropped, so a test's counts start from zero.
        app->broadcasts.clear();
    }
    ~real_container()
    {
        // Containers are destroyed first, while their renderers, images and managers still exist;
        // the managers go last.
        for (const auto& c : containers)
            c->on_destroy();
        containers.clear();
        items.clear();
        controller->renderers.clear();
        sources.clear();
        files.clear();
        app->manager.reset();
        app->dicom.reset();
    }
    real_container(const real_container&) = delete;
    real_container& operator=(const real_container&) = delete;

    std::shared_ptr<test_container> make_container(const std::shared_ptr<fake_controller>& c,
                                                   const std::shared_ptr<fixed_window>& w)
    {
        auto made = std::make_shared<test_container>(app, c, std::weak_ptr<object>());
        // The container gets its own shared pointer and a raw pointer to the window; the fixture
        // keeps both alive, and every made container is listed for on_destroy.
        made->set_self(made);
        made->set_host(w.get());
        made->on_init();
        containers.push_back(made);
        return made;
    }

    // A 2D renderer of its own load of the file `name` of the folder, last
    // in the controller's list.
    std::shared_ptr<graphics::renderer_2d> add_renderer(const std::string& name)
    {
        auto file = app->dicom->create_file();
        // EXPECT rather than ASSERT: a failed load is reported and the renderer is still added.
        EXPECT_TRUE(file && file->load(folder.wide(name), 0, 0)) << name;
        auto source = opened_image::create();
        source->set_file(file, 1, -1, -1, 0);
        source->set_status(operation_result{0, 0, {}});
        const auto type = app->manager->find_renderer_type(L"2D RENDERER");
        auto r = std::dynamic_pointer_cast<graphics::renderer_2d>(type->create_renderer());
        auto picture = graphics::image::create(L"image");
        picture->set_application(app);
        picture->set_opened_image(source);
        picture->set_parent(r->get_images_group());
        r->set_main_image(picture);
        r->set_current_image(picture);
        files.push_back(file);
        sources.push_back(source);
        items.push_back(r);
        controller->renderers.push_back(r);
        return r;
    }

    // Indexes follow creation order, the same as the controller's list.
    std::shared_ptr<graphics::camera> camera(int i) const { return items[std::size_t(i)]->get_camera(); }
    void select(const std::vector<int>& indexes)
    {
        std::list<std::shared_ptr<graphics::renderer>> chosen;
        for (const int i : indexes)
            chosen.push_back(items[std::size_t(i)]);
        container->set_renderers_selected(chosen, 1, 0, 0, nullptr);
    }
    // Paints the container and reads the whole surface back (BGRA rows).
    std::vector<std::uint8_t> picture()
    {
        container->paint();
        std::vector<std::uint8_t> out;
        // An empty vector comes back if the bitmap cannot be locked.
        if (!target->lock())
            return out;
        for (int y = 0; y < target->height(); ++y) {
            // Rows are read at the bitmap's stride but only width times 4 bytes are copied, so the
            // result is packed width by height by 4.
            const std::uint8_t* row = target->bits() + std::ptrdiff_t(y) * target->stride();
            out.insert(out.end(), row, row + std::ptrdiff_t(target->width()) * 4);
        }
        target->unlock();
        return out;
    }
    // The grey level at (x, y) of the last picture taken.
    static int grey(const std::vector<std::uint8_t>& pixels, int width, int x, int y)
    {
        // Byte 1 of a BGRA pixel is green, which equals the grey level for grey output; at width
        // 400, (2, 1) reads index (1 * 400 + 2) * 4 + 1 = 1609.
        return pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + 1];
    }
    bool save(const std::string& name)
    {
        // Output lands in test_output under the build folder; the container is painted first so
        // the file shows its current state.
        const auto dir = std::filesystem::path(VEMI_BINARY_DIR) / "test_output";
        std::filesystem::create_directories(dir);
        container->paint();
        return target->save(dir / name, platform::image_file_type::png);
    }

    test::temp_folder folder;
    std::shared_ptr<recording_render_application> app;
    std::shared_ptr<fake_controller> controller;
    std::shared_ptr<fixed_window> window;
    std::vector<std::shared_ptr<dicom_file>> files;
    std::vector<std::shared_ptr<opened_image>> sources;
    std::vector<std::shared_ptr<graphics::renderer_2d>> items;
    std::vector<std::shared_ptr<test_container>> containers;
    std::shared_ptr<test_container> container;
    std::shared_ptr<platform::bitmap> target;
    std::shared_ptr<graphics::driver> driver;
    std::shared_ptr<graphics::driver_context> context;
};

} // namespace vemi::viewer::testing
