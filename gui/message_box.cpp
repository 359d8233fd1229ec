/*
 * Builds two themed message boxes on one dialog template and runs them modally. message_box sizes
 * its label, buttons and window from the measured text and the logic window's display scale, and
 * answers 1 to 3 through finish. message_box_wnd holds the texts and builds a message_box inside
 * do_modal, run through run_modal_in. disapproval_message_box uses fixed pixel sizes and two
 * buttons kept disabled until its timer fires. In both, do_data_exchange binds the controls before
 * on_init_dialog themes and lays them out; Enter answers the focused button and Cancel is
 * swallowed.
 */
#include "gui/message_box.h"

#include "core/application.h"
#include "gui/bitmap.h"
#include "gui/bitmap_makers.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_dialog.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/screens.h"

#include <algorithm>

namespace vemi {

namespace {

using platform::window_handle;

// The general dialog part 100 of the application's current theme.
gui_theme_dialog* general_part(const std::shared_ptr<application>& app)
{
    // Without an application or a current theme the answer is null, which is then passed to
    // set_theme as the dialog's part.
    gui_theme* theme = app ? app->get_current_theme() : nullptr;
    return theme ? theme->general_100 : nullptr;
}

void subclass_item(gui_dialog& d, platform::window& control, int id)
{
    // A template without the control leaves the member control unbound.
    if (window_handle h = d.item(id))
        control.subclass(h);
}

// The themed look of the box: border flags, the dialog's part given to the
// label and the buttons, skins rebuilt.
void apply_theme(gui_dialog& d, gui_static& label, gui_button (&buttons)[3], gui_theme_dialog* part)
{
    // Borders and skins are set before the dialog's theme exists, and again after each button
    // receives that theme.
    for (gui_button& b : buttons) {
        b.set_border(1);
        b.rebuild_skin();
    }
    d.set_theme(part);
    if (label.is_window()) {
        label.set_theme(d.get_theme());
        label.set_highlight(label.get_highlight());
    }
    for (gui_button& b : buttons) {
        b.set_theme(d.get_theme());
        b.rebuild_skin();
    }
}

// The text's size in the dialog's font; line breaks make lines, nothing wraps.
platform::size measure(gui_dialog& d, const std::wstring& text)
{
    // Without a dc the size is zero, so the label gets only the extra margin added by the caller.
    std::unique_ptr<platform::dc> dc = d.get_dc();
    if (!dc)
        return {};
    dc->select_font(d.dialog_font());
    platform::rect r{0, 0, 0, 0};
    // dt_calcrect grows the zero rectangle to the text's extent without drawing; dt_noprefix keeps
    // '&' as a plain character.
    dc->draw_text(text, r, platform::dt_calcrect | platform::dt_noprefix);
    return {r.width(), r.height()};
}

// Centres the window over `parent` (over the first monitor without one).
void centre(gui_dialog& d, window_handle parent)
{
    platform::rect area;
    // With no parent and no monitor the area stays default-constructed, and the box is placed
    // relative to it.
    if (platform::window* p = platform::window_from_handle(parent))
        area = p->window_rect();
    else if (std::vector<platform::screens::monitor> m = platform::screens::monitors(); !m.empty())
        area = m.front().work;
    const platform::rect r = d.window_rect();
    // Example: a 1000x600 area at (0,0) and a 300x150 box give the top-left corner (350, 225).
    d.move_to(area.left + (area.width() - r.width()) / 2, area.top + (area.height() - r.height()) / 2);
}

// The focused one of the first `count` buttons (1-based), 0 for none.
int focused_button(gui_button (&buttons)[3], int count)
{
    // Only the first `count` buttons are checked, so a hidden third button never answers.
    const window_handle focus = platform::get_focus();
    for (int i = 0; i < count; ++i)
        if (buttons[i].is_window() && buttons[i].handle() == focus)
            return i + 1;
    return 0;
}

} // namespace

// ---- message_box --------------------------------------------------------------

message_box::message_box(std::shared_ptr<application> app, std::wstring text, std::wstring button1,
                         std::wstring button2, std::wstring button3, int default_button, window_handle parent)
    : gui_dialog(message_box_template),
      m_application(std::move(app)),
      m_text(std::move(text)),
      m_button_texts{std::move(button1), std::move(button2), std::move(button3)},
      m_default_button(default_button),
      m_parent(parent)
{
    // Only the second and third texts are tested: an empty second text gives one button whatever
    // the third holds.
    m_button_count = m_button_texts[1].empty() ? 1 : m_button_texts[2].empty() ? 2 : 3;
}

message_box::~message_box() = default;

void message_box::do_data_exchange()
{
    subclass_item(*this, m_label, message_box_label_id);
    subclass_item(*this, m_icon, message_box_icon_id);
    for (int i = 0; i < 3; ++i)
        subclass_item(*this, m_buttons[i], message_box_button1_id + i);
}

bool message_box::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    // Without a logic window the layout uses scale 1.0, the unscaled pixel sizes.
    const double s = get_logic_window() ? get_logic_window()->get_scale() : 1.0;
    if (m_application && m_application->load_application_icon())
        platform::send_message(handle(), platform::wm::set_icon, 1, m_application->load_application_icon());
    apply_theme(*this, m_label, m_buttons, general_part(m_application));

