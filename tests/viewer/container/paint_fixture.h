/*
 * Lets painting tests draw a container into a bitmap and read pixels back. painted wraps a
 * container_setup, gives it a GDI driver context over a w x h premultiplied BGRA bitmap, adds
 * solid_renderer instances with distinct colours, and shows page 0. at then reads single pixels
 * back as rgb. solid_renderer takes its size from prepare and fills that area in draw, so a draw
 * without a prior prepare fills a 0 x 0 rectangle.
 */
#pragma once

#include "container_fixture.h"

#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/drivers/odriver_gdi.h"
#include "graphics/geometry.h"
#include "graphics/render_info.h"
#include "graphics/render_request.h"
#include "graphics/render_target.h"
#include "platform/bitmap.h"

#include <cstdint>
#include <memory>
#include <ostream>

// A container drawing into a bitmap through the GDI+ driver, and renderers
// that fill their boxes with one colour, for the painting tests.
namespace vemi::viewer::testing {

struct rgb
{
    int r = 0, g = 0, b = 0;
    friend bool operator==(const rgb&, const rgb&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Fills its whole box with one colour.
class solid_renderer final : public graphics::renderer
{
public:
    solid_renderer(int r, int g, int b, int marked = 0)
        : graphics::renderer(nullptr), m_r(r), m_g(g), m_b(b), m_marked(marked)
    {
    }
    // The marked value is reported only for mode 2. Every other mode reports 0.
    int has_annotations(int mode) override { return mode == 2 ? m_marked : 0; }
    void prepare(graphics::render_request& request) override
    {
        m_w = request.width;
        m_h = request.height;
    }
    void draw(const std::shared_ptr<graphics::driver>& d) override
    {
        graphics::render_info info{nullptr};
        // The projection spans 0 to w and 0 to h. For a 100 x 60 box, the model translation is
        // (49.5, 30.5).
        graphics::make_ortho_matrix(info.projection, 0, m_w, 0, m_h, -1, 1);
        graphics::matrix4 local = graphics::identity_matrix4();
        graphics::translate_matrix4(local, {m_w * 0.5 - 0.5, m_h * 0.5 + 0.5, 0}); // whole pixels
        info.multiply_model_matrix(local);
        // Alpha is always 255, so the premultiplied bytes equal the colour itself.
        d->set_color_bytes(m_r, m_g, m_b, 255);
        d->fill_rect(info, m_w, m_h);
    }

private:
    int m_r, m_g, m_b;
    int m_marked;
    double m_w = 0, m_h = 0;
};

// A container over a bitmap surface of w x h.
struct painted
{
    painted(int w, int h, int renderers = 0) : setup(w, h, 0)
    {
        target = std::make_shared<platform::bitmap>(w, h, platform::pixel_format::bgra32_premultiplied);
        driver = graphics::create_gdi_driver(nullptr);
        graphics::render_target t;
        t.bitmap = target;
        context = driver->create_context(t);
        // Renderer i gets (40 + 20i, 200 - 15i, 60 + 10i), so renderer 0 is (40, 200, 60) and
        // renderer 1 is (60, 185, 70). Red stays within a byte only for i up to 10.
        for (int i = 0; i < renderers; ++i)
            setup.controller->renderers.push_back(
                std::make_shared<solid_renderer>(40 + 20 * i, 200 - 15 * i, 60 + 10 * i));
        setup.container->set_driver(driver, context);
        setup.container->show_page(0, 0);
    }

    // Returns black when the bitmap cannot be locked.
    rgb at(int x, int y)
    {
        rgb c;
        if (!target->lock())
            return c;
        // Each row is stride bytes and each pixel 4 bytes stored as B, G, R, A. That is why red is
        // read from p[2].
        const std::uint8_t* p = target->bits() + std::ptrdiff_t(y) * target->stride() + std::ptrdiff_t(x) * 4;
        c = {p[2], p[1], p[0]};
        target->unlock();
        return c;
    }

    container_setup setup;
    std::shared_ptr<platform::bitmap> target;
    std::shared_ptr<graphics::driver> driver;
    std::shared_ptr<graphics::driver_context> context;
};

} // namespace vemi::viewer::testing
