/*
 * Draws and drives the owner-drawn combo. The box keeps a row of image items, a child edit made on
 * demand, and a skin that its theme writes into the box's public fields. render builds the picture
 * on a surface that is the border width larger on each side. It lays down a cached background
 * piece, a body image chosen by focus and enablement, and then each item's state image with its
 * overlay centred on it. The reflected draw-item message blits that surface and then moves the
 * edit to edit_rect. Mouse messages track the hot item and the pressed item. A press on the
 * read-only edit is forwarded to the box. Edit notifications reach the owner through on_change and
 * on_kill_focus.
 */
#include "gui/gui_combo_box.h"

#include "gui/bitmap.h"
#include "gui/gui_theme_dialog.h"
#include "gui/mfc_dialog.h"
#include "gui/wnd.h"
#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/dc.h"
#include "platform/memory_dc.h"

namespace vemi {

// All four overlays are cleared first, so a null array leaves the item with none. Otherwise the
// four shared pointers are copied and the caller's new[] array is freed, so the caller must not
// touch it afterwards.
void gui_combo_button::set_images(std::shared_ptr<bitmap>* images_array)
{
    overlays = {};
    if (!images_array)
        return;
    for (std::size_t i = 0; i < 4; ++i)
        overlays[i] = images_array[i];
    delete[] images_array;
}

platform::lresult gui_combo_edit::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    // Only single and double presses are taken over, and only while a live box exists and the edit
    // is read-only. Everything else, including presses once the edit is writable, takes the
    // default path.
    const bool press = msg.number == wm::left_button_down || msg.number == wm::left_button_double_click;
    if (!press || !m_box || !m_box->is_window() || !(style() & platform::es::read_only))
        return control::on_message(msg);
    // The box takes the press (and the capture with it); the field neither
    // takes the focus nor starts a selection.
    const platform::point at = m_box->screen_to_client(client_to_screen(msg.position));
    // A double click is also forwarded as a plain button-down, so the box sees an ordinary press.
    // The mapped point goes into both lparam and position because the box's handler reads
    // position. For example, a click at (5,5) in an edit placed at (10,4) in the box arrives as
    // (15,9).
    platform::message pressed =
        platform::make_message(m_box->handle(), wm::left_button_down, msg.w, platform::make_lparam(at.x, at.y));
    pressed.position = at;
    pressed.key_flags = msg.key_flags;
    m_box->on_message(pressed);
    return 0;
}

gui_combo_box::gui_combo_box()
{
    // Every box starts with item 0, which press_target falls back to for presses on the read-only
    // field.
    items.push_back(std::make_unique<gui_combo_button>());
    // Set before any window exists, so the edit can forward presses as soon as it is created.
    m_edit.m_box = this;
}

gui_combo_box::~gui_combo_box() = default;

void gui_combo_box::create_edit()
{
    // Creation happens once. A failed create leaves m_edit_made at 0, so a later call retries. The
    // id edit_id is what the box's command handler matches.
    if (m_edit_made)
        return;
    // The 50x20 rectangle is only a start, because the draw-item handler moves the edit to
    // edit_rect on every paint.
    if (m_edit.create_control(L"Edit", L"", platform::ws::child | platform::es::auto_hscroll, {0, 0, 50, 20},
                              handle(), edit_id)) {
        m_edit_made = 1;
        if (std::optional<platform::font> f = window_font())
            m_edit.send_message(platform::wm::set_font, platform::wparam(&*f), 0);
        m_edit.show(platform::sw_show);
    }
}

void gui_combo_box::show_edit()
{
    create_edit();
    // Every call makes the edit read-only, which press forwarding and press_target depend on.
    if (m_edit.is_window())
        m_edit.send_message(platform::em::set_read_only, 1, 0);
}

void gui_combo_box::ensure_edit()
{
    // Nothing happens before the box has a window, since the edit is its child.
    if (is_window())
        show_edit();
}

void gui_combo_box::enable(bool on)
{
    ensure_edit();
    // Only the box is enabled or disabled, not the edit. The edit's colours follow the box's state
    // in the ctl-colour handler.
    if (m_edit.is_window())
        control::enable(on);
}

void gui_combo_box::set_text(const std::wstring& text)
{
    ensure_edit();
    if (m_edit.is_window())
        m_edit.set_text(text);
}

void gui_combo_box::get_text(std::wstring& out) const
{
    // out is left unchanged when there is no edit window.
    if (m_edit.is_window())
        out = m_edit.get_text();
}

void gui_combo_box::rebuild_skin()
{
    // Dropping the cached piece makes the next render rebuild it at the current size. The theme,
    // if one is set, then refills the skin fields.
    m_piece.reset();
    if (m_theme)
        m_theme->build_skin(this);
}

int gui_combo_box::border_pixels() const
{
    // 0 unless a border is requested and a theme exists. In that case the surface and the hit
    // tests match the client rectangle exactly.
    return m_border && m_theme ? m_theme->get_border_width(0) : 0;
}

