#include "platform/host_widget.h"

#include "platform/control_behaviour.h"
#include "platform/dc_qt.h"
#include "platform/gui_dispatcher.h"
#include "platform/key_table.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "platform/window_registry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vemi::platform {
namespace {

// GUI-thread state of the pointer, the capture and the focus.
QPointer<host_widget> g_hover;   // the host the pointer is over
QPointer<host_widget> g_capture; // the host holding the mouse capture
window_handle g_last_focus_out;  // the host that lost the focus last

std::uint32_t mouse_key_flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    std::uint32_t flags = 0;
    if (buttons.testFlag(Qt::LeftButton))
        flags |= mk_left_button;
    if (buttons.testFlag(Qt::RightButton))
        flags |= mk_right_button;
    if (buttons.testFlag(Qt::MiddleButton))
        flags |= mk_middle_button;
    if (modifiers.testFlag(Qt::ShiftModifier))
        flags |= mk_shift;
    if (modifiers.testFlag(Qt::ControlModifier))
        flags |= mk_control;
    return flags;
}

std::uint32_t button_message(QEvent::Type type, Qt::MouseButton button)
{
    int index = 0;
    switch (button) {
    case Qt::LeftButton:
        index = 0;
        break;
    case Qt::RightButton:
        index = 1;
        break;
    case Qt::MiddleButton:
        index = 2;
        break;
    default:
        return 0;
    }
    static constexpr std::uint32_t table[3][3] = {
        {wm::left_button_down, wm::left_button_up, wm::left_button_double_click},
        {wm::right_button_down, wm::right_button_up, wm::right_button_double_click},
        {wm::middle_button_down, wm::middle_button_up, wm::middle_button_double_click},
    };
    switch (type) {
    case QEvent::MouseButtonPress:
        return table[index][0];
    case QEvent::MouseButtonRelease:
        return table[index][1];
    case QEvent::MouseButtonDblClick:
        return table[index][2];
    default:
        return 0;
    }
}

// The lparam of a key message: repeat count 1, scan code, previous state and
// transition bits.
lparam key_lparam(const QKeyEvent* key, bool release)
{
    std::uint32_t l = 1;
    l |= (key->nativeScanCode() & 0xFFu) << 16;
    if (release)
        l |= (1u << 30) | (1u << 31);
    else if (key->isAutoRepeat())
        l |= 1u << 30;
    return lparam(l);
}

// The back buffer answers the window's dots per inch to its dcs.
void apply_dpi(QImage& image, int dpi)
{
    if (image.isNull())
        return;
    const int per_metre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(per_metre);
    image.setDotsPerMeterY(per_metre);
}

// The pointer moved onto `host` (or off every host): the host it left gets
// its requested WM_MOUSELEAVE.
void set_hover(host_widget* host)
{
    if (g_hover == host)
        return;
    QPointer<host_widget> old = g_hover;
    g_hover = host;
    if (old && !old->is_destroying())
        old->pointer_left();
}

} // namespace

