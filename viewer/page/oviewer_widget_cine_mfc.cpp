/*
 * Puts the cine logic on a dialog of five owner-drawn buttons. The dialog subclasses its controls
 * in do_data_exchange, passes clicks to the logic window's commands, and places the buttons by
 * cine_widget_geometry, which also gives the preferred width. The window implements the host's
 * group methods over these buttons: enabling them, swapping the play and pause image (tracked in
 * play_state), and pushing one mode button. on_init applies the theme, sets the tooltips and
 * copies the factory's images onto the buttons after loading them.
 */
#include "viewer/page/oviewer_widget_cine_mfc.h"

#include "core/text/localisation_table.h"
#include "graphics/toolbar_widget_dialog.h"
#include "gui/gui_button.h"
#include "platform/menu.h"
#include "viewer/page/oviewer_page_type.h"

namespace vemi {

namespace {

using factory_type = oviewer_page_type_toolbar_widget_cine;
using logic_type = oviewer_page_type_toolbar_widget_cine_wnd;

// An index into m_buttons, button_entries and the geometry's boxes, so all three must keep this
// order.
enum button_index
{
    play_button,
    forward_button,
    backward_button,
    swing_button,
    speed_button
};

struct button_entry
{
    int control;
    const char* tooltip_key;
};
// The position of each entry is its button_index, so control 2050 pairs with m_buttons[0]; the
// control ids are not in index order.
constexpr button_entry button_entries[] = {
    {2050, "PG_VIEWER_TOOLBAR_WIDGET_CINE_BUT_PLAY"},  {2054, "PG_VIEWER_TOOLBAR_WIDGET_CINE_BUT_FW"},
    {2052, "PG_VIEWER_TOOLBAR_WIDGET_CINE_BUT_BW"},    {2053, "PG_VIEWER_TOOLBAR_WIDGET_CINE_BUT_SWING"},
    {2051, "PG_VIEWER_TOOLBAR_WIDGET_CINE_BUT_SPEED"},
};

} // namespace

// The cine dialog: five owner-drawn buttons and the play-state flag.
class odial_viewer_toobar_cine final : public toolbar_widget_dialog
{
public:
    odial_viewer_toobar_cine() : toolbar_widget_dialog(oviewer_page_type_toolbar_widget_cine_wnd_mfc::template_id) {}

    gui_button& button(int index) { return m_buttons[index]; }

    void layout() override
    {
        // Before the controls are subclassed there is nothing to place, so layout does nothing.
        if (!m_buttons[play_button].is_window())
            return;
        const auto g = cine_widget_geometry::at(scale(), client_rect().height());
        for (std::size_t i = 0; i < g.buttons.size(); ++i)
            place(m_buttons[i], g.buttons[i].x, g.buttons[i].y, g.buttons[i].width, g.buttons[i].height);
    }

    // 1 while the play button shows the pause image.
    int play_state = 0;

protected:
    void do_data_exchange() override
    {
        // Only controls found in the template are subclassed; a missing one leaves its button
        // without a window, and the is_window checks elsewhere skip it.
        for (std::size_t i = 0; i < std::size(button_entries); ++i)
            if (const platform::window_handle h = item(button_entries[i].control))
                m_buttons[i].subclass(h);
    }

    void on_click(int id) override
    {
        // Clicks are dropped when the dialog's logic window is not a cine window.
        auto* w = dynamic_cast<logic_type*>(get_logic_window());
        if (!w)
            return;
        // The mode numbers follow set_group_state's order: 2054 gives 0 (forward), 2052 gives 1
        // (backward) and 2053 gives 2 (swing).
        switch (id) {
        case 2050:
            w->on_play();
            break;
        case 2054:
            w->on_mode(0);
            break;
        case 2052:
            w->on_mode(1);
            break;
        case 2053:
            w->on_mode(2);
            break;
        case 2051:
            w->on_speed();
            break;
        default:
            break;
        }
    }

private:
    gui_button m_buttons[5];
};

cine_widget_geometry cine_widget_geometry::at(double s, int height)
{
    cine_widget_geometry g;
    // Example at scale 1.5 and height 60: m = 10, b = 48, so play sits at (10, 6); the small
    // buttons are 39 x 30 at y = 15; the step of 40.5 with each sum truncated gives x = 61, 101,
    // 141, 181; preferred width = 181 + 39 + 7.5 = 227.5.
    const int m = int(7 * s);
    const int b = int(32 * s);
    g.buttons[play_button] = {m, (height - b) / 2, b, b};
    const int w = int(26 * s);
    const int h = int(20 * s);
    const int y = (height - h) / 2;
    const double step = w + s;
    int x = int(2 * s + b + m);
    for (int i = forward_button; i <= speed_button; ++i) {
        g.buttons[i] = {x, y, w, h};
        x = int(x + step);
    }
    g.preferred_width = g.buttons[speed_button].x + g.buttons[speed_button].width + 5 * s;
    return g;
}

oviewer_page_type_toolbar_widget_cine_wnd_mfc::~oviewer_page_type_toolbar_widget_cine_wnd_mfc()
{
    // The listener is removed here already, so the base destructor's own call finds m_listening
    // false.
    on_destroy();
}

int oviewer_page_type_toolbar_widget_cine_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int flag,
                                                                   int show)
{
    // The dialog is handed over as a unique_ptr; the cast yields null when the parent is not a
    // base_wnd.
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<odial_viewer_toobar_cine>(), flag,
                     show != 0, nullptr, template_id);
}

