/*
 * Manages the menu bar dialog's owner-drawn buttons. show_menu grows a pool of child buttons on
 * demand, with ids counting up from 46000, hides the ones shown before, and hands the root menu's
 * first items to the first buttons. layout_buttons then sizes each visible button by its caption's
 * width plus a scaled margin and places them left to right. controller.visible holds raw pointers
 * into `buttons` and is emptied before or along with them.
 */
#include "viewer/page/monitor_menu_bar_dialog.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_dialog.h"
#include "platform/dc.h"
#include "platform/font.h"
#include "platform/message.h"
#include "viewer/page/monitor_menu_button.h"

namespace vemi {

namespace {

// The height of the system's menu bar at scale 1.0, in pixels.
constexpr double menu_bar_metric = 20.0;

double scale_of(const mfc_dialog* owner)
{
    // Without an owner dialog, the scale is 1.0.
    return owner ? owner->scale() : 1.0;
}

} // namespace

monitor_menu_bar_dialog::monitor_menu_bar_dialog(std::shared_ptr<application> app, mfc_dialog* owner)
    : gui_dialog(1107), m_application(std::move(app))
{
    controller.owner = owner;
}

monitor_menu_bar_dialog::~monitor_menu_bar_dialog()
{
    destroy_buttons();
}

// The raw pointers in `visible` are dropped first, so none outlives the button it points to.
void monitor_menu_bar_dialog::destroy_buttons()
{
    controller.visible.clear();
    buttons.clear();
}

void monitor_menu_bar_dialog::take_theme_colours()
{
    gui_theme* theme = m_application ? m_application->get_current_theme() : nullptr;
    // If any theme part is missing, the colours and the theme stay as they were.
    if (!theme || !theme->viewer || !theme->viewer->menu_bar)
        return;
    set_theme(theme->viewer->menu_bar);
    controller.normal_text = theme->viewer->menu_bar->get_color(8);
    controller.highlight_text = theme->viewer->menu_bar->get_color(9);
    controller.highlight = theme->viewer->menu_bar->get_color(10);
}

void monitor_menu_bar_dialog::show_menu(const std::shared_ptr<menu>& root)
{
    root_menu = root;
    const int n = root ? root->get_item_count() : 0;
    // For example, going from 3 buttons to a root with 5 items creates ids 46003 and 46004. If a
    // creation fails, the loop stops, and the loop further down shows only the buttons that exist.
    while (int(buttons.size()) < n) {
        const int id = first_command_id + int(buttons.size());
        auto button = std::make_unique<monitor_menu_button>(m_application, &controller);
        if (!button->create_control(L"Button", L"", platform::ws::child | platform::bs::owner_draw, {0, 0, 20, 20},
                                    handle(), id))
            break;
        if (const std::optional<platform::font> f = window_font())
            button->send_message(platform::wm::set_font, platform::wparam(&*f), 0);
        buttons.push_back(std::move(button));
    }
    // The previous buttons are hidden and their items released. Only the first n buttons get
    // items, and layout_buttons shows them again. A null root hides every button.
    for (monitor_menu_button* b : controller.visible) {
        b->show(platform::sw_hide);
        b->item.reset();
    }
    controller.visible.clear();
    for (int i = 0; i < n && i < int(buttons.size()); ++i) {
        buttons[std::size_t(i)]->item = root->get_item(i);
        controller.visible.push_back(buttons[std::size_t(i)].get());
    }
    layout_buttons();
}

void monitor_menu_bar_dialog::layout_buttons()
{
    // For example, at scale 1.5 the margin is 18 and the height is 30. A caption 40 pixels wide
    // then gives a button 58 pixels wide, and the next one starts at x = 58. An empty caption
    // makes the button only as wide as the margin.
    const double s = scale_of(controller.owner);
    const double margin = s * 12;
    int x = 0;
    for (monitor_menu_button* b : controller.visible) {
        const std::wstring caption = b->item ? b->item->get_text() : std::wstring();
        b->set_text(caption);
        int text_width = 0;
        if (std::unique_ptr<platform::dc> d = b->get_dc()) {
            if (const std::optional<platform::font> f = b->window_font())
                d->select_font(*f);
            text_width = caption.empty() ? 0 : d->text_extent(caption).cx;
        }
        const int width = int(text_width + margin);
        const int height = int(menu_bar_metric * s);
        b->set_position(x, 0, width, height, platform::swp_no_zorder);
        b->show(platform::sw_show_na);
        x += width;
    }
}

platform::lresult monitor_menu_bar_dialog::on_message(platform::message& msg)
{
    // The buttons are released when the dialog's window is destroyed, before the base handler
    // runs.
    if (msg.number == platform::wm::destroy)
        destroy_buttons();
    return gui_dialog::on_message(msg);
}

} // namespace vemi