host_widget::host_widget(platform::window* owner, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_owner(owner)
{
    m_handle = register_host(this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    // The focus moves only when the program says so, as with desktop windows.
    setFocusPolicy(Qt::NoFocus);
    m_hover_timer.setSingleShot(true);
    QObject::connect(&m_hover_timer, &QTimer::timeout, this, [this] { on_hover_timeout(); });
}

host_widget::~host_widget()
{
    unregister_host(m_handle);
    if (m_owner) {
        m_owner->m_host = nullptr;
        m_owner->m_handle = window_handle{};
    }
}

void host_widget::set_dpi(int dpi)
{
    m_dpi = dpi > 0 ? dpi : 96;
    apply_dpi(m_buffer, m_dpi);
}

message host_widget::make_message(std::uint32_t number, wparam w, lparam l) const
{
    return platform::make_message(m_handle, number, w, l);
}

std::optional<message> host_widget::translate(QEvent* event) const
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const std::uint32_t number = event->type() == QEvent::MouseMove
                                         ? wm::mouse_move
                                         : button_message(event->type(), mouse->button());
        if (number == 0)
            return std::nullopt;
        const QPoint p = mouse->position().toPoint();
        const std::uint32_t flags = mouse_key_flags(mouse->buttons(), mouse->modifiers());
        message m = make_message(number, flags, make_lparam(p.x(), p.y()));
        m.position = {p.x(), p.y()};
        m.key_flags = flags;
        return m;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // The toolkit reports eighths of a degree; one notch is 15 degrees,
        // which is exactly one wheel_delta.
        const int delta = wheel->angleDelta().y();
        if (delta == 0)
            return std::nullopt;
        const QPoint p = wheel->globalPosition().toPoint();
        const std::uint32_t flags = mouse_key_flags(wheel->buttons(), wheel->modifiers());
        message m = make_message(wm::mouse_wheel, make_wparam(int(flags), delta), make_lparam(p.x(), p.y()));
        m.position = {p.x(), p.y()};
        m.key_flags = flags;
        m.wheel = delta;
        return m;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool release = event->type() == QEvent::KeyRelease;
        // Auto-repeat arrives as release and press pairs; the desktop
        // convention repeats the key-down alone.
        if (release && key->isAutoRepeat())
            return std::nullopt;
        const int vk = virtual_key_from_toolkit({key->key(), key->modifiers().testFlag(Qt::KeypadModifier)});
        if (vk == 0)
            return std::nullopt;
        const bool alt = key->modifiers().testFlag(Qt::AltModifier) || key->key() == Qt::Key_F10;
        const std::uint32_t number = release ? (alt ? wm::sys_key_up : wm::key_up)
                                             : (alt ? wm::sys_key_down : wm::key_down);
        message m = make_message(number, wparam(vk), key_lparam(key, release));
        m.virtual_key = vk;
        return m;
    }
    case QEvent::Timer: {
        const auto it = m_id_by_timer.find(static_cast<QTimerEvent*>(event)->timerId());
        if (it == m_id_by_timer.end())
            return std::nullopt;
        return make_message(wm::timer, it->second, 0);
    }
    default:
        return std::nullopt;
    }
}

lresult host_widget::deliver(message& msg)
{
    dispatch_scope scope;
    if (m_owner)
        return m_owner->on_message(msg);
    return 0;
}

void host_widget::mark_dirty(const QRect& area, bool erase)
{
    const QRect clipped = area.intersected(rect());
    if (clipped.isEmpty())
        return;
    if (erase)
        m_erase_area += clipped;
    m_dirty += clipped;
    update(clipped);
}

void host_widget::present(const QRect& area)
{
    QRegion shown = QRegion(area.intersected(rect()));
    if (m_painting)
        shown -= m_paint_area;
    if (shown.isEmpty())
        return;
    m_drawn += shown;
    update(shown);
}

void host_widget::deliver_size_if_changed()
{
    const wparam type = isMinimized() ? size_minimized : (isMaximized() ? size_maximized : size_restored);
    const QSize client = type == size_minimized ? QSize(0, 0) : size();
    // While a paint handler draws into the buffer it cannot be replaced; the
    // next paint makes the new one.
    if (client != m_buffer.size() && type != size_minimized && !m_painting && !qt::is_being_painted(m_buffer)) {
        // A new size repaints everything, background first, into a buffer
        // of the new size made when it is first drawn into (the next paint,
        // or a dc): a window made and sized but never shown (a dialog's
        // pages, the preferences) holds none.
        m_buffer = QImage();
        mark_dirty(rect(), true);
    }
    if (behaviour)
        behaviour->layout(*this);
    if (client == m_last_size && type == m_last_size_type)
        return;
    m_last_size = client;
    m_last_size_type = type;
    message m = make_message(wm::size, type, make_lparam(client.width(), client.height()));
    deliver(m);
}

bool host_widget::set_timer(std::uint32_t id, std::uint32_t period_ms)
{
    kill_timer(id);
    // As with desktop timers, shorter periods are raised to 10 ms.
    const int toolkit_id = startTimer(int(std::max<std::uint32_t>(period_ms, 10)), Qt::PreciseTimer);
    if (toolkit_id == 0)
        return false;
    m_timer_by_id[id] = toolkit_id;
    m_id_by_timer[toolkit_id] = id;
    return true;
}

