/*
 * Builds dialog windows and their controls from templates, runs them modally, and turns dialog
 * keys into focus moves and commands. build maps template dialog units to pixels through the base
 * units of the realised dialog font. It then creates the window, sends WM_SETFONT to it and to
 * each control, sends WM_INITDIALOG, and shows and focuses as asked. run_modal disables the
 * owner's top-level window around a nested event loop, which end_dialog exits. handle_dialog_key
 * sends Tab to the outermost dialog whose DS_CONTROL children lead down to the focus, which walks
 * its collected tab stops. Enter and Escape become WM_COMMAND IDOK or IDCANCEL, which on_message
 * passes to on_ok or on_cancel.
 */
#include "platform/dialog.h"
#include "platform/tab_order.h"

#include "platform/control.h"
#include "platform/gui_dispatcher.h"
#include "platform/host_widget.h"
#include "platform/input.h"
#include "platform/key_table.h"
#include "platform/message_queue.h"
#include "platform/screens.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>

namespace vemi::platform {

// Lives on run_modal's stack; m_loop points at it only while exec runs, so end_dialog can exit the
// right loop.
struct dialog::modal_loop
{
    QEventLoop loop;
};

namespace {

// Given to every dialog window as params.background.
constexpr colorref dialog_background = rgb(240, 240, 240);

// The top-level window at or above a handle.
window_handle top_level_of(window_handle h)
{
    host_widget* host = find_host(h);
    if (!host)
        return {};
    // Falls back to h itself when its toolkit window has no host; an unhosted h gives an empty
    // handle.
    host_widget* top = host_of(host->window());
    return top ? top->handle() : h;
}

// Asks a control which keys it handles by delivering WM_GETDLGCODE straight to it; a missing host
// answers 0, meaning it wants none.
lresult dialog_code(host_widget* host)
{
    if (!host)
        return 0;
    message m = host->make_message(wm::get_dialog_code, 0, 0);
    return host->deliver(m);
}

} // namespace

dialog::dialog() = default;

dialog::~dialog()
{
    // The controls' first objects go after the window (destroying the
    // window destroys the controls' windows).
    if (host())
        destroy();
}

bool dialog::create_indirect(const dialog_template& t, window_handle parent, double scale)
{
    return build(t, parent, scale, false);
}

bool dialog::build(const dialog_template& t, window_handle parent, double scale, bool modal)
{
    // One window per dialog object: building again while a window exists fails.
    if (host())
        return false;
    // A modal run is always top-level, even when the template has WS_CHILD.
    const bool child = !modal && (t.style & ws::child);
    if (child && !platform::is_window(parent))
        return false;
    // A non-positive scale falls back to 1.0; the base units measured from the realised font drive
    // every later map call.
    m_scale = scale > 0 ? scale : 1.0;
    const bool own_font = (t.style & (ds::set_font | ds::fixed_sys)) && t.font;
    m_font = realise_dialog_font(own_font ? *t.font : platform::dialog_font{}, m_scale);
    m_units = measure_dialog_base_units(m_font);

    window_create_params params;
    // Overlapped only when all the caption bits are set; any other top-level dialog is a popup.
    params.kind = child ? window_kind::child
                        : ((t.style & ws::caption) == ws::caption ? window_kind::overlapped : window_kind::popup);
    params.parent = platform::is_window(parent) ? parent : window_handle{};
    params.text = t.caption;
    params.background = dialog_background;
    // Mapped from origin 0,0 so only its width and height are used; position keeps the template's
    // x and y.
    const rect size = m_units.map(0, 0, t.cx, t.cy);
    rect position = m_units.map(t.x, t.y, t.cx, t.cy);
    // Top-level positions are relative to the owner's window rect, else the first monitor's work
    // area, else 0,0. Centring a 400x300 dialog in a 0,0,1920,1040 frame gives x = 760, y = 370.
    if (!child) {
        rect frame{0, 0, 0, 0};
        if (window* owner = window_from_handle(params.parent))
            frame = owner->window_rect();
        else if (const std::vector<screens::monitor> ms = screens::monitors(); !ms.empty())
            frame = ms.front().work;
        if ((t.style & ds::center) || modal) {
            const int x = frame.left + (frame.width() - size.width()) / 2;
            const int y = frame.top + (frame.height() - size.height()) / 2;
            position = {x, y, x + size.width(), y + size.height()};
        } else {
            position = {frame.left + position.left, frame.top + position.top, frame.left + position.right,
                        frame.top + position.bottom};
        }
    }
    params.position = position;
    params.disabled = (t.style & ws::disabled) != 0;
    const int dpi = dialog_dpi(m_scale);
    // Style bits and the dpi reach the host through create_with's callback; failure leaves no
    // window.
    if (!create_with(params, [&](host_widget& h) {
            h.style = t.style;
            h.ex_style = t.ex_style;
            h.set_dpi(dpi);
        }))
        return false;
    const window_handle self = handle();
    // The font goes by address, so m_font must stay alive while the window and controls use it.
    send(self, wm::set_font, wparam(&m_font), 0);

    m_controls.clear();
    for (const control_template& c : t.controls) {
        auto item = std::make_unique<control>();
        const rect r = m_units.map(c.x, c.y, c.cx, c.cy);
        // The dialog's liveness is checked on each control, since handlers of earlier messages may
        // have destroyed it; one failure discards every control and the window.
        if (!platform::is_window(self) || !item->create_control(c.class_name, c.text, c.style, r, self, c.id)) {
            // Never a half-built dialog.
            m_controls.clear();
            if (host())
                destroy();
            return false;
        }
        item->send_message(wm::set_font, wparam(&m_font), 0);
        m_controls.push_back(std::move(item));
    }

    // WM_INITDIALOG: wparam is the control that gets the focus by default.
    window_handle first_stop;
    // Chosen from style bits, not the widget's enabled or shown state: the first item with
    // WS_TABSTOP and without WS_DISABLED.
    for (const window_handle h : items())
        if (host_widget* c = find_host(h); c && (c->style & ws::tab_stop) && !(c->style & ws::disabled)) {
            first_stop = h;
            break;
        }
    const lresult focus = send(self, wm::init_dialog, wparam(first_stop.value), 0);
    // WM_INITDIALOG handlers may destroy the dialog; building then reports failure.
    if (!platform::is_window(self))
        return false;
    if (modal || (t.style & ws::visible))
        show(modal ? sw_show : sw_show_na);
    // A nonzero WM_INITDIALOG answer focuses the first stop; with no stop, a top-level dialog
    // takes the focus itself.
    if (focus && is_window()) {
        if (window* target = window_from_handle(first_stop))
            target->set_focus();
        else if (!child)
            set_focus();
    }
    return is_window();
}

std::intptr_t dialog::run_modal(const dialog_template& t, window_handle owner, double scale)
{
    // Refuses re-entry with -1 while this object has a window or a run is going.
    if (host() || m_running)
        return -1;
    m_end_asked = false;
    m_end_code = 0;
    // The owner is disabled for the run (its top-level window).
    const window_handle owner_top = top_level_of(owner);
    window* owner_window = window_from_handle(owner_top);
    // Only an owner that was enabled is disabled and later re-enabled, so an already-disabled
    // owner is left as it was.
    const bool disabled_owner = owner_window && owner_window->is_enabled();
    m_running = true;
    if (!build(t, owner_top, scale, true)) {
        m_running = false;
        return -1;
    }
    // The owner is looked up again by handle because WM_INITDIALOG handlers may have destroyed it.
    if (disabled_owner && (owner_window = window_from_handle(owner_top)))
        owner_window->enable(false);
    // An end_dialog called during WM_INITDIALOG skips the loop entirely.
    if (!m_end_asked && is_window()) {
        modal_loop run;
        m_loop = &run;
        // Blocks until end_dialog exits this loop; a nested run blocks inside here with its own
        // loop.
        run.loop.exec();
        m_loop = nullptr;
    }
    m_running = false;
    if (disabled_owner && (owner_window = window_from_handle(owner_top))) {
        owner_window->enable(true);
        owner_window->set_focus();
    }
    if (host())
        destroy();
    // A window that went away without end_dialog yields -1.
    return m_end_asked ? m_end_code : -1;
}

void dialog::end_dialog(std::intptr_t code)
{
    if (!m_running)
        return;
    m_end_asked = true;
    m_end_code = code;
    // The window only hides here; it is destroyed after run_modal's loop returns.
    if (is_window())
        show(sw_hide);
    // An outer loop asked to end while an inner one runs returns after it.
    if (m_loop)
        m_loop->loop.exit(0);
}

window_handle dialog::item(int id) const
{
    // First match in child order wins when ids repeat.
    for (const window_handle h : items())
        if (host_widget* c = find_host(h); c && c->control_id == id)
            return h;
    return {};
}

std::vector<window_handle> dialog::items() const
{
    std::vector<window_handle> out;
    if (!host())
        return out;
    // Toolkit child order; destroying hosts and top-level windows (owned pop-ups parented to the
    // dialog) are skipped.
    for (QObject* o : host()->children())
        if (auto* c = dynamic_cast<host_widget*>(o); c && !c->is_destroying() && !c->isWindow())
            out.push_back(c->handle());
    return out;
}

namespace {

// A child dialog whose controls join its parent's Tab order (DS_CONTROL).
dialog* control_parent(host_widget* c)
{
    // Only a non-popup, non-top-level host with DS_CONTROL whose owner is a dialog counts.
    if (!c || !(c->style & ds::control) || (c->style & ws::popup) || c->isWindow())
        return nullptr;
    return dynamic_cast<dialog*>(c->owner());
}

// The shown, enabled WS_TABSTOP controls of `d` in order, those of its
// DS_CONTROL child dialogs in their place.
void collect_tab_stops(const dialog& d, std::vector<window_handle>& stops)
{
    // Disabled or hidden child dialogs contribute no stops, whatever their controls' state.
    for (const window_handle h : d.items()) {
        host_widget* c = find_host(h);
        if (!c || !c->isEnabled() || c->isHidden())
            continue;
        if (dialog* inner = control_parent(c))
            collect_tab_stops(*inner, stops);
        else if (c->style & ws::tab_stop)
            stops.push_back(h);
    }
}

// The dialog nearest to `h` (itself included) that hosts a dialog.
host_widget* dialog_host_from(host_widget* h)
{
    // Climbs hosted toolkit parents but stops at the first top-level window.
    for (; h; h = h->isWindow() ? nullptr : host_of(h->parentWidget()))
        if (!h->is_destroying() && dynamic_cast<dialog*>(h->owner()))
            return h;
    return nullptr;
}

// The outermost dialog whose DS_CONTROL children lead down to the dialog
// hosted by `h`: Tab walks its order.
dialog* outermost_tab_owner(host_widget* h)
{
    dialog* owner = h ? dynamic_cast<dialog*>(h->owner()) : nullptr;
    // Keeps climbing while the current dialog is a DS_CONTROL child of another dialog.
    while (owner && control_parent(h)) {
        host_widget* up = dialog_host_from(host_of(h->parentWidget()));
        if (!up)
            break;
        owner = dynamic_cast<dialog*>(up->owner());
        h = up;
    }
    return owner;
}

} // namespace

void tab_from(window_handle from, bool backward)
{
    // Entry point for Tab from outside the key filter; nothing happens when no dialog hosts the
    // window.
    host_widget* h = dialog_host_from(find_host(from));
    if (dialog* owner = outermost_tab_owner(h))
        owner->next_tab_stop(backward);
}

void dialog::next_tab_stop(bool backward)
{
    std::vector<window_handle> stops;
    collect_tab_stops(*this, stops);
    if (stops.empty())
        return;
    const window_handle focus = get_focus();
    // Index stays at size when the focus is in no stop; the last stop holding the focus wins. With
    // 3 stops and focus on stop 2, forward gives 0, backward 1; with no match, forward 0, backward
    // 2.
    std::size_t index = stops.size();
    for (std::size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == focus || is_child(stops[i], focus))
            index = i;
    std::size_t next = 0;
    if (index == stops.size())
        next = backward ? stops.size() - 1 : 0;
    else
        next = backward ? (index + stops.size() - 1) % stops.size() : (index + 1) % stops.size();
    if (window* w = window_from_handle(stops[next]))
        w->set_focus();
}

lresult dialog::on_message(message& msg)
{
    switch (msg.number) {
    case wm::init_dialog:
        return on_init_dialog() ? 1 : 0;
    case wm::command:
        // Only notification code 0 or a command without a control handle counts as IDOK or
        // IDCANCEL.
        if (command_code(msg) == 0 || msg.l == 0) {
            if (command_id(msg) == id_ok) {
                on_ok();
                return 0;
            }
            if (command_id(msg) == id_cancel) {
                on_cancel();
                return 0;
            }
        }
        return 0;
    case wm::close:
        // Sent synchronously, so on_cancel overrides also see the close box.
        send(handle(), wm::command, make_wparam(id_cancel, 0), 0);
        return 0;
    default:
        return default_message(msg);
    }
}

void dialog::on_ok()
{
    end_dialog(id_ok);
}

void dialog::on_cancel()
{
    end_dialog(id_cancel);
}

bool handle_dialog_key(QObject* receiver, QKeyEvent* key)
{
    // While a widget grabs the keyboard, dialog keys are not handled.
    if (QWidget::keyboardGrabber())
        return false;
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget)
        return false;
    // A widget that handles these keys itself (an embedded web page) keeps
    // them, as does everything inside it.
    for (QWidget* w = widget; w && !dynamic_cast<host_widget*>(w); w = w->parentWidget())
        if (w->property(keeps_dialog_keys_property).toBool())
            return false;
    // Only the first receiver decides (the event may propagate upwards).
    QWidget* focus = QApplication::focusWidget();
    // With a focus widget only it decides; without one only a top-level window does.
    if (focus ? widget != focus : !widget->isWindow())
        return false;
    const int k = key->key();
    const bool tab = k == Qt::Key_Tab || k == Qt::Key_Backtab;
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    const bool escape = k == Qt::Key_Escape;
    if (!tab && !enter && !escape)
        return false;
    // Ctrl or Alt combinations pass through to the widget.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    host_widget* focused = host_of(widget);
    dialog* owner = nullptr;
    host_widget* dialog_host = nullptr;
    // The dialog around the focus, within its top-level window: an owned
    // pop-up (a top-level window whose toolkit parent is its owner) keeps
    // its keys.
    for (host_widget* h = focused; h; h = h->isWindow() ? nullptr : host_of(h->parentWidget())) {
        if (!h->is_destroying() && (owner = dynamic_cast<dialog*>(h->owner()))) {
            dialog_host = h;
            break;
        }
    }
    // A disabled dialog host gets no dialog keys.
    if (!owner || !dialog_host->isEnabled())
        return false;
    dialog* tab_owner = outermost_tab_owner(dialog_host);
    // Focus on the dialog host itself gives code 0, so the dialog takes every key.
    const lresult code = focused && focused != dialog_host ? dialog_code(focused) : 0;
    if (tab) {
        // Shift or Backtab makes the move backward.
        if (code & (dlgc::want_tab | dlgc::want_all_keys))
            return false;
        tab_owner->next_tab_stop(k == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    if (code & dlgc::want_all_keys)
        return false;
    // Enter sends IDOK, Escape IDCANCEL, to the innermost dialog, not the Tab owner.
    send(dialog_host->handle(), wm::command, make_wparam(enter ? id_ok : id_cancel, 0), 0);
    return true;
}

} // namespace vemi::platform