    const platform::size t = measure(*this, m_text);
    // A few pixels beyond the measure: the label wraps its text at its
    // width, and a line exactly as wide as the label may lose its last word
    // ("quitter ?" drops the "?") to a row below the label.
    const int tw = t.cx + int(6 * s), th = t.cy;
    // The label sits at (70s, 20s); at scale 1.5 that is (105, 30), leaving room for the icon on
    // its left.
    m_label.set_position(int(70 * s), int(20 * s), tw, th, platform::swp_no_zorder);
    m_label.set_text(m_text);

    // Each term is truncated to int before the max. Example at s = 1 with a text 200 wide: tw =
    // 206, width = 206 + 70 + 25 = 301, above the 150 minimum.
    int width = int(std::max(double(int(tw + int(70 * s) + 25 * s)), 150 * s));
    // Example at s = 1 with a text 16 high: 16 + 20 + 85 = 121, so the 150 minimum wins.
    const int height = int(std::max(th + int(20 * s) + 85 * s, 150 * s));
    // Every button is laid out with the first button's size.
    const platform::rect b1 = m_buttons[0].client_rect();
    const int bw = b1.width(), bh = b1.height();
    // Three buttons need two 25s gaps plus margins: with bw = 75 at s = 1 the width is at least
    // 325.
    if (m_button_count == 3)
        width = int(std::max(double(width), 3 * bw + 100 * s));
    else if (m_button_count == 2)
        width = int(std::max(double(width), 2 * bw + 75 * s));
    set_position(0, 0, width, height, platform::swp_no_zorder);

    const int client_height = client_rect().height();
    // The bottom row is placed 10s above the bottom of the client area, which excludes the frame
    // and caption.
    const int y = int(client_height - 10 * s - bh);
    if (m_button_count == 1) {
        m_buttons[0].move_to((width - bw) / 2, y);
    } else if (m_button_count == 2) {
        // The pair and its 25s gap are centred on the window width. Example: width 301, bw 75, s
        // 1: x1 = (301 - 25 - 150) / 2 = 63, second button at 163.
        const int x1 = int((width - 25 * s - 2 * bw) * 0.5);
        m_buttons[0].move_to(x1, y);
        m_buttons[1].move_to(int(x1 + bw + 25 * s), y);
    } else {
        // Three buttons with two 25s gaps, centred the same way; the third starts 2 * bw + 50s
        // after the first.
        const int x1 = int((width - 50 * s - 3 * bw) * 0.5);
        m_buttons[0].move_to(x1, y);
        m_buttons[1].move_to(int(x1 + bw + 25 * s), y);
        m_buttons[2].move_to(int(x1 + 2 * bw + 50 * s), y);
    }
    for (int i = 0; i < 3; ++i) {
        m_buttons[i].set_text(m_button_texts[i]);
        // All three texts are set, but only the first m_button_count buttons are shown.
        m_buttons[i].show(i < m_button_count ? platform::sw_show : platform::sw_hide);
    }
    // Skins are rebuilt once more now that sizes, positions and texts are final.
    for (gui_button& b : m_buttons) {
        b.set_border(1);
        b.rebuild_skin();
    }