bool host_widget::kill_timer(std::uint32_t id)
{
    const auto it = m_timer_by_id.find(id);
    if (it == m_timer_by_id.end())
        return false;
    killTimer(it->second);
    m_id_by_timer.erase(it->second);
    m_timer_by_id.erase(it);
    return true;
}

void host_widget::kill_all_timers()
{
    for (const auto& [id, toolkit_id] : m_timer_by_id)
        killTimer(toolkit_id);
    m_timer_by_id.clear();
    m_id_by_timer.clear();
    m_hover_timer.stop();
}

void host_widget::pointer_left()
{
    m_track_hover = false;
    m_hover_timer.stop();
    if (!m_track_leave || !m_owner)
        return;
    m_track_leave = false;
    message m = make_message(wm::mouse_leave, 0, 0);
    deliver(m);
}

bool host_widget::track_mouse(std::uint32_t flags, std::uint32_t hover_ms)
{
    if (flags & tme_cancel) {
        if (flags & tme_hover) {
            m_track_hover = false;
            m_hover_timer.stop();
        }
        if (flags & tme_leave)
            m_track_leave = false;
        return true;
    }
    if (flags & tme_leave) {
        if (g_hover != this)
            return post(m_handle, wm::mouse_leave, 0, 0);
        m_track_leave = true;
    }
    if (flags & tme_hover) {
        m_track_hover = true;
        m_hover_timer.start(int(std::max<std::uint32_t>(hover_ms, 1)));
    }
    return true;
}

void host_widget::on_hover_timeout()
{
    if (!m_track_hover || g_hover != this || m_destroying || !m_owner)
        return;
    m_track_hover = false;
    const QPoint p = mapFromGlobal(QCursor::pos());
    const std::uint32_t flags = mouse_key_flags(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
    message m = make_message(wm::mouse_hover, flags, make_lparam(p.x(), p.y()));
    m.position = {p.x(), p.y()};
    m.key_flags = flags;
    deliver(m);
}

void host_widget::handle_mouse(QMouseEvent* event)
{
    event->accept();
    if (event->type() == QEvent::MouseMove && !g_capture)
        set_hover(this);
    std::optional<message> m = translate(event);
    if (!m)
        return;
    QPointer<host_widget> self(this);
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press) {
        // Every button press first asks whether it activates (and whether
        // the click is eaten); children pass the question up by default.
        host_widget* top = host_of(window());
        const window_handle top_handle = top ? top->handle() : m_handle;
        message activate = make_message(wm::mouse_activate, wparam(top_handle.value),
                                        make_lparam(ht_client, int(m->number)));
        const lresult answer = deliver(activate);
        if (!self || m_destroying || !m_owner)
            return;
        if (answer == ma_activate_and_eat || answer == ma_no_activate_and_eat)
            return;
    }
    const bool asks_cursor = event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress;
    if (asks_cursor && !g_capture) {
        message cursor = make_message(wm::set_cursor, wparam(m_handle.value), make_lparam(ht_client, int(m->number)));
        deliver(cursor);
        if (!self || m_destroying || !m_owner)
            return;
    }
    deliver(*m);
    if (self && m_track_hover && event->type() == QEvent::MouseMove && !m_hover_timer.isActive())
        m_hover_timer.start();
}

void host_widget::handle_key(QKeyEvent* event)
{
    event->accept();
    QPointer<host_widget> self(this);
    // A key without a virtual-key code (a letter of another layout) still
    // types its character.
    if (std::optional<message> m = translate(event))
        deliver(*m);
    if (event->type() != QEvent::KeyPress)
        return;
    const bool alt = event->modifiers().testFlag(Qt::AltModifier);
    const lparam l = key_lparam(event, false);
    for (const char32_t c : event->text().toUcs4()) {
        // Delete types nothing on the desktop; the toolkit reports DEL.
        if (c == 0 || c == 0x7F)
            continue;
        if (!self || m_destroying || !m_owner)
            return;
        message ch = make_message(alt ? wm::sys_char : wm::char_, wparam(c), l);
        ch.character = c;
        deliver(ch);
    }
}

