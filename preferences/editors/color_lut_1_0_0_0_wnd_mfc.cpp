/*
 * Adds the LUT bar and the colour button to the colour LUT editor once its dialog exists.
 * on_dialog_ready makes the bar inside the table group and routes its callbacks back to this
 * editor. on_initialised gives the bar the item and selects its first point. on_dialog_closing
 * drops the bar. A colour button click opens the standard colour chooser and sends the new colour
 * to the button and to the bar's selected point.
 */
#include "preferences/editors/color_lut_1_0_0_0_wnd_mfc.h"

#include "db/preferences/color_lut_base.h"
#include "gui/gui_color_button.h"
#include "platform/common_dialogs.h"

namespace vemi {

color_lut_1_0_0_0_wnd_mfc::~color_lut_1_0_0_0_wnd_mfc() = default;

dial_color_lut_bar_1_0_0_0* color_lut_1_0_0_0_wnd_mfc::bar() const
{
    // Also null when the bar object exists but its window is gone.
    return m_bar && m_bar->is_window() ? m_bar.get() : nullptr;
}

void color_lut_1_0_0_0_wnd_mfc::on_dialog_ready(editor_dialog& d)
{
    platform::window* group = d.control(table_group);
    if (!group)
        return;
    m_bar = std::make_unique<dial_color_lut_bar_1_0_0_0>();
    // If the bar window can't be made, the editor runs without it; bar() then returns null and
    // each bar step is skipped.
    if (!m_bar->create_in(d, *group)) {
        m_bar.reset();
        return;
    }
    // The callbacks capture this, and the bar is owned by this editor, so the bar cannot outlive
    // the editor.
    m_bar->on_current_point = [this](int position, platform::colorref colour) {
        show_current_point(position, colour);
    };
    m_bar->on_item_changed = [this] { notify_item_changed(); };
}

void color_lut_1_0_0_0_wnd_mfc::on_initialised()
{
    dial_color_lut_bar_1_0_0_0* b = bar();
    if (!b)
        return;
    b->item = item;
    b->repaint();
    // With points, point 0 becomes the selection; for example, position 0 in pure red shows "0"
    // and a red button. With no points, the bar's own selection is shown unchanged.
    if (item && item->get_point_count() > 0) {
        std::int32_t position = 0;
        std::uint8_t r = 0, g = 0, bl = 0;
        item->get_point(0, position, r, g, bl);
        b->selected_position = position;
        b->selected_colour = platform::rgb(r, g, bl);
    }
    show_current_point(b->selected_position, b->selected_colour);
}

// Drops the bar while the dialog closes, so the bar and its callbacks do not outlive the dialog.
void color_lut_1_0_0_0_wnd_mfc::on_dialog_closing() { m_bar.reset(); }

void color_lut_1_0_0_0_wnd_mfc::show_current_point(int position, platform::colorref colour)
{
    set_control_text(position_label, std::to_wstring(position));
    // The button step is skipped when no dialog is open or the button is missing.
    if (gui_color_button* b = dialog() ? dialog()->colour(colour_button) : nullptr)
        b->set_color(colour);
}

void color_lut_1_0_0_0_wnd_mfc::choose_colour()
{
    editor_dialog* d = dialog();
    gui_color_button* button = d ? d->colour(colour_button) : nullptr;
    if (!button)
        return;
    platform::common_dialogs::request r;
    r.what = platform::common_dialogs::kind::colour;
    r.owner = d->handle();
    r.initial_colour = button->color;
    const std::optional<platform::colorref> chosen = platform::common_dialogs::choose_colour(r);
    // Cancelling the chooser, or picking the colour the button already has, changes nothing and
    // sends no notification.
    if (!chosen || *chosen == button->color)
        return;
    button->set_color(*chosen);
    // The button takes the colour even without a bar, and notify_item_changed follows in both
    // cases.
    if (dial_color_lut_bar_1_0_0_0* b = bar())
        b->set_selected_color(*chosen);
    notify_item_changed();
}

void color_lut_1_0_0_0_wnd_mfc::on_control(int code, int notification)
{
    // The colour button is handled before the base, which only reacts to OK.
    if (code == colour_button && notification == platform::bn::clicked) {
        choose_colour();
        return;
    }
    color_lut_1_0_0_0_wnd::on_control(code, notification);
}

} // namespace vemi
