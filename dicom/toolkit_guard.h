#pragma once

// The boundary between the DICOM layer and the libraries under it.  The
// toolkit and the XML and image libraries throw on some malformed input
// (std::out_of_range from a string check, std::bad_alloc from a declared
// size); no such exception may leave a public function of the layer.  Each
// entry point runs its library calls through guard_toolkit_call, which turns
// any exception into the entry point's failure value and one log line.

#include <exception>
#include <memory>
#include <string_view>
#include <utility>

namespace vemi {

class logger;

// Where the layer's library messages and caught exceptions are written;
// dropped without a logger.  Any thread may write.  The toolkit's own
// messages pass one rate limit first: a message repeated within a minute is
// counted, not written again, and at most 20 lines a second pass.
void set_dicom_logger(std::shared_ptr<logger> log);
// `level` is one of the logger's levels (core/runtime/logger.h).
void dicom_log(int level, std::string_view message);

// The toolkit's reading settings of the layer, set once for the process:
// elements stored as UN in explicit-VR data read by the dictionary's VR when
// the dictionary knows the tag; the toolkit's messages routed as
// set_dicom_logger says (never to standard error).  Every object that parses
// data calls it.
void configure_toolkit_reading();

// Writes the one line for an exception caught at `operation`.
void log_toolkit_exception(std::string_view operation, std::exception_ptr error) noexcept;

// Runs `call`; on an exception, logs it and returns `failure`.
template <typename Result, typename Call>
Result guard_toolkit_call(std::string_view operation, Result failure, Call&& call) noexcept
{
    try {
        return std::forward<Call>(call)();
    }
    catch (...) {
        log_toolkit_exception(operation, std::current_exception());
        return failure;
    }
}

// For calls without a result: true when `call` returned normally.
template <typename Call>
bool guard_toolkit_call(std::string_view operation, Call&& call) noexcept
{
    return guard_toolkit_call(operation, false, [&]() {
        std::forward<Call>(call)();
        return true;
    });
}

} // namespace vemi
