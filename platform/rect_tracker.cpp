/*
 * Tracks a rubber-band rectangle inside a nested event loop. track_rubber_band finds the live
 * host, and band_loop shows a QRubberBand child of it. band_loop then filters every application
 * event until finish exits its QEventLoop. Mouse moves and releases move the band's free corner, a
 * left-button release accepts and Escape cancels. The last rectangle is stored even when tracking
 * is cancelled.
 */
#include "platform/rect_tracker.h"

#include "platform/host_widget.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>

#include <algorithm>

namespace vemi::platform {
namespace {

class band_loop final : public QObject
{
public:
    band_loop(host_widget& host, point start) : m_host(&host), m_start(start), m_end(start),
        m_band(QRubberBand::Rectangle, &host)
    {
    }

    bool run()
    {
        update_band();
        m_band.show();
        // An application-wide filter sees pointer events over any widget and every key, so it
        // works as a mouse capture.
        qApp->installEventFilter(this);
        m_loop.exec();
        // band_loop lives on the caller's stack, so the filter must be removed before run returns.
        qApp->removeEventFilter(this);
        return m_accepted;
    }

    rect result() const
    {
        // Adding 1 makes the end pixel part of the half-open result: start (10,20) and end (4,25)
        // give {4,20,11,26}.
        return {std::min(m_start.x, m_end.x), std::min(m_start.y, m_end.y), std::max(m_start.x, m_end.x) + 1,
                std::max(m_start.y, m_end.y) + 1};
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        // Once finished, or once the QPointer has gone null because the host was destroyed, events
        // pass through untouched.
        if (m_done || !m_host)
            return false;
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(e);
            // The global position is mapped, because the event may be aimed at a widget other than
            // the host.
            const QPoint local = m_host->mapFromGlobal(m->globalPosition().toPoint());
            m_end = {local.x(), local.y()};
            update_band();
            // Releases of other buttons only move the band.
            if (e->type() == QEvent::MouseButtonRelease && m->button() == Qt::LeftButton)
                finish(true);
            return true;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
                finish(false);
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Presses are swallowed so no other widget reacts during tracking.
            return true;
        default:
            return false;
        }
    }

private:
    void update_band()
    {
        const rect r = result();
        m_band.setGeometry(r.left, r.top, r.width(), r.height());
    }

    void finish(bool accepted)
    {
        m_done = true;
        m_accepted = accepted;
        m_loop.exit(0);
    }

    QPointer<host_widget> m_host;
    point m_start;
    point m_end;
    QRubberBand m_band;
    QEventLoop m_loop;
    bool m_done = false;
    bool m_accepted = false;
};

} // namespace

bool rect_tracker::track_rubber_band(window_handle w, point start)
{
    host_widget* host = find_host(w);
    if (!host || host->is_destroying())
        return false;
    band_loop loop(*host, start);
    const bool accepted = loop.run();
    // The rectangle is kept even when cancelled; the return value tells the caller whether to use
    // it.
    m_rect = loop.result();
    return accepted;
}

} // namespace vemi::platform
