/*
 * Implements the base of the themed dialogs. The dialog holds a non-owned theme part and an owned
 * background bitmap with a paint mode. set_theme and WM_SIZE ask the part to rebuild the
 * background for the last client size, unless set_background_color has made an own background.
 * Erasing paints the bitmap by mode and then lets every bordered child paint its margin on top.
 * get_background_piece gives controls the tiled background under them. The file also holds the
 * font-patched creation helpers and the dressing of a dialog with the application's theme and
 * icon.
 */
#include "gui/gui_dialog.h"

#include "core/application.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_dialog.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"

namespace vemi {

gui_dialog::gui_dialog(int template_id) : mfc_dialog(template_id) {}

gui_dialog::~gui_dialog() = default;

void gui_dialog::set_theme(gui_theme_dialog* part)
{
    // Setting the same part again keeps the current background without rebuilding it.
    if (part == m_theme)
        return;
    m_theme = part;
    // A null part leaves the dialog with no background bitmap.
    clear_background();
    // The size comes from the last WM_SIZE; before the first one it is 0 x 0.
    if (m_theme && !m_own_background)
        m_theme->build_dialog_background(this, m_client_width, m_client_height);
}

void gui_dialog::set_background_color(platform::colorref colour, bool redraw)
{
    // The early return happens only when the own background already has this colour.
    if (m_own_background && colour == m_background_color)
        return;
    m_background_color = colour;
    // The own flag stops set_theme and WM_SIZE from rebuilding the background.
    m_own_background = 1;
    clear_background();
    auto b = std::make_unique<platform::bitmap>(4, 4, platform::pixel_format::bgr24);
    if (b->lock()) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // The 24-bit pixels are stored in blue, green, red order, 3 bytes each. Mode 3
                // below stretches the 4 x 4 bitmap over the client area.
                std::uint8_t* p = b->bits() + y * b->stride() + x * 3;
                p[0] = platform::get_b(colour);
                p[1] = platform::get_g(colour);
                p[2] = platform::get_r(colour);
            }
        b->unlock();
    }
    set_background_bitmap(std::move(b), 3, redraw);
}

void gui_dialog::set_background_bitmap(std::unique_ptr<platform::bitmap> bitmap, int mode, bool redraw)
{
    m_background_mode = mode;
    // When the same bitmap is passed, it is released so the unique_ptr does not delete the bitmap
    // already held; the mode is still updated, but nothing is redrawn.
    if (bitmap.get() == m_background.get()) {
        (void)bitmap.release();
        return;
    }
    clear_background();
    // A null or empty bitmap leaves the dialog with no background.
    if (!bitmap || bitmap->is_null())
        return;
    m_background_width = bitmap->width();
    m_background_height = bitmap->height();
    m_background = std::move(bitmap);
    if (redraw && is_window())
        invalidate(true);
}

void gui_dialog::clear_background()
{
    m_background.reset();
    m_background_width = 0;
    m_background_height = 0;
}

