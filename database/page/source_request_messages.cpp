/*
 * Moves one value between a date control and a time control, shows a request's failures, and
 * repeats a sign-in after an expired session. show_date_time and join_date_time mirror each other:
 * the date control holds only the date, and the time control holds the time of day on a fixed day.
 * join_date_time takes the date from the first control and only the time from the second. The two
 * message functions work through the caller's ask_function, where an answer of 1 means the first
 * button.
 */
#include "database/page/source_request_messages.h"

#include "core/application.h"
#include "core/runtime/operation_result.h"
#include "core/runtime/status_messages.h"
#include "core/values/date_time.h"

namespace vemi {

void show_date_time(const core::date_time& value, int date_item, int time_item,
                    const std::function<void(int item, const core::date_time* shown)>& write)
{
    // Without a date, both controls are written as empty, so a time is never shown on its own.
    int year = 0, month = 0, day = 0;
    if (!value.get_date(year, month, day)) {
        write(date_item, nullptr);
        write(time_item, nullptr);
        return;
    }
    core::date_time date;
    date.set_date(year, month, day);
    write(date_item, &date);
    // The date control is already written at this point, so a missing time empties only the time
    // control.
    int hour = 0, minute = 0, second = 0;
    if (!value.get_time(hour, minute, second)) {
        write(time_item, nullptr);
        return;
    }
    core::date_time time;
    // The day is always 1899-12-30, so only hour, minute and second differ between values, and
    // join_date_time reads back only the time from this control.
    time.set_date_and_time(1899, 12, 30, hour, minute, second);
    write(time_item, &time);
}

core::date_time join_date_time(bool has_date, const core::date_time& date, bool has_time,
                               const core::date_time& time)
{
    core::date_time out;
    int year = 0, month = 0, day = 0;
    // An unset date control, or one that yields no date, gives an unset value whatever the time
    // control holds.
    if (!has_date || !date.get_date(year, month, day))
        return out;
    int hour = 0, minute = 0, second = 0;
    if (has_time && time.get_time(hour, minute, second))
        out.set_date_and_time(year, month, day, hour, minute, second);
    else
        out.set_date(year, month, day);
    return out;
}

void show_request_failures(const ask_function& ask, const application* app, const std::wstring& title,
                           std::span<const response_outcome> outcomes)
{
    // Adapts ask to the message-box interface that format_results_message writes to, dropping the
    // integer argument and the third button text; the reference to ask stays valid because box
    // lives only within this call.
    class sink : public message_box_sink
    {
    public:
        explicit sink(const ask_function& ask) : m_ask(ask) {}
        int show_message_with_details(const std::wstring& message, const std::wstring& details, int,
                                      const std::wstring& button1, const std::wstring& button2,
                                      const std::wstring&) override
        {
            return m_ask(message, details, button1, button2);
        }

    private:
        const ask_function& m_ask;
    } box(ask);
    // Without an application no message is shown.
    if (app)
        format_results_message(box, *app, title, outcomes, L"OK", L"", L"");
}

bool sign_in_after_expiry(const ask_function& ask, const std::function<std::wstring(const char*)>& text,
                          const std::function<operation_result()>& open_session, const application* app,
                          const std::wstring& title, const std::wstring& retry_title)
{
    if (ask(title, text("GEN_DIAL_SESSION_EXPIRED_INFO"), text("GEN_DIAL_SESSION_EXPIRED_BUT_SIGN"),
            text("GEN_CANCEL")) != 1)
        return false;
    // Each state other than 0 and 4 offers another try, so the loop ends only on success,
    // cancellation or the user declining.
    for (;;) {
        const operation_result r = open_session();
        if (r.state == 0)
            return true;
        if (r.state == 4)
            return false;
        std::wstring details = r.message;
        // When the result carries no message of its own, the application's text for the status
        // fills the details.
        if (details.empty() && app)
            details = app->get_status_text(r.status);
        if (ask(retry_title, details, text("GEN_TRY_AGAIN"), text("GEN_CANCEL")) != 1)
            return false;
    }
}

} // namespace vemi
