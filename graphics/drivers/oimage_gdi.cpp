/*
 * Keeps one shared platform bitmap as the driver's picture and draws it with the platform graphics
 * of the GDI driver's drawable context. The bitmap comes from a DICOM image (set_bitmap), from raw
 * pixel rows (create), or from another bitmap that is either shared or copied through create
 * (assign_bitmap). draw scales model space by 1/width and 1/height and paints the bitmap centred
 * on the origin through draw_in_frame.
 */
#include "graphics/drivers/oimage_gdi.h"

#include "dicom/image/dicom_image.h"
#include "graphics/drivers/drawing_frame.h"
#include "graphics/drivers/ocontext_gdi.h"
#include "graphics/drivers/odriver_gdi.h"
#include "platform/bitmap.h"
#include "platform/graphics.h"
#include "platform/memory_dc.h"

#include <cstring>

namespace vemi::graphics {

oimage_gdi::oimage_gdi() = default;
oimage_gdi::~oimage_gdi() = default;

void oimage_gdi::set_bitmap(const std::shared_ptr<dicom_image>& image)
{
    // A null image empties the picture instead of calling make_bitmap.
    m_bitmap = image ? image->make_bitmap(32, 0, m_bitmap) : nullptr;
}

int oimage_gdi::create(int width, int height, int format, const void* pixels)
{
    // Cleared first, so every failing return below leaves the image without a bitmap.
    m_bitmap.reset();
    const platform::pixel_format f = format == format_rgb24 ? platform::pixel_format::bgr24
                                                            : platform::pixel_format::bgra32_premultiplied;
    if (format != format_premultiplied && format != format_rgb24 && format != format_premultiplied_2)
        return 0;
    auto made = std::make_shared<platform::bitmap>(width, height, f);
    if (made->is_null())
        return 0;
    if (pixels && made->lock()) {
        // Copies stride x height bytes, so pixels must already be laid out with the new bitmap's
        // row stride; when pixels is null the bitmap is kept without copying.
        std::memcpy(made->bits(), pixels, std::size_t(made->stride()) * std::size_t(height));
        made->unlock();
    }
    m_bitmap = std::move(made);
    return 1;
}

int oimage_gdi::assign_bitmap(const std::shared_ptr<platform::bitmap>& source, int share)
{
    // Sharing stores the same bitmap object, even a null one, and reports success.
    if (share) {
        m_bitmap = source;
        return 1;
    }
    if (!source || !source->lock())
        return 0;
    int format = 0;
    if (source->format() == platform::pixel_format::bgra32_premultiplied)
        format = format_premultiplied;
    else if (source->format() == platform::pixel_format::bgr24)
        format = format_rgb24;
    const int done = create(source->width(), source->height(), format, source->bits());
    source->unlock();
    return done;
}

int oimage_gdi::is_valid() { return 1; }
int oimage_gdi::is_ready() { return 1; }
int oimage_gdi::query_option(const render_request&) { return 0; }

void oimage_gdi::draw(const std::shared_ptr<driver>& d, render_info& info, int blend)
{
    auto* gdi = dynamic_cast<odriver_gdi*>(d.get());
    ocontext_gdi* c = gdi ? gdi->drawable_context() : nullptr;
    if (!c || !m_bitmap || m_bitmap->is_null())
        return;
    const int w = m_bitmap->width(), h = m_bitmap->height();
    matrix4 unit = identity_matrix4();
    // Scales model units so the picture's w x h pixels span one unit each way; a 512-pixel-wide
    // picture gets 1/512 in element 0.
    unit[0] = 1.0 / w;
    unit[5] = 1.0 / h;
    draw_in_frame(c, info, &unit, true, [&](platform::graphics& g, double) {
        g.set_interpolation_mode(m_smooth ? platform::interpolation_mode::bilinear
                                          : platform::interpolation_mode::nearest_neighbor);
        g.set_compositing_mode(blend ? platform::compositing_mode::source_over
                                     : platform::compositing_mode::source_copy);
        g.set_pixel_offset_mode(platform::pixel_offset_mode::half);
        g.draw_image(*m_bitmap, platform::rectf{float(w / -2.0), float(h / -2.0), float(w), float(h)});
    });
}

void oimage_gdi::set_smooth(int smooth) { m_smooth = smooth; }
int oimage_gdi::is_smooth() { return m_smooth; }

} // namespace vemi::graphics
