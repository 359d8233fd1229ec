/*
 * Implements the editor's two child areas on a shared base. annotation_panel holds a scroll axis
 * per direction and owns double-buffered painting, mouse capture, scroll bars created on demand
 * and a single edit box for in-place editing. dial_annotation_container paints and hit-tests eight
 * container positions with their item widgets, orientation labels and plus buttons.
 * dial_annotation_content does the same for content widgets along one row. Widget coordinates are
 * canvas coordinates; painting and hit tests subtract the axis positions, and the content strip
 * ignores vertical scrolling. The areas read the owner's widget lists and drag state and call back
 * into it for every model change. A press captures the mouse, moves drag, and the release or a
 * lost capture ends in release(), which drops.
 */
#include "preferences/annotations/dial_annotation_panels.h"

#include "db/preferences/annotation_set_base.h"
#include "gui/memdc.h"
#include "platform/control.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/dialog_template.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/memory_dc.h"
#include "platform/message.h"
#include "preferences/annotations/annotation_set_wnd_mfc.h"
#include "preferences/annotations/annotation_widget.h"

#include <algorithm>

namespace vemi {

namespace {

// The id of the in-place edit box, used to recognise its command notifications.
constexpr int edit_box_id = 2115;
// Pixels moved per line step and per mouse wheel notch.
constexpr int line_step = 8;

platform::argb to_argb(platform::colorref c)
{
    return platform::make_argb(255, platform::get_r(c), platform::get_g(c), platform::get_b(c));
}

// Tests a client point against the widget's scrolled box with inclusive edges. For example, a
// 55-pixel widget at canvas x 100 with a scroll of 0 holds client x 100 to 155.
bool holds(const annotation_widget& w, int x, int y, int sx, int sy)
{
    const int left = w.x() - sx;
    const int top = w.y() - sy;
    return x >= left && x <= left + int(w.get_width()) && y >= top && y <= top + int(w.get_height());
}

} // namespace

// ---- scroll axis ------------------------------------------------------------

bool panel_axis::scroll(int code, int n)
{
    // Codes 0 and 1 move one line (8 pixels), 2 and 3 move one page, 5 moves to n, and 998 and 999
    // move n lines. Any other code returns false. With range 500, page 380 and position 100, code
    // 3 gives 480, which is clamped to 120. The result is true only when the position changed.
    int target = position;
    switch (code) {
    case 0: target -= line_step; break;
    case 1: target += line_step; break;
    case 2: target -= page; break;
    case 3: target += page; break;
    case 5: target = n; break;
    case 998: target -= line_step * n; break;
    case 999: target += line_step * n; break;
    default: return false;
    }
    target = std::clamp(target, 0, std::max(0, range - page));
    if (target == position)
        return false;
    position = target;
    return true;
}

bool panel_axis::request(int size, int client)
{
    requested = size;
    // The range is never less than the client size minus 2. The position returns to 0 only when
    // the range changes.
    const int r = std::max(client - 2, size);
    if (r == range)
        return false;
    range = r;
    position = 0;
    return true;
}

void panel_axis::resize(int client)
{
    // A page of 0 marks an axis whose content fits. Either way the position restarts at 0.
    page = client < range ? client : 0;
    position = 0;
}

// ---- drawing ----------------------------------------------------------------

void draw_rounded_box(platform::dc& d, platform::colorref fill, int x, int y, int width, int height,
                      platform::colorref outline)
{
    // Draws a closed path from four corner arcs, filled and then outlined with a one-pixel
    // dash-dot pen. The right and bottom arcs are pulled in by 1 so the outline stays inside the
    // box. Non-positive sizes draw nothing.
    if (width <= 0 || height <= 0)
        return;
    platform::graphics g(d);
    g.reset_transform();
    g.set_compositing_mode(platform::compositing_mode::source_over);
    g.set_smoothing_mode(platform::smoothing_mode::anti_alias);
    g.set_interpolation_mode(platform::interpolation_mode::nearest_neighbor);
    // The corner diameter is 10 pixels, or less for small boxes: a box 6 pixels high gets 6.
    const float dd = float(std::min({10, width, height}));
    const float fx = float(x), fy = float(y), fw = float(width), fh = float(height);
    platform::graphics_path path;
    path.add_arc({fx, fy, dd, dd}, 180, 90);
    path.add_arc({fx + fw - dd - 1, fy, dd, dd}, 270, 90);
    path.add_arc({fx + fw - dd - 1, fy + fh - dd - 1, dd, dd}, 0, 90);
    path.add_arc({fx, fy + fh - dd - 1, dd, dd}, 90, 90);
    path.close_figure();
    g.fill_path(to_argb(fill), path);
    platform::graphics_pen pen;
    pen.color = to_argb(outline);
    pen.width = 1.0f;
    pen.style = platform::dash_style::dash_dot;
    g.draw_path(pen, path);
}

// ---- panel base -------------------------------------------------------------

annotation_panel::annotation_panel(int template_id, annotation_set_wnd_mfc& owner)
    : mfc_dialog(template_id), m_owner(owner)
{
}

annotation_panel::~annotation_panel() = default;

bool annotation_panel::create_in(platform::dialog& parent)
{
    // Builds the child window from the area's template at the parent's scale and shows it without
    // activation. On failure it returns false, and the owner then drops the area.
    const auto t = load_patched_template(get_template_id(), L"", 0);
    if (!t || !create_indirect(*t, parent.handle(), parent.scale()))
        return false;
    show(platform::sw_show_no_activate);
    return true;
}

void annotation_panel::repaint()
{
    if (!is_window())
        return;
    // Invalidates without erasing and paints at once, so changes show even while a drag is in
    // progress.
    invalidate(false);
    update_now();
}

// Uses the same 1x1 memory DC measurement as the widgets, in the area's dialog font.
double annotation_panel::measure(const std::wstring& text) const
{
    if (text.empty())
        return 0;
    platform::memory_dc d(1, 1);
    d.select_font(dialog_font());
    return d.text_extent(text).cx;
}

// Fills the widget's rectangle with the area's background first, so the rounded corners blend in.
// The layout panel greys all text while the layout cannot be edited. Elements without a model use
// the same colour as the selection fill.
void annotation_panel::draw_widget(platform::dc& d, const annotation_widget& w, bool content_widget) const
{
    const int sx = horizontal.position;
    const int sy = content_widget ? 0 : vertical.position;
    const int left = w.x() - sx;
    const int top = w.y() - sy;
    const int width = int(w.get_width());
    const int height = int(w.get_height());
    if (width <= 0 || height <= 0)
        return;
    platform::colorref fill = 0;
    platform::colorref text = 0;
    platform::colorref outline = 0;
    if (content_widget) {
        d.fill_solid_rect({left, top, left + width, top + height}, platform::rgb(255, 255, 255));
        fill = w.is_selected() ? platform::rgb(69, 114, 236) : platform::rgb(218, 229, 248);
        text = w.is_selected() ? platform::rgb(255, 255, 255) : platform::rgb(0, 0, 0);
        outline = platform::rgb(154, 181, 236);
    } else {
        d.fill_solid_rect({left, top, left + width, top + height}, platform::rgb(0, 0, 0));
        fill = w.is_selected() ? platform::rgb(231, 153, 32) : platform::rgb(0, 0, 0);
        const platform::colorref own = w.model_free() ? platform::rgb(231, 153, 32) : platform::rgb(255, 255, 255);
        text = m_owner.is_layout_editable() ? own : platform::rgb(128, 128, 128);
        outline = platform::rgb(0, 0, 0);
    }
    draw_rounded_box(d, fill, left, top, width, height, outline);
    if (w.get_text().empty())
        return;
    d.set_bk_mode(platform::background_mode::transparent);
    d.set_text_color(text);
    d.select_font(dialog_font());
    d.set_text_align(platform::ta_baseline);
    const platform::text_metrics m = d.get_text_metrics();
    const int text_width = d.text_extent(w.get_text()).cx;
    // Centres the text horizontally, or aligns it left when the text is wider than the widget.
    const int x = left + std::max(0, (width - text_width) / 2);
    // With baseline alignment, a 20-pixel widget and a font of height 16 with descent 4 put the
    // baseline at top + 14, which centres the glyphs.
    const int y = top + height / 2 + (m.height > 0 ? m.height / 2 - m.descent : 0);
    d.text_out(x, y, w.get_text());
}

void annotation_panel::begin_edit(const std::shared_ptr<annotation_widget>& widget, int top)
{
    if (!widget || !is_window())
        return;
    // The edit box is created on first use and is never hidden between edits; it is parked at x
    // -100000. If creation fails, the edit does not start.
    if (!m_edit) {
        m_edit = std::make_unique<platform::control>();
        if (!m_edit->create_control(L"Edit", L"",
                                    platform::ws::child | platform::ws::visible | platform::ws::border |
                                        platform::es::auto_hscroll,
                                    {-100000, 0, -100000 + 50, 20}, handle(), edit_box_id)) {
            m_edit.reset();
            return;
        }
        // WM_SETFONT keeps a copy of the font.
        platform::font f = dialog_font();
        platform::send_message(m_edit->handle(), platform::wm::set_font, platform::wparam(&f), 0);
    }
    m_edited = widget;
    // A top of -1 makes the box follow the widget's canvas y minus the vertical scroll. Any other
    // value is used as a fixed client y.
    m_edit_top = top;
    m_edit->set_text(widget->get_text());
    place_editor();
    m_edit->show(platform::sw_show_no_activate);
    m_edit->set_focus();
    m_edit->send_message(platform::em::set_sel, 0, -1);
    m_edit->send_message(platform::em::scroll_caret, 0, 0);
}

void annotation_panel::place_editor()
{
    if (!m_edit || !m_edited)
        return;
    const int top = m_edit_top < 0 ? m_edited->y() - vertical.position : m_edit_top;
    // Insets the box by 1 pixel on each side, so it fits inside the rounded outline.
    m_edit->set_position(m_edited->x() - horizontal.position + 1, top, int(m_edited->get_width()) - 2,
                         int(m_edited->get_height()), platform::swp_no_zorder);
}

void annotation_panel::end_edit()
{
    if (!m_edited)
        return;
    // m_edited is cleared before the callbacks run, so any end_edit reached again from them
    // returns at the first check, and on_edit_ended runs once per edit.
    const std::shared_ptr<annotation_widget> edited = std::move(m_edited);
    m_edited.reset();
    if (m_edit && m_edit->is_window()) {
        const platform::rect r = m_edit->window_rect();
        // Parks the box off-screen at its current size, ready for the next edit.
        m_edit->set_position(-100000, 0, r.right - r.left, r.bottom - r.top, platform::swp_no_zorder);
    }
    on_edit_ended(edited);
    repaint();
}

void annotation_panel::on_cancel()
{
    // While an edit is open, cancel stays within the area. Otherwise it reaches the owner, where
    // Escape means Cancel.
    if (!editing())
        m_owner.on_escape();
}

void annotation_panel::release()
{
    // The flag is cleared before the capture is released, so the capture_changed message this
    // produces finds m_capturing false and does not release a second time. Only a press on a
    // widget ends with a drop; presses on a plus button leave m_pressed null.
    const bool was = m_capturing;
    m_capturing = false;
    if (platform::get_capture() == handle())
        platform::release_capture();
    if (was && m_pressed) {
        on_drop();
        m_pressed.reset();
    }
}

void annotation_panel::scroll_axis(panel_axis& axis, int code, int n)
{
    const int before = axis.position;
    // Nothing happens unless the position moved. Otherwise the edit is ended, because its box was
    // placed for the old scroll position.
    if (!axis.scroll(code, n) || axis.position == before)
        return;
    end_edit();
    update_scroll_bars();
    repaint();
}

int annotation_panel::bar_size() const
{
    // 16 pixels, scaled by the logical scale around the window.
    return int(16 * logic_scale_around(handle()));
}

void annotation_panel::fit_canvas(int width, int height)
{
    const platform::rect c = client_rect();
    const int bar = bar_size();
    // A bar takes its strip from the client, which may make the other axis
    // overflow too.
    bool v = height > c.height() - 2;
    // With a 300x200 client and 16-pixel bars, a 320x150 canvas needs only a horizontal bar. A
    // 320x190 canvas needs both, because the horizontal bar leaves 182 pixels of height for 190.
    const bool h = width > c.width() - 2 - (v ? bar : 0);
    if (h && !v)
        v = height > c.height() - 2 - bar;
    m_vbar_shown = v;
    m_hbar_shown = h;
    const int cw = c.width() - (v ? bar : 0);
    const int ch = c.height() - (h ? bar : 0);
    // The bitwise | makes both axes request their size even when the first one already changed.
    const bool changed = horizontal.request(width, cw) | vertical.request(height, ch);
    // The positions stay (an item drag scrolls) unless the ranges or the
    // pages change.
    const auto page_of = [](const panel_axis& a, int client) { return client < a.range ? client : 0; };
    // resize resets both positions, so it runs only when a range or a page actually changes.
    if (changed || horizontal.page != page_of(horizontal, cw) || vertical.page != page_of(vertical, ch)) {
        horizontal.resize(cw);
        vertical.resize(ch);
    }
    update_scroll_bars();
}

void annotation_panel::update_scroll_bars()
{
    if (!is_window())
        return;
    // Scroll bars are created on first need as hidden children.
    const auto make = [this](platform::control& bar, std::uint32_t kind) {
        if (!bar.is_window())
            bar.create_control(L"ScrollBar", L"", platform::ws::child | kind, {0, 0, 0, 0}, handle(), 0);
    };
    make(m_vbar, platform::sbs::vert);
    make(m_hbar, platform::sbs::horz);
    const platform::rect c = client_rect();
    const int bar = bar_size();
    const auto place = [&](platform::control& b, const panel_axis& axis, bool shown, int x, int y, int w, int h) {
        if (!b.is_window())
            return;
        // A bar is hidden when its axis needs none or its page is 0.
        if (!shown || axis.page <= 0) {
            b.show(platform::sw_hide);
            return;
        }
        b.set_position(x, y, w, h, platform::swp_no_zorder);
        // The range sent is the largest scroll position, and the last argument of set_pos asks for
        // a redraw.
        b.send_message(platform::sbm::set_range, 0, std::max(0, axis.range - axis.page));
        b.send_message(platform::sbm::set_page, platform::wparam(axis.page));
        b.send_message(platform::sbm::set_pos, platform::wparam(axis.position), 1);
        b.show(platform::sw_show_na);
    };
    // When both bars show, each is shortened by one bar width, so they do not overlap in the
    // corner.
    place(m_vbar, vertical, m_vbar_shown, c.width() - bar, 0, bar, c.height() - (m_hbar_shown ? bar : 0));
    place(m_hbar, horizontal, m_hbar_shown, 0, c.height() - bar, c.width() - (m_vbar_shown ? bar : 0), bar);
}

platform::lresult annotation_panel::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    // Background erasing is skipped; paint covers the whole client through an off-screen buffer.
    case wm::erase_background: return 1;
    case wm::paint:
        if (msg.paint_dc) {
            memdc buffer(*msg.paint_dc, true, nullptr, false);
            paint(buffer.dc());
        }
        return 0;
    case wm::size: {
        const platform::lresult r = mfc_dialog::on_message(msg);
        const platform::rect c = client_rect();
        // After a resize both pages follow the client size, and both positions restart at 0.
        vertical.resize(c.bottom - c.top);
        horizontal.resize(c.right - c.left);
        return r;
    }
    case wm::left_button_down:
        // A second press during a capture is ignored.
        if (m_capturing)
            return 0;
        // Ends any edit and takes focus, so the area receives the Delete key.
        end_edit();
        set_focus();
        on_left_down(msg.position.x, msg.position.y);
        return 0;
    case wm::mouse_move:
        if (m_capturing && m_pressed)
            on_drag(msg.position.x, msg.position.y);
        return 0;
    case wm::left_button_up:
        if (m_capturing) {
            on_left_up(msg.position.x, msg.position.y);
            release();
        }
        return 0;
    case wm::capture_changed:
        // Losing the capture to another window finishes the gesture as a release, including the
        // drop.
        if (m_capturing && msg.other != handle())
            release();
        return 0;
    case wm::left_button_double_click:
        on_double_click(msg.position.x, msg.position.y);
        return 0;
    case wm::key_down:
        if (msg.virtual_key == platform::input::vk::delete_ && !editing()) {
            on_delete();
            return 0;
        }
        return mfc_dialog::on_message(msg);
    case wm::vscroll:
    case wm::hscroll: {
        // The bars' codes are the axis' own; a dragged thumb gives the
        // position in pixels.
        panel_axis& axis = msg.number == wm::vscroll ? vertical : horizontal;
        const int code = platform::loword(msg.w);
        // The thumb's position arrives in the high word as a signed 16-bit pixel value and maps to
        // the axis' absolute-move code 5.
        scroll_axis(axis, code == platform::sb::thumb_position ? 5 : code, std::int16_t(platform::hiword(msg.w)));
        return 0;
    }
    case wm::mouse_wheel:
        if (takes_wheel()) {
            // Integer division makes a delta smaller than one notch give 0, which leaves the
            // position unchanged. Positive deltas scroll up.
            const int notches = msg.wheel / platform::wheel_delta;
            if (msg.wheel > 0)
                scroll_axis(vertical, 998, notches);
            else
                scroll_axis(vertical, 999, -notches);
        }
        return 0;
    case wm::command:
        // Edit box changes update the widget live, and losing focus ends the edit. The box's other
        // notifications are consumed here.
        if (platform::command_id(msg) == edit_box_id && m_edit) {
            const int code = platform::command_code(msg);
            if (code == platform::en::change && m_edited)
                on_edit_changed(m_edit->get_text());
            else if (code == platform::en::kill_focus)
                end_edit();
            return 0;
        }
        return mfc_dialog::on_message(msg);
    default: return mfc_dialog::on_message(msg);
    }
}

