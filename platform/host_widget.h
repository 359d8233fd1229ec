#pragma once

// Private to the platform layer: the toolkit widget behind every window.
// Only platform/ sources include this header.

#include "platform/font.h"
#include "platform/message.h"
#include "platform/window_handle.h"
#include "platform/window_registry.h"

#include <QCursor>
#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace vemi::platform {

class window;
class control_behaviour;

// The widget of one OS window.  It turns toolkit events into messages for its
// window object and keeps the back buffer that WM_ERASEBKGND and WM_PAINT draw
// into.  GUI thread only.
class host_widget final : public QWidget
{
public:
    host_widget(platform::window* owner, QWidget* parent, Qt::WindowFlags flags);
    ~host_widget() override;

    window_handle handle() const { return m_handle; }
    platform::window* owner() const { return m_owner; }
    bool is_destroying() const { return m_destroying; }

    // Message translation shared with the application's pre-translation: the
    // message a toolkit event becomes for this window (nullopt when it is not
    // one of the queued messages).
    std::optional<message> translate(QEvent* event) const;

    // Hands a message to the window object (or the default processing when
    // the object has let go) and answers the result.
    lresult deliver(message& msg);

    void set_background(std::optional<std::uint32_t> colour) { m_background = colour; }
    std::optional<std::uint32_t> background() const { return m_background; }

    // The back buffer: client size, premultiplied ARGB32; the paint handler
    // draws into it and the widget shows it.
    QImage& back_buffer() { return m_buffer; }

    void mark_dirty(const QRect& area, bool erase);
    // A dc other than the paint dc drew `area` as the paint handler would:
    // the area is shown as it is, the handler running there again only when
    // something asks for a repaint before the next paint.  During painting,
    // the part that the paint going on shows needs nothing more.
    void present(const QRect& area);
    // Whether the paint handler is drawing into the back buffer now.
    bool is_painting() const { return m_painting; }
    // The content changed: the next paint runs the handler everywhere.
    void update_content()
    {
        m_drawn = QRegion();
        update();
    }
    void deliver_size_if_changed();

    bool set_timer(std::uint32_t id, std::uint32_t period_ms);
    bool kill_timer(std::uint32_t id);
    void kill_all_timers();

    bool track_mouse(std::uint32_t flags, std::uint32_t hover_ms);
    // The pointer has left this window: the requested WM_MOUSELEAVE now.
    void pointer_left();

    message make_message(std::uint32_t number, wparam w, lparam l) const;
    // Repaints what is marked dirty, now.
    void repaint_dirty() { if (!m_dirty.isEmpty()) repaint(m_dirty); }

    std::wstring text;
    // The shape the default WM_SETCURSOR processing shows; none: the arrow.
    std::optional<QCursor> class_cursor;

    // What stays with the OS window whichever object handles its messages:
    // styles, the control id, the font given by WM_SETFONT, the dots per
    // inch its dcs answer, and the standard control class's own processing
    // (none for plain windows).
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    int control_id = 0;
    std::optional<platform::font> window_font;
    // The "ICON" resource a top-level window shows; 0 for none.
    int icon_id = 0;
    std::unique_ptr<control_behaviour> behaviour;
    // Sets the dots per inch of the back buffer (and so of its dcs).
    void set_dpi(int dpi);
    int dpi() const { return m_dpi; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class window;
    friend void destroy_host(host_widget* host);

    void handle_mouse(QMouseEvent* event);
    void handle_key(QKeyEvent* event);
    void on_hover_timeout();

    int m_dpi = 96;
    platform::window* m_owner = nullptr; // the window object; null once detached
    window_handle m_handle;
    bool m_destroying = false;
    std::optional<std::uint32_t> m_background;
    QImage m_buffer;
    // What still waits for WM_ERASEBKGND: asked for with an erase, or never
    // painted since the buffer was made.  Only the part a paint covers is
    // done (a window partly clipped or covered shows the rest later).
    QRegion m_erase_area;
    bool m_painting = false; // a paint handler is drawing into m_buffer
    QRect m_paint_area;      // what the paint going on shows
    QRegion m_dirty;
    QRegion m_drawn; // drawn by dcs since the last paint: only to be shown
    QSize m_last_size{-1, -1};
    wparam m_last_size_type = size_restored;
    std::unordered_map<std::uint32_t, int> m_timer_by_id;  // our id -> toolkit timer id
    std::unordered_map<int, std::uint32_t> m_id_by_timer;  // toolkit timer id -> our id
    bool m_track_hover = false;
    bool m_track_leave = false;
    QTimer m_hover_timer;
};

// The nearest host at or above a widget; null when none.
host_widget* host_of(QWidget* widget);
// The top-level widget of the window a handle names, null when none: the
// owner of a toolkit dialog run for that window.
QWidget* owner_widget_of(window_handle h);

// Destroys a host and all hosts below it: WM_DESTROY to each (parent first)
// while the handles are live, then the handles die and the widgets go.
void destroy_host(host_widget* host);

// Mouse capture: the holder, a move of the capture to `host` (answers the
// previous holder, which gets WM_CAPTURECHANGED) and its release.
window_handle capture_owner();
window_handle set_capture_to(host_widget* host);
void release_capture_now();

// The shape shown from now on over the host under the pointer (or holding
// the capture): what a WM_SETCURSOR handler chooses.
void set_current_cursor(const QCursor& shape);

} // namespace vemi::platform
