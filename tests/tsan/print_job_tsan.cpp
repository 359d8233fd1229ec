// A DICOM print job under ThreadSanitizer, cancelled from the GUI thread
// while the worker talks to DCMTK's print SCP: the progress window's queue,
// the worker's module and the module's cancel flag are shared between the
// two threads.  The window, the worker, the module and the thread loop are
// built instrumented into this program; a race ends it with a report.

#include "print/print_scp.h"
#include "print/print_test_support.h"
#include "support/platform_environment.h"
#include "support/temp_folder.h"

#include "db/items/dicom_printer_base.h"
#include "print/ogprint_manager.h"
#include "print/oprint_process_wnd.h"
#include "sources/connection_response_base.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

VEMI_TEST_PLATFORM_APPLICATION("vemi_tsan_print_job")

namespace {

using namespace vemi;

// The window's logic without a dialog; the test delivers its messages.
class tsan_progress final : public oprint_process_wnd
{
public:
    using oprint_process_wnd::oprint_process_wnd;
    void set_control_text(int, const std::wstring& text) override { last_text = text; }
    void enable_control(int code, bool on) override
    {
        if (code == cancel_button && !on)
            cancel_disabled = true;
    }
    void push_response(const std::shared_ptr<connection_response_base>& r) override
    {
        oprint_process_wnd::push_response(r);
        ++pushed;
    }
    std::atomic<int> pushed{0};
    std::wstring last_text;
    bool cancel_disabled = false;
    int result = -1;

protected:
    void end_run(int r) override { result = r; }
    void show_error(const std::wstring&) override {}
};

TEST(print_job_thread_sanitizer, a_job_cancelled_from_the_gui_thread)
{
    vemi::test::temp_folder folder;
    print_testing::print_scp scp(folder.path("scp"));
    ASSERT_TRUE(scp.start());
    auto app = std::make_shared<print_testing::print_application>();
    app->printing = create_print_manager(app);
    auto window = std::make_shared<tsan_progress>(app);
    window->printer = db::dicom_printer_base::create();
    window->printer->called_ae_title = L"VEMIPRINT";
    window->printer->port = std::uint16_t(scp.port());
    window->printer->use_min_density = 0;
    window->on_init(); // takes the (empty) job and starts the worker
    int delivered = 0;
    bool cancelled = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (window->result == -1 && std::chrono::steady_clock::now() < end) {
        if (delivered < window->pushed) {
            window->on_post(oprint_process_wnd::response_message, 0);
            ++delivered;
        }
        if (!cancelled && delivered > 0) {
            window->on_cancel();
            cancelled = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    window->on_destroy();
    scp.stop();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(window->cancel_disabled);
    // The job is empty: the worker ends it as a failure once it finds no
    // page to print, or as cancelled when the cancel came first; it ends
    // either way, and the accesses of both threads were checked on the way.
    EXPECT_TRUE(window->result == 0 || window->result == 1) << window->result;
    app->printing.reset();
}

} // namespace
