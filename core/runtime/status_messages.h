#pragma once

// Messages of the program-wide status codes, and the small shared utilities
// that go with them: a leap-year test, date-time comparison, DICOM date
// parsing, and the program's version and build-date texts.

#include <span>
#include <string>
#include <string_view>

namespace vemi {

class application;
class localisation_table;

namespace core {
class date_time;
}

// The localisation key of a status code ("GEN_ERR_FILE_FORMAT" for 529);
// "GEN_ERR_UNKNOWN" for every code outside the table, 0 included.
std::string_view find_status_key(int code);

// The message for one status code: the localised "GEN_ERR_FORMAT" prefix
// ("Error %d:" in English) formatted with the code and followed by a space,
// then the localised text of the code's key (empty when the table lacks it).
// Without a "GEN_ERR_FORMAT" text the prefix is "Error <code>: ".
//
// The localised format is a translator's text, never trusted as a format:
// its first integer directive (%d, %i, %u, %s or %1%) takes the code, "%%"
// gives "%", and anything else is kept as written.
std::wstring format_error_message(int code, const localisation_table& table);
std::wstring format_error_message(int code, const application& app);

// The outcome of one request, as format_results_message reads it.
struct response_outcome
{
    int status = 0;             // 0 success, else a status code
    std::wstring message;       // the responder's own text; may be empty
};

// The message box of the logic window that shows a results message.
class message_box_sink
{
public:
    virtual ~message_box_sink();

    // Shows `text` with `details` (joined by two line feeds when both are
    // non-empty) and the three button captions; answers the box's answer.
    virtual int show_message_with_details(const std::wstring& text, const std::wstring& details,
                                          int default_button, const std::wstring& button1,
                                          const std::wstring& button2, const std::wstring& button3) = 0;
};

// Shows `text` with the outcome of a request as details: the first failed
// response's message (or its status's message), followed, when it is not the
// last response, by the last response's message (or the application's
// status text); when nothing failed, the last response's message.  Default
// button 0.  Answers the box's answer.  GUI thread.
int format_results_message(message_box_sink& window, const application& app, const std::wstring& text,
                           std::span<const response_outcome> responses, const std::wstring& caption1,
                           const std::wstring& caption2, const std::wstring& caption3);

// The Gregorian rule; negative years follow the same arithmetic.
bool is_leap_year(int year);

// -1, 0 or 1.  A value that holds no date is greater than any that does;
// two such values are equal.  Otherwise year, month, day, hour, minute and
// second decide in this order, so sorting ascending puts unset values last.
int compare_date_times(const core::date_time& a, const core::date_time& b);

// Reads a DICOM date "YYYYMMDD" from the first eight characters of `text`
// (later characters are ignored).  False, with `out` untouched, when there
// are fewer than eight characters or one of them is not a digit.  Otherwise
// `out` is given the date through date_time::set_date (which may refuse it),
// and the answer is true only for a year 1 to 4999, a month 1 to 12 and a
// day that exists in that month.
bool parse_dicom_date(std::wstring_view text, core::date_time& out);

// The program's file version, "1.2.3.4"; empty when the build carries none.
std::wstring get_file_version();
// A version text as resources write it ("1, 2, 3, 4"): commas become points
// and spaces are dropped.
std::wstring normalise_file_version(std::wstring_view version);

// The build's compile date as eight digits, "YYYYMMDD".
std::wstring get_build_date();
// The same for a compiler date text "Mmm dd yyyy" ("Nov  1 2019" gives
// "20191101"); an unknown month name gives the text itself in parentheses.
std::wstring format_build_date(std::string_view compile_date);

} // namespace vemi
