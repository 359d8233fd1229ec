/*
 * Runs an in-process drag by filtering every application event inside a nested event loop until
 * the left button is released or Escape is pressed. Drop targets live in a table keyed by window
 * handle, and target_at walks up from the window under the pointer to the nearest registered one.
 * drag_loop tracks the current target and its last answered effect, sending drag_enter, drag_over,
 * drag_leave and drop as the pointer moves and the drag ends. do_drag refuses to start while
 * another drag runs.
 */
#include "platform/drag_drop.h"

#include "platform/host_widget.h"
#include "platform/input.h"
#include "platform/message.h"
#include "platform/window.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>

#include <unordered_map>

namespace vemi::platform::drag_drop {
namespace {

// A function-local static created on first use. Holding shared_ptrs lets the loop keep its current
// target alive even if that target is revoked mid-drag.
std::unordered_map<window_handle, std::shared_ptr<target>>& targets()
{
    static std::unordered_map<window_handle, std::shared_ptr<target>> table; // GUI thread
    return table;
}

// The registered target at or above the window under a screen point.
std::pair<window_handle, std::shared_ptr<target>> target_at(point screen)
{
    // Walking through the parents means a child without its own target uses its nearest registered
    // ancestor.
    for (window_handle h = window_from_point(screen); h; h = get_parent(h)) {
        const auto it = targets().find(h);
        if (it != targets().end()) {
            // A registered handle that is no longer a window is pruned on the spot, and the search
            // ends there instead of trying further up.
            if (!is_window(h)) {
                targets().erase(it);
                return {};
            }
            return *it;
        }
    }
    return {};
}

// Only the left and right buttons and Shift and Control are reported; other buttons and modifiers
// are dropped.
std::uint32_t key_state(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    std::uint32_t s = 0;
    if (buttons & Qt::LeftButton)
        s |= mk_left_button;
    if (buttons & Qt::RightButton)
        s |= mk_right_button;
    if (modifiers & Qt::ShiftModifier)
        s |= mk_shift;
    if (modifiers & Qt::ControlModifier)
        s |= mk_control;
    return s;
}

class drag_loop final : public QObject
{
public:
    drag_loop(const data& d, std::uint32_t allowed) : m_data(d), m_allowed(allowed) {}

    std::uint32_t run()
    {
        // A filter on the application sees events for every object, so no widget receives input
        // while the loop runs; it is removed once exec returns.
        qApp->installEventFilter(this);
        m_loop.exec();
        qApp->removeEventFilter(this);
        return m_result;
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        // After finish, events pass through untouched while the nested loop unwinds.
        if (m_done)
            return false;
        switch (e->type()) {
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint g = m->globalPosition().toPoint();
            move({g.x(), g.y()}, key_state(m->buttons(), m->modifiers()));
            // Swallowed so widgets see no mouse movement during the drag.
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() != Qt::LeftButton)
                return true;
            const QPoint g = m->globalPosition().toPoint();
            const point p{g.x(), g.y()};
            // Released over another window than the last move: that one decides.
            if (target_at(p).second != m_current)
                move(p, key_state(m->buttons(), m->modifiers()));
            // A drop happens only when the last answer was not none and the window still exists.
            // Otherwise the target just gets drag_leave and the result stays none.
            if (m_current && m_effect != effect::none && is_window(m_handle))
                m_result = m_current->drop(m_data, key_state(m->buttons(), m->modifiers()), p, m_allowed);
            else if (m_current)
                m_current->drag_leave();
            m_current.reset();
            finish();
            return true;
        }
        // Swallowed so clicks during the drag do not reach widgets.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
                if (m_current)
                    m_current->drag_leave();
                m_current.reset();
                m_result = effect::none;
                finish();
            }
            // Every other key is swallowed as well.
            return true;
        default:
            return false;
        }
    }

private:
    void finish()
    {
        m_done = true;
        m_loop.exit(0);
    }

    // A change of target sends drag_enter to the new one and replaces the effect. Otherwise
    // drag_over refreshes it. Either answer is masked by allowed: with allowed copy|move (3) and
    // an answer of copy|link (5), the effect is copy (1). Moving off all targets sets the effect
    // to none.
    void move(point p, std::uint32_t keys)
    {
        auto [h, t] = target_at(p);
        if (t != m_current) {
            if (m_current)
                m_current->drag_leave();
            m_current = t;
            m_handle = h;
            m_effect = t ? (t->drag_enter(m_data, keys, p, m_allowed) & m_allowed) : effect::none;
            return;
        }
        if (m_current)
            m_effect = m_current->drag_over(keys, p, m_allowed) & m_allowed;
    }

    // Borrowed from do_drag's caller, which outlives run because the loop is a local there.
    const data& m_data;
    std::uint32_t m_allowed;
    std::shared_ptr<target> m_current;
    // Set together with m_current and read only while m_current is non-null.
    window_handle m_handle;
    std::uint32_t m_effect = effect::none;
    std::uint32_t m_result = effect::none;
    bool m_done = false;
    QEventLoop m_loop;
};

bool g_dragging = false;

} // namespace

target::~target() = default;

// Ignored for an invalid window or a null target; registering a window again replaces its target.
void register_target(window_handle w, std::shared_ptr<target> t)
{
    if (is_window(w) && t)
        targets()[w] = std::move(t);
}

void revoke_target(window_handle w)
{
    targets().erase(w);
}

std::uint32_t do_drag(const data& d, std::uint32_t allowed)
{
    // A nested call returns none at once, without running a loop.
    if (g_dragging)
        return effect::none;
    g_dragging = true;
    drag_loop loop(d, allowed);
    const std::uint32_t result = loop.run();
    g_dragging = false;
    return result;
}

} // namespace vemi::platform::drag_drop
