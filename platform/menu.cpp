/*
 * Builds popup menus as item lists and runs them modally. track opens the root as a popup window,
 * installs an application-wide filter for clicks outside, and spins a nested event loop until a
 * command is chosen or the menu is cancelled. Each open level is a popup_window held in the shared
 * tracking record's open list, root first, so a window's level is its index there and closing
 * deeper levels means popping the list. Owner-drawn items are measured and painted by synchronous
 * WM_MEASUREITEM and WM_DRAWITEM sends to the owner. g_tracking points at the record while a track
 * call runs.
 */
#include "platform/menu.h"

#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/font_qt.h"
#include "platform/host_widget.h"
#include "platform/input.h"
#include "platform/message_queue.h"
#include "platform/screens.h"
#include "platform/window.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>

namespace vemi::platform {

menu::menu() = default;
menu::~menu() = default;

void menu::append_string(int command_id, const std::wstring& text, unsigned flags)
{
    // The popup and separator bits are stripped, so flags never turn a string item into a sub-menu
    // or a separator; only append_popup and append_separator make those.
    m_items.push_back({flags & ~(mf::popup | mf::separator), command_id, text, 0, nullptr});
}

void menu::append_owner_drawn(int command_id, std::uintptr_t data, unsigned flags)
{
    // owner_draw is added whatever the flags say, and popup and separator are stripped as in
    // append_string.
    m_items.push_back({(flags | mf::owner_draw) & ~(mf::popup | mf::separator), command_id, {}, data, nullptr});
}

void menu::append_separator()
{
    m_items.push_back({mf::separator, 0, {}, 0, nullptr});
}

void menu::append_popup(std::unique_ptr<menu> popup, const std::wstring& text, unsigned flags)
{
    // The popup bit is set and separator cleared; the attached pointer is what sub_menu, activate
    // and paint check.
    m_items.push_back({(flags | mf::popup) & ~mf::separator, 0, text, 0, std::move(popup)});
}

bool menu::modify_owner_drawn(int index, int command_id, std::uintptr_t data, unsigned flags)
{
    if (index < 0 || index >= item_count())
        return false;
    item& it = m_items[std::size_t(index)];
    // Only these four bits come from the caller. owner_draw is always set, and popup is derived
    // from whether a sub-menu is attached, so the flag cannot disagree with the pointer.
    const unsigned kept = flags & (mf::checked | mf::grayed | mf::disabled | mf::separator);
    it.flags = kept | mf::owner_draw | (it.popup ? mf::popup : 0u);
    it.command_id = command_id;
    it.data = data;
    // The owner measures and draws the item from now on, so the old text is dropped.
    it.text.clear();
    return true;
}

menu* menu::sub_menu(int index) const
{
    if (index < 0 || index >= item_count())
        return nullptr;
    return m_items[std::size_t(index)].popup.get();
}

namespace {

// Layout in pixels: the default row height (also the height WM_MEASUREITEM starts from), the
// separator row height, and the left check and right arrow margins added to every item's width.
constexpr int item_height = 22;
constexpr int separator_height = 9;
constexpr int check_area = 28;
constexpr int arrow_area = 22;

class popup_window;

// The one menu being tracked (menus do not run side by side).
struct tracking
{
    window_handle owner;
    std::vector<std::unique_ptr<popup_window>> open; // the root first
    // 0 means nothing chosen; a cancel records finish(0).
    int chosen = 0;
    QEventLoop loop;
    // Called from key handlers, clicks and the outside-click filter; the exit makes the exec in
    // track return.
    void finish(int command)
    {
        chosen = command;
        loop.exit(0);
    }
};

// Points at the tracking of the running track call and is null otherwise. It makes track refuse a
// second menu and lets cancel_menu_tracking reach the open one.
tracking* g_tracking = nullptr;

// Separators, grayed items and disabled items never produce a command.
bool choosable(const menu::item& it)
{
    return !(it.flags & (mf::separator | mf::grayed | mf::disabled));
}

class popup_window final : public window
{
public:
    // The menu is borrowed, not owned; level is this window's index in t.open.
    popup_window(const menu& m, tracking& t, std::size_t level) : m_menu(m), m_tracking(t), m_level(level) {}