int gui_combo_box::hit_test(int x, int y) const
{
    const int b = border_pixels();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const platform::rect& r = items[i]->rect;
        // Item rectangles are in surface coordinates, offset by b from client coordinates, so each
        // is shifted back. With b = 2, an item at {2,2,26,26} covers client x 0..23. The first
        // matching item wins.
        if (r.left - b <= x && x < r.right - b && r.top - b <= y && y < r.bottom - b)
            return int(i);
    }
    return -1;
}

int gui_combo_box::press_target(int x, int y) const
{
    const int hit = hit_test(x, y);
    // Item 0 is used only when no item is hit, items exist, and the edit exists and is read-only.
    // The edit's screen rectangle is converted to box client coordinates for the test.
    if (hit >= 0 || items.empty() || !m_edit.is_window() || !(m_edit.style() & platform::es::read_only))
        return hit;
    const platform::rect r = m_edit.window_rect();
    const platform::point top_left = screen_to_client({r.left, r.top});
    const bool on_field = top_left.x <= x && x < top_left.x + r.width() && top_left.y <= y && y < top_left.y + r.height();
    return on_field ? 0 : -1;
}

void gui_combo_box::take_parent_theme()
{
    // The enclosing dialog's theme is adopted only while none is set. An explicit theme is never
    // replaced. Without a themed parent, the attempt repeats at each paint.
    if (m_theme)
        return;
    gui_dialog* parent = parent_gui_dialog(handle());
    if (parent && parent->get_theme()) {
        m_theme = parent->get_theme();
        rebuild_skin();
        ensure_edit();
    }
}

std::unique_ptr<platform::bitmap> gui_combo_box::render(unsigned item_state)
{
    take_parent_theme();
    const platform::rect client = client_rect();
    // Null when the client area is empty or the surface can't be made. Otherwise the surface is 2b
    // larger in each direction, so a 100x24 client with b = 2 gives 104x28.
    if (client.empty())
        return nullptr;
    const int b = border_pixels();
    gui_dialog* parent = parent_gui_dialog(handle());
    // The dialog's colour where no background piece exists (not pure red).
    const platform::colorref fill = parent ? parent->get_background_color() : 0x0000FF;
    std::unique_ptr<platform::bitmap> surface =
        owner_drawing::new_surface(client.width() + 2 * b, client.height() + 2 * b, fill);
    if (!surface)
        return nullptr;
    platform::memory_dc d(*surface);
    if (!m_piece)
        m_piece = owner_drawing::background_piece(*this, b);
    owner_drawing::draw_image(d, m_piece.get(), 0, 0);
    const bool enabled = is_enabled();
    const platform::window_handle focus = platform::get_focus();
    // Focus on the inner edit counts as focus on the box, so the focused body stays while the
    // field holds focus.
    const bool focused = focus == handle() || (m_edit.is_window() && focus == m_edit.handle());
    platform::bitmap* body_image = nullptr;
    // Body images are 0 normal, 1 focused, 2 disabled. A missing focused or disabled image falls
    // back to 0.
    if (enabled)
        body_image = focused && body[1] ? body[1].get() : body[0].get();
    else
        body_image = body[2] ? body[2].get() : body[0].get();
    owner_drawing::draw_image(d, body_image, 0, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const gui_combo_button& item = *items[i];
        int k = 0;
        // The state index is 1 for the item that is both pressed and under the mouse while the
        // button is selected, and 2 for the hot item while hovering. It is 3 when the box is
        // disabled and not hovered, and 0 otherwise. A missing state image or overlay falls back
        // to index 0.
        if (item_state & platform::ods_selected)
            k = (int(i) == m_pressed_item && int(i) == m_hot_item) ? 1 : 0;
        else if (m_hover.hover)
            k = int(i) == m_hot_item ? 2 : 0;
        else
            k = enabled ? 0 : 3;
        const std::shared_ptr<bitmap>& image = item.images[std::size_t(k)] ? item.images[std::size_t(k)] : item.images[0];
        const std::shared_ptr<bitmap>& overlay =
            item.overlays[std::size_t(k)] ? item.overlays[std::size_t(k)] : item.overlays[0];
        int iw = 0, ih = 0;
        if (image && image->get_image()) {
            iw = image->get_width();
            ih = image->get_height();
            owner_drawing::draw_image(d, image->get_image(), item.rect.left, item.rect.top);
        }
        if (overlay && overlay->get_image())
            owner_drawing::draw_image(d, overlay->get_image(), iw / 2 + item.rect.left - overlay->get_width() / 2,
                                      ih / 2 + item.rect.top - overlay->get_height() / 2);
    }
    return surface;
}

void gui_combo_box::paint_onto_parent(platform::dc& parent_dc)
{
    // The shared helper does the border painting and receives three callbacks: theme adoption,
    // border width and render.
    owner_drawing::paint_bordered_onto_parent(
        *this, parent_dc, m_border, [this] { take_parent_theme(); }, [this] { return border_pixels(); },
        [this](unsigned state) { return render(state); });
}

