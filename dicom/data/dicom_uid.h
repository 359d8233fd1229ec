#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vemi {

// The organisation's UID root (14 characters, digits and dots).
inline constexpr std::string_view dicom_uid_root = "1.3.6.1.4.1.58";

// The parts of one UID, as create_dicom_uid fills them.
struct dicom_uid_parts
{
    std::uint32_t kind = 0;
    std::uint32_t node = 0;        // stable id of this machine
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    std::uint32_t microsecond = 0; // 0..999999
    std::uint32_t process = 0;     // process id
    std::uint32_t counter = 0;     // process-wide call counter
};

// The UID text of `parts`: root, ".1." to ".5." by kind (any kind above 3 is
// ".5."), then the components node, YYMMDD, HHMMSS, microsecond, process and
// counter (modulo 10^7), each a decimal number without leading zeros and "0"
// when zero.  Every component is always present, so different parts never
// give the same text.  Empty when longer than 64 characters (it is at most 64
// for process ids below 10^7).
std::string format_dicom_uid(const dicom_uid_parts& parts);

// A new UID of `kind`: local date and time of this call, the machine id of
// /etc/machine-id (hashed), the process id and a process-wide counter, so
// that UIDs made at the same microsecond by one process, by two processes or
// by two machines differ.  Any thread may call it.
std::string create_dicom_uid(std::uint32_t kind);

// The stable 32-bit id of this machine (FNV-1a of its machine id; the host
// name when no machine id can be read).  Computed once per process.
std::uint32_t dicom_uid_node_id();

} // namespace vemi