    // Measures every item and stacks the rows from y 2, leaving a 2-pixel margin below. It then
    // aligns the box to the point by the tpm flags and keeps it on a monitor. Width is at least
    // 120, otherwise the widest item plus 50 for the margins: a text 100 pixels wide gives 150.
    // Answers false when the window cannot be created, and the caller then drops this popup.
    bool open_at(int x, int y, unsigned flags)
    {
        const font f = default_gui_font();
        const QFontMetrics metrics(qt::to_qfont(f));
        int width = 120;
        int top = 2;
        for (int i = 0; i < m_menu.item_count(); ++i) {
            const menu::item& it = m_menu.item_at(i);
            int w = 0, h = item_height;
            if (it.flags & mf::owner_draw) {
                measure_item_struct measure;
                measure.ctl_type = odt_menu;
                measure.item_id = unsigned(it.command_id);
                measure.item_data = it.data;
                measure.item_height = item_height;
                // Sent synchronously to the owner, which may replace the preset height of 22 and
                // gives the width.
                send(m_tracking.owner, wm::measure_item, 0, lparam(&measure));
                w = int(measure.item_width);
                h = int(measure.item_height);
            } else if (it.flags & mf::separator) {
                h = separator_height;
            } else {
                w = metrics.horizontalAdvance(QString::fromStdWString(it.text));
            }
            width = std::max(width, w + check_area + arrow_area);
            // Rows are stacked with no gap; their right edges are filled in below, once the widest
            // item is known.
            m_rects.push_back({0, top, 0, top + h});
            top += h;
        }
        for (rect& r : m_rects)
            r.right = width;
        const int height = top + 2;
        // The point asked for (a right edge counts as the pixel left of it).
        const point anchor{x > 0 && (flags & tpm::right_align) ? x - 1 : x, y};
        // Example: x 500 with right_align and width 150 gives x 350, while the anchor stays at
        // 499, so the monitor test below still finds the screen that was clicked.
        if (flags & tpm::center_align)
            x -= width / 2;
        else if (flags & tpm::right_align)
            x -= width;
        if (flags & tpm::vcenter_align)
            y -= height / 2;
        else if (flags & tpm::bottom_align)
            y -= height;
        // Kept on the screen the point is on, also when the alignment put
        // the menu's corner off every screen.
        for (const screens::monitor& mon : screens::monitors()) {
            // A monitor qualifies when it holds the top-left corner, the top-right corner or the
            // anchor. The first match wins; with no match the position stays as computed.
            if (!mon.full.contains({x, y}) && !mon.full.contains({x + width - 1, y}) && !mon.full.contains(anchor))
                continue;
            // The max keeps a menu wider or taller than the work area pinned to the work area's
            // left or top edge instead of handing clamp an inverted range.
            x = std::clamp(x, mon.work.left, std::max(mon.work.left, mon.work.right - width));
            y = std::clamp(y, mon.work.top, std::max(mon.work.top, mon.work.bottom - height));
            break;
        }
        window_create_params p;
        p.kind = window_kind::popup;
        p.position = {x, y, x + width, y + height};
        p.background = menu_colours::background;
        if (!create(p))
            return false;
        show(sw_show);
        // The newest popup takes the keyboard, so key_down reaches the deepest open level.
        take_keyboard();
        return true;
    }

    // Sets the focus and makes a Qt keyboard grab, which moves to the last widget that asked;
    // track releases whichever grab is left at the end. Nothing happens before the native widget
    // exists.
    void take_keyboard()
    {
        if (host()) {
            set_focus();
            host()->grabKeyboard();
        }
    }

    lresult on_message(message& msg) override
    {
        switch (msg.number) {
        case wm::paint:
            if (msg.paint_dc)
                paint(*msg.paint_dc);
            return 0;
        case wm::mouse_move: {
            // Only a change of highlight acts: deeper levels close and the new item's sub-menu
            // opens, so hovering a sub-menu item opens it at once. Separators and gaps give -1 and
            // change nothing.
            const int i = item_at(msg.position);
            if (i >= 0 && i != m_highlight) {
                highlight(i);
                close_children();
                if (m_menu.sub_menu(i))
                    open_sub_menu(i);
            }
            return 0;
        }
        case wm::left_button_up:
        case wm::right_button_up: {
            // Both buttons choose on release; presses outside the popups are handled by
            // outside_click_filter.
            const int i = item_at(msg.position);
            if (i >= 0)
                activate(i);
            return 0;
        }
        case wm::key_down:
            key(msg.virtual_key);
            return 0;
        case wm::set_cursor:
            return 0;
        default:
            return default_message(msg);
        }
    }

    // Hit test in client coordinates. Separators, owner-drawn ones included, are never hit, so the
    // mouse never highlights them.
    int item_at(point p) const
    {
        for (std::size_t i = 0; i < m_rects.size(); ++i)
            if (m_rects[i].contains(p) && !(m_menu.item_at(int(i)).flags & mf::separator))
                return int(i);
        return -1;
    }