void gui_combo_box::invalidate_with_margin()
{
    owner_drawing::invalidate_with_margin(*this, border_pixels());
}

void gui_combo_box::pre_subclass_window()
{
    // The window is being taken over; the edit is made once it is ours.
    soon_edit_pending = true;
}

platform::lresult gui_combo_box::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    // The edit deferred by pre_subclass_window is made on the first message after the window
    // exists, and only once.
    if (soon_edit_pending && is_window()) {
        soon_edit_pending = false;
        ensure_edit();
    }
    switch (msg.number) {
    case wm::reflect_base + wm::draw_item: {
        auto* item = reinterpret_cast<platform::draw_item_struct*>(msg.l);
        // An unusable draw struct is still reported as handled. After the blit, the edit is
        // created if needed and moved to edit_rect, so a rebuilt skin repositions it on the next
        // paint.
        if (!item || !item->item_dc || item->item_rect.empty())
            return 1;
        owner_drawing::blit_item(*item, render(item->item_state).get(), border_pixels());
        create_edit();
        if (m_edit.is_window()) {
            m_edit.set_position(edit_rect.left, edit_rect.top, edit_rect.width(), edit_rect.height(),
                                platform::swp_no_zorder);
            m_edit.invalidate(true);
        }
        return 1;
    }
    case wm::command:
        // Edit notifications stop here with 0. Commands from other controls take the default path.
        if (platform::command_id(msg) == edit_id) {
            const int code = platform::command_code(msg);
            if (code == platform::en::set_focus || code == platform::en::kill_focus) {
                ensure_edit();
                // A focus change repaints with the margin because render picks the body image from
                // whether the edit has focus.
                invalidate_with_margin();
                if (code == platform::en::kill_focus && on_kill_focus)
                    on_kill_focus(this);
            } else if (code == platform::en::change) {
                ensure_edit();
                if (on_change)
                    on_change(this);
            }
            return 0;
        }
        return control::on_message(msg);
    case wm::ctl_color_edit:
    case wm::ctl_color_static:
        // Only the box's own edit is coloured, with index 0 when enabled and 1 when disabled. The
        // brush is kept in m_brushes so the returned handle outlives the call.
        if (platform::lparam(m_edit.handle().value) == msg.l && msg.w) {
            auto* d = reinterpret_cast<platform::dc*>(msg.w);
            const std::size_t k = is_enabled() ? 0 : 1;
            d->set_text_color(text_colors[k]);
            d->set_bk_color(background_colors[k]);
            m_brushes[k] = platform::brush::solid(background_colors[k]);
            return platform::lresult(&m_brushes[k]);
        }
        return control::on_message(msg);
    case wm::erase_background:
        // Erasing is suppressed because render paints the whole surface.
        return 1;
    case wm::size: {
        // Default handling runs first so that client_rect already has the new size when the skin
        // is rebuilt.
        const platform::lresult r = control::on_message(msg);
        rebuild_skin();
        return r;
    }
    case wm::mouse_move: {
        const int hit = hit_test(msg.position.x, msg.position.y);
        // During tracking, m_hot_item follows the pointer and a change repaints. Otherwise on_move
        // is called and a repaint is requested if the hit differs, without updating m_hot_item.
        if (m_hover.tracking) {
            if (hit != m_hot_item) {
                m_hot_item = hit;
                invalidate_with_margin();
            }
        } else {
            m_hover.on_move(*this);
            if (hit != m_hot_item)
                invalidate_with_margin();
        }
        return control::on_message(msg);
    }
    case wm::left_button_down:
        // A press that hits no item and is not on the read-only field is swallowed without default
        // handling.
        m_pressed_item = press_target(msg.position.x, msg.position.y);
        if (m_pressed_item >= 0)
            return control::on_message(msg);
        return 0;
    case wm::left_button_up:
        // Releasing over a different target sets the pressed item to -1, which the owner's click
        // handler reads as released elsewhere.
        if (press_target(msg.position.x, msg.position.y) != m_pressed_item)
            m_pressed_item = -1;
        return control::on_message(msg);
    case wm::mouse_hover:
        m_hover.on_hover();
        invalidate_with_margin();
        return 0;
    case wm::mouse_leave:
        m_hover.on_leave();
        // Clearing the hot item keeps any item from staying lit after the pointer leaves.
        m_hot_item = -1;
        invalidate_with_margin();
        return 0;
    default:
        return control::on_message(msg);
    }
}

double logic_scale_around(platform::window_handle h)
{
    // Walks from h up through its parents and returns the scale of the first mfc_dialog that has a
    // logic window. Dialogs without one are skipped. The result is 1.0 when none is found or h is
    // null.
    for (platform::window_handle w = h; w; w = platform::get_parent(w))
        if (auto* d = dynamic_cast<mfc_dialog*>(platform::window_from_handle(w)))
            if (wnd* logic = d->get_logic_window())
                return logic->get_scale();
    return 1.0;
}

} // namespace vemi
