/*
 * The stack keeps its pages in order, each a toggle button with an optional page window. add_page
 * makes buttons with rising ids, and layout stacks them top-down and records the content height.
 * The private dialog routes commands, scroll and wheel messages to on_toggle, on_vscroll and
 * on_wheel. Scrolling moves children: scroll_by clamps the position to the scrollable range and
 * move_content shifts every button and page dialog by the difference.
 */
#include "viewer/page/oinfo_box_stack_wnd.h"

#include "core/application.h"
#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_theme.h"
#include "platform/control_messages.h"
#include "platform/message.h"
#include "platform/window.h"
#include "viewer/page/oinfo_box_stack_page.h"

#include <algorithm>

namespace vemi {

namespace {

// Pixels per line. Wheel notches and the 998/999 codes multiply this.
constexpr int line_step = 8;

// The stack's dialog: toggles from its buttons, scrolling from the scroll
// messages and the wheel; Enter and Escape close nothing.
class dial_info_box_stack final : public gui_dialog
{
public:
    dial_info_box_stack() : gui_dialog(oinfo_box_stack_wnd::template_id) {}

    platform::lresult on_message(platform::message& msg) override
    {
        // The logic window may not be a stack, so each branch checks for null.
        auto* stack = dynamic_cast<oinfo_box_stack_wnd*>(get_logic_window());
        switch (msg.number) {
        case platform::wm::command: {
            const int id = platform::command_id(msg);
            if (id == platform::id_ok || id == platform::id_cancel)
                return 0;
            // Commands that are not a toggle button's fall through to gui_dialog.
            if (stack && stack->on_toggle(id))
                return 0;
            break;
        }
        case platform::wm::vscroll:
            // The high word is cast to int16_t so the thumb position keeps its sign.
            if (stack)
                stack->on_vscroll(platform::loword(msg.w), std::int16_t(platform::hiword(msg.w)));
            return 0;
        case platform::wm::mouse_wheel:
            if (stack)
                stack->on_wheel(platform::get_wheel_delta_wparam(msg.w));
            // After scrolling, the wheel message still reaches the base dialog.
            break;
        default:
            break;
        }
        return gui_dialog::on_message(msg);
    }
};

} // namespace

oinfo_box_stack_wnd::oinfo_box_stack_wnd(std::shared_ptr<application> app) : wnd(std::move(app)) {}

oinfo_box_stack_wnd::~oinfo_box_stack_wnd() = default;

int oinfo_box_stack_wnd::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    // dial_info_box_stack is the dialog, so its messages reach this stack.
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<dial_info_box_stack>(), flag,
                     show != 0, nullptr, template_id);
}

void oinfo_box_stack_wnd::on_init()
{
    if (auto* dialog = dynamic_cast<gui_dialog*>(get_dialog())) {
        dialog->set_background_color(platform::rgb(130, 130, 137), false);
        gui_theme* theme = m_application ? m_application->get_current_theme() : nullptr;
        // The theme is applied only when the current theme has a viewer info-box part.
        if (theme && theme->viewer && theme->viewer->info_box)
            dialog->set_theme(theme->viewer->info_box);
    }
    wnd_rect client;
    get_client_rect(client);
    // The content starts as tall as the client area and unscrolled; m_page stays 0, so nothing
    // scrolls until set_content_height.
    m_content_height = int(client.height);
    m_position = 0;
}

void oinfo_box_stack_wnd::on_destroy()
{
    // Each page's destructor destroys its window, and its button's destructor destroys the
    // control.
    m_pages.clear();
}

void oinfo_box_stack_wnd::on_size(int, double, double)
{
    layout();
}

int oinfo_box_stack_wnd::add_page(const std::wstring& id, const std::wstring& title,
                                  const std::shared_ptr<wnd>& window)
{
    // Without a dialog there is no parent for the toggle button.
    if (id.empty() || !get_dialog())
        return 0;
    for (const auto& p : m_pages)
        if (p->id == id)
            return 0;
    // The new id is one above the largest in use: the first page gets 1235, and with 1235 and 1236
    // taken the next gets 1237.
    int largest = first_button_id - 1;
    for (const auto& p : m_pages)
        largest = std::max(largest, p->toggle_button->get_button().control_id());
    auto button = std::make_unique<oinfo_box_stack_toggle_button>(*get_dialog(), largest + 1, title, get_scale());
    m_pages.push_back(std::make_unique<oinfo_box_stack_page>(title, id, window, std::move(button)));
    return 1;
}

