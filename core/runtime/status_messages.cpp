/*
 * Turns status codes into localised message texts, alongside small shared helpers. The error
 * prefix comes from a translator's format; substitute_code scans that text itself and hands
 * swprintf only a single directive it rebuilt from checked parts. format_results_message chooses
 * which responses' texts become a message box's details. The rest are date helpers (leap years,
 * month lengths, date-time ordering, DICOM date reading) and the version and build-date texts.
 */
#include "core/runtime/status_messages.h"

#include "core/application.h"
#include "core/values/date_time.h"
#include "core/text/localisation_table.h"
#include "core/runtime/status_codes.h"
#include "core/text/ascii_digit.h"
#include "core/text/text_utils.h"

#include <cwchar>

namespace vemi {

namespace {

// Formats `code` for one printf-style directive with the given flags
// ("-", "0", "+", " ") and width.  The format handed to swprintf is built
// here from checked parts only.
std::wstring format_integer(std::wstring_view flags, std::wstring_view width, int code)
{
    std::wstring format = L"%";
    format += flags;
    format += width;
    format += L"d";
    wchar_t buffer[64];
    // The format holds only flags from "-0+ ", at most three width digits and "d", so code is its
    // only argument. A width the 64-character buffer cannot hold makes swprintf fail, and the
    // plain number is used instead: "%500d" with 529 gives "529".
    const int n = std::swprintf(buffer, sizeof buffer / sizeof buffer[0], format.c_str(), code);
    return n < 0 ? std::to_wstring(code) : std::wstring(buffer, static_cast<std::size_t>(n));
}

// Substitutes `code` into a translated format text without ever failing:
// the first directive that can take an integer gets it, "%%" is a percent
// sign, and every other "%" sequence is kept as written.
std::wstring substitute_code(std::wstring_view format, int code)
{
    std::wstring out;
    bool substituted = false;
    std::size_t i = 0;
    while (i < format.size()) {
        const wchar_t c = format[i];
        // A lone "%" at the very end is copied as is.
        if (c != L'%' || i + 1 == format.size()) {
            out.push_back(c);
            ++i;
            continue;
        }
        if (format[i + 1] == L'%') {
            out.push_back(L'%');
            i += 2;
            continue;
        }
        // Positional form: %N%.
        std::size_t j = i + 1;
        while (j < format.size() && is_ascii_digit(format[j]))
            ++j;
        // Only "%1%" takes the code, and only when nothing was substituted yet; "%2%", or a later
        // "%1%", is copied whole.
        if (j > i + 1 && j < format.size() && format[j] == L'%') {
            if (!substituted && format.substr(i + 1, j - i - 1) == L"1") {
                out += std::to_wstring(code);
                substituted = true;
            } else {
                out += format.substr(i, j - i + 1);
            }
            i = j + 1;
            continue;
        }
        // printf form: %[flags][width]conversion, width of at most 3 digits.
        j = i + 1;
        const std::size_t flags_start = j;
        while (j < format.size() && std::wstring_view(L"-0+ ").find(format[j]) != std::wstring_view::npos)
            ++j;
        const std::size_t width_start = j;
        // The width stops after three digits, so in "%1234d" the '4' stands where the conversion
        // is expected; the test below fails, the "%" is copied and the rest follows literally.
        while (j < format.size() && is_ascii_digit(format[j]) && j - width_start < 3)
            ++j;
        if (j < format.size() && !substituted &&
            (format[j] == L'd' || format[j] == L'i' || format[j] == L'u' || format[j] == L's')) {
            out += format_integer(format.substr(flags_start, width_start - flags_start),
                                  format.substr(width_start, j - width_start), code);
            substituted = true;
            i = j + 1;
            continue;
        }
        // Unknown conversions such as "%x", and any directive after the first substitution, fall
        // through: only the percent sign is copied here, and the following characters are copied
        // one by one on later passes.
        out.push_back(c);
        ++i;
    }
    return out;
}

int days_in_month(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12, since it indexes the table.
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

int sign_of_difference(int a, int b)
{
    return a > b ? 1 : (a < b ? -1 : 0);
}

} // namespace

message_box_sink::~message_box_sink() = default;

std::string_view find_status_key(int code)
{
    for (const auto& entry : status_code_keys)
        if (entry.code == code)
            return entry.key;
    return "GEN_ERR_UNKNOWN";
}

std::wstring format_error_message(int code, const localisation_table& table)
{
    const std::wstring& format = table["GEN_ERR_FORMAT"];
    // The space is added before substitution, so "Fehler %1%:" with 529 gives "Fehler 529: " and
    // the key's text follows directly.
    std::wstring message = format.empty() ? L"Error " + std::to_wstring(code) + L": "
                                          : substitute_code(format + L" ", code);
    // An unknown code looks up the unknown-error key, whose text is then appended.
    message += table[find_status_key(code)];
    return message;
}

std::wstring format_error_message(int code, const application& app)
{
    return format_error_message(code, app.get_localisation_table());
}

int format_results_message(message_box_sink& window, const application& app, const std::wstring& text,
                           std::span<const response_outcome> responses, const std::wstring& caption1,
                           const std::wstring& caption2, const std::wstring& caption3)
{
    std::wstring details;
    if (!responses.empty()) {
        const response_outcome& last = responses.back();
        const auto last_text = [&app, &last] {
            // The last response's own text wins; the application's text for its status is the
            // fallback.
            return last.message.empty() ? app.get_status_text(last.status) : last.message;
        };

        bool failed = false;
        // Only the first non-success response is used. For [success, failure without text, success
        // "done"] the details are the failure's formatted message, a line feed, then "done"; when
        // the failure is the last response, its text stands alone.
        for (std::size_t i = 0; i < responses.size(); ++i) {
            const response_outcome& r = responses[i];
            if (r.status == status_success)
                continue;
            failed = true;
            details = r.message.empty() ? format_error_message(r.status, app) : r.message;
            if (i + 1 != responses.size()) {
                if (!details.empty())
                    details += L'\n';
                details += last_text();
            }
            break;
        }
        // When nothing failed, the details are only the last response's text.
        if (!failed || details.empty())
            details += last_text();
    }
    return window.show_message_with_details(text, details, 0, caption1, caption2, caption3);
}

bool is_leap_year(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int compare_date_times(const core::date_time& a, const core::date_time& b)
{
    const bool a_set = a.valid_flag() != 0;
    const bool b_set = b.valid_flag() != 0;
    if (!a_set || !b_set)
        return a_set == b_set ? 0 : (a_set ? -1 : 1);
    const int pairs[6][2] = {
        {a.year(), b.year()}, {a.month(), b.month()},   {a.day(), b.day()},
        {a.hour(), b.hour()}, {a.minute(), b.minute()}, {a.second(), b.second()},
    };
    // The first field that differs decides, and later fields are not looked at.
    for (const auto& p : pairs)
        if (const int s = sign_of_difference(p[0], p[1]))
            return s;
    return 0;
}

bool parse_dicom_date(std::wstring_view text, core::date_time& out)
{
    if (text.size() < 8 || !is_digits(text.substr(0, 8)))
        return false;
    const auto number = [&text](std::size_t from, std::size_t count) {
        int v = 0;
        for (std::size_t i = from; i < from + count; ++i)
            v = v * 10 + (text[i] - L'0');
        return v;
    };
    const int year = number(0, 4);
    const int month = number(4, 2);
    const int day = number(6, 2);
    // The date is stored before the range checks, so out may change even when false is answered.
    out.set_date(year, month, day);
    // The month is checked before days_in_month, which indexes its table with it; the && order
    // keeps that.
    return year >= 1 && year <= 4999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= days_in_month(year, month);
}

std::wstring normalise_file_version(std::wstring_view version)
{
    std::wstring out;
    for (const wchar_t c : version) {
        if (c == L',')
            out.push_back(L'.');
        else if (c != L' ')
            out.push_back(c);
    }
    return out;
}

std::wstring get_file_version()
{
    // The build may stamp the version in; a program without one answers an
    // empty text, as one without a version resource does.
#ifdef VEMI_FILE_VERSION
    return normalise_file_version(from_utf8(VEMI_FILE_VERSION));
#else
    return {};
#endif
}

std::wstring format_build_date(std::string_view compile_date)
{
    static constexpr std::string_view months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::wstring raw = from_utf8(compile_date);
    // A compiler date text has exactly 11 characters; any other length comes back in parentheses.
    if (compile_date.size() != 11)
        return L"(" + raw + L")";
    int month = 0;
    for (int m = 0; m < 12; ++m)
        if (compile_date.substr(0, 3) == months[m])
            month = m + 1;
    if (month == 0)
        return L"(" + raw + L")";

    // Characters 7 to 10 are the year and 4 and 5 the space-padded day, so "Mar" with day " 5"
    // gives the year, then "03", then "05".
    std::wstring out = raw.substr(7, 4);
    if (month < 10)
        out += L'0';
    out += std::to_wstring(month);
    out += raw[4] == L' ' ? L'0' : raw[4];
    out += raw[5];
    return out;
}

std::wstring get_build_date()
{
    return format_build_date(__DATE__);
}

} // namespace vemi
