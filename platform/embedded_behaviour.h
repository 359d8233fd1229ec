#pragma once

// Private to the platform layer: the base of the control classes whose
// drawing and input belong to a toolkit widget kept inside the control's
// window (edit, month calendar, date-time picker).

#include "platform/control_behaviour.h"
#include "platform/font_qt.h"
#include "platform/host_widget.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vemi::platform {

class embedded_behaviour : public control_behaviour, public QObject
{
public:
    // `child` is made with the host as its parent (the host owns it); it
    // takes the host's focus and is shown at once.
    embedded_behaviour(host_widget& host, QWidget* child) : m_host(&host), m_child(child)
    {
        host.setFocusProxy(child);
        child->show();
    }

    void layout(host_widget& host) override
    {
        m_child->setGeometry(0, 0, host.width(), host.height());
        m_child->setFont(qt::to_qfont(control_font(host)));
    }

protected:
    // The widget paints itself: the window erases and paints nothing.
    std::optional<lresult> handle_embedded_painting(const message& msg) const
    {
        if (msg.number == wm::erase_background)
            return 1;
        if (msg.number == wm::paint)
            return 0;
        return std::nullopt;
    }

    // Runs a change made by the program without telling the parent of it
    // through the widget's change signals.
    template <class F>
    void quietly(F change)
    {
        m_quiet = true;
        change();
        m_quiet = false;
    }
    // The host to notify of a user's change; null while quiet or gone.
    host_widget* notify_target() const { return m_quiet ? nullptr : m_host.data(); }
    // The host, quiet or not (null once gone).
    host_widget* host_of_behaviour() const { return m_host.data(); }

private:
    QPointer<host_widget> m_host;
    QWidget* m_child; // a child of the host
    bool m_quiet = false;
};

} // namespace vemi::platform
