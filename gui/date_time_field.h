#pragma once

#include "gui/gui_dialog.h"
#include "gui/skinned_control.h"
#include "platform/brush.h"
#include "platform/control.h"

#include <array>
#include <memory>
#include <string>

namespace vemi {

class bitmap;

// What the date and time controls share: an owner-drawn button holding an
// inner edit (id 1234) in `edit_rect`, a frame by state, an optional
// indicator icon (0, 1, 2) at the left end, the edit's colours and the
// painting beyond the edges with the border style.  The skin builder writes
// the public members.  GUI thread.
class date_time_field : public platform::control, public skinned_control, public gui_bordered_control
{
public:
    static constexpr int edit_id = 1234;
    static constexpr int indicator_item = 1000;
    // `pressed_item` while a new value is announced.
    static constexpr int value_changed_item = 2000;

    ~date_time_field() override;

    // Makes the inner edit once the control's window exists.
    virtual void create_edit() = 0;
    // The brushes in the current background colours.
    void recreate_brushes();
    // WM_COMMAND (id, BN_CLICKED), lParam 0, to the parent while
    // `pressed_item` is 2000.
    void notify_owner();
    // Invalidates the control with its margin on the parent.
    void repaint();
    // Makes the edit first; 0 while it cannot be made, else non-zero when
    // the control was disabled before.
    virtual int enable(bool on);
    // The edit's text; `out` unchanged without the edit.
    virtual void get_text(std::wstring& out) const;
    // The picture of the control (client size, grown by the border) in a
    // WM_DRAWITEM state: frame, indicator and what the control adds.
    std::unique_ptr<platform::bitmap> render(unsigned item_state);
    void paint_onto_parent(platform::dc& parent_dc) override;

    platform::rect edit_rect{0, 0, 10, 10};
    int show_indicator = 0;
    int indicator = 0; // 1 in force, 0 not, 2 a third state
    platform::rect indicator_rect{0, 0, 10, 10};
    platform::brush back_brush = platform::brush::solid(0xFFFFFF);
    platform::brush back_brush_disabled = platform::brush::solid(0xC0C0C0);
    platform::colorref back_color = 0xFFFFFF;
    platform::colorref back_color_disabled = 0xC0C0C0;
    platform::colorref text_color = 0x000000;
    platform::colorref text_color_disabled = 0xDCDCDC;
    platform::colorref text_color_inactive = 0xDCDCDC;
    std::unique_ptr<platform::bitmap> image_normal, image_focused, image_disabled;
    // enabled for indicator 1, 0, 2, then disabled for 1, 0, 2
    std::array<std::shared_ptr<bitmap>, 6> indicator_icons;
    int edit_created = 0;
    int pressed_item = -1;

protected:
    // Once the control's window exists and no edit was made yet: makes
    // `edit`'s window (WS_CHILD | ES_AUTOHSCROLL, id 1234, (0, 0, 50, 20))
    // with the control's font and answers true; the caller sets its text and
    // shows it.
    bool make_edit(platform::control& edit);
    // The inner edit (its window may not exist yet).
    virtual platform::window& inner_edit() = 0;
    const platform::window& inner_edit() const { return const_cast<date_time_field*>(this)->inner_edit(); }
    // What the control draws over its frame and indicator (picture
    // coordinates, b the border pixels).
    virtual void draw_on_top(platform::dc& /*d*/, int /*b*/, bool /*enabled*/, unsigned /*item_state*/) {}
    // The frame for the state: focused (on the control or its edit), normal
    // or disabled, each falling back to the normal image.
    const platform::bitmap* frame_image(bool enabled) const;
    // Draws the indicator icon for the state at (b + 2, centred) on a picture
    // `picture_height` high and stores its place in indicator_rect.
    void draw_indicator(platform::dc& d, int b, int picture_height, bool enabled);
    // The point in indicator_rect moved by the border pixels (half-open).
    bool on_indicator(int x, int y) const;
    // WM_DRAWITEM, WM_ERASEBKGND and WM_SIZE (see skinned_painting); the
    // edit's colours; the edit's focus changes repaint.  Nothing for other
    // messages.
    std::optional<platform::lresult> handle_field_messages(platform::message& msg);
    // rebuild_skin makes the edit first.
    void drop_skin_cache() override;

private:
    void place_edit();
};

// The icon of an indicator value (1, 0, any other value the third) from the
// enabled set, or from the disabled set when disabled and present.
const std::shared_ptr<bitmap>& indicator_icon(const std::array<std::shared_ptr<bitmap>, 6>& icons, int indicator,
                                              bool enabled);

} // namespace vemi