std::unique_ptr<platform::bitmap> gui_dialog::get_background_piece(int x, int y, int width, int height) const
{
    if (m_background_mode != 1 || !m_background || width <= 0 || height <= 0)
        return nullptr;
    // Converting to premultiplied BGRA gives both bitmaps 4 bytes per pixel.
    platform::bitmap source = m_background->converted(platform::pixel_format::bgra32_premultiplied);
    auto piece = std::make_unique<platform::bitmap>(width, height, platform::pixel_format::bgra32_premultiplied);
    if (source.is_null() || piece->is_null() || !source.lock())
        return nullptr;
    if (!piece->lock()) {
        source.unlock();
        return nullptr;
    }
    for (int i = 0; i < height; ++i) {
        std::uint8_t* row = piece->bits() + i * piece->stride();
        // The modulo wraps coordinates around the bitmap: with a bitmap 64 high, y = 70 reads row
        // 6. A negative y such as -3 stays negative and yields black.
        const int sy = (y + i) % m_background_height;
        for (int j = 0; j < width; ++j) {
            const int sx = (x + j) % m_background_width;
            std::uint8_t* out = row + j * 4;
            if (sx < 0 || sy < 0) {
                out[0] = out[1] = out[2] = 0; // opaque black
            } else {
                const std::uint8_t* in = source.bits() + sy * source.stride() + sx * 4;
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
            // Alpha is always 255, so the piece is opaque.
            out[3] = 255;
        }
    }
    piece->unlock();
    source.unlock();
    return piece;
}

bool gui_dialog::create_with_font(int template_id, platform::window_handle parent, const std::wstring& face,
                                  std::uint16_t point_size)
{
    const std::optional<platform::dialog_template> t = load_patched_template(template_id, face, point_size);
    if (!t)
        return false;
    return create_indirect(*t, parent);
}

std::intptr_t gui_dialog::do_modal_with_font(int template_id, platform::window_handle parent,
                                             const std::wstring& face, std::uint16_t point_size)
{
    // Point size 0 ignores template_id and face.
    if (point_size == 0)
        return do_modal(parent);
    const std::optional<platform::dialog_template> t = load_patched_template(template_id, face, point_size);
    if (!t)
        return -1;
    return run_modal(*t, {});
}

void gui_dialog::paint_background(platform::dc& d)
{
    const platform::rect client = client_rect();
    const int w = client.width(), h = client.height();
    if (m_background && m_background_width > 0 && m_background_height > 0) {
        switch (m_background_mode) {
        case 1:
            // Tiling starts at the origin and steps by the bitmap size, and the last tile is
            // clipped: w = 100 with a bitmap 64 wide draws at x 0 and 64.
            for (int y = 0; y < h; y += m_background_height)
                for (int x = 0; x < w; x += m_background_width)
                    d.bit_blt(x, y, m_background_width, m_background_height, *m_background, 0, 0);
            break;
        case 2:
            // Centring with w = 300 and a bitmap 100 wide draws at x = 100; a bitmap larger than
            // the client area gets a negative offset.
            d.bit_blt((w - m_background_width) / 2, (h - m_background_height) / 2, m_background_width,
                      m_background_height, *m_background, 0, 0);
            break;
        case 3:
            d.stretch_blt(0, 0, w, h, *m_background, 0, 0, m_background_width, m_background_height);
            break;
        default:
            // Mode 0 and any unknown mode copy the client size from the bitmap's top-left corner.
            d.bit_blt(0, 0, w, h, *m_background, 0, 0);
            break;
        }
    }
    // Bordered controls paint their margin onto the dialog.
    for (platform::window_handle child : items())
        if (auto* bordered = dynamic_cast<gui_bordered_control*>(platform::window_from_handle(child)))
            bordered->paint_onto_parent(d);
}

platform::lresult gui_dialog::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::erase_background:
        if (msg.paint_dc)
            paint_background(*msg.paint_dc);
        // Returning 1 marks the erase as done, even without a dc.
        return 1;
    case wm::size: {
        // The base handles the resize first; then the new client size from the low and high words
        // of lParam drives the rebuild.
        const platform::lresult r = mfc_dialog::on_message(msg);
        m_client_width = platform::get_x_lparam(msg.l);
        m_client_height = platform::get_y_lparam(msg.l);
        if (m_theme && !m_own_background)
            m_theme->build_dialog_background(this, m_client_width, m_client_height);
        return r;
    }
    default:
        return mfc_dialog::on_message(msg);
    }
}

gui_dialog* parent_gui_dialog(platform::window_handle child)
{
    // Returns null when the parent has no window object or is not a gui_dialog.
    return dynamic_cast<gui_dialog*>(platform::window_from_handle(platform::get_parent(child)));
}

void dress_dialog(const std::shared_ptr<application>& app, gui_dialog* dialog)
{
    if (!dialog || !app)
        return;
    if (gui_theme* theme = app->get_current_theme(); theme && theme->general_100)
        dialog->set_theme(theme->general_100);
    // An icon of 0 sends nothing; wParam 1 sets the large icon.
    if (const int icon = app->load_application_icon())
        platform::send_message(dialog->handle(), platform::wm::set_icon, 1, icon);
}

} // namespace vemi
