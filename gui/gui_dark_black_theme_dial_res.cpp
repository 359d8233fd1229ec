/*
 * Builds skins for the dark theme's controls. Each part holds a dark_part_style whose combo,
 * button, group and check numbers choose theme_painter variants, with a negative value switching
 * that control off. Its flags enable the toolbar group, slider and colour button, and its 30-entry
 * colour table backs get_color and set_color. Each build_skin overload reads the control's client
 * size and border, asks theme_painter for images and colours, and writes them into the control's
 * public fields. Null or switched-off controls are left as they were. dark_parts supplies one
 * style per page, built from shared colour tables with a few entries overridden.
 */
#include "gui/gui_dark_black_theme_dial_res.h"

#include "gui/gui_button.h"
#include "gui/gui_button_group.h"
#include "gui/gui_edit_box.h"
#include "gui/gui_check_box.h"
#include "gui/gui_color_button.h"
#include "gui/gui_combo_box.h"
#include "gui/gui_date_control.h"
#include "gui/gui_time_control.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dialog.h"
#include "gui/gui_group.h"
#include "gui/gui_progress_bar.h"
#include "gui/gui_radio_button.h"
#include "gui/gui_slider.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"

namespace vemi {

namespace {

using colour_table = std::array<platform::colorref, 30>;
using theme_painter::background_kind;

colour_table table(std::initializer_list<platform::colorref> first)
{
    // Unlisted entries stay 0, so an eight-colour list sets entries 0..7 and leaves 8..29 at 0.
    colour_table t{};
    std::size_t i = 0;
    for (platform::colorref c : first)
        t[i++] = c;
    return t;
}

colour_table viewer_table(platform::colorref entry0)
{
    // Viewer tables differ only in entry 0.
    return table({entry0, 0xA0A0A0, 0xFFA54A, 0x804000, 0x0000FF, 0xFFFFFF, 0xB7B0B0, 0x646464});
}

colour_table bar_table(platform::colorref entry0)
{
    // Bar tables are viewer tables with entries 8 to 10 added.
    colour_table t = viewer_table(entry0);
    t[8] = 0xDCDCDC;
    t[9] = 0x00FF00;
    t[10] = 0x0000FF;
    return t;
}

dark_part_style make(int combo, int button, int group, int check, bool eleventh, bool slider, bool colour,
                     background_kind bg, int bg_value, const colour_table& colors)
{
    // Argument order is combo, button, group and check variants, then the toolbar group, slider
    // and colour button flags, then background kind and value, then colours.
    dark_part_style s;
    s.combo = combo;
    s.button = button;
    s.group = group;
    s.check = check;
    s.eleventh = eleventh;
    s.slider = slider;
    s.colour_button = colour;
    s.background = bg;
    s.background_value = bg_value;
    s.colors = colors;
    return s;
}

} // namespace

gui_dark_black_theme_dial_res::gui_dark_black_theme_dial_res(const dark_part_style& style) : m_style(style)
{
    // Every part, general ones included, creates its own datagrid part.
    m_datagrid = new gui_dark_black_theme_datagrid();
}

gui_dark_black_theme_dial_res::~gui_dark_black_theme_dial_res() = default;

void gui_dark_black_theme_dial_res::build_skin(gui_button* control)
{
    // Skipped when the button variant is negative, as in source_bar. Otherwise the text colours
    // and all six state images are replaced.
    if (!control || m_style.button < 0)
        return;
    const platform::rect r = control->client_rect();
    theme_painter::button_skin skin =
        theme_painter::build_button(m_style.button, r.width(), r.height(), control->get_border() != 0);
    control->text_colors = skin.text_colors;
    for (std::size_t i = 0; i < 6; ++i)
        control->images[i] = std::move(skin.images[i]);
}

void gui_dark_black_theme_dial_res::build_skin(gui_check_box* control)
{
    if (!control || m_style.check < 0)
        return;
    theme_painter::check_box_skin skin = theme_painter::build_check_box(m_style.check);
    // Check boxes take text colour 0 when enabled and 1 when disabled.
    control->text_color = skin.text_colors[0];
    control->disabled_text_color = skin.text_colors[1];
    control->images = skin.images;
}

void gui_dark_black_theme_dial_res::build_skin(gui_group* control)
{
    if (!control)
        return;
    // Group box colours are the same for every part and ignore the style.
    const std::array<platform::colorref, 4> c = theme_painter::group_box_colors();
    control->line_color = c[0];
    control->line_color_disabled = c[1];
    control->caption_color = c[2];
    control->caption_color_disabled = c[3];
}

void gui_dark_black_theme_dial_res::build_skin(gui_progress_bar* control)
{
    if (!control)
        return;
    const std::array<platform::colorref, 4> c = theme_painter::progress_bar_colors();
    control->fill_color = c[0];
    control->rest_color = c[1];
    control->light_line_color = c[2];
    control->dark_line_color = c[3];
}

void gui_dark_black_theme_dial_res::build_skin(gui_radio_button* control)
{
    if (!control)
        return;
    // Radio skins are likewise independent of the style.
    theme_painter::radio_skin skin = theme_painter::build_radio_button();
    control->text_color = skin.text_colors[0];
    control->text_color_disabled = skin.text_colors[1];
    control->image_checked = skin.images[0];
    control->image_unchecked = skin.images[1];
    control->image_checked_disabled = skin.images[2];
    control->image_unchecked_disabled = skin.images[3];
}

void gui_dark_black_theme_dial_res::build_skin(gui_color_button* control)
{
    // The general parts leave the colour button to the parts that show one.
    if (!control || !m_style.colour_button)
        return;
    const platform::rect r = control->client_rect();
    // The images are painted in control->color at the current client size, so they are stale after
    // either changes until the skin is rebuilt.
    control->images = theme_painter::build_color_button(control->color, r.width(), r.height(),
                                                         control->border_style != 0);
}

void gui_dark_black_theme_dial_res::build_skin(gui_button_group* control)
{
    if (!control || m_style.group < 0)
        return;
    const platform::rect r = control->client_rect();
    // Only for sizes a skin can sensibly be made at.
    if (r.width() < 1 || r.width() > 2048 || r.height() < 1 || r.height() > 2048)
        return;
    const bool border = control->border_style != 0;
    // With a border, the frame extends border_width past each side. With a border width of 2, a
    // 100x20 client gets a 104x24 frame.
    const int extra = border ? 2 * theme_painter::border_width : 0;
    // This uses frame variant 1, while the toolbar group uses variant 0.
    control->group_images = theme_painter::build_field_frame(1, border, r.width() + extra, r.height() + extra);
    // Each item's images are sized from its own rect, so item rects must be laid out before the
    // skin is built.
    for (auto& item : control->items) {
        item->state_images = theme_painter::build_button_group_item(m_style.group, item->rect.width(),
                                                                    item->rect.height(), border);
        item->text_colors = theme_painter::button_group_text_colors();
    }
}

void gui_dark_black_theme_dial_res::build_skin(gui_edit_box* control)
{
    if (!control)
        return;
    // The colours and brushes are set before the size check, so a control outside the size bounds
    // still gets them but no frames.
    control->back_color = 0xA2A2A2;
    control->back_color_disabled = 0x646464;
    control->text_color = 0x000000;
    control->text_color_disabled = 0x323232;
    control->recreate_brushes();
    const platform::rect r = control->client_rect();
    // Only for sizes a skin can sensibly be made at.
    if (r.width() < 1 || r.width() > 2048 || r.height() < 1 || r.height() > 2048)
        return;
    const bool border = control->border_style != 0;
    const int extra = border ? 2 * theme_painter::border_width : 0;
    std::array<theme_painter::image, 3> frames =
        theme_painter::build_field_frame(1, border, r.width() + extra, r.height() + extra);
    control->image_normal = std::move(frames[0]);
    control->image_focused = std::move(frames[1]);
    control->image_disabled = std::move(frames[2]);
}

void gui_dark_black_theme_dial_res::build_skin(gui_slider* control)
{
    if (!control || !m_style.slider)
        return;
    platform::rect channel, thumb;
    // Sizes come from the trackbar itself, so the slider must already be laid out. Only the
    // state-0 channel and thumb images are replaced.
    control->send_message(platform::tbm::get_channel_rect, 0, platform::lparam(&channel));
    control->send_message(platform::tbm::get_thumb_rect, 0, platform::lparam(&thumb));
    std::array<theme_painter::image, 2> images =
        theme_painter::build_slider(channel.width(), channel.height(), thumb.width(), thumb.height());
    control->channel_images[0] = std::move(images[0]);
    control->thumb_images[0] = std::move(images[1]);
}

namespace {

// The colours, frames and indicator icons the date and time fields share.
void apply_field_skin(date_time_field& control, theme_painter::date_time_skin& skin)
{
    control.back_color = skin.colors[0];
    control.back_color_disabled = skin.colors[1];
    control.text_color = skin.colors[2];
    control.text_color_disabled = skin.colors[3];
    control.text_color_inactive = skin.colors[4];
    // Brushes are remade right after the colours change so painting picks up the new colours.
    control.recreate_brushes();
    control.edit_rect = skin.edit_rect;
    control.image_normal = std::move(skin.frames[0]);
    control.image_focused = std::move(skin.frames[1]);
    control.image_disabled = std::move(skin.frames[2]);
    control.indicator_icons = skin.indicator_icons;
}

bool skinnable(const platform::rect& r)
{
    // Bounds are 1 to 2048 pixels on each side, inclusive, the same as the inline checks in the
    // button group and edit box builders.
    return r.width() >= 1 && r.width() <= 2048 && r.height() >= 1 && r.height() <= 2048;
}

} // namespace

void gui_dark_black_theme_dial_res::build_skin(gui_date_control* control)
{
    if (!control)
        return;
    const platform::rect r = control->client_rect();
    if (!skinnable(r))
        return;
    theme_painter::date_time_skin skin =
        theme_painter::build_date_time_field(false, r.width(), r.height(), control->border_style != 0,
                                             control->show_indicator != 0, int(control->buttons.size()));
    apply_field_skin(*control, skin);
    for (std::size_t i = 0; i < skin.buttons.size() && i < control->buttons.size(); ++i) {
        control->buttons[i]->rect = skin.buttons[i].rect;
        control->buttons[i]->backgrounds = skin.buttons[i].backgrounds;
        control->buttons[i]->icons = skin.buttons[i].icons;
    }
}

void gui_dark_black_theme_dial_res::build_skin(gui_time_control* control)
{
    if (!control)
        return;
    const platform::rect r = control->client_rect();
    if (!skinnable(r))
        return;
    theme_painter::date_time_skin skin = theme_painter::build_date_time_field(
        true, r.width(), r.height(), control->border_style != 0, control->show_indicator != 0, 0);
    apply_field_skin(*control, skin);
}

void gui_dark_black_theme_dial_res::build_toolbar_group_skin(gui_button_group* control)
{
    // Only parts with the toolbar-group flag skin a toolbar group. Its item images ignore the
    // border.
    if (!control || !m_style.eleventh)
        return;
    const platform::rect r = control->client_rect();
    if (!skinnable(r))
        return;
    const bool border = control->border_style != 0;
    const int extra = border ? 2 * theme_painter::border_width : 0;
    control->group_images = theme_painter::build_field_frame(0, border, r.width() + extra, r.height() + extra);
    for (auto& item : control->items)
        item->state_images = theme_painter::build_toolbar_group_item(item->rect.width(), item->rect.height());
}

void gui_dark_black_theme_dial_res::build_skin(gui_combo_box* control)
{
    if (!control || m_style.combo < 0)
        return;
    const platform::rect r = control->client_rect();
    theme_painter::combo_skin skin =
        theme_painter::build_combo(m_style.combo, r.width(), r.height(), control->get_border() != 0,
                                   logic_scale_around(control->handle()), int(control->items.size()));
    // Skin colours 0 and 1 are the edit backgrounds, and 2 and 3 are the edit texts, each enabled
    // then disabled.
    control->background_colors = {skin.colors[0], skin.colors[1]};
    control->text_colors = {skin.colors[2], skin.colors[3]};
    control->edit_rect = skin.edit_rect;
    for (std::size_t i = 0; i < 3; ++i)
        control->body[i] = std::move(skin.body[i]);
    // Only each item's rect and state images are replaced, and only for items present on both
    // sides. Overlays set through set_images are kept.
    for (std::size_t i = 0; i < skin.items.size() && i < control->items.size(); ++i) {
        control->items[i]->rect = skin.items[i].rect;
        control->items[i]->images = skin.items[i].images;
    }
}

platform::colorref gui_dark_black_theme_dial_res::get_color(int index) const
{
    // Out-of-range indexes read as 0, and set_color ignores them.
    return index >= 0 && index < 30 ? m_style.colors[std::size_t(index)] : 0;
}

void gui_dark_black_theme_dial_res::set_color(int index, platform::colorref value)
{
    if (index >= 0 && index < 30)
        m_style.colors[std::size_t(index)] = value;
}

void gui_dark_black_theme_dial_res::build_dialog_background(gui_dialog* dialog, int width, int height)
{
    if (!dialog)
        return;
    theme_painter::image strip =
        theme_painter::build_background_strip(m_style.background, m_style.background_value, width, height);
    // When no strip can be built, the dialog keeps its current background.
    if (strip)
        dialog->set_background_bitmap(std::move(strip), 1, false);
}

gui_dark_black_theme_general_dial_res::gui_dark_black_theme_general_dial_res(int resource_id)
    : gui_dark_black_theme_dial_res(dark_parts::general(resource_id)), m_resource_id(resource_id)
{
}

std::unique_ptr<platform::bitmap> gui_dark_black_theme_general_dial_res::build_strip(void*, int width, int height)
{
    // Strips are built for the part's resource id at the requested size.
    return theme_painter::build_general_strip(m_resource_id, width, height);
}

dark_part_style dark_parts::database()
{
    return make(1, 1, 1, 1, false, false, false, background_kind::flat_dark_base, 46,
                table({0xFFFFFF, 0xA0A0A0, 0xFFA54A, 0x804000, 0x0000FF, 0xFFFFFF, 0xB7B0B0, 0x646464}));
}

dark_part_style dark_parts::database_icon_list()
{
    // The icon list shares the database colours but uses variant 4 and a flat background value of
    // 29.
    return make(4, 4, 4, 4, false, false, false, background_kind::flat, 29, database().colors);
}

dark_part_style dark_parts::preference_panel()
{
    return make(2, 2, 2, 2, false, true, true, background_kind::flat, 60,
                table({0xDCDCDC, 0xA0A0A0, 0xFFA54A, 0x804000, 0x0000FF, 0xFFFFFF, 0x3C3C3C, 0x646464}));
}

dark_part_style dark_parts::general(int resource_id)
{
    // General parts override entries 11 and 13 and turn the slider on. Resource 101 gets
    // background value 200 and any other id gets 60.
    colour_table t = table({0xDCDCDC, 0xA0A0A0, 0xFFA54A, 0x804000, 0x0000FF, 0xFFFFFF, 0x3C3C3C, 0xC8C8C8});
    t[11] = 0xFF0000;
    t[13] = 0x0000FF;
    return make(0, 0, 0, 0, false, true, false, background_kind::flat, resource_id == 101 ? 200 : 60, t);
}

dark_part_style dark_parts::status_bar()
{
    // The status bar uses the status-bar background kind and group variant 2.
    return make(1, 1, 2, 1, false, false, false, background_kind::status_bar, 0, bar_table(0xD7D7D7));
}

dark_part_style dark_parts::viewer()
{
    // Viewer parts turn the toolbar group flag on.
    return make(1, 10, 10, 1, true, true, false, background_kind::flat_dark_base, 46, viewer_table(0xD7D7D7));
}

dark_part_style dark_parts::viewer_toolbar()
{
    return make(1, 12, 10, 1, true, true, false, background_kind::flat_dark_base, 46, viewer_table(0x45A1DA));
}

dark_part_style dark_parts::viewer_menu_bar()
{
    colour_table t = viewer_table(0xD7D7D7);
    t[8] = 0xDCDCDC;
    t[9] = 0xFFFFFF;
    t[10] = 0x404040;
    return make(1, 1, 10, 1, true, false, false, background_kind::flat_dark_base, 29, t);
}

dark_part_style dark_parts::viewer_info_box()
{
    return make(1, 30, 10, 1, true, false, false, background_kind::gradient, 30, bar_table(0xD7D7D7));
}

dark_part_style dark_parts::viewer_info_box_page()
{
    // Along with preference_panel, this is one of the two styles that skin colour buttons.
    return make(1, 1, 10, 10, true, true, true, background_kind::gradient, 30, bar_table(0xE6E6E6));
}

dark_part_style dark_parts::source_toolbar()
{
    return make(1, 150, 10, 1, true, false, false, background_kind::gradient, 1, bar_table(0xD7D7D7));
}

dark_part_style dark_parts::source_toolbar_selection()
{
    return make(1, 1, 10, 1, true, false, false, background_kind::gradient, 2, bar_table(0xD7D7D7));
}

dark_part_style dark_parts::source_bar()
{
    // Button variant -1 leaves buttons on the source bar unskinned.
    return make(1, -1, 20, 1, true, false, false, background_kind::gradient, 3, bar_table(0x000000));
}

dark_part_style dark_parts::view_type_2D_toolbar()
{
    return make(1, 1, 20, 1, true, true, false, background_kind::gradient, 3, bar_table(0x000000));
}

} // namespace vemi
