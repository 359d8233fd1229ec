#pragma once

// What the container tool tests share: a real container over real 2D
// renderers and cameras showing one box of a chosen size, the image of a
// renderer given a decoded frame (monochrome, or RGB written here), and a
// renderer that plays a sequence for the frame tool.

#include "../actions/real_container_fixture.h"

#include "dicom/image/dicom_image.h"
#include "graphics/camera.h"
#include "graphics/image.h"
#include "graphics/renderer.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi::viewer::testing {

// A container of `renderers` real renderers in a 1 x 1 grid whose box is
// box_width x box_height (the container keeps a margin of 1 around it).
struct one_box
{
    one_box(int box_width, int box_height, int renderers = 1) : world(renderers, box_width + 2, box_height + 2)
    {
        world.container->set_grid(1, 1, 0);
        world.container->show_page(0, 0);
        for (const auto& r : world.items)
            r->reset_view(box_width, box_height);
        world.app->broadcasts.clear();
    }
    std::shared_ptr<graphics::container_wnd> container() const { return world.container; }
    std::shared_ptr<graphics::image> image(int i = 0) const { return world.items[std::size_t(i)]->get_current_image(); }
    // The renderer's image gets its frame decoded now.
    std::shared_ptr<dicom_image> decode(int i = 0)
    {
        auto data = world.sources[std::size_t(i)]->create_image(0, nullptr, nullptr);
        image(i)->set_frame_data(0, 0, data);
        return data;
    }
    // The renderer's image shows an RGB picture instead (decoded).
    std::shared_ptr<dicom_image> show_colour(int i = 0)
    {
        const std::string path = world.folder.narrow("colour.dcm");
        test::write_dicom_file(path, {{DCM_Columns, "4"}, {DCM_Rows, "2"}}, {}, true, [](DcmDataset& d) {
            d.putAndInsertUint16(DCM_SamplesPerPixel, 3);
            d.putAndInsertString(DCM_PhotometricInterpretation, "RGB");
            d.putAndInsertUint16(DCM_PlanarConfiguration, 0);
            std::vector<Uint8> pixels(4 * 2 * 3, 90);
            d.putAndInsertUint8Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
        });
        auto file = world.app->dicom->create_file();
        EXPECT_TRUE(file && file->load(world.folder.wide("colour.dcm"), 0, 0));
        auto source = opened_image::create();
        source->set_file(file, 1, -1, -1, 0);
        source->set_status(operation_result{0, 0, {}});
        world.files.push_back(file);
        world.sources.push_back(source);
        auto picture = graphics::image::create(L"colour");
        picture->set_application(world.app);
        picture->set_opened_image(source);
        auto data = source->create_image(0, nullptr, nullptr);
        picture->set_frame_data(0, 0, data);
        world.items[std::size_t(i)]->set_current_image(picture);
        pictures.push_back(picture);
        return data;
    }
    std::shared_ptr<graphics::camera> camera(int i = 0) const { return world.camera(i); }

    real_container world;
    std::vector<std::shared_ptr<graphics::image>> pictures;
};

// A container of the given renderers in a 1 x 1 grid whose box is
// box_width x box_height.
struct small_container
{
    small_container(std::shared_ptr<application> app, int box_width, int box_height,
                    const std::vector<std::shared_ptr<graphics::renderer>>& renderers)
        : window(std::make_shared<fixed_window>(box_width + 2, box_height + 2)),
          controller(std::make_shared<fake_controller>())
    {
        controller->renderers.assign(renderers.begin(), renderers.end());
        container = std::make_shared<test_container>(std::move(app), controller, std::weak_ptr<object>());
        container->set_self(container);
        container->set_host(window.get());
        container->on_init();
        container->set_grid(1, 1, 0);
        container->show_page(0, 0);
    }
    ~small_container() { container->on_destroy(); }
    small_container(const small_container&) = delete;
    small_container& operator=(const small_container&) = delete;

    std::shared_ptr<fixed_window> window;
    std::shared_ptr<fake_controller> controller;
    std::shared_ptr<test_container> container;
};

// A renderer playing a sequence: position and duration as set, seeks
// recorded; counts its pauses and plays.
class sequence_renderer final : public graphics::renderer
{
public:
    sequence_renderer() : graphics::renderer(nullptr) {}
    int is_playable() override { return frames; }
    int get_buffering_state(double*) override { return loading; }
    int is_playing() override { return playing; }
    int pause(int by_user) override
    {
        pauses.push_back(by_user);
        playing = 0;
        return 1;
    }
    int play(int by_user) override
    {
        plays.push_back(by_user);
        playing = 1;
        return 1;
    }
    double get_position() override { return position; }
    double get_duration() override { return duration; }
    int seek(double fraction) override
    {
        seeks.push_back(fraction);
        return 1;
    }

    int frames = 1;
    int loading = 0;
    int playing = 0;
    double position = 0;
    double duration = 0;
    std::vector<int> pauses;
    std::vector<int> plays;
    std::vector<double> seeks;
};

} // namespace vemi::viewer::testing
