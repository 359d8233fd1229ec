#pragma once

#include <cstdint>
#include <string>

namespace vemi {

// The outcome of one file transfer (property type 21).  The two counts are not
// part of the binary form, but two transfers are equal only when all eight
// fields are.
template <typename Char>
struct file_transfer_base
{
    std::int32_t status = 0; // 0, or the program-wide status code of the failure
    std::basic_string<Char> message;
    std::basic_string<Char> path; // the local file that holds the content
    std::basic_string<Char> kind; // what the file is, e.g. "spr"
    std::int64_t first_count = 0;
    std::int64_t second_count = 0;
    std::uint8_t first_flag = 0;
    std::uint8_t second_flag = 0;

    friend bool operator==(const file_transfer_base&, const file_transfer_base&) = default;
};

} // namespace vemi
