/*
 * Checks that drawing through a GDI+ driver context bound to a window stays off screen until
 * present, which copies the back buffer into the window's client area. bitmap_window gives the
 * context a bitmap as its client area and counts the device contexts it hands out, so the test can
 * see when the window is touched and read the result as pixels.
 */
#include "driver_canvas.h"

#include "graphics/client_window.h"
#include "graphics/render_target.h"
#include "platform/memory_dc.h"

#include <gtest/gtest.h>

namespace vemi::graphics {
namespace {

using testing::pixel_of;
using testing::rgba;

// A window whose client area is a bitmap of its own: what reaches it through
// get_dc is what the screen would show.
class bitmap_window final : public client_window
{
public:
    bitmap_window(int w, int h) { resize(w, h); }
    void resize(int w, int h)
    {
        width = w;
        height = h;
        // Each resize allocates a fresh, empty bitmap, so whatever is read after it can only come
        // from the next present.
        client = std::make_unique<platform::bitmap>(w, h, platform::pixel_format::bgra32_premultiplied);
    }
    int get_client_rect(double& x, double& y, double& w, double& h) const override
    {
        x = 0, y = 0, w = width, h = height;
        return 1;
    }
    std::unique_ptr<platform::dc> get_dc() override
    {
        ++dcs_made;
        return std::make_unique<platform::memory_dc>(*client);
    }
    int width = 0, height = 0;
    int dcs_made = 0;
    std::unique_ptr<platform::bitmap> client;
};

TEST(window_target, present_blits_into_the_client_area)
{
    auto window = std::make_shared<bitmap_window>(80, 60);
    auto d = create_gdi_driver(nullptr);
    render_target target;
    target.window = window;
    target.handle = window.get();
    auto context = d->create_context(target);
    context->set_size(80, 60);
    double w = 0, h = 0;
    context->get_size(w, h);
    EXPECT_EQ(w, 80);

    d->bind_context(context);
    d->set_viewport(0, 0, 80, 60);
    d->set_clear_color_bytes(0, 0, 255, 255);
    d->clear();
    render_info info(nullptr);
    make_ortho_matrix(info.projection, 0, 80, 0, 60, -1, 1);
    // fill_rect centres the square on this translation; with the y-up projection of height 60,
    // model y 50 is device row 60 - 50 = 10, so pixel (20, 10) lies inside.
    info.model[12] = 20;
    info.model[13] = 50; // device y 10
    d->set_color_bytes(255, 0, 0, 255);
    d->fill_rect(info, 10, 10);
    // Drawing and clearing have asked the window for no device context.
    EXPECT_EQ(window->dcs_made, 0);
    EXPECT_EQ(pixel_of(*window->client, 40, 30), (rgba{0, 0, 0, 0})); // nothing before present
    context->present();
    EXPECT_EQ(window->dcs_made, 1);
    EXPECT_EQ(pixel_of(*window->client, 40, 30), (rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixel_of(*window->client, 20, 10), (rgba{255, 0, 0, 255}));

    // A resized window gets a back buffer of the new client size.
    window->resize(120, 30);
    d->bind_context(context);
    d->set_viewport(0, 0, 120, 30);
    d->set_clear_color_bytes(0, 255, 0, 255);
    d->clear();
    context->present();
    EXPECT_EQ(pixel_of(*window->client, 119, 29), (rgba{0, 255, 0, 255}));

    d->bind_context(nullptr);
    EXPECT_EQ(d->get_context(), nullptr);
}

} // namespace
} // namespace vemi::graphics
