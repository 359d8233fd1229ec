#pragma once

#include <string>

namespace vemi {

// The outcome of an operation that may still run: state 5 waiting for
// download, 8 downloading, 0 success, 1 failure with a status code (and its
// message).
struct operation_result
{
    int state = 0;
    int status = 0;
    std::wstring message;
};

} // namespace vemi
