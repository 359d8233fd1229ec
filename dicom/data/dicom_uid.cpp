/*
 * Builds unique DICOM UIDs under the organisation root. create_dicom_uid gathers a machine hash,
 * the process id, a process-wide counter and the local time into dicom_uid_parts, and
 * format_dicom_uid turns them into dotted decimal text. The machine hash is computed once and
 * cached for the process.
 */
#include "dicom/data/dicom_uid.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <unistd.h>

namespace vemi {

namespace {

// The 32-bit FNV-1a hash, using its standard offset basis and prime; the multiplication wraps
// modulo 2^32.
std::uint32_t fnv1a(std::string_view text)
{
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// Empty when the file cannot be opened or its first line is empty, which lets the caller fall back
// to the next source.
std::string read_first_line(const char* path)
{
    std::ifstream in(path);
    std::string line;
    if (in)
        std::getline(in, line);
    return line;
}

// Adds a separating dot unless the text already ends in one; `out` must not be empty here, since
// back() is read first.
void append_component(std::string& out, std::uint64_t value)
{
    if (out.back() != '.')
        out.push_back('.');
    out += std::to_string(value);
}

// Shared by every thread; a relaxed increment is enough because only distinct values matter, not
// their order against other memory.
std::atomic<std::uint32_t> uid_counter{0};

} // namespace

std::string format_dicom_uid(const dicom_uid_parts& parts)
{
    static constexpr const char* infixes[] = {".1.", ".2.", ".3.", ".4.", ".5."};
    std::string out(dicom_uid_root);
    // Kinds 0 to 3 index their own infix; any larger kind, such as 7, takes ".5.".
    out += infixes[parts.kind < 4 ? parts.kind : 4];
    out += std::to_string(parts.node);
    append_component(out, static_cast<std::uint64_t>(parts.year % 100) * 10000u +
                              static_cast<std::uint64_t>(parts.month) * 100u + static_cast<std::uint64_t>(parts.day));
    // Packs the time as one number, so 9:05:07 gives 90000 + 500 + 7 = 90507, with no leading
    // zero.
    append_component(out, static_cast<std::uint64_t>(parts.hour) * 10000u +
                              static_cast<std::uint64_t>(parts.minute) * 100u +
                              static_cast<std::uint64_t>(parts.second));
    append_component(out, parts.microsecond % 1000000u);
    append_component(out, parts.process);
    // Limiting the counter to seven digits keeps the whole text within the 64-character bound for
    // the expected process ids.
    append_component(out, parts.counter % 10000000u);
    // 64 characters is the DICOM limit for a UID, and the empty text tells callers that formatting
    // failed.
    if (out.size() > 64)
        out.clear();
    return out;
}

std::uint32_t dicom_uid_node_id()
{
    // The static initialiser runs once, and C++ makes concurrent first calls wait for it.
    static const std::uint32_t node = [] {
        std::string id = read_first_line("/etc/machine-id");
        if (id.empty())
            id = read_first_line("/var/lib/dbus/machine-id");
        if (id.empty()) {
            char host[256] = {};
            // Passing one byte less than the buffer keeps a terminating zero even when the name is
            // cut short.
            if (gethostname(host, sizeof host - 1) == 0)
                id = host;
        }
        return fnv1a(id);
    }();
    return node;
}

std::string create_dicom_uid(std::uint32_t kind)
{
    dicom_uid_parts parts;
    parts.kind = kind;
    parts.node = dicom_uid_node_id();
    parts.process = static_cast<std::uint32_t>(getpid());
    parts.counter = uid_counter.fetch_add(1, std::memory_order_relaxed);

    const auto now = std::chrono::system_clock::now();
    const auto since_epoch = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch());
    // Splits the microsecond count into whole seconds for the calendar fields and the remainder
    // for the microsecond component.
    const std::time_t seconds = static_cast<std::time_t>(since_epoch.count() / 1000000);
    parts.microsecond = static_cast<std::uint32_t>(since_epoch.count() % 1000000);
    std::tm local{};
    // localtime_r writes into the caller's struct, so concurrent callers do not share a buffer.
    localtime_r(&seconds, &local);
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.hour = local.tm_hour;
    parts.minute = local.tm_min;
    parts.second = local.tm_sec;
    return format_dicom_uid(parts);
}

} // namespace vemi
