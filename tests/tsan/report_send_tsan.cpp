// The report manager under ThreadSanitizer: while the GUI thread waits in a
// modal send for the source's answer, with a report download under way, the
// source's connection goes on another thread (event 2851), and the answers
// come on threads of their own.  The manager, its requests, the connecting
// window, the request hand-over, the application with its task queue and its
// event listeners are built instrumented into this program, with the
// serving connection of the report tests; a race ends it with a report, a
// deadlock with the test's time-out.

#include "report_test_support.h"

#include <gtest/gtest.h>

namespace vemi::report_testing {
namespace {

TEST(report_send_thread_sanitizer, a_connection_going_on_another_thread_during_a_modal_send)
{
    report_fixture f;
    connection_goes_during_a_modal_send(f);
}

} // namespace
} // namespace vemi::report_testing