// ---- layout panel -----------------------------------------------------------

std::shared_ptr<annotation_widget> dial_annotation_container::hit_test_item(int x, int y) const
{
    // Returns the first widget in the owner's list that holds the point.
    for (const auto& w : m_owner.item_widgets)
        if (w && holds(*w, x, y, horizontal.position, vertical.position))
            return w;
    return nullptr;
}

int dial_annotation_container::hit_test_region(int x, int y) const
{
    // Only the eight plus buttons count as regions, and the return value is the position index.
    for (int p = 0; p < 8; ++p)
        if (const auto& w = m_owner.plus_buttons[std::size_t(p)])
            if (holds(*w, x, y, horizontal.position, vertical.position))
                return p;
    return -1;
}

// Paints in layers: the background, the eight container boxes, the item widgets, the labels and
// plus buttons, and then, during an item drag, an insertion line and the drag copy on top.
void dial_annotation_container::paint(platform::dc& d)
{
    const platform::rect c = client_rect();
    d.fill_solid_rect(c, platform::rgb(0, 0, 0));
    const int sx = horizontal.position;
    const int sy = vertical.position;
    // Only a drag copy that carries an item is painted here; content drags belong to the strip.
    const bool dragging = m_owner.drag_copy && m_owner.drag_copy->get_item();
    const int target = dragging ? m_owner.hover_position : -1;
    for (int p = 0; p < 8; ++p) {
        const annotation_rect& r = m_owner.container_rects[std::size_t(p)];
        const int x = int(r.x) - sx;
        const int y = int(r.y) - sy;
        draw_rounded_box(d, platform::rgb(0, 0, 0), x, y, int(r.x + r.width) - sx - x, int(r.y + r.height) - sy - y,
                         p == target ? platform::rgb(255, 255, 255) : platform::rgb(100, 100, 100));
    }
    for (const auto& w : m_owner.item_widgets)
        if (w)
            draw_widget(d, *w, false);
    for (int p = 0; p < 8; ++p) {
        if (const auto& label = m_owner.orientation_labels[std::size_t(p)])
            draw_widget(d, *label, false);
        if (const auto& plus = m_owner.plus_buttons[std::size_t(p)])
            draw_widget(d, *plus, false);
    }
    if (!dragging)
        return;
    if (target >= 0) {
        const annotation_rect& r = m_owner.container_rects[std::size_t(target)];
        bool line = true;
        int y = 0;
        // With an anchor, the line sits 1 pixel below the anchor widget, and there is no line if
        // that widget is gone. Without one, it sits above the position's first widget unless that
        // widget is the one being dragged, then above the second, then above the plus button.
        if (m_owner.item_anchor) {
            const auto w = m_owner.find_item_widget(m_owner.item_anchor);
            line = w != nullptr;
            if (w)
                y = w->y() + int(w->get_height()) + 1;
        } else {
            const auto first = m_owner.widgets_of_position(target);
            const auto& plus = m_owner.plus_buttons[std::size_t(target)];
            if (!first.empty() && first.front() != m_owner.drag_source)
                y = first.front()->y() - 2;
            else if (first.size() > 1)
                y = first[1]->y() - 2;
            else if (plus)
                y = plus->y() - 2;
            else
                line = false;
        }
        if (line) {
            d.fill_solid_rect({int(r.x) - sx, y - sy, int(r.x + r.width) - sx, y - sy + 1}, platform::rgb(255, 0, 0));
        }
    }
    draw_widget(d, *m_owner.drag_copy, false);
}