void oinfo_box_stack_wnd::layout()
{
    wnd_rect client;
    get_client_rect(client);
    const double width = client.width;
    // Everything is placed afresh from the top.
    m_position = 0;
    double y = 0;
    for (const auto& p : m_pages) {
        p->toggle_button->set_position(0, y, width);
        y += p->toggle_button->get_height();
        // Folded pages hide their window and take no height. An unfolded page keeps its own client
        // height, and only its width and top change.
        if (p->expanded) {
            p->toggle_button->set_expanded(1);
            if (p->window) {
                p->window->show(true, false);
                wnd_rect own;
                p->window->get_client_rect(own);
                p->window->set_position(0, y, width, own.height);
                y += own.height;
            }
        } else {
            if (p->window)
                p->window->show(false, false);
            p->toggle_button->set_expanded(0);
        }
    }
    set_content_height(y);
    if (const auto parent = get_parent())
        parent->invalidate();
}

bool oinfo_box_stack_wnd::on_toggle(int control_id)
{
    for (const auto& p : m_pages) {
        if (p->toggle_button->get_button().control_id() == control_id) {
            // Flips the fold state, then lays everything out again so later pages move.
            p->expanded = p->expanded ? 0 : 1;
            layout();
            return true;
        }
    }
    return false;
}

void oinfo_box_stack_wnd::set_content_height(double height)
{
    m_content_height = int(height);
    // Shifting by P moves the children back down to the unscrolled place before P resets to 0.
    move_content(m_position);
    m_position = 0;
    wnd_rect client;
    get_client_rect(client);
    // For example, a client 300 high with content 500 gives V = 300; content of 250 gives V = 0
    // and no scrolling.
    m_page = int(client.height) < m_content_height ? int(client.height) : 0;
}

void oinfo_box_stack_wnd::on_vscroll(int code, int position)
{
    namespace sb = platform::sb;
    switch (code) {
    case sb::line_up:
        scroll_by(-line_step);
        break;
    case sb::line_down:
        scroll_by(line_step);
        break;
    case sb::page_up:
        scroll_by(-m_page);
        break;
    case sb::page_down:
        scroll_by(m_page);
        break;
    case sb::thumb_track:
        // The thumb gives an absolute position, turned into a delta from P.
        scroll_by(position - m_position);
        break;
    case scroll_up_by:
        scroll_by(-line_step * position);
        break;
    case scroll_down_by:
        scroll_by(line_step * position);
        break;
    default:
        break;
    }
}

void oinfo_box_stack_wnd::on_wheel(int delta)
{
    // Integer division truncates, so a delta below 120 scrolls nothing. A delta of 240 gives -2,
    // which scrolls 16 pixels up.
    scroll_by(delta / -platform::wheel_delta * line_step);
}

void oinfo_box_stack_wnd::scroll_by(int delta)
{
    // Content that fits does not scroll.
    const int last = m_page > 0 ? m_content_height - m_page : 0;
    // With content 500 and V 300, the last position is 200: P 190 plus 16 clamps to 200, and an
    // unchanged target does nothing.
    const int target = std::clamp(m_position + delta, 0, std::max(0, last));
    if (target == m_position)
        return;
    // Scrolling down by 16 moves the children up by 16 pixels.
    move_content(m_position - target);
    m_position = target;
}

void oinfo_box_stack_wnd::move_content(int dy)
{
    if (dy == 0 || !get_dialog())
        return;
    // window_rect is in screen coordinates. Subtracting the dialog's client origin gives the
    // client coordinates move_to expects.
    const platform::point origin = get_dialog()->client_to_screen({0, 0});
    const auto shift = [&](platform::window* child) {
        if (!child || !child->is_window())
            return;
        const platform::rect r = child->window_rect();
        child->move_to(r.left - origin.x, r.top - origin.y + dy);
    };
    for (const auto& p : m_pages) {
        shift(&p->toggle_button->get_button());
        if (p->window)
            shift(p->window->get_dialog());
    }
}

} // namespace vemi
