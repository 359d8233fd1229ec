// The 2D export worker under ThreadSanitizer: it exports the images of a
// view while the GUI thread repaints that view and changes its window, drawn
// (PNG, and DICOM at a fixed size) and copied (DICOM at the image's size: the
// capture copies the source's stored pixels, and the request holds no
// renderer).  The worker, the thread loop, the opened images and the image
// item are built instrumented into this program; a race ends it with a
// report.

#include "viewer/view2d/view2d_test_support.h"
#include "viewer/view2d/export_owner_wnd.h"

#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/render_request.h"
#include "graphics/render_target.h"
#include "platform/bitmap.h"
#include "support/message_pump.h"
#include "support/platform_environment.h"
#include "viewer/view2d/export/oview_type_2D_export_progress_thread.h"
#include "viewer/view2d/export/view_type_2D_export_request.h"
#include "viewer/view2d/view_type_2D_export_info.h"
#include "viewer/view2d/view_type_2D_export_template.h"

#include <gtest/gtest.h>

#include <filesystem>

VEMI_TEST_PLATFORM_APPLICATION("vemi_tsan_export_worker")

namespace vemi::view2d_testing {
namespace {

namespace fs = std::filesystem;

TEST(export_worker_thread_sanitizer, exports_while_the_view_repaints)
{
    const fs::path folder = fs::path(VEMI_BINARY_DIR) / "export_worker" / "thread_sanitizer";
    fs::remove_all(folder);
    fs::create_directories(folder / "sources");
    const std::string command = "/usr/bin/python3 \"" VEMI_SOURCE_DIR "/tests/viewer/view2d/write_export_fixtures.py\" \"" +
                                (folder / "sources").string() + "\"";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "no pydicom";
    view_world w;
    // Drawn: three frames; copied: one plain native grey frame.
    const struct
    {
        const char* file;
        int format;
        std::uint8_t size_mode;
    } passes[] = {{"frames3.dcm", 3, 2}, {"frames3.dcm", 0, 2}, {"ct1.dcm", 0, 0}};
    for (const auto& pass : passes) {
        SCOPED_TRACE(pass.file + std::string(" format ") + std::to_string(pass.format));
        auto image = w.open_image(folder / "sources" / pass.file);
        ASSERT_TRUE(image);
        auto series = opened_series::create();
        series->set_image(image, 0, 1);
        auto shown = std::dynamic_pointer_cast<graphics::renderer_2d>(
            w.app->manager->find_renderer_type(L"2D RENDERER")->create_renderer());
        auto item = graphics::image::create(L"image");
        item->set_application(w.app);
        item->set_opened_image(image);
        item->set_parent(shown->get_images_group());
        shown->set_main_image(item);
        shown->set_current_image(item);
        shown->fit_to_view(64, 64);

        // The view's own painting: its driver, its bitmap, the shown renderer.
        const auto driver = w.app->manager->find_driver(L"GDIPLUS");
        auto picture = std::make_shared<platform::bitmap>(64, 64, platform::pixel_format::bgra32_premultiplied);
        graphics::render_target target;
        target.bitmap = picture;
        const auto context = driver->create_context(target);
        const auto paint = [&] {
            driver->bind_context(context);
            driver->set_viewport(0, 0, 64, 64);
            graphics::render_request request;
            request.context = context;
            request.renderer = shown;
            request.width = request.height = 64;
            shown->prepare(request);
            shown->draw(driver);
            context->present();
            driver->bind_context(nullptr);
        };

        auto settings = create_view_type_2D_export_info();
        settings->format = pass.format;
        settings->all_frames = 1;
        settings->templates.push_back(create_view_type_2D_export_template());
        settings->templates.front()->size_mode = pass.size_mode;
        settings->templates.front()->width = 48;
        settings->templates.front()->height = 48;
        auto owner = std::make_shared<export_owner_wnd>(w.app);
        owner->create_in(nullptr, std::make_unique<gui_dialog>(1256), 0, false, nullptr, 1256);
        auto worker = create_view_type_2D_export_progress_thread(w.app, owner);
        worker->set_settings(settings);
        worker->set_target_folder(folder.wstring());
        worker->start();
        for (int round = 0; round < 4; ++round) {
            worker->queue_request(make_view_type_2D_export_request(w.app, shown, 64, 64, settings.get()));
            const std::size_t before = owner->replies.size();
            worker->post_message(10, 1234, 0);
            int step = 0;
            ASSERT_TRUE(testing::pump_until([&] {
                item->set_window_values(100 + step, 200 + step);
                item->set_current_frame(++step % 3);
                paint();
                return owner->replies.size() > before;
            }));
            EXPECT_EQ(owner->replies.back().status, 0);
        }
        worker->stop();
        owner->destroy_window();
    }
}

} // namespace
} // namespace vemi::view2d_testing