void dial_annotation_container::on_left_down(int x, int y)
{
    // Nothing in the layout panel reacts to a press while the layout cannot be edited.
    if (!m_owner.is_layout_editable())
        return;
    if (const auto w = hit_test_item(x, y)) {
        m_owner.select_item_widget(w);
        m_pressed = w;
        m_capturing = true;
        set_capture();
    } else if (const int p = hit_test_region(x, y); p >= 0) {
        m_owner.plus_buttons[std::size_t(p)]->set_selected(true);
        m_pressed_region = p;
        m_capturing = true;
        set_capture();
    } else {
        // A press on empty canvas clears the item selection.
        m_owner.select_item_widget(nullptr);
    }
    repaint();
}

void dial_annotation_container::on_drag(int x, int y)
{
    // Converts to canvas coordinates before handing the drag to the owner.
    m_owner.drag_item(m_pressed, x + horizontal.position, y + vertical.position);
}

void dial_annotation_container::on_drop() { m_owner.drop_item(); }

void dial_annotation_container::on_left_up(int x, int y)
{
    // A press on a widget is finished by the drop in release instead. After a plus press, every
    // plus is unselected and the position is taken from the release point.
    if (m_pressed)
        return;
    for (const auto& plus : m_owner.plus_buttons)
        if (plus)
            plus->set_selected(false);
    m_pressed_region = -1;
    const int p = hit_test_region(x, y);
    if (p >= 0)
        m_owner.add_annotation_item(p);
    else
        repaint();
}

