/*
 * Shared machinery of the owner-drawn date and time controls. render builds a picture from the
 * frame for the focus state, the indicator icon and the subclass's draw_on_top.
 * handle_field_messages renders on owner-draw, then moves the inner edit into edit_rect and
 * supplies the edit's colours. The edit is made lazily through create_edit, which enable,
 * place_edit and drop_skin_cache call first. notify_owner reports a value change to the parent as
 * a button click, with pressed_item set only for that call.
 */
#include "gui/date_time_field.h"

#include "gui/bitmap.h"
#include "gui/gui_theme_dialog.h"
#include "gui/owner_drawing.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/font.h"

namespace vemi {

namespace wm = platform::wm;

const std::shared_ptr<bitmap>& indicator_icon(const std::array<std::shared_ptr<bitmap>, 6>& icons, int indicator,
                                              bool enabled)
{
    // Indicator 1 maps to slot 0, 0 to slot 1, and anything else to slot 2. Disabled icons sit
    // three slots later, so a disabled indicator 0 uses slot 4 when it is set, else slot 1.
    const std::size_t k = indicator == 1 ? 0 : indicator == 0 ? 1 : 2;
    if (!enabled && icons[k + 3])
        return icons[k + 3];
    return icons[k];
}

date_time_field::~date_time_field() = default;

void date_time_field::recreate_brushes()
{
    // Call this after changing either background colour, since the edit's colour handler returns
    // these brushes.
    back_brush = platform::brush::solid(back_color);
    back_brush_disabled = platform::brush::solid(back_color_disabled);
}

void date_time_field::notify_owner()
{
    // pressed_item is 2000 only during the synchronous send, so the parent's handler can tell a
    // value change from a click; afterwards it goes back to -1.
    pressed_item = value_changed_item;
    platform::send_message(parent(), wm::command, platform::make_wparam(control_id(), platform::bn::clicked), 0);
    pressed_item = -1;
}

void date_time_field::repaint()
{
    // The invalidated area includes the border margin, because the frame is painted beyond the
    // control's edges.
    if (is_window())
        owner_drawing::invalidate_with_margin(*this, border_pixels());
}

void date_time_field::paint_onto_parent(platform::dc& parent_dc)
{
    owner_drawing::paint_bordered_onto_parent(
        *this, parent_dc, border_style, [this] { take_skin_part(*this); }, [this] { return border_pixels(); },
        [this](unsigned state) { return render(state); });
}

int date_time_field::enable(bool on)
{
    // Without the edit nothing is enabled and 0 comes back.
    create_edit();
    if (!inner_edit().is_window())
        return 0;
    const bool was_disabled = platform::window::enable(on);
    repaint();
    return was_disabled ? 1 : 0;
}

void date_time_field::get_text(std::wstring& out) const
{
    if (inner_edit().is_window())
        out = inner_edit().get_text();
}

std::unique_ptr<platform::bitmap> date_time_field::render(unsigned item_state)
{
    take_skin_part(*this);
    const platform::rect client = client_rect();
    // The control counts as disabled through either its window state or the ODS_DISABLED bit of
    // the draw item.
    const bool enabled = is_enabled() && !(item_state & platform::ods_disabled);
    const int b = border_pixels();
    return skinned_painting::picture(*this, *this, client.width(), client.height(), frame_image(enabled),
                                     [&](platform::dc& d) {
                                         // The icon is centred on the height grown by both
                                         // borders: a client 20 pixels high with b 2 gives 24, so
                                         // a 16-pixel icon lands at y 4.
                                         draw_indicator(d, b, client.height() + 2 * b, enabled);
                                         draw_on_top(d, b, enabled, item_state);
                                     });
}

const platform::bitmap* date_time_field::frame_image(bool enabled) const
{
    const platform::window_handle focus = platform::get_focus();
    const platform::window& edit = inner_edit();
    // Focus on the edit also counts, so the focused frame stays while the user types.
    const bool focused = focus == handle() || (edit.is_window() && focus == edit.handle());
    if (enabled)
        return focused && image_focused ? image_focused.get() : image_normal.get();
    // The focused image is never used while disabled; without a disabled image the normal frame is
    // drawn.
    return image_disabled ? image_disabled.get() : image_normal.get();
}

void date_time_field::draw_indicator(platform::dc& d, int b, int picture_height, bool enabled)
{
    if (!show_indicator)
        return;
    const std::shared_ptr<bitmap>& icon = indicator_icon(indicator_icons, indicator, enabled);
    if (!icon || !icon->get_image())
        return;
    const int x = b + 2, y = picture_height / 2 - icon->get_height() / 2;
    owner_drawing::draw_image(d, icon->get_image(), x, y);
    // The last place drawn is kept for on_indicator; it keeps its old value when no icon is drawn.
    indicator_rect = {x, y, x + icon->get_width(), y + icon->get_height()};
}

bool date_time_field::on_indicator(int x, int y) const
{
    // The rectangle is in picture coordinates, which include the border. With a border style and
    // skin part it is shifted by the border width: for border 2 and left 4, x counts from 2.
    const int c = border_style && skin_part ? skin_part->get_border_width() : 0;
    const platform::rect& r = indicator_rect;
    return show_indicator && r.left - c <= x && x < r.right - c && r.top - c <= y && y < r.bottom - c;
}

bool date_time_field::make_edit(platform::control& edit)
{
    if (!is_window() || edit_created)
        return false;
    // The control is marked as having an edit before creation is tried, so a failed creation is
    // never retried.
    edit_created = 1;
    if (!edit.create_control(L"Edit", L"", platform::ws::child | platform::es::auto_hscroll, {0, 0, 50, 20},
                             handle(), edit_id))
        return false;
    if (std::optional<platform::font> f = window_font())
        edit.send_message(wm::set_font, platform::wparam(&*f), 1);
    return true;
}

void date_time_field::drop_skin_cache()
{
    create_edit();
}

void date_time_field::place_edit()
{
    create_edit();
    platform::window& edit = inner_edit();
    if (!edit.is_window())
        return;
    edit.set_position(edit_rect.left, edit_rect.top, edit_rect.width(), edit_rect.height(), platform::swp_no_zorder);
    edit.invalidate(true);
}

std::optional<platform::lresult> date_time_field::handle_field_messages(platform::message& msg)
{
    const auto render_item = [&](const platform::draw_item_struct& item) {
        std::unique_ptr<platform::bitmap> picture = render(item.item_state);
        // The edit is moved after every render, so it follows edit_rect through size and skin
        // changes.
        place_edit();
        return picture;
    };
    if (auto r = skinned_painting::handle_owner_draw_messages(*this, msg, render_item,
                                                              [&] { return control::on_message(msg); }))
        return r;
    platform::window& edit = inner_edit();
    switch (msg.number) {
    case wm::command:
        // Commands from other children go back to the caller. The edit's commands are consumed,
        // and a focus change repaints so the frame switches.
        if (platform::command_id(msg) != edit_id)
            return std::nullopt;
        if (platform::command_code(msg) == platform::en::set_focus ||
            platform::command_code(msg) == platform::en::kill_focus)
            repaint();
        return 0;
    case wm::ctl_color_edit:
    case wm::ctl_color_static: {
        // The default answer is returned for any control other than the edit, or when wparam
        // carries no DC.
        const platform::lresult r = control::on_message(msg);
        if (!edit.is_window() || platform::lparam(edit.handle().value) != msg.l || !msg.w)
            return r;
        auto* d = reinterpret_cast<platform::dc*>(msg.w);
        if (is_enabled()) {
            // While the indicator is shown and off (0), the text uses the inactive colour.
            d->set_text_color(show_indicator && indicator == 0 ? text_color_inactive : text_color);
            d->set_bk_color(back_color);
            // Member brushes are returned, so they outlive the message.
            return platform::lresult(&back_brush);
        }
        d->set_text_color(text_color_disabled);
        d->set_bk_color(back_color_disabled);
        return platform::lresult(&back_brush_disabled);
    }
    default:
        return std::nullopt;
    }
}

} // namespace vemi
