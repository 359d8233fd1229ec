// The month calendar and date-time picker classes, on the toolkit's own
// calendar and date-time editor kept inside the control's window.  Changes
// reach the parent as WM_NOTIFY (MCN_SELCHANGE, DTN_DATETIMECHANGE).

#include "platform/control.h"
#include "platform/control_behaviour.h"
#include "platform/font_qt.h"
#include "platform/host_widget.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QPointer>

namespace vemi::platform {
namespace {

system_time to_system_time(const QDateTime& t)
{
    system_time s;
    s.year = t.date().year();
    s.month = t.date().month();
    s.day = t.date().day();
    s.day_of_week = t.date().dayOfWeek() % 7;
    s.hour = t.time().hour();
    s.minute = t.time().minute();
    s.second = t.time().second();
    s.milliseconds = t.time().msec();
    return s;
}

QDateTime from_system_time(const system_time& s)
{
    return QDateTime(QDate(s.year, s.month, s.day), QTime(s.hour, s.minute, s.second, s.milliseconds));
}

class month_calendar_behaviour final : public control_behaviour, public QObject
{
public:
    explicit month_calendar_behaviour(host_widget& host) : m_host(&host), m_calendar(new QCalendarWidget(&host))
    {
        m_calendar->setGridVisible(false);
        host.setFocusProxy(m_calendar);
        QObject::connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] {
            if (m_quiet || !m_host)
                return;
            date_change_notification n;
            n.time = to_system_time(QDateTime(m_calendar->selectedDate(), QTime(0, 0)));
            notify_record(*m_host, n.header, mcn_sel_change);
        });
        m_calendar->show();
    }

    std::optional<lresult> handle(host_widget&, message& msg) override
    {
        switch (msg.number) {
        case wm::erase_background:
            return 1;
        case wm::paint:
            return 0;
        case mcm::get_cur_sel:
            if (!msg.l)
                return 0;
            *reinterpret_cast<system_time*>(msg.l) = to_system_time(QDateTime(m_calendar->selectedDate(), QTime(0, 0)));
            return 1;
        case mcm::set_cur_sel: {
            if (!msg.l)
                return 0;
            const QDate d = from_system_time(*reinterpret_cast<const system_time*>(msg.l)).date();
            if (!d.isValid())
                return 0;
            m_quiet = true;
            m_calendar->setSelectedDate(d);
            m_quiet = false;
            return 1;
        }
        default:
            return std::nullopt;
        }
    }

    void layout(host_widget& host) override
    {
        m_calendar->setGeometry(0, 0, host.width(), host.height());
        m_calendar->setFont(qt::to_qfont(control_font(host)));
    }

private:
    QPointer<host_widget> m_host;
    QCalendarWidget* m_calendar;
    bool m_quiet = false;
};

class date_time_behaviour final : public control_behaviour, public QObject
{
public:
    explicit date_time_behaviour(host_widget& host) : m_host(&host), m_editor(new QDateTimeEdit(&host))
    {
        // Style 0x0009 is the time format; the others show the date with a
        // drop-down calendar.
        if ((host.style & 0x9) == 0x9) {
            m_editor->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        } else {
            m_editor->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            m_editor->setCalendarPopup(true);
        }
        m_editor->setDateTime(QDateTime::currentDateTime());
        host.setFocusProxy(m_editor);
        QObject::connect(m_editor, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& t) {
            if (m_quiet || !m_host)
                return;
            date_change_notification n;
            n.time = to_system_time(t);
            notify_record(*m_host, n.header, dtn_date_time_change);
        });
        m_editor->show();
    }

    std::optional<lresult> handle(host_widget&, message& msg) override
    {
        switch (msg.number) {
        case wm::erase_background:
            return 1;
        case wm::paint:
            return 0;
        case dtm::get_system_time:
            if (msg.l)
                *reinterpret_cast<system_time*>(msg.l) = to_system_time(m_editor->dateTime());
            return 0; // a valid time
        case dtm::set_system_time: {
            if (!msg.l)
                return 0;
            const QDateTime t = from_system_time(*reinterpret_cast<const system_time*>(msg.l));
            if (!t.isValid())
                return 0;
            m_quiet = true;
            m_editor->setDateTime(t);
            m_quiet = false;
            return 1;
        }
        default:
            return std::nullopt;
        }
    }

    void layout(host_widget& host) override
    {
        m_editor->setGeometry(0, 0, host.width(), host.height());
        m_editor->setFont(qt::to_qfont(control_font(host)));
    }

private:
    QPointer<host_widget> m_host;
    QDateTimeEdit* m_editor;
    bool m_quiet = false;
};

} // namespace

std::unique_ptr<control_behaviour> make_month_calendar_behaviour(host_widget& host)
{
    return std::make_unique<month_calendar_behaviour>(host);
}

std::unique_ptr<control_behaviour> make_date_time_behaviour(host_widget& host)
{
    return std::make_unique<date_time_behaviour>(host);
}

} // namespace vemi::platform