void dial_annotation_container::on_double_click(int x, int y)
{
    if (!m_owner.is_layout_editable())
        return;
    if (const auto w = hit_test_item(x, y))
        begin_edit(w, -1);
}

void dial_annotation_container::on_delete()
{
    if (!m_owner.is_layout_editable())
        return;
    const auto selected = m_owner.selected_item_widget.lock();
    // Delete acts only on a selected widget whose item still exists, and the containers are laid
    // out again afterwards.
    if (const auto item = selected ? selected->get_item() : nullptr) {
        m_owner.remove_annotation_item(item);
        m_owner.layout_containers();
    }
}

void dial_annotation_container::on_edit_changed(const std::wstring& text)
{
    // set_text resizes the widget. The name is written only when it differs, and the editor is
    // placed again to fit the new width.
    m_edited->set_text(text);
    const auto item = m_edited->get_item();
    if (item && item->get_name() != text)
        item->set_name(text);
    m_owner.layout_containers();
    place_editor();
}

// ---- content strip ----------------------------------------------------------

std::shared_ptr<annotation_widget> dial_annotation_content::hit_test(int x, int y) const
{
    // Content widgets are tested without vertical scrolling.
    for (const auto& w : m_owner.content_widgets)
        if (w && holds(*w, x, y, horizontal.position, 0))
            return w;
    return nullptr;
}