void oviewer_page_type_toolbar_widget_cine_wnd_mfc::on_init()
{
    // The base registers the listener first, even if the dialog cast below fails.
    logic_type::on_init();
    auto* d = dynamic_cast<odial_viewer_toobar_cine*>(get_dialog());
    if (!d)
        return;
    apply_toolbar_theme(*d);
    for (const auto& e : button_entries)
        d->set_tooltip(e.control, m_localisation ? (*m_localisation)[e.tooltip_key] : std::wstring());
    const auto factory = std::dynamic_pointer_cast<factory_type>(get_widget());
    if (!factory)
        return;
    // Loads at this window's scale; a later window reuses these images.
    factory->load_images(get_scale());
    const auto& images = factory->images;
    // Slot 0 holds the normal image and slot 2 the disabled one; set_group_state later switches
    // slot 0 of the play button between play and pause.
    d->button(play_button).icons[0] = images[factory_type::play];
    d->button(play_button).icons[2] = images[factory_type::play_disabled];
    const std::pair<int, int> pairs[] = {{factory_type::forward, factory_type::forward_disabled},
                                         {factory_type::backward, factory_type::backward_disabled},
                                         {factory_type::swing, factory_type::swing_disabled},
                                         {factory_type::speed, factory_type::speed_disabled}};
    // pairs[i] belongs to forward_button + i, which relies on forward, backward, swing and speed
    // being consecutive in button_index.
    for (int i = 0; i < 4; ++i) {
        d->button(forward_button + i).icons[0] = images[pairs[i].first];
        d->button(forward_button + i).icons[2] = images[pairs[i].second];
    }
    // Layout runs after the images are set.
    d->layout();
}

void oviewer_page_type_toolbar_widget_cine_wnd_mfc::on_destroy()
{
    logic_type::on_destroy();
}

double oviewer_page_type_toolbar_widget_cine_wnd_mfc::get_preferred_width()
{
    auto* d = dynamic_cast<odial_viewer_toobar_cine*>(get_dialog());
    if (d)
        d->layout();
    // Without a dialog the height is 0, which only moves y; x and width, and so the preferred
    // width, do not depend on the height.
    return cine_widget_geometry::at(get_scale(), d ? d->client_rect().height() : 0).preferred_width;
}

void oviewer_page_type_toolbar_widget_cine_wnd_mfc::enable_group(int group, std::int32_t enabled)
{
    auto* d = dynamic_cast<odial_viewer_toobar_cine*>(get_dialog());
    if (!d)
        return;
    const bool on = enabled != 0;
    auto set = [on](gui_button& b) {
        // A button is touched only when its enabled state would change.
        if (b.is_window() && b.is_enabled() != on)
            b.enable(on);
    };
    if (group == group_play) {
        set(d->button(play_button));
    } else if (group == group_mode) {
        // The forward button stands for the whole mode group: if it already has the requested
        // state, the other two are left as they are.
        if (d->button(forward_button).is_enabled() != on)
            for (int i = forward_button; i <= swing_button; ++i)
                set(d->button(i));
    } else if (group == group_speed) {
        set(d->button(speed_button));
    }
}

void oviewer_page_type_toolbar_widget_cine_wnd_mfc::set_group_state(int group, int value)
{
    auto* d = dynamic_cast<odial_viewer_toobar_cine*>(get_dialog());
    if (!d)
        return;
    if (group == group_play) {
        // Asking for the current state does nothing, so the image is not set again and the button
        // is not repainted.
        if (value == d->play_state)
            return;
        if (const auto factory = std::dynamic_pointer_cast<factory_type>(get_widget()))
            d->button(play_button).icons[0] = factory->images[value == 1 ? factory_type::pause : factory_type::play];
        d->play_state = value;
        if (d->button(play_button).is_window())
            d->button(play_button).invalidate(false);
    } else if (group == group_mode) {
        // Only the button of mode `value` is pushed; a value outside 0..2, such as the -1 that
        // update_state sends without a container, releases all three.
        for (int mode = 0; mode < 3; ++mode) {
            gui_button& b = d->button(forward_button + mode);
            const int pushed = mode == value ? 1 : 0;
            if (b.get_pushed() != pushed)
                b.set_pushed(pushed);
        }
    }
}

int oviewer_page_type_toolbar_widget_cine_wnd_mfc::get_group_state(int group)
{
    auto* d = dynamic_cast<odial_viewer_toobar_cine*>(get_dialog());
    if (!d)
        return -1;
    // Gives the first pushed mode, or -1 when no button is pushed, the group is unknown or there
    // is no dialog.
    if (group == group_play)
        return d->play_state;
    if (group == group_mode)
        for (int mode = 0; mode < 3; ++mode)
            if (d->button(forward_button + mode).get_pushed())
                return mode;
    return -1;
}

void oviewer_page_type_toolbar_widget_cine_wnd_mfc::show_speed_menu(menu& m)
{
    auto* d = dynamic_cast<odial_viewer_toobar_cine*>(get_dialog());
    // Without a window the speed button has no rectangle to place the menu at, so nothing opens.
    if (!d || !d->button(speed_button).is_window())
        return;
    const platform::rect r = d->button(speed_button).window_rect();
    track_toolbar_widget_menu(m, d, 0, r.left, r.top);
}

} // namespace vemi