    // Screen-coordinate test against the whole window, used by the outside-click filter.
    bool contains_screen(point p) const { return window_rect().contains(p); }

private:
    void highlight(int i)
    {
        m_highlight = i;
        invalidate(true);
    }

    // Destroys every deeper popup by popping its unique_ptr from the shared list, then takes the
    // keyboard back to this level.
    void close_children()
    {
        while (m_tracking.open.size() > m_level + 1)
            m_tracking.open.pop_back();
        take_keyboard();
    }

    void open_sub_menu(int i)
    {
        const menu* sub = m_menu.sub_menu(i);
        // Grayed or disabled sub-menu items still show their arrow but never open.
        if (!sub || (m_menu.item_at(i).flags & (mf::grayed | mf::disabled)))
            return;
        close_children();
        auto child = std::make_unique<popup_window>(*sub, m_tracking, m_level + 1);
        // The child's top-left corner is this row's top-right corner in screen coordinates. With
        // no flags it opens to the right and is then kept on a monitor.
        const point corner = client_to_screen({m_rects[std::size_t(i)].right, m_rects[std::size_t(i)].top});
        popup_window* raw = child.get();
        // Pushed before opening so its index matches its level, and popped again if creation
        // fails.
        m_tracking.open.push_back(std::move(child));
        if (!raw->open_at(corner.x, corner.y, 0))
            m_tracking.open.pop_back();
    }

    void activate(int i)
    {
        const menu::item& it = m_menu.item_at(i);
        if (it.popup) {
            open_sub_menu(i);
            // Acts only when the child really opened. Its highlight starts at -1, so the down key
            // highlights its first non-separator item.
            if (m_tracking.open.size() > m_level + 1)
                m_tracking.open.back()->key(input::vk::down);
            return;
        }
        if (choosable(it))
            m_tracking.finish(it.command_id);
    }

    // Steps with wrap-around and skips separators. With no highlight, a step forward starts at the
    // first item and a step back at the last; with 5 items, 4 plus 1 gives 0 and 0 minus 1 gives
    // 4. At most n tries, so a menu of only separators keeps its highlight. Grayed items can be
    // highlighted.
    void move_highlight(int step)
    {
        const int n = m_menu.item_count();
        if (n == 0)
            return;
        int i = m_highlight;
        for (int tries = 0; tries < n; ++tries) {
            i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
            if (!(m_menu.item_at(i).flags & mf::separator)) {
                highlight(i);
                return;
            }
        }
    }

    void key(int vk)
    {
        switch (vk) {
        case input::vk::down:
            move_highlight(1);
            break;
        case input::vk::up:
            move_highlight(-1);
            break;
        case input::vk::right:
            // Right only opens a sub-menu; on a plain item it does nothing, unlike Enter.
            if (m_highlight >= 0 && m_menu.sub_menu(m_highlight))
                activate(m_highlight);
            break;
        case input::vk::return_:
        case input::vk::space:
            if (m_highlight >= 0)
                activate(m_highlight);
            break;
        case input::vk::left:
        case input::vk::escape:
            // At the root, Left does nothing and Escape cancels the whole menu with 0.
            if (m_level == 0) {
                if (vk == input::vk::escape)
                    m_tracking.finish(0);
            } else {
                popup_window* parent = m_tracking.open[m_level - 1].get();
                // Destroys this window: nothing of it may be used after.
                parent->close_children();
            }
            break;
        default:
            break;
        }
    }

