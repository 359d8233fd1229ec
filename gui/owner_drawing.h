#pragma once

#include "platform/geometry.h"
#include "platform/window_handle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

namespace platform {
class bitmap;
class dc;
class window;
struct draw_item_struct;
} // namespace platform
class gui_dialog;

// What the owner-drawn controls of the toolkit share: the piece of the
// dialog's background under a control, drawing images onto a surface and
// the hover tracking of the mouse.  GUI thread.
namespace owner_drawing {

// The control's window rectangle in its parent's client coordinates,
// enlarged by `b` on every side.
platform::rect rect_in_parent(const platform::window& control, int b);
// The parent dialog's tiled background under the control enlarged by `b`;
// null when the parent is not a gui_dialog or its background is not tiled.
std::unique_ptr<platform::bitmap> background_piece(const platform::window& control, int b);
// Draws an image at its size (source-over, nearest neighbour); nothing for
// a null or empty image.
void draw_image(platform::dc& d, const platform::bitmap* image, int x, int y);
// A new 32-bit surface of width x height filled with `colour` (opaque).
std::unique_ptr<platform::bitmap> new_surface(int width, int height, platform::colorref colour);

// Copies a control's picture (its client size enlarged by b) to the item dc
// of WM_DRAWITEM at (left - b, top - b); nothing for a null picture.
void blit_item(const platform::draw_item_struct& item, const platform::bitmap* picture, int b);
// Copies a control's enlarged picture onto its parent's dc, at the
// control's place enlarged by b; nothing for a null picture.
void blit_onto_parent(const platform::window& control, platform::dc& parent_dc, const platform::bitmap* picture,
                      int b);
// Makes a button drawn by its owner (its other style bits kept), so that a
// template's check box or radio button shows the state its C++ control
// keeps rather than one of its own.
void make_owner_drawn_button(platform::window& control);
// Invalidates the control and, with b > 0, its margin on the parent (erased).
void invalidate_with_margin(platform::window& control, int b);
// What a bordered control paints onto its dialog's dc: nothing unless the
// control's window exists, is visible and `border_flag` is set; else
// `take_theme` runs (the control takes its dialog's part when it has none),
// then, when `border_pixels` answers b > 0, render(current_item_state) is
// copied at the control's place enlarged by b.
void paint_bordered_onto_parent(const platform::window& control, platform::dc& parent_dc, int border_flag,
                                const std::function<void()>& take_theme, const std::function<int()>& border_pixels,
                                const std::function<std::unique_ptr<platform::bitmap>(unsigned)>& render);
// The pressed look as WM_DRAWITEM flags (ods_selected while the button is
// pushed), plus focus and disabled.
unsigned current_item_state(const platform::window& control);
// A one-pixel frame just inside a width x height client area.
void draw_client_frame(platform::dc& d, int width, int height, platform::colorref colour);
// Draws text (in the dc's font) transparently at a baseline point.
void draw_baseline_text(platform::dc& d, const std::wstring& text, platform::colorref colour, int x, int baseline);
// The baseline of a text vertically centred in `height` with the control's font.
int centred_baseline(platform::dc& d, const platform::window& control, int height);
// `text` broken into lines no wider than `width` pixels in the dc's font,
// at its spaces (dropped at the breaks): each line takes as many words as
// fit; a word wider than `width` has a line of its own.  One line for a
// text that fits; none for an empty text.
std::vector<std::wstring> wrap_at_spaces(const platform::dc& d, const std::wstring& text, int width);

// Hover and leave tracking as the buttons do it: the first move requests
// both (hover time 1 ms); hover sets the flag; leave clears both.  Each
// handler answers whether the control should repaint.
struct hover_state
{
    int tracking = 0;
    int hover = 0;
    // The item under the pointer (controls with several items; -1 none).
    int hover_item = -1;
    void on_move(platform::window& control);
    // on_move, then stores the item hit; true when it changed.
    bool on_move_over(platform::window& control, int hit);
    bool on_hover();
    bool on_leave();
};

} // namespace owner_drawing
} // namespace vemi
