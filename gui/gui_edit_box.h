#pragma once

#include "gui/skinned_control.h"
#include "platform/brush.h"
#include "platform/control.h"
#include "platform/region.h"

#include <array>
#include <memory>

namespace vemi {

// A themed system edit: the frame (the non-client border and, with the
// border style, the part's border width around the window) is painted from
// the part's images on WM_NCPAINT, WM_ERASEBKGND and focus changes, never
// over the client area; the text and background colours come from the
// part.  Disabled, it draws its text itself (a password edit shows one
// password character per character) and clips the edit's own drawing
// away.  Attach it to an edit with subclass().  GUI thread.
class gui_edit_box : public platform::control, public skinned_control
{
public:
    gui_edit_box();
    ~gui_edit_box() override;

    // Re-creates both background brushes from back_color and
    // back_color_disabled (the part calls it after setting the colours).
    void recreate_brushes();
    virtual void enable(bool on) { platform::window::enable(on); }

    // The frame's picture of (w + 2b) x (h + 2b) for the window's state.
    std::unique_ptr<platform::bitmap> render_frame();
    // Paints the frame on a dc of the window (window coordinates), clipped
    // so that the client area is left untouched.
    void paint_frame(platform::dc& window_dc);
    // The control-colour answer on a dc of the client area: the colours
    // set and the brush to fill with; disabled, the text drawn and the dc
    // clipped empty.
    const platform::brush& ctl_color(platform::dc& d);

    platform::lresult on_message(platform::message& msg) override;

    platform::region empty_region{platform::rect{-100, -100, -100, -100}};
    // normal, focused, disabled: written by the skin builder
    std::unique_ptr<platform::bitmap> image_normal, image_focused, image_disabled;
    platform::colorref back_color = 0xFF0000;
    platform::colorref back_color_disabled = 0xC0C0C0;
    platform::colorref text_color = 0;
    platform::colorref text_color_disabled = 0x0000FF;
    platform::brush back_brush, back_brush_disabled;

protected:
    void build_skin_from_part(gui_theme_dialog& part) override;
};

} // namespace vemi