    void paint(dc& d)
    {
        const rect area = client_rect();
        d.fill_solid_rect(area, menu_colours::background);
        d.select_font(default_gui_font());
        d.set_bk_mode(background_mode::transparent);
        for (int i = 0; i < m_menu.item_count(); ++i) {
            const menu::item& it = m_menu.item_at(i);
            const rect r = m_rects[std::size_t(i)];
            // Grey text wins over the highlight colour, so a highlighted grayed item shows grey
            // text on the highlight fill.
            const bool grey = it.flags & (mf::grayed | mf::disabled);
            const bool lit = i == m_highlight;
            if (it.flags & mf::owner_draw) {
                draw_item_struct draw;
                draw.ctl_type = odt_menu;
                draw.item_id = unsigned(it.command_id);
                draw.item_action = oda_draw_entire;
                draw.item_state = (lit ? ods_selected : 0) | (grey ? ods_grayed : 0) |
                                  ((it.flags & mf::checked) ? ods_checked : 0);
                draw.item_dc = &d;
                draw.item_rect = r;
                draw.item_data = it.data;
                // The owner paints the whole row into this dc, with the selected, grayed and
                // checked states taken from the item.
                send(m_tracking.owner, wm::draw_item, 0, lparam(&draw));
                continue;
            }
            if (it.flags & mf::separator) {
                d.fill_solid_rect({r.left + 4, r.top + 4, r.right - 4, r.top + 5}, rgb(215, 215, 215));
                continue;
            }
            if (lit)
                d.fill_solid_rect(r, menu_colours::highlight);
            const colorref colour = grey ? menu_colours::grey_text
                                         : (lit ? menu_colours::highlight_text : menu_colours::text);
            d.set_text_color(colour);
            if (it.flags & mf::checked) {
                d.select_pen(pen{pen::style::solid, 2, colour});
                // The tick sits in the left check area, and rows start at x 0, so fixed x values
                // fit. A row from 2 to 24 gives cy 13 and a line from (9,13) down to (13,17) and
                // up to (20,9).
                const int cy = (r.top + r.bottom) / 2;
                d.move_to(9, cy);
                d.line_to(13, cy + 4);
                d.line_to(20, cy - 4);
            }
            // The text lies between the check and arrow margins, matching the 50 pixels open_at
            // adds to the width.
            rect text_area{r.left + check_area, r.top, r.right - arrow_area, r.bottom};
            d.draw_text(it.text, text_area, dt_left | dt_vcenter | dt_singleline);
            if (it.popup) {
                rect arrow{r.right - arrow_area, r.top, r.right - 6, r.bottom};
                d.draw_text(L">", arrow, dt_right | dt_vcenter | dt_singleline);
            }
        }
    }

    // The tracking record outlives every popup, because track clears the open list before it
    // returns.
    const menu& m_menu;
    tracking& m_tracking;
    std::size_t m_level;
    // One row per item in client coordinates, built by open_at and used for hit tests, painting
    // and child placement.
    std::vector<rect> m_rects;
    // -1 means no row is highlighted.
    int m_highlight = -1;
};

// Closes the menu when a button goes down outside every open popup.
class outside_click_filter final : public QObject
{
public:
    explicit outside_click_filter(tracking& t) : m_tracking(t) {}
    // Sees every event of the application while installed, and only button presses matter. A press
    // inside any open popup goes on to it. A press anywhere else cancels with 0 and returns true,
    // so the press is consumed and does not reach the window beneath.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonPress)
            return false;
        const QPoint g = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        for (const auto& popup : m_tracking.open)
            if (popup->contains_screen({g.x(), g.y()}))
                return false;
        m_tracking.finish(0);
        return true;
    }

private:
    tracking& m_tracking;
};

} // namespace

int menu::track(unsigned flags, int x, int y, window_handle owner)
{
    // Refuses to start while another menu is tracked or when there are no items, answering 0
    // either way.
    if (g_tracking || m_items.empty())
        return 0;
    tracking t;
    t.owner = owner;
    auto root = std::make_unique<popup_window>(*this, t, 0);
    popup_window* raw = root.get();
    t.open.push_back(std::move(root));
    // Set before the root opens, so a track call made meanwhile, for instance by the owner while
    // measuring items, is refused.
    g_tracking = &t;
    int chosen = 0;
    if (raw->open_at(x, y, flags)) {
        // The filter lives only for the nested loop, which blocks here until finish is called.
        outside_click_filter filter(t);
        qApp->installEventFilter(&filter);
        t.loop.exec();
        qApp->removeEventFilter(&filter);
        chosen = t.chosen;
    }
    // Whichever widget still holds the keyboard grab lets go before the popups are destroyed.
    if (QWidget* grabber = QWidget::keyboardGrabber())
        grabber->releaseKeyboard();
    t.open.clear();
    // g_tracking points at the local t, so it is cleared before t goes away.
    g_tracking = nullptr;
    if (flags & tpm::return_cmd)
        return chosen;
    // Example: command 7 goes out as WM_COMMAND with wparam 7 (id 7, code 0). With non_notify the
    // answer is still 1 but nothing is sent.
    if (chosen != 0 && !(flags & tpm::non_notify))
        send(owner, wm::command, make_wparam(chosen, 0), 0);
    return chosen != 0 ? 1 : 0;
}

bool menu_tracking()
{
    return g_tracking != nullptr;
}

void cancel_menu_tracking(window_handle owner)
{
    // An empty owner matches any tracking; otherwise only the tracking started for that owner is
    // closed.
    if (g_tracking && (!owner || g_tracking->owner == owner))
        g_tracking->finish(0);
}

} // namespace vemi::platform