void dial_annotation_content::paint(platform::dc& d)
{
    d.fill_solid_rect(client_rect(), platform::rgb(255, 255, 255));
    for (const auto& w : m_owner.content_widgets)
        if (w)
            draw_widget(d, *w, true);
    if (m_owner.drag_copy && m_owner.drag_copy->get_content())
        draw_widget(d, *m_owner.drag_copy, true);
}

void dial_annotation_content::on_left_down(int x, int y)
{
    if (const auto w = hit_test(x, y)) {
        m_owner.select_content_widget(w);
        m_pressed = w;
        m_capturing = true;
        set_capture();
        repaint();
    } else {
        // A press on empty space inserts text content at that canvas x instead of starting a drag.
        m_owner.insert_text_content_at(x + horizontal.position);
    }
}

void dial_annotation_content::on_left_up(int, int)
{
    if (!m_pressed)
        repaint();
}

void dial_annotation_content::on_drag(int x, int y)
{
    // Only x is converted; y stays in client coordinates because the strip does not scroll
    // vertically.
    m_owner.drag_content(m_pressed, x + horizontal.position, y);
}

void dial_annotation_content::on_drop() { m_owner.drop_content(); }

void dial_annotation_content::on_double_click(int x, int y)
{
    if (const auto w = hit_test(x, y))
        begin_content_edit(w);
}

