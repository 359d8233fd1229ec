/*
 * Gives tests an offscreen bitmap drawn by the driver from create_gdi_driver. The canvas
 * constructor makes the driver and the bitmap, builds a context over the bitmap, binds it and
 * clears it white. After present, at and pixel_of read single pixels back as rgba for comparison
 * in assertions.
 */
#pragma once

#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/drivers/odriver_gdi.h"
#include "graphics/render_info.h"
#include "graphics/render_target.h"
#include "platform/bitmap.h"

#include <array>
#include <cstdint>
#include <memory>

// A bitmap target bound to a fresh driver, with helpers to read its pixels
// back after present.
namespace vemi::graphics::testing {

struct rgba
{
    int r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const rgba&, const rgba&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const rgba& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// Locks the bitmap for each read and returns all-zero channels when the lock fails. Pixels are
// stored blue first, so channels are read in reverse. A bgr24 pixel has no alpha byte and reads as
// opaque 255. For example, in a bgr24 bitmap pixel (2, 1) starts at stride + 6.
inline rgba pixel_of(platform::bitmap& b, int x, int y)
{
    rgba c;
    if (!b.lock())
        return c;
    const int bytes = b.format() == platform::pixel_format::bgr24 ? 3 : 4;
    const std::uint8_t* p = b.bits() + std::ptrdiff_t(y) * b.stride() + std::ptrdiff_t(x) * bytes;
    c = {p[2], p[1], p[0], bytes == 4 ? p[3] : 255};
    b.unlock();
    return c;
}

struct canvas
{
    // The context must be created from a render target holding the bitmap and bound before the
    // viewport and clear calls, which act on the bound context.
    canvas(int w, int h, platform::pixel_format format = platform::pixel_format::bgra32_premultiplied)
        : width(w), height(h)
    {
        d = create_gdi_driver(nullptr);
        target = std::make_shared<platform::bitmap>(w, h, format);
        render_target t;
        t.bitmap = target;
        context = d->create_context(t);
        d->bind_context(context);
        d->set_viewport(0, 0, w, h);
        d->set_clear_color_bytes(255, 255, 255, 255);
        d->clear();
    }
    // Model units are device pixels with y up (as the renderers' overlays).
    void use_pixel_projection()
    {
        // Maps x 0..width and y 0..height to clip space, so model y grows upward while pixel_of
        // rows grow downward.
        make_ortho_matrix(info.projection, 0, width, 0, height, -1, 1);
    }
    rgba at(int x, int y) { return pixel_of(*target, x, y); }
    void present() { context->present(); }

    int width, height;
    std::shared_ptr<driver> d;
    std::shared_ptr<platform::bitmap> target;
    std::shared_ptr<driver_context> context;
    render_info info{nullptr};
};

inline const rgba white{255, 255, 255, 255};

} // namespace vemi::graphics::testing
