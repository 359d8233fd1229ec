#pragma once

// What the modify windows and the attach wizard share around the values
// they edit and the requests they send to a source: the date and time
// controls of one value, the failure message of a request, and signing in
// again after an expired session.  GUI thread only.

#include <functional>
#include <span>
#include <string>

namespace vemi {

namespace core {
class date_time;
}
class application;
struct operation_result;
struct response_outcome;

// A message box with details and two buttons; answers the button chosen
// (1 the first).
using ask_function = std::function<int(const std::wstring& message, const std::wstring& details,
                                       const std::wstring& button1, const std::wstring& button2)>;

// Shows `value` in a date control and a time control through `write`
// (item, the value shown or none): the date alone in `date_item`, the time
// of day on 1899-12-30 in `time_item`; none in both without a date, none in
// the time control without a time.
void show_date_time(const core::date_time& value, int date_item, int time_item,
                    const std::function<void(int item, const core::date_time* shown)>& write);
// The value of a date control and a time control: unset without a date (or
// when the date control holds none), the date alone without a time.
core::date_time join_date_time(bool has_date, const core::date_time& date, bool has_time,
                               const core::date_time& time);

// Shows `title` with the outcome of the failed responses as details (the
// status's own message where a response has none) and an OK button.
void show_request_failures(const ask_function& ask, const application* app, const std::wstring& title,
                           std::span<const response_outcome> outcomes);

// After a response that says the session expired: asks under `title`
// whether to sign in again, then signs in (`open_session`) until it works
// (true), the sign-in is cancelled (state 4), or the user declines another
// try offered under `retry_title` with the failure's text (false).  `text`
// gives the localised texts of keys.
bool sign_in_after_expiry(const ask_function& ask, const std::function<std::wstring(const char*)>& text,
                          const std::function<operation_result()>& open_session, const application* app,
                          const std::wstring& title, const std::wstring& retry_title);

} // namespace vemi