void dial_annotation_content::begin_content_edit(const std::shared_ptr<annotation_widget>& widget)
{
    const auto content = widget ? widget->get_content() : nullptr;
    if (!content)
        return;
    // Free text is edited in place at the widget's fixed y. Other content opens the content menu
    // in replace mode, centred on the widget in screen coordinates.
    if (content->is_free_text()) {
        begin_edit(widget, widget->y());
        return;
    }
    const platform::point centre = client_to_screen(
        {widget->x() - horizontal.position + int(widget->get_width()) / 2, widget->y() + int(widget->get_height()) / 2});
    m_owner.show_content_menu(centre.x, centre.y, annotation_set_wnd::replace_mode);
}

void dial_annotation_content::on_delete()
{
    const auto selected = m_owner.selected_content_widget.lock();
    if (const auto content = selected ? selected->get_content() : nullptr) {
        m_owner.remove_content(content);
        m_owner.layout_content();
    }
}

void dial_annotation_content::on_edit_changed(const std::wstring& text)
{
    m_edited->set_text(text);
    const auto content = m_edited->get_content();
    // The text is written only when it differs from the content's current label.
    if (content && content->get_label() != text)
        content->set_text(text);
    m_owner.layout_content();
    place_editor();
}

void dial_annotation_content::on_edit_ended(const std::shared_ptr<annotation_widget>& widget)
{
    const auto content = widget ? widget->get_content() : nullptr;
    // An edit that ends with an empty label removes that content item, so emptied text disappears
    // from the strip.
    if (content && content->get_label().empty()) {
        m_owner.remove_content(content);
        m_owner.layout_content();
    }
}

} // namespace vemi
