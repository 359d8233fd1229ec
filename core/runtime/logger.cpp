/*
 * Writes one text line per call into a log file that changes every quarter hour, and deletes old
 * log files. write reads the time from the injected clock and builds the file name from the
 * prefix, date, hour and quarter. It reopens the file whenever that name differs from the one
 * open, and opening a first-quarter file also runs purge, which reads the date back out of each
 * matching file name. Folder, prefix, open file and purge settings are guarded by one recursive
 * mutex, which lock and unlock expose so a caller can group several calls.
 */
#include "core/runtime/logger.h"

#include "core/runtime/file.h"
#include "core/runtime/file_utils.h"
#include "core/text/ascii_digit.h"
#include "core/text/text_utils.h"

#include <chrono>
#include <cstdio>
#include <list>

namespace vemi {

namespace {

// Create when missing, read and write, binary, keep the content and append,
// share with other readers and writers.
constexpr unsigned log_open_mode = 233;

// Maps levels 0 to 6 to the text that follows the time in a line; any other level leaves just the
// separator, so every line has the same number of columns.
const char* level_text(int level)
{
    switch (level) {
    case 0: return "|INFO";
    case 1: return "|ERROR";
    case 2: return "|WARNING";
    case 3: return "|TIMEOUT";
    case 4: return "|REQUEST";
    case 5: return "|SUCCESS";
    case 6: return "|CANCELED";
    default: return "|";
    }
}

int quarter_of(const std::tm& t)
{
    // Minutes 0 to 14 give 1, 15 to 29 give 2, 30 to 44 give 3 and 45 to 59 give 4; minute 37
    // gives 3.
    return t.tm_min < 15 ? 1 : t.tm_min < 30 ? 2 : t.tm_min < 45 ? 3 : 4;
}

// Seconds of a wall-clock date and time counted on the proleptic calendar,
// without time zones: the purge compares local dates as they read.
long long wall_seconds(int year, unsigned month, unsigned day, int hour, int minute, int second)
{
    using namespace std::chrono;
    const sys_days days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
    return static_cast<long long>(days.time_since_epoch().count()) * 86400 + hour * 3600 +
           minute * 60 + second;
}

} // namespace

std::shared_ptr<log_info> log_info::create()
{
    return std::make_shared<log_info>();
}

void log_info::set_text(const std::wstring& text)
{
    // Index 7 is text 8, the one write puts in the last context field.
    wide_texts[7] = text;
    utf8_texts[7] = to_utf8(text);
}

logger::~logger() = default;

ologger::ologger(std::shared_ptr<application> app, clock now)
    : m_application(std::move(app)), m_now(std::move(now))
{
}

ologger::~ologger() = default;

std::tm ologger::system_local_time()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void ologger::lock()
{
    m_lock.lock();
}

void ologger::unlock()
{
    m_lock.unlock();
}

int ologger::set_folder(const std::wstring& folder, const std::wstring& prefix)
{
    std::lock_guard guard(m_lock);
    // Closing the file and forgetting its name makes the next write open a file in the new folder,
    // even within the same quarter.
    m_file.reset();
    m_folder = folder;
    m_prefix = prefix;
    m_current_name.clear();
    return 1;
}

std::wstring ologger::get_folder(std::wstring* prefix)
{
    std::lock_guard guard(m_lock);
    if (prefix)
        *prefix = m_prefix;
    return m_folder;
}

std::wstring ologger::get_file_path()
{
    std::lock_guard guard(m_lock);
    return m_file ? m_file->get_path() : std::wstring();
}

void ologger::write_wide(const std::shared_ptr<log_info>* holder, int level,
                         const std::wstring& message)
{
    write(holder, level, to_utf8(message), true);
}

void ologger::write(const std::shared_ptr<log_info>* holder, int level, const std::string& message,
                    bool is_utf8)
{
    std::lock_guard guard(m_lock);
    // One clock reading serves both the file name and the line's time, so a line never lands in a
    // file of another quarter than its stamp.
    const std::tm now = m_now();
    const int quarter = quarter_of(now);

    wchar_t suffix[64];
    // tm_year counts from 1900 and tm_mon from 0; hour 14 and minute 37 end the name in
    // "_14_3.log".
    std::swprintf(suffix, 64, L"_%04d_%02d_%02d_%02d_%d.log", now.tm_year + 1900, now.tm_mon + 1,
                  now.tm_mday, now.tm_hour, quarter);
    const std::wstring name = m_prefix + suffix;
    if (name != m_current_name) {
        m_file.reset();
        // Purge runs only when the name changes into a first quarter, about once an hour, and only
        // after the previous file is closed.
        if (quarter == 1)
            purge(now);
        if (!m_folder.empty()) {
            std::wstring path = m_folder;
            append_path(path, name);
            m_file = file::open_file(path, log_open_mode);
            // The name is remembered only on success, so a failed open is retried on the next
            // write, and in a first quarter purges again.
            if (m_file)
                m_current_name = name;
        }
    }
    // With an empty folder or a failed open, nothing is written.
    if (!m_file)
        return;

    char time_text[16];
    std::snprintf(time_text, sizeof time_text, "%02d:%02d:%02d", now.tm_hour, now.tm_min,
                  now.tm_sec);
    std::string line = time_text;
    line += level_text(level);
    // A null holder and a holder pointing to an empty pointer both give the empty-context form.
    const log_info* info = holder && *holder ? holder->get() : nullptr;
    if (info) {
        // Six fields follow the level: texts 5 and 7 joined by a colon, 6, texts 1 and 2 joined by
        // a colon, 4, 3 and 8; the else branch writes the same six fields empty.
        line += '|' + info->utf8(5) + ':' + info->utf8(7);
        line += '|' + info->utf8(6);
        line += '|' + info->utf8(1) + ':' + info->utf8(2);
        line += '|' + info->utf8(4);
        line += '|' + info->utf8(3);
        line += '|' + info->utf8(8);
    } else {
        line += "||||||";
    }
    line += '|';
    // Text in the ANSI code page is converted, so the file holds UTF-8 only.
    line += is_utf8 ? message : ansi_to_utf8(message);
    line += "\r\n";
    m_file->write(line.data(), line.size());
}

int ologger::set_purge(int enabled, int keep_days)
{
    std::lock_guard guard(m_lock);
    m_purge_enabled = enabled;
    m_keep_days = keep_days;
    // Purges at once with the new settings, even when the current file is not in a first quarter.
    purge(m_now());
    return 1;
}

int ologger::get_purge(int* keep_days)
{
    std::lock_guard guard(m_lock);
    if (keep_days)
        *keep_days = m_keep_days;
    return m_purge_enabled;
}

int ologger::reserved_operation(int, int, int, int, int, int, int)
{
    return 0;
}

void ologger::purge(const std::tm& now)
{
    if (m_folder.empty() || m_purge_enabled == 0)
        return;
    std::list<std::wstring> names;
    list_folder_files(m_folder, L".log", names);
    const std::size_t p = m_prefix.size();
    const long long now_seconds = wall_seconds(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                                               now.tm_hour, now.tm_min, now.tm_sec);
    for (const auto& name : names) {
        // The separator after the prefix sits at p, so the year is at p+1 to p+4, the month at p+6
        // and p+7, and the day at p+9 and p+10; shorter names or names with another prefix are
        // skipped.
        if (name.size() < p + 13 || name.compare(0, p, m_prefix) != 0)
            continue;
        const std::size_t digits[] = {p + 1, p + 2, p + 3, p + 4, p + 6, p + 7, p + 9, p + 10};
        bool all_digits = true;
        for (std::size_t at : digits)
            all_digits = all_digits && is_ascii_digit(name[at]);
        if (!all_digits)
            continue;
        auto number = [&](std::size_t at, std::size_t count) {
            int value = 0;
            for (std::size_t i = 0; i < count; ++i)
                value = value * 10 + (name[at + i] - L'0');
            return value;
        };
        const int year = number(p + 1, 4);
        const unsigned month = static_cast<unsigned>(number(p + 6, 2));
        const unsigned day = static_cast<unsigned>(number(p + 9, 2));
        const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                               std::chrono::day{day}};
        // Digits that form no real date, such as month 13, leave the file alone.
        if (!date.ok())
            continue;
        // Age is measured from the midnight that starts the file's day. With 7 keep days and now
        // 00:05 on day 10, a day-3 file is 7 days and 300 s old and is deleted, while a day-4 file
        // is kept.
        const long long age = now_seconds - wall_seconds(year, month, day, 0, 0, 0);
        if (age > static_cast<long long>(m_keep_days) * 86400) {
            std::wstring path = m_folder;
            append_path(path, name);
            delete_file(path);
        }
    }
}

} // namespace vemi