bool host_widget::event(QEvent* event)
{
    if (!m_owner || m_destroying) {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QWidget::event(event);
    }
    // Whatever else happens to the window may change how it looks (the
    // toolkit repaints on its own after many events): what dcs drew is then
    // painted again.  Calls this layer queues to the window (the list box's
    // scroll bars) say themselves when they change the content.
    if (event->type() != QEvent::Paint && event->type() != QEvent::MetaCall)
        m_drawn = QRegion();
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        handle_mouse(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::Wheel: {
        event->accept();
        if (std::optional<message> m = translate(event))
            deliver(*m);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        handle_key(static_cast<QKeyEvent*>(event));
        return true;
    case QEvent::Timer: {
        std::optional<message> m = translate(event);
        if (!m)
            return QWidget::event(event);
        deliver(*m);
        return true;
    }
    case QEvent::Resize:
    case QEvent::WindowStateChange: {
        const bool result = QWidget::event(event);
        deliver_size_if_changed();
        return result;
    }
    case QEvent::Close: {
        // Closing asks; the default processing destroys the window.
        event->ignore();
        message m = make_message(wm::close, 0, 0);
        deliver(m);
        return true;
    }
    case QEvent::FocusIn: {
        message m = make_message(wm::set_focus, wparam(g_last_focus_out.value), 0);
        m.other = g_last_focus_out;
        deliver(m);
        return true;
    }
    case QEvent::FocusOut: {
        g_last_focus_out = m_handle;
        host_widget* next = host_of(QApplication::focusWidget());
        const window_handle other = next && next != this ? next->handle() : window_handle{};
        message m = make_message(wm::kill_focus, wparam(other.value), 0);
        m.other = other;
        deliver(m);
        return true;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
        const bool result = QWidget::event(event);
        if (isWindow()) {
            const wparam state = event->type() == QEvent::WindowActivate ? wa_active : wa_inactive;
            message m = make_message(wm::activate, state, 0);
            deliver(m);
        }
        return result;
    }
    case QEvent::Enter:
        if (!g_capture)
            set_hover(this);
        return QWidget::event(event);
    case QEvent::Leave:
        if (g_hover == this)
            set_hover(nullptr);
        return QWidget::event(event);
    default:
        return QWidget::event(event);
    }
}

void host_widget::paintEvent(QPaintEvent* event)
{
    // A dc still drawing into the buffer keeps it until it goes.
    if (m_buffer.size() != size() && !qt::is_being_painted(m_buffer)) {
        m_buffer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        m_buffer.fill(Qt::black);
        apply_dpi(m_buffer, m_dpi);
        m_erase_area = QRegion(rect());
        m_drawn = QRegion(); // drawn into the buffer that went
    }
    const QRect area = event->rect().intersected(rect());
    // Areas a dc drew since the last paint, and nothing asked for again,
    // are only shown.
    const QRegion handled = QRegion(area) - (m_drawn - m_dirty);
    m_dirty = QRegion();
    m_drawn -= area;
    if (m_owner && !m_destroying && !handled.isEmpty()) {
        QPointer<host_widget> self(this);
        {
            // One dc on the back buffer, clipped to the area being painted,
            // serves the erase and the paint, as the desktop's paint dc does.
            m_painting = true;
            m_paint_area = area;
            std::unique_ptr<dc> buffer_dc = qt::make_dc(m_buffer);
            const QRect painted = handled.boundingRect();
            const platform::rect clip{painted.left(), painted.top(), painted.right() + 1, painted.bottom() + 1};
            buffer_dc->intersect_clip_rect(clip);
            if (m_erase_area.intersects(painted)) {
                m_erase_area -= painted;
                message erase = make_message(wm::erase_background, wparam(buffer_dc.get()), 0);
                erase.paint_dc = buffer_dc.get();
                deliver(erase);
            }
            if (self && m_owner && !m_destroying) {
                message paint = make_message(wm::paint, 0, 0);
                paint.update_area = clip;
                paint.paint_dc = buffer_dc.get();
                deliver(paint);
            }
            if (self)
                m_painting = false;
        }
        if (!self)
            return;
    }
    QPainter painter(this);
    painter.drawImage(area, m_buffer, area);
}

host_widget* host_of(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* host = dynamic_cast<host_widget*>(w))
            return host;
    return nullptr;
}