    // The icon resource is chosen by exact equality with one of these scales: s = 1.5 matches
    // index 2 and loads resource 8201. Any other scale loads nothing and leaves the first image
    // empty.
    static constexpr double scales[] = {1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0};
    // Only the first of the four image slots is filled.
    auto* images = new std::shared_ptr<bitmap>[4];
    for (int i = 0; i < 9; ++i)
        if (s == scales[i])
            images[0] = load_bitmap_from_resource(8199 + i, "PNG");
    m_icon.set_images(images);

    // Centring comes after set_position because it uses the final window size.
    centre(*this, m_parent);
    // default_button is a 0-based index while the answers are 1-based; a value outside 0..2
    // focuses no button here.
    if (m_default_button >= 0 && m_default_button <= 2)
        m_buttons[m_default_button].set_focus();
    return false;
}

void message_box::finish(int answer)
{
    // With a logic window the answer ends its modal run; otherwise the dialog ends itself with it.
    if (wnd* logic = get_logic_window())
        logic->end_modal(answer);
    else
        end_dialog(answer);
}

platform::lresult message_box::on_message(platform::message& msg)
{
    if (msg.number == platform::wm::command) {
        const int id = platform::command_id(msg);
        // Enter answers the focused visible button, 1-based; with no button focused it does
        // nothing.
        if (id == platform::id_ok) {
            if (const int n = focused_button(m_buttons, m_button_count))
                finish(n);
            return 0;
        }
        // Cancel (Escape or the close box) is consumed, so the box cannot be dismissed without a
        // button.
        if (id == platform::id_cancel)
            return 0;
        // A click on button id 2017 answers 2017 - 2016 + 1 = 2. Other notification codes pass
        // through to gui_dialog.
        if (id >= message_box_button1_id && id < message_box_button1_id + 3 &&
            platform::command_code(msg) == platform::bn::clicked) {
            finish(id - message_box_button1_id + 1);
            return 0;
        }
    }
    return gui_dialog::on_message(msg);
}

// ---- message_box_wnd -----------------------------------------------------------

message_box_wnd::message_box_wnd(std::shared_ptr<application> app, std::wstring text_, std::wstring button1_,
                                 std::wstring button2_, std::wstring button3_, int default_button_)
    : wnd(std::move(app)),
      text(std::move(text_)),
      button1(std::move(button1_)),
      button2(std::move(button2_)),
      button3(std::move(button3_)),
      default_button(default_button_)
{
}

int message_box_wnd::do_modal(const std::shared_ptr<base_wnd>& parent)
{
    // The parent's dialog handle, empty when there is none, is used only for centring the box.
    mfc_dialog* parent_dialog = parent ? parent->get_dialog() : nullptr;
    message_box box(get_application(), text, button1, button2, button3, default_button,
                    parent_dialog ? parent_dialog->handle() : window_handle{});
    // The box lives on this stack frame, so it must not outlive the modal run.
    return run_modal_in(parent, box, resource_module(nullptr), message_box_template);
}

std::shared_ptr<message_box_wnd> make_message_box_wnd(std::shared_ptr<application> app, const std::wstring& text,
                                                      const std::wstring& button1, const std::wstring& button2,
                                                      const std::wstring& button3, int default_button)
{
    // The texts are copied into the logic window, which keeps them for do_modal.
    return std::make_shared<message_box_wnd>(std::move(app), text, button1, button2, button3, default_button);
}

// ---- disapproval_message_box -----------------------------------------------------

disapproval_message_box::disapproval_message_box(std::shared_ptr<application> app, std::wstring text,
                                                 std::wstring button1, std::wstring button2, window_handle parent)
    : gui_dialog(message_box_template),
      m_application(std::move(app)),
      m_text(std::move(text)),
      m_button1(std::move(button1)),
      m_button2(std::move(button2)),
      m_parent(parent)
{
}

disapproval_message_box::~disapproval_message_box() = default;

