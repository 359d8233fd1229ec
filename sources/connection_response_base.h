#pragma once

#include "sources/connection_base_com.h"

#include <cstdint>
#include <string>

namespace vemi {

// Response statuses: 0 success, 1 and 2 failure, 3 partial failure, 4
// cancelled are final; 5, 6 and 7 are parts of the answer with more to come.
constexpr int response_success = 0;
constexpr int response_failure = 1;
constexpr int response_failure_session = 2;
constexpr int response_partial_failure = 3;
constexpr int response_cancelled = 4;
constexpr int response_part = 5;

// True for the statuses that end a request (0 to 4).
inline bool is_final_status(int status)
{
    return status >= 0 && status <= 4;
}

// One answer to a request; its result values are in the parameters.
class connection_response_base : public connection_base_com
{
public:
    explicit connection_response_base(std::int32_t version) : connection_base_com(version) {}

    std::int32_t status = 0;
    std::int32_t error_code = 0;
    std::wstring message;
    std::int32_t index = -1;
    std::int32_t step_count = 0;
    std::int32_t done_count = 0;
    std::int32_t failed_count = 0;
    std::int32_t remaining_count = 0;
};

} // namespace vemi
