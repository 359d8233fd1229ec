/*
 * Cuts bitmap strips into fixed-size premultiplied images, draws them through a dc's painter, and
 * shows one of them as a drag image in a popup window that follows the pointer. The drag window
 * sits in one function-local slot, so begin_drag replaces any earlier drag image, and the static
 * drag_enter, drag_move, drag_leave and drag_image_rect act on whichever window is current.
 * end_drag destroys that window.
 */
#include "platform/image_list.h"

#include "platform/bitmap_qt.h"
#include "platform/dc.h"
#include "platform/dc_qt.h"
#include "platform/host_widget.h"
#include "platform/window.h"

#include <QPainter>

namespace vemi::platform {
namespace {

// The window that shows the drag image.
class drag_image_window final : public window
{
public:
    drag_image_window(bitmap image, point hotspot) : m_image(std::move(image)), m_hotspot(hotspot) {}

    bool make()
    {
        window_create_params p;
        p.kind = window_kind::popup;
        // The window is exactly the image's size; place moves it before drag_enter shows it.
        p.position = {0, 0, m_image.width(), m_image.height()};
        // The picture follows the pointer and lies under it: it takes no
        // input and is no window a point finds (window_from_point looks
        // through it), so the window under the picture stays the drop
        // target.  No window manager places, frames or raises it.
        return create_with(p, [](host_widget& h) {
            h.setAttribute(Qt::WA_TransparentForMouseEvents, true);
            h.setWindowFlags(h.windowFlags() | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                             Qt::BypassWindowManagerHint);
        });
    }

    void place(point screen)
    {
        // Subtracting the hotspot keeps that image pixel under the pointer: with hotspot (8, 4)
        // and the pointer at (100, 50), the window's corner goes to (92, 46).
        move_to(screen.x - m_hotspot.x, screen.y - m_hotspot.y);
    }

    lresult on_message(message& m) override
    {
        // Only a paint that comes with a dc draws here; every other message, and a paint without a
        // dc, gets the default processing.
        if (m.number == wm::paint && m.paint_dc) {
            m.paint_dc->fill_solid_rect(client_rect(), rgb(255, 255, 255));
            m.paint_dc->bit_blt(0, 0, m_image.width(), m_image.height(), m_image, 0, 0);
            return 0;
        }
        return default_message(m);
    }

private:
    bitmap m_image;
    point m_hotspot;
};

std::unique_ptr<drag_image_window>& current_drag()
{
    // The program's only drag image window; resetting the pointer destroys the window.
    static std::unique_ptr<drag_image_window> w; // GUI thread
    return w;
}

} // namespace

image_list::image_list(int cx, int cy) : m_cx(cx), m_cy(cy)
{
}

image_list::~image_list() = default;

int image_list::add(const bitmap& strip)
{
    // Nothing is added for a null strip, an image size below 1, or a strip narrower than one
    // image. A strip lower than cy is accepted, and the bottom of each piece stays transparent.
    if (strip.is_null() || m_cx < 1 || m_cy < 1 || strip.width() < m_cx)
        return -1;
    const QImage source = qt::image_of(strip).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int first = count();
    // With cx 16 and a 50-pixel-wide strip, pieces start at x 0, 16 and 32, and the last 2 columns
    // are dropped.
    for (int x = 0; x + m_cx <= source.width(); x += m_cx) {
        QImage piece(m_cx, m_cy, QImage::Format_ARGB32_Premultiplied);
        piece.fill(Qt::transparent);
        QPainter painter(&piece);
        // Source mode copies the strip's pixels, alpha included, instead of blending them onto the
        // transparent fill.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), source, QRect(x, 0, m_cx, std::min(m_cy, source.height())));
        painter.end();
        m_images.push_back(qt::make_bitmap(piece));
    }
    return first;
}

bool image_list::remove(int index)
{
    if (index < 0 || index >= count())
        return false;
    m_images.erase(m_images.begin() + index);
    return true;
}

bitmap image_list::image(int index) const
{
    if (index < 0 || index >= count())
        return {};
    // The caller gets a clone, so changing it leaves the stored image as it was.
    return m_images[std::size_t(index)].clone();
}

bool image_list::draw(dc& target, int index, point at) const
{
    if (index < 0 || index >= count())
        return false;
    QPainter* painter = qt::painter_of(target);
    // A dc with no painter behind it draws nothing and answers false.
    if (!painter)
        return false;
    const point o = target.window_org();
    const point v = target.viewport_org();
    // save and restore hand the dc back with its own composition mode for later drawing.
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // `at` is in logical units: moving it from the window origin to the viewport origin gives
    // painter coordinates. With window org (10, 0), viewport org (0, 0) and at (30, 5), the image
    // lands at (20, 5).
    painter->drawImage(QPoint(at.x - o.x + v.x, at.y - o.y + v.y), qt::image_of(m_images[std::size_t(index)]));
    painter->restore();
    return true;
}

bool image_list::begin_drag(int index, point hotspot)
{
    if (index < 0 || index >= count())
        return false;
    // Any earlier drag ends first. If make then fails, no drag image remains.
    end_drag();
    auto w = std::make_unique<drag_image_window>(image(index), hotspot);
    if (!w->make())
        return false;
    current_drag() = std::move(w);
    return true;
}

bool image_list::drag_enter(point screen)
{
    if (!current_drag())
        return false;
    current_drag()->place(screen);
    // The window is placed before it is shown, so it first appears at the pointer.
    current_drag()->show(sw_show_na);
    return true;
}

bool image_list::drag_move(point screen)
{
    if (!current_drag())
        return false;
    current_drag()->place(screen);
    return true;
}

bool image_list::drag_leave()
{
    if (!current_drag())
        return false;
    // The window is hidden, not destroyed, so a later drag_enter can show it again.
    current_drag()->show(sw_hide);
    return true;
}

void image_list::end_drag()
{
    current_drag().reset();
}

rect image_list::drag_image_rect()
{
    const std::unique_ptr<drag_image_window>& w = current_drag();
    if (!w || !w->is_visible())
        return {};
    return w->window_rect();
}

} // namespace vemi::platform