void disapproval_message_box::do_data_exchange()
{
    subclass_item(*this, m_label, message_box_label_id);
    subclass_item(*this, m_icon, message_box_icon_id);
    for (int i = 0; i < 3; ++i)
        subclass_item(*this, m_buttons[i], message_box_button1_id + i);
}

// Unlike message_box, this layout uses fixed pixel sizes with no display scale.
bool disapproval_message_box::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    apply_theme(*this, m_label, m_buttons, general_part(m_application));
    const platform::size t = measure(*this, m_text);
    m_label.set_position(70, 20, t.cx, t.cy, platform::swp_no_zorder);
    m_label.set_text(m_text);
    const platform::rect b1 = m_buttons[0].client_rect();
    const int bw = b1.width(), bh = b1.height();
    // Example: bw 75 and a text 100 wide give max(225, 195, 150) = 225.
    const int width = std::max(2 * bw + 75, std::max(t.cx + 95, 150));
    const int height = std::max(t.cy + 105, 150);
    set_position(0, 0, width, height, platform::swp_no_zorder);
    const int y = client_rect().height() - bh - 10;
    // With width 225 and bw 75: x1 = (225 - 150 - 25) / 2 = 25, second button at 125.
    const int x1 = (width - 2 * bw - 25) / 2;
    m_buttons[0].move_to(x1, y);
    m_buttons[1].move_to(x1 + bw + 25, y);
    m_buttons[0].set_text(m_button1);
    m_buttons[1].set_text(m_button2);
    m_buttons[2].show(platform::sw_hide);
    // Both buttons are shown but disabled until enable_timer fires.
    for (int i = 0; i < 2; ++i) {
        m_buttons[i].show(platform::sw_show);
        m_buttons[i].enable(false);
    }
    for (gui_button& b : m_buttons) {
        b.set_border(1);
        b.rebuild_skin();
    }
    auto* images = new std::shared_ptr<bitmap>[4];
    images[0] = create_bitmap_from_mask_resources(1227, 1228);
    m_icon.set_images(images);
    // Fires once after 3000 ms; on_message kills the timer in its handler.
    set_timer(enable_timer, 3000);
    centre(*this, m_parent);
    m_buttons[1].set_focus();
    return false;
}

platform::lresult disapproval_message_box::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    if (msg.number == wm::timer && msg.w == enable_timer) {
        // Killing the timer first keeps the enabling from repeating every three seconds.
        kill_timer(enable_timer);
        m_buttons[0].enable(true);
        m_buttons[1].enable(true);
        // Focus returns to the second button once it can take input.
        m_buttons[1].set_focus();
        return 0;
    }
    if (msg.number == wm::command) {
        const int id = platform::command_id(msg);
        if (id == platform::id_ok) {
            // Only the first two buttons are checked, since the third stays hidden.
            if (const int n = focused_button(m_buttons, 2))
                end_dialog(n);
            return 0;
        }
        if (id == platform::id_cancel)
            return 0;
        if (id >= message_box_button1_id && id < message_box_button1_id + 3 &&
            platform::command_code(msg) == platform::bn::clicked) {
            // This box has no logic window, so it ends the dialog directly.
            end_dialog(id - message_box_button1_id + 1);
            return 0;
        }
    }
    return gui_dialog::on_message(msg);
}

// ---- the application's services ------------------------------------------------------

int show_message_box(const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& parent,
                     const std::wstring& text, const std::wstring& button1, const std::wstring& button2,
                     const std::wstring& button3, int default_button)
{
    std::shared_ptr<message_box_wnd> box = make_message_box_wnd(app, text, button1, button2, button3, default_button);
    // The shared pointer keeps the logic window alive for the whole modal run.
    return box->do_modal(parent);
}

int show_disapproval_message_box(const std::shared_ptr<application>& app, mfc_dialog* parent, const std::wstring& text,
                                 const std::wstring& button1, const std::wstring& button2)
{
    disapproval_message_box box(app, text, button1, button2, parent ? parent->handle() : window_handle{});
    // The parent's handle serves both for centring and as the modal owner; the intptr_t result is
    // narrowed to int.
    return int(box.do_modal(parent ? parent->handle() : window_handle{}));
}

} // namespace vemi
