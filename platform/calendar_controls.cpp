// The month calendar and date-time picker classes, on the toolkit's own
// calendar and date-time editor kept inside the control's window.  Changes
// reach the parent as WM_NOTIFY (MCN_SELCHANGE, then MCN_SELECT when the user
// chose a day; DTN_DATETIMECHANGE).

#include "platform/control.h"
#include "platform/embedded_behaviour.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QEvent>
#include <QPointer>

namespace vemi::platform {
namespace {

system_time to_system_time(const QDateTime& t)
{
    system_time s;
    s.year = t.date().year();
    s.month = t.date().month();
    s.day = t.date().day();
    // The toolkit numbers Monday 1 to Sunday 7; % 7 turns Sunday into 0 and leaves Monday to
    // Saturday as 1 to 6.
    s.day_of_week = t.date().dayOfWeek() % 7;
    s.hour = t.time().hour();
    s.minute = t.time().minute();
    s.second = t.time().second();
    s.milliseconds = t.time().msec();
    return s;
}

QDateTime from_system_time(const system_time& s)
{
    // day_of_week is ignored. Out-of-range fields give an invalid date or time, which the setters
    // below check.
    return QDateTime(QDate(s.year, s.month, s.day), QTime(s.hour, s.minute, s.second, s.milliseconds));
}

class month_calendar_behaviour final : public embedded_behaviour
{
public:
    // The calendar is created as the host's child and read back as the host's focus proxy.
    explicit month_calendar_behaviour(host_widget& host)
        : embedded_behaviour(host, new QCalendarWidget(&host)),
          m_calendar(static_cast<QCalendarWidget*>(host.focusProxy()))
    {
        m_calendar->setGridVisible(false);
        // Each selection change sends mcn_sel_change with the new date at midnight. A click or
        // activation on a day sends mcn_select. Without a notify target nothing is sent.
        QObject::connect(m_calendar, &QCalendarWidget::selectionChanged, this, [this] {
            if (host_widget* target = notify_target()) {
                date_change_notification n;
                n.time = to_system_time(QDateTime(m_calendar->selectedDate(), QTime(0, 0)));
                notify_record(*target, n.header, mcn_sel_change);
            }
        });
        const auto chosen = [this](QDate day) {
            if (host_widget* target = notify_target()) {
                date_change_notification n;
                n.time = to_system_time(QDateTime(day, QTime(0, 0)));
                notify_record(*target, n.header, mcn_select);
            }
        };
        QObject::connect(m_calendar, &QCalendarWidget::clicked, this, chosen);
        QObject::connect(m_calendar, &QCalendarWidget::activated, this, chosen);
    }

    std::optional<lresult> handle(host_widget&, message& msg) override
    {
        if (std::optional<lresult> r = handle_embedded_painting(msg))
            return r;
        // The selected date, at midnight, is written through msg.l with answer 1. A null pointer
        // for either get or set answers 0.
        if (msg.number == mcm::get_cur_sel && msg.l) {
            *reinterpret_cast<system_time*>(msg.l) = to_system_time(QDateTime(m_calendar->selectedDate(), QTime(0, 0)));
            return 1;
        }
        if (msg.number == mcm::set_cur_sel && msg.l) {
            const QDate d = from_system_time(*reinterpret_cast<const system_time*>(msg.l)).date();
            // An invalid date leaves the selection unchanged and answers 0.
            if (!d.isValid())
                return 0;
            quietly([&] { m_calendar->setSelectedDate(d); });
            return 1;
        }
        if (msg.number == mcm::get_cur_sel || msg.number == mcm::set_cur_sel)
            return 0;
        if (msg.number == mcm::get_min_req_rect) {
            if (!msg.l)
                return 0;
            // The larger of the size hint and the minimum size hint in each direction, as a
            // rectangle at the origin.
            const QSize s = m_calendar->sizeHint().expandedTo(m_calendar->minimumSizeHint());
            *reinterpret_cast<rect*>(msg.l) = {0, 0, s.width(), s.height()};
            return 1;
        }
        return std::nullopt;
    }

private:
    QCalendarWidget* m_calendar; // owned by the host
};

class date_time_behaviour final : public embedded_behaviour
{
public:
    explicit date_time_behaviour(host_widget& host)
        : embedded_behaviour(host, new QDateTimeEdit(&host)), m_editor(static_cast<QDateTimeEdit*>(host.focusProxy()))
    {
        // Style 0x0009 is the time format; the others show the date with a
        // drop-down calendar.
        if ((host.style & 0x9) == 0x9) {
            m_editor->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        } else {
            m_editor->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            m_editor->setCalendarPopup(true);
        }
        // The field starts at the current local date and time.
        m_editor->setDateTime(QDateTime::currentDateTime());
        m_editor->installEventFilter(this);
        // Every change, from the user or a setter, sends dtn_date_time_change when there is a
        // notify target.
        QObject::connect(m_editor, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& t) {
            if (host_widget* target = notify_target()) {
                date_change_notification n;
                n.time = to_system_time(t);
                notify_record(*target, n.header, dtn_date_time_change);
            }
        });
    }

    std::optional<lresult> handle(host_widget&, message& msg) override
    {
        if (std::optional<lresult> r = handle_embedded_painting(msg))
            return r;
        if (msg.number == dtm::get_system_time) {
            if (msg.l)
                *reinterpret_cast<system_time*>(msg.l) = to_system_time(m_editor->dateTime());
            // Answers 0 even when msg.l is null and nothing is written.
            return 0; // a valid time
        }
        if (msg.number == dtm::set_system_time) {
            if (!msg.l)
                return 0;
            const QDateTime t = from_system_time(*reinterpret_cast<const system_time*>(msg.l));
            if (!t.isValid())
                return 0;
            quietly([&] { m_editor->setDateTime(t); });
            return 1;
        }
        return std::nullopt;
    }

protected:
    // A key pressed in the field reaches the window's handler first as
    // WM_KEYDOWN; a handler answering non-zero consumes it.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        host_widget* target = notify_target();
        // Only key presses in the editor are offered, and only while the target window exists and
        // is not being destroyed.
        if (watched != m_editor || e->type() != QEvent::KeyPress || !target || target->is_destroying())
            return false;
        std::optional<message> m = target->translate(e);
        if (!m || m->number != wm::key_down)
            return false;
        QPointer<QDateTimeEdit> editor(m_editor);
        // The key is consumed when the handler answers non-zero or deleted the editor; a deleted
        // editor must not see the event.
        return target->deliver(*m) != 0 || !editor;
    }

private:
    QDateTimeEdit* m_editor; // owned by the host
};

} // namespace

// The calendar widget is made inside the host here, so the host must be fully built first.
std::unique_ptr<control_behaviour> make_month_calendar_behaviour(host_widget& host)
{
    return std::make_unique<month_calendar_behaviour>(host);
}

std::unique_ptr<control_behaviour> make_date_time_behaviour(host_widget& host)
{
    return std::make_unique<date_time_behaviour>(host);
}

} // namespace vemi::platform
