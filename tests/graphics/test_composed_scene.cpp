// A whole frame through the scene graph and the driver, saved as a PNG in
// the build folder for review: a picture, lines, an ellipse under a camera,
// then a toolbar and a text box in the pixel overlay.

#include "driver_canvas.h"
#include "fake_container.h"

#include "graphics/camera.h"
#include "graphics/container_toolbar.h"
#include "graphics/container_toolbar_item.h"
#include "graphics/driver_image.h"
#include "graphics/driver_text.h"
#include "graphics/group.h"
#include "graphics/text_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace vemi::graphics {
namespace {

using testing::canvas;
using testing::rgba;

// A scene item that draws a driver_image in the unit square under its own local matrix, then lets
// item::render handle its children.
class picture_item final : public item
{
public:
    explicit picture_item(std::shared_ptr<driver_image> image) : item(item_type_image, L"picture"), m_image(image) {}
    void render(const std::shared_ptr<driver>& d, render_info& info) override
    {
        // The push and pop around the local matrix give the children and any later sibling the
        // parent's matrices again.
        info.push_matrices();
        info.multiply_model_matrix(local_matrix);
        m_image->draw(d, info, 0);
        info.pop_matrices();
        item::render(d, info);
    }

private:
    std::shared_ptr<driver_image> m_image;
};

// A leaf item that draws four sloped lines in a colour ramp, then an ellipse; it never calls
// item::render, so it draws no children.
class shapes_item final : public item
{
public:
    shapes_item() : item(item_type_group, L"shapes") {}
    void render(const std::shared_ptr<driver>& d, render_info& info) override
    {
        info.push_matrices();
        info.multiply_model_matrix(local_matrix);
        d->set_line_width(2);
        // Line i runs from y -90 + 12 i to -60 + 12 i, its green channel at 60 i (0, 60, 120,
        // 180), and the odd lines are dashed.
        for (int i = 0; i < 4; ++i) {
            d->set_color_bytes(255, 60 * i, 0, 255);
            d->set_line_dashed(i % 2);
            d->draw_line(info, -140, -90 + 12 * i, 140, -60 + 12 * i);
        }
        // Dashing is turned off before the ellipse, which is drawn solid.
        d->set_line_dashed(0);
        d->set_color_bytes(0, 200, 255, 255);
        d->set_line_width(3);
        d->draw_ellipse(info, 60, 35);
        info.pop_matrices();
    }
};

// A toolbar item that reports a fixed width and draws a light grey block 14 pixels high at its own
// translation.
class box_button final : public container_toolbar_item
{
public:
    box_button(const std::wstring& id, int width, int align) : container_toolbar_item(id, id), m_width(width)
    {
        alignment = align;
        // The scale follows the reported width and height.
        scale = {double(width), 14, 1};
    }
    int get_width() override { return m_width; }
    void render(const std::shared_ptr<driver>& d, render_info& info) override
    {
        info.push_matrices();
        // Only the x and y offsets of the model are overwritten, so the block is drawn at the
        // item's translation without its scale.
        info.model[12] = translation.x;
        info.model[13] = translation.y;
        d->set_color_bytes(240, 240, 240, 255);
        d->fill_rect(info, m_width, 14);
        info.pop_matrices();
    }

private:
    int m_width;
};

TEST(composed_scene, renders_and_saves_for_review)
{
    constexpr int w = 320, h = 240;
    // The canvas's target is 24 bits per pixel, so each read pixel has alpha 255.
    canvas c(w, h, platform::pixel_format::bgr24);
    c.d->set_clear_color_bytes(20, 20, 30, 255);
    c.d->clear();

    // The picture: a 32 x 32 gradient with a bright first row, under an
    // orthographic camera 320 units wide, scaled to 160 x 160 units.
    std::vector<std::uint8_t> pixels(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            std::uint8_t* p = &pixels[std::size_t(y * 32 + x) * 4];
            // Row 0 is all 255; elsewhere channels 0 and 1 grow with x and channel 2 with y,
            // reaching 40 + 31 * 6 = 226 at most, which still fits in a byte.
            const std::uint8_t v = std::uint8_t(y == 0 ? 255 : 40 + x * 6);
            p[0] = v, p[1] = v, p[2] = std::uint8_t(y == 0 ? 255 : 40 + y * 6), p[3] = 255;
        }
    auto image = c.d->create_image();
    // Every alpha is 255, so premultiplied values equal the plain ones.
    image->create(32, 32, driver_image::format_premultiplied, pixels.data());
    image->set_smooth(1);

    auto cam = camera::create(L"Camera");
    cam->orthographic = 1;
    // A width of 320 units over 320 pixels, with ratio 240 / 320, gives one unit per pixel. The
    // picture, scaled to 160 units, then covers device x 80 to 239 and rows 40 to 199, each source
    // row five pixels tall.
    cam->ortho_width = w;
    cam->translation = {0, 0, 100};
    cam->near_distance = 0.01;
    cam->update_matrix();
    auto root = group::create(L"root");
    auto picture = std::make_shared<picture_item>(image);
    picture->scale = {160, 160, 1};
    picture->update_matrix();
    // Both items become children of root, which renders them in the order added, so the lines lie
    // over the picture.
    picture->set_parent(root);
    std::make_shared<shapes_item>()->set_parent(root);

    render_info& info = c.info;
    info.reset();
    info.projection = cam->get_projection_matrix(double(h) / w);
    // The view is the camera's inverse world matrix; inverse_view starts as identity and is then
    // filled by inverting the view.
    cam->get_inverse_world_matrix(info.view, nullptr);
    info.inverse_view = identity_matrix4();
    invert_matrix4(info.view, info.inverse_view);
    info.model_view = info.view;
    info.model_view_projection = info.projection;
    // model_view_projection is built in place as the projection times the view, with the model
    // still identity after reset.
    multiply_matrix4(info.model_view_projection, info.view);
    root->render(c.d, info);

    // The overlay in pixels, y up.
    info.reset();
    // The overlay uses pixel units with the origin at the bottom left, so y grows upwards.
    make_ortho_matrix(info.projection, 0, w, 0, h, -1, 1);
    auto app = std::make_shared<testing::fake_application>();
    auto owner = std::make_shared<testing::fake_container>(app, w, h);
    auto bar = container_toolbar::create(L"toolbar", owner);
    bar->set_background_color(0xFFA05020u);
    // The checks below find button grey near both ends of the bar, at x 20 and x 309.
    bar->add_item(std::make_shared<box_button>(L"SYNC", 30, 0));
    bar->add_item(std::make_shared<box_button>(L"CLOSE", 14, 2));
    bar->render(c.d, info);

    auto line1 = c.d->create_text(L"DejaVu Sans", 9, L"W 400 / L 40");
    auto line2 = c.d->create_text(L"DejaVu Sans Bold", 9, L"Zoom 2.00");
    text_block block;
    block.margin = 4;
    block.lines = {line1, line2};
    block.measure(c.d);
    EXPECT_GT(block.width, 40);
    // The block's model origin is its centre, so adding half its size puts its bottom-left corner
    // at (10, 10).
    info.model[12] = 10 + block.width / 2;
    info.model[13] = 10 + block.height / 2;
    block.draw(c.d, info);
    // Drawing goes to the back buffer; present copies it to the target that is saved and read
    // below.
    c.present();

    const auto path = std::filesystem::path(VEMI_BINARY_DIR) / "graphics_composed_scene.png";
    ASSERT_TRUE(c.target->save(path, platform::image_file_type::png));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);

    // The toolbar hangs from the top, the picture's first row lies at its top
    // edge, the background shows in a corner.
    EXPECT_EQ(c.at(160, 8), (rgba{0x20, 0x50, 0xA0, 255}));
    EXPECT_EQ(c.at(20, 10), (rgba{240, 240, 240, 255}));
    EXPECT_EQ(c.at(309, 10), (rgba{240, 240, 240, 255}));
    // Row 42 lies within the picture's first source row, device rows 40 to 44, which is all 255.
    EXPECT_EQ(c.at(160, 42), (rgba{255, 255, 255, 255}));
    // Point (300, 200) is right of the picture (x 80 to 239) and below the toolbar, so it keeps
    // the clear colour.
    EXPECT_EQ(c.at(300, 200), (rgba{20, 20, 30, 255}));
}

} // namespace
} // namespace vemi::graphics