namespace {

// The host and its child hosts, parent before children.  Owned top-level
// windows below it are left out: they are destroyed on their own, first.
void collect_hosts(QObject* object, std::vector<QPointer<host_widget>>& out)
{
    if (auto* host = dynamic_cast<host_widget*>(object))
        out.emplace_back(host);
    for (QObject* child : object->children()) {
        auto* host = dynamic_cast<host_widget*>(child);
        if (host && (host->isWindow() || host->is_destroying()))
            continue;
        collect_hosts(child, out);
    }
}

// The top-level windows owned by the host or by one of its children.
void collect_owned(QObject* object, std::vector<QPointer<host_widget>>& out)
{
    for (QObject* child : object->children()) {
        auto* host = dynamic_cast<host_widget*>(child);
        if (host && host->isWindow())
            out.emplace_back(host);
        else
            collect_owned(child, out);
    }
}

} // namespace

void destroy_host(host_widget* top)
{
    if (!top || top->m_destroying)
        return;
    // As on the desktop, owned windows are destroyed completely before their
    // owner; then the owner and its children get WM_DESTROY, parent first.
    QPointer<host_widget> guard(top);
    std::vector<QPointer<host_widget>> owned;
    collect_owned(top, owned);
    for (const auto& h : owned)
        destroy_host(h);
    if (!guard || top->m_destroying)
        return;
    std::vector<QPointer<host_widget>> hosts;
    collect_hosts(top, hosts);
    for (const auto& h : hosts) {
        h->m_destroying = true;
        h->kill_all_timers();
        if (g_capture == h) {
            h->releaseMouse();
            g_capture = nullptr;
        }
        if (g_hover == h)
            g_hover = nullptr;
    }
    for (const auto& h : hosts) {
        if (!h)
            continue;
        message m = h->make_message(wm::destroy, 0, 0);
        h->deliver(m);
    }
    for (const auto& h : hosts) {
        if (!h)
            continue;
        unregister_host(h->m_handle);
        if (h->m_owner) {
            h->m_owner->m_host = nullptr;
            h->m_owner->m_handle = window_handle{};
            h->m_owner = nullptr;
        }
    }
    if (hosts.empty() || !hosts.front())
        return;
    top->hide();
    // A handler further up the stack may still be running inside one of
    // these widgets; then the toolkit deletes them once control is back in
    // the loop.
    if (dispatch_depth() > 0)
        top->deleteLater();
    else
        delete top;
}

window_handle capture_owner()
{
    return g_capture ? g_capture->handle() : window_handle{};
}

window_handle set_capture_to(host_widget* host)
{
    QPointer<host_widget> old = g_capture;
    if (old == host)
        return host->handle();
    if (old)
        old->releaseMouse();
    g_capture = host;
    if (host->isVisible())
        host->grabMouse();
    if (!old)
        return {};
    const window_handle previous = old->handle();
    message m = old->make_message(wm::capture_changed, 0, lparam(host->handle().value));
    m.other = host->handle();
    old->deliver(m);
    return previous;
}

void release_capture_now()
{
    QPointer<host_widget> old = g_capture;
    if (!old)
        return;
    old->releaseMouse();
    g_capture = nullptr;
    message m = old->make_message(wm::capture_changed, 0, 0);
    old->deliver(m);
}

void set_current_cursor(const QCursor& shape)
{
    if (host_widget* target = g_capture ? g_capture.data() : g_hover.data())
        target->setCursor(shape);
}

QWidget* owner_widget_of(window_handle h)
{
    host_widget* host = find_host(h);
    return host ? host->window() : nullptr;
}

} // namespace vemi::platform
