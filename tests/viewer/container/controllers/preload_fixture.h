#pragma once
// The 2D controller's preloading on generated DICOM files: images read from
// files written with the toolkit, and the container's job queue handled by
// the test in place of the window's message loop.
#include "controller_2d_fixture.h"

#include "entities/entities_test_support.h"
#include "support/temp_folder.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/drivers/odriver_gdi.h"
#include "graphics/render_target.h"
#include "platform/bitmap.h"
#include "viewer/container/controllers/container_preload_thread.h"

#include <array>
#include <chrono>
#include <string>
#include <thread>

namespace vemi::viewer::testing {

struct preload_world : controller_world
{
    using controller_world::controller_world;

    // The preload runs on this many workers whatever the machine's cores,
    // so that results and orders do not depend on where the tests run.
    static constexpr int workers = 4;
    const int pinned_workers = pin_preload_workers(workers);

    int pin_preload_workers(int n)
    {
        if (controller)
            controller->set_preload_workers(n);
        return n;
    }

    // An image of `columns` x `rows` 8-bit pixels read from a new file;
    // `status` is its download state.  `columns` or `rows` -1 leaves the tag
    // out; `pixel_bytes` >= 0 stores that many pixel bytes instead of the
    // size's; `extra` adds (or replaces) elements.
    std::shared_ptr<opened_image> image(int columns, int rows, int status = 0, int pixel_bytes = -1,
                                        const test::element_values& extra = {})
    {
        const auto path = folder.path("image" + std::to_string(++files) + ".dcm");
        test::element_values values{{DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1125.9.7." + std::to_string(files)},
                                    {DCM_Modality, "OT"},
                                    {DCM_InstanceNumber, std::to_string(files)}};
        if (columns >= 0)
            values[DCM_Columns] = std::to_string(columns);
        if (rows >= 0)
            values[DCM_Rows] = std::to_string(rows);
        for (const auto& [tag, value] : extra)
            values[tag] = value;
        test::write_dicom_file(path.string(), values, {}, false, [&](DcmDataset& d) {
            d.putAndInsertUint16(DCM_SamplesPerPixel, 1);
            d.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
            d.putAndInsertUint16(DCM_BitsAllocated, 8);
            d.putAndInsertUint16(DCM_BitsStored, 8);
            d.putAndInsertUint16(DCM_HighBit, 7);
            d.putAndInsertUint16(DCM_PixelRepresentation, 0);
            std::size_t n = pixel_bytes >= 0 ? std::size_t(pixel_bytes)
                                             : std::size_t(std::max(columns, 0)) * std::size_t(std::max(rows, 0));
            n += n % 2;
            std::vector<Uint8> pixels(n);
            for (std::size_t i = 0; i < n; ++i)
                pixels[i] = Uint8(i * 7);
            d.putAndInsertUint8Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(n));
        });
        auto file = app->dicom->create_file();
        if (!file || !file->load(path.wstring(), 0, 0)) {
            ADD_FAILURE() << "cannot load " << path;
            return nullptr;
        }
        auto i = opened_image::create();
        i->set_file(file, 1, -1, -1, 0);
        i->set_status(operation_result{status, 0, {}});
        return i;
    }

    // A series holding `list` in its slots.
    static std::shared_ptr<opened_series> series(const std::vector<std::shared_ptr<opened_image>>& list)
    {
        auto s = opened_series::create();
        for (std::size_t i = 0; i < list.size(); ++i)
            s->set_image(list[i], int(i), int(list.size()));
        return s;
    }

    // Waits for the result of the request in flight (the preload thread
    // posts it to the container) and hands it to the controller, as the
    // window's message 1235 does.  False when nothing was in flight.
    bool deliver_one()
    {
        if (!controller->is_preload_busy())
            return false;
        // The worker decodes one small image: a generous bound only guards
        // against a hang.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (container->get_pending_job_count() == 0) {
            if (std::chrono::steady_clock::now() > give_up) {
                ADD_FAILURE() << "no preload result came";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        container->on_controller_job_message();
        return true;
    }

    // Delivers results until no request is in flight; the number delivered.
    int deliver_all()
    {
        int n = 0;
        while (deliver_one())
            ++n;
        return n;
    }

    // The index in the renderer list of each renderer prepared, in the
    // order the results came.
    std::vector<int> preparation_order()
    {
        std::vector<int> out;
        std::vector<int> before = prepared_flags();
        while (deliver_one()) {
            const std::vector<int> now = prepared_flags();
            for (std::size_t i = 0; i < now.size(); ++i)
                if (now[i] && (i >= before.size() || !before[i]))
                    out.push_back(int(i));
            before = now;
        }
        return out;
    }

    std::vector<int> prepared_flags()
    {
        std::vector<int> out;
        for (const auto& r : *controller->get_renderers())
            out.push_back(controller->is_prepared(r));
        return out;
    }

    std::shared_ptr<graphics::renderer> renderer_at(int index)
    {
        auto it = controller->get_renderers()->begin();
        std::advance(it, index);
        return *it;
    }

    // Frame 0 of renderer `index`: its data (may be empty) and state.
    std::shared_ptr<dicom_image> frame_0(int index, int* state = nullptr)
    {
        std::shared_ptr<dicom_image> data;
        renderer_at(index)->get_current_image()->get_frame_data(0, data, state);
        return data;
    }

    // The container draws into a bitmap of the window's size from now on.
    void attach_surface()
    {
        double x = 0, y = 0, width = 0, height = 0;
        window->get_client_rect(x, y, width, height);
        surface = std::make_shared<platform::bitmap>(int(width), int(height),
                                                     platform::pixel_format::bgra32_premultiplied);
        driver = graphics::create_gdi_driver(nullptr);
        graphics::render_target t;
        t.bitmap = surface;
        context = driver->create_context(t);
        container->set_driver(driver, context);
    }

    // The colour at (x, y) of the surface, as {r, g, b}.
    std::array<int, 3> pixel(int x, int y)
    {
        std::array<int, 3> c{0, 0, 0};
        if (!surface->lock())
            return c;
        const std::uint8_t* p = surface->bits() + std::ptrdiff_t(y) * surface->stride() + std::ptrdiff_t(x) * 4;
        c = {p[2], p[1], p[0]};
        surface->unlock();
        return c;
    }

    test::temp_folder folder;
    int files = 0;
    std::shared_ptr<platform::bitmap> surface;
    std::shared_ptr<graphics::driver> driver;
    std::shared_ptr<graphics::driver_context> context;
};

} // namespace vemi::viewer::testing
