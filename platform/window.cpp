#include "platform/window.h"

#include "platform/bitmap_qt.h"

#include "platform/control_behaviour.h"
#include "platform/cursor_qt.h"
#include "platform/dc_qt.h"
#include "platform/gui_dispatcher.h"
#include "platform/host_widget.h"
#include "platform/menu.h"
#include "platform/resources.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <span>

namespace vemi::platform {
namespace {

// A top-level window given the focus while hidden (see set_focus).
constexpr const char* activate_on_show = "vemi_activate_on_show";

// An owned top-level window is of the toolkit's dialog type: only those
// types make the owner the window system's transient parent (on X11
// WM_TRANSIENT_FOR), which keeps the owned window above its owner when the
// owner is clicked, as owned windows stay on the desktop.  A plain window
// type with a parent is a separate window to the window manager.
Qt::WindowFlags flags_of(window_kind kind, bool owned)
{
    const Qt::WindowFlags top_level = owned ? Qt::Dialog : Qt::Window;
    switch (kind) {
    case window_kind::child:
        return Qt::Widget;
    case window_kind::overlapped:
        return top_level;
    case window_kind::popup:
        return top_level | Qt::FramelessWindowHint;
    }
    return Qt::Widget;
}

rect to_rect(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace

window::window() = default;

window::~window()
{
    if (!m_host)
        return;
    if (!m_host->is_destroying()) {
        destroy_host(m_host);
    } else {
        // Our window is being destroyed further up the stack: let go of it so
        // that nothing reaches this object any more.
        m_host->m_owner = nullptr;
        m_host = nullptr;
        m_handle = window_handle{};
    }
}

bool window::create(const window_create_params& params)
{
    return create_with(params, {});
}

bool window::create_with(const window_create_params& params, const std::function<void(host_widget&)>& setup)
{
    if (m_host)
        return false;
    host_widget* parent = nullptr;
    if (params.parent) {
        parent = find_host(params.parent);
        if (!parent || parent->is_destroying())
            return false;
    }
    if (params.kind == window_kind::child && !parent)
        return false;

    auto* host = new host_widget(this, parent, flags_of(params.kind, parent != nullptr));
    m_host = host;
    m_handle = host->handle();
    host->set_background(params.background);
    host->text = params.text;
    if (host->isWindow())
        host->setWindowTitle(QString::fromStdWString(params.text));
    if (params.disabled)
        host->setEnabled(false);
    host->setGeometry(params.position.left, params.position.top, std::max(params.position.width(), 0),
                      std::max(params.position.height(), 0));
    // Children stay hidden when their parent is shown, until shown themselves.
    host->hide();
    if (setup)
        setup(*host);

    message created = host->make_message(wm::create, 0, 0);
    if (host->deliver(created) == -1) {
        destroy();
        return false;
    }
    if (!m_host)
        return false;
    m_host->deliver_size_if_changed();
    if (params.visible && m_host)
        show(sw_show);
    return m_host != nullptr;
}

void window::destroy()
{
    destroy_host(m_host);
}

bool window::is_window() const
{
    return m_host != nullptr && !m_host->is_destroying();
}

lresult window::on_message(message& msg)
{
    return default_message(msg);
}

lresult window::default_message(message& msg)
{
    if (m_host && m_host->behaviour && !m_host->is_destroying()) {
        if (std::optional<lresult> r = m_host->behaviour->handle(*m_host, msg))
            return *r;
    }
    if (msg.number >= wm::reflect_base && msg.number < wm::reflect_base + wm::reflect_base) {
        msg.handled = false;
        return 0;
    }
    switch (msg.number) {
    case wm::set_font:
        if (m_host) {
            if (const auto* f = reinterpret_cast<const font*>(msg.w))
                m_host->window_font = *f;
            else
                m_host->window_font.reset();
            if (msg.l)
                invalidate(true);
        }
        return 0;
    case wm::get_font:
        return m_host && m_host->window_font ? lresult(&*m_host->window_font) : 0;
    case wm::mouse_activate: {
        if (!m_host || m_host->isWindow())
            return ma_activate;
        host_widget* parent = host_of(m_host->parentWidget());
        if (!parent)
            return ma_activate;
        message up = msg;
        up.target = parent->handle();
        const lresult r = parent->deliver(up);
        return r != 0 ? r : ma_activate;
    }
    case wm::close:
        destroy();
        return 0;
    case wm::set_icon: {
        const int before = icon();
        set_icon(int(msg.l));
        return lresult(before);
    }
    case wm::cancel_mode:
        // A menu tracked for this window closes without a choice.
        cancel_menu_tracking(handle());
        return 0;
    case wm::erase_background: {
        if (!m_host || !m_host->background())
            return 0;
        if (msg.paint_dc) {
            // The dc is clipped to the area being painted.
            msg.paint_dc->fill_solid_rect(client_rect(), *m_host->background());
        } else if (!m_host->back_buffer().isNull()) {
            // Without a buffer there is nothing to erase: the one made at
            // the next paint is erased whole.
            const std::unique_ptr<dc> buffer_dc = qt::make_dc(m_host->back_buffer());
            buffer_dc->fill_solid_rect(client_rect(), *m_host->background());
        }
        return 1;
    }
    case wm::set_cursor: {
        if (!m_host)
            return 0;
        if (!m_host->isWindow()) {
            if (host_widget* parent = host_of(m_host->parentWidget())) {
                message up = msg;
                up.target = parent->handle();
                if (const lresult r = parent->deliver(up))
                    return r;
            }
        }
        if (m_host)
            m_host->setCursor(m_host->class_cursor.value_or(QCursor(Qt::ArrowCursor)));
        return 0;
    }
    case wm::mouse_wheel: {
        if (!m_host || m_host->isWindow())
            return 0;
        host_widget* parent = host_of(m_host->parentWidget());
        if (!parent)
            return 0;
        message up = msg;
        up.target = parent->handle();
        return parent->deliver(up);
    }
    default:
        return 0;
    }
}

bool window::show(int command)
{
    if (!is_window())
        return false;
    host_widget* host = m_host;
    const bool was_visible = !host->isHidden();
    const bool top_level = host->isWindow();
    switch (command) {
    case sw_hide:
        host->hide();
        break;
    case sw_show_na:
    case sw_show_no_activate:
        host->setAttribute(Qt::WA_ShowWithoutActivating, true);
        if (command == sw_show_no_activate && host->isMinimized())
            host->showNormal();
        else
            host->show();
        host->setAttribute(Qt::WA_ShowWithoutActivating, false);
        if (top_level && host->property(activate_on_show).toBool()) {
            host->setProperty(activate_on_show, false);
            host->activateWindow();
        }
        break;
    case sw_show:
        host->show();
        if (top_level) {
            host->raise();
            host->activateWindow();
        }
        break;
    case sw_show_normal:
    case sw_restore:
        host->showNormal();
        if (top_level)
            host->activateWindow();
        break;
    case sw_show_minimized:
    case sw_minimize:
    case sw_show_min_no_active:
        host->showMinimized();
        break;
    case sw_show_maximized:
        host->showMaximized();
        if (top_level)
            host->activateWindow();
        break;
    default:
        return was_visible;
    }
    if (m_host)
        m_host->deliver_size_if_changed();
    return was_visible;
}

bool window::is_visible() const
{
    return is_window() && m_host->isVisible();
}

bool window::is_minimized() const
{
    return is_window() && m_host->isMinimized();
}

bool window::set_position(int x, int y, int cx, int cy, std::uint32_t flags)
{
    if (!is_window())
        return false;
    if (!(flags & swp_no_move))
        m_host->move(x, y); // top-level windows: the frame's corner
    if (!(flags & swp_no_size)) {
        // The size given includes the frame of a top-level window.
        const QRect frame = m_host->frameGeometry();
        const int frame_w = m_host->isWindow() ? frame.width() - m_host->width() : 0;
        const int frame_h = m_host->isWindow() ? frame.height() - m_host->height() : 0;
        m_host->resize(std::max(cx - frame_w, 0), std::max(cy - frame_h, 0));
    }
    m_host->deliver_size_if_changed();
    return true;
}

rect window::client_rect() const
{
    if (!is_window())
        return {};
    return {0, 0, m_host->width(), m_host->height()};
}

rect window::window_rect() const
{
    if (!is_window())
        return {};
    if (m_host->isWindow())
        return to_rect(m_host->frameGeometry());
    return to_rect(QRect(m_host->mapToGlobal(QPoint(0, 0)), m_host->size()));
}

point window::screen_to_client(point p) const
{
    if (!is_window())
        return p;
    const QPoint q = m_host->mapFromGlobal(QPoint(p.x, p.y));
    return {q.x(), q.y()};
}

point window::client_to_screen(point p) const
{
    if (!is_window())
        return p;
    const QPoint q = m_host->mapToGlobal(QPoint(p.x, p.y));
    return {q.x(), q.y()};
}

bool window::enable(bool enabled)
{
    if (!is_window())
        return false;
    const bool was_disabled = !is_enabled();
    if (was_disabled == !enabled)
        return was_disabled;
    // As on the desktop, the windows this one owns (top-level windows whose
    // toolkit parent it is, such as the modal dialog that disables it) keep
    // their own state and the control that has or will have their focus.
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> owned;
    if (!enabled)
        for (QWidget* w : m_host->findChildren<QWidget*>())
            if (w->isWindow() && !w->testAttribute(Qt::WA_ForceDisabled))
                owned.emplace_back(w, w->focusWidget());
    m_host->setEnabled(enabled);
    for (const auto& [w, focus] : owned) {
        if (!w)
            continue;
        w->setEnabled(true);
        if (focus && focus->isEnabled())
            focus->setFocus();
    }
    message m = m_host->make_message(wm::enable, enabled ? 1 : 0, 0);
    m_host->deliver(m);
    return was_disabled;
}

bool window::is_enabled() const
{
    return is_window() && !m_host->testAttribute(Qt::WA_ForceDisabled);
}

bool window::set_icon(int icon_id)
{
    if (!is_window() || !m_host->isWindow())
        return false;
    const std::span<const std::uint8_t> bytes = resources::find("ICON", icon_id);
    QPixmap picture;
    if (bytes.empty() || !picture.loadFromData(bytes.data(), uint(bytes.size())))
        return false;
    m_host->setWindowIcon(QIcon(picture));
    m_host->icon_id = icon_id;
    return true;
}

int window::icon() const
{
    return is_window() ? m_host->icon_id : 0;
}

void window::set_text(const std::wstring& text)
{
    if (!is_window())
        return;
    m_host->text = text;
    if (m_host->isWindow())
        m_host->setWindowTitle(QString::fromStdWString(text));
    if (m_host->behaviour)
        m_host->behaviour->text_changed(*m_host);
    else
        m_host->update_content();
}

std::wstring window::get_text() const
{
    return is_window() ? m_host->text : std::wstring();
}

window_handle window::parent() const
{
    return get_parent(handle());
}

window_handle window::set_focus()
{
    const window_handle previous = get_focus();
    if (!is_window())
        return previous;
    if (!m_host->isActiveWindow())
        m_host->activateWindow();
    // As on the desktop, the focus given to a window that is still hidden
    // makes its top-level window the active one: it is activated when it
    // shows, even when shown without activation.
    if (QWidget* top = m_host->window(); top->isHidden())
        top->setProperty(activate_on_show, true);
    m_host->setFocus(Qt::OtherFocusReason);
    return previous;
}

window_handle window::set_capture()
{
    if (!is_window())
        return capture_owner();
    return set_capture_to(m_host);
}

point window::cursor_pos() const
{
    return screen_to_client(get_cursor_pos());
}

bool window::track_mouse(std::uint32_t flags, std::uint32_t hover_ms)
{
    return is_window() && m_host->track_mouse(flags, hover_ms);
}

void window::invalidate(bool erase)
{
    if (is_window())
        m_host->mark_dirty(m_host->rect(), erase);
}

void window::invalidate_rect(const rect& area, bool erase)
{
    if (is_window())
        m_host->mark_dirty(QRect(area.left, area.top, area.width(), area.height()), erase);
}

void window::update_now()
{
    if (is_window())
        m_host->repaint_dirty();
}

bool window::set_timer(std::uint32_t id, std::uint32_t period_ms)
{
    return is_window() && m_host->set_timer(id, period_ms);
}

bool window::kill_timer(std::uint32_t id)
{
    return is_window() && m_host->kill_timer(id);
}

void window::set_background(std::optional<colorref> colour)
{
    if (is_window())
        m_host->set_background(colour);
}

namespace {

// A dc on a window's back buffer; what it drew is shown when it goes: the
// area it drew as the paint handler would, or else the whole window painted
// again by its handler.  Made while the window paints, it draws with the
// paint's painter, and what it drew is shown as it is: the paint handler
// that made it is what would draw it again.
class window_dc final : public dc
{
public:
    window_dc(std::unique_ptr<impl> state, host_widget* host, std::optional<QRect> drawn)
        : dc(std::move(state)), m_host(host), m_drawn(drawn)
    {
    }
    ~window_dc() override
    {
        native().end();
        if (!m_host)
            return;
        if (m_drawn)
            m_host->present(*m_drawn);
        else if (m_host->is_painting())
            m_host->present(m_host->rect());
        else
            m_host->update_content();
    }

private:
    QPointer<host_widget> m_host;
    std::optional<QRect> m_drawn;
};

} // namespace

std::unique_ptr<dc> window::get_dc()
{
    return make_window_dc(nullptr);
}

std::unique_ptr<dc> window::get_dc_for(const rect& area)
{
    return make_window_dc(&area);
}

std::unique_ptr<dc> window::make_window_dc(const rect* drawn)
{
    if (!is_window())
        return nullptr;
    QImage& buffer = m_host->back_buffer();
    if (buffer.size() != m_host->size() && !qt::is_being_painted(buffer)) {
        buffer = QImage(m_host->size(), QImage::Format_ARGB32_Premultiplied);
        buffer.fill(Qt::black);
        m_host->set_dpi(m_host->dpi());
    }
    std::optional<QRect> shown;
    if (drawn)
        shown = QRect(drawn->left, drawn->top, drawn->width(), drawn->height());
    auto result = std::make_unique<window_dc>(std::make_unique<dc::impl>(), m_host, shown);
    result->native().begin(buffer);
    return result;
}

void window::set_dpi(int dpi)
{
    if (is_window())
        m_host->set_dpi(dpi);
}

std::uint32_t window::style() const
{
    return m_host ? m_host->style : 0;
}

void window::set_style(std::uint32_t style)
{
    if (m_host)
        m_host->style = style;
}

std::uint32_t window::ex_style() const
{
    return m_host ? m_host->ex_style : 0;
}

int window::control_id() const
{
    return m_host ? m_host->control_id : 0;
}

std::optional<font> window::window_font() const
{
    if (!m_host)
        return std::nullopt;
    return m_host->window_font;
}

bool window::subclass(window_handle h)
{
    if (m_host)
        return false;
    host_widget* target = find_host(h);
    if (!target || target->is_destroying())
        return false;
    pre_subclass_window();
    if (window* previous = target->m_owner) {
        previous->m_host = nullptr;
        previous->m_handle = window_handle{};
    }
    target->m_owner = this;
    m_host = target;
    m_handle = h;
    post_subclass_window();
    return true;
}

void window::set_class_cursor(const cursor& shape)
{
    if (is_window())
        m_host->class_cursor = shape.is_null() ? std::nullopt : shape.native().shape;
}

bool message_waiting()
{
    return messages_waiting_now();
}

bool is_window(window_handle h)
{
    return host_alive(h);
}

window* window_from_handle(window_handle h)
{
    host_widget* host = find_host(h);
    return host ? host->owner() : nullptr;
}

window_handle get_parent(window_handle h)
{
    host_widget* host = find_host(h);
    if (!host)
        return {};
    host_widget* parent = host_of(host->parentWidget());
    return parent ? parent->handle() : window_handle{};
}

bool is_child(window_handle parent, window_handle h)
{
    host_widget* host = find_host(h);
    if (!host || !parent)
        return false;
    // Walks parents up to the top-level window; an owner is not a parent.
    for (QWidget* w = host; !w->isWindow();) {
        host_widget* up = host_of(w->parentWidget());
        if (!up)
            return false;
        if (up->handle() == parent)
            return true;
        w = up;
    }
    return false;
}

namespace {

// Windows that take no input (a drag picture under the pointer) are looked
// through.
bool passes_input(const QWidget* top)
{
    return top->testAttribute(Qt::WA_TransparentForMouseEvents) ||
           top->windowFlags().testFlag(Qt::WindowTransparentForInput);
}

// The widget under a screen point, looking through the top-level windows
// that take no input.  The toolkit's own answer is kept when it is no such
// window; otherwise the visible top-level windows that take input and hold
// the point are asked, the active one first.
QWidget* widget_at(const QPoint& p)
{
    QWidget* found = QApplication::widgetAt(p);
    if (found && !passes_input(found->window()))
        return found;
    const QWidgetList tops = QApplication::topLevelWidgets();
    const bool covered = std::any_of(tops.cbegin(), tops.cend(), [&](const QWidget* w) {
        return w->isVisible() && passes_input(w) && w->frameGeometry().contains(p);
    });
    if (!covered)
        return found;
    QWidget* top = nullptr;
    for (auto it = tops.crbegin(); it != tops.crend(); ++it) {
        QWidget* w = *it;
        if (!w->isVisible() || passes_input(w) || !w->frameGeometry().contains(p))
            continue;
        if (w == QApplication::activeWindow()) {
            top = w;
            break;
        }
        if (!top)
            top = w;
    }
    if (!top)
        return nullptr;
    QWidget* child = top->childAt(top->mapFromGlobal(p));
    return child ? child : top;
}

} // namespace

window_handle window_from_point(point screen)
{
    host_widget* host = host_of(widget_at(QPoint(screen.x, screen.y)));
    // Disabled windows do not take the pointer; their parent answers.
    while (host && (!host->isEnabled() || host->is_destroying()) && !host->isWindow())
        host = host_of(host->parentWidget());
    if (!host || host->is_destroying() || !host->isVisible())
        return {};
    return host->handle();
}

window_handle get_focus()
{
    host_widget* host = host_of(QApplication::focusWidget());
    return host && !host->is_destroying() ? host->handle() : window_handle{};
}

window_handle get_capture()
{
    return capture_owner();
}

void release_capture()
{
    release_capture_now();
}

point get_cursor_pos()
{
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

void set_cursor(const cursor& shape)
{
    set_current_cursor(shape.is_null() ? QCursor(Qt::BlankCursor) : *shape.native().shape);
}

bitmap window::grab_client()
{
    if (!m_host)
        return bitmap();
    QImage picture = m_host->grab().toImage();
    picture.setDevicePixelRatio(1.0);
    return qt::make_bitmap(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

} // namespace vemi::platform
