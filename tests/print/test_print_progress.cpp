// The progress window of a DICOM print job: how it shows the responses,
// how it ends, its Cancel, and the worker's pages.

#include "print_test_support.h"
#include "support/gui_loop.h"
#include "support/message_pump.h"

#include "platform/bitmap.h"
#include "platform/control_messages.h"
#include "platform/message_queue.h"
#include "platform/window.h"

#include "print/odial_process_print.h"
#include "print/oprint_process_wnd_mfc.h"
#include "print/ogprint_manager.h"
#include "sources/connection_response_base.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace vemi;
using print_testing::print_application;

// An empty `info1` or `info2` leaves that parameter unset, not set to an empty string. The -1
// passed to the constructor is the same for every response.
std::shared_ptr<connection_response_base> response(int status, int error, const std::wstring& info1,
                                                   const std::wstring& info2 = {})
{
    auto r = std::make_shared<connection_response_base>(-1);
    r->status = status;
    r->error_code = error;
    if (!info1.empty())
        r->parameters().set_string(L"info1", info1);
    if (!info2.empty())
        r->parameters().set_string(L"info2", info2);
    return r;
}

// A worker of the job that the test holds and never starts: a Cancel
// reaches no printer.
std::shared_ptr<oprint_process_thread> held_worker(print_job job)
{
    // The empty weak_ptr gives the worker no response sink, and the worker is never started.
    return std::make_shared<oprint_process_thread>(nullptr, std::move(job), std::weak_ptr<print_response_sink>());
}

// The window's logic without a dialog: texts, ends and messages recorded.
class progress_host final : public oprint_process_wnd
{
public:
    using oprint_process_wnd::oprint_process_wnd;
    void set_control_text(int code, const std::wstring& text) override
    {
        // Only the information text is recorded; other controls' texts are ignored.
        if (code == information_text)
            texts.push_back(text);
    }
    void enable_control(int code, bool on) override { enabled.push_back({code, on}); }
    // Hands one response over as the worker does, then delivers its message.
    void deliver(const std::shared_ptr<connection_response_base>& r)
    {
        // The response must be queued before the message: the handler takes its response from the
        // queue, and a message with an empty queue does nothing.
        push_response(r);
        on_post(response_message, 0);
    }
    std::vector<std::wstring> texts;
    std::vector<std::pair<int, bool>> enabled;
    std::vector<int> ends;
    std::vector<std::wstring> errors;
    // Whether on_init gives the job a worker (held_worker).
    bool with_worker = false;

protected:
    // Recorded instead of closing anything, so a test can count how many times the run ended and
    // with which result.
    void end_run(int result) override { ends.push_back(result); }
    void show_error(const std::wstring& text) override { errors.push_back(text); }
    // Null by default, so on_init leaves the window without a worker unless `with_worker` is set.
    std::shared_ptr<oprint_process_thread> start_worker(print_job job) override
    {
        return with_worker ? held_worker(std::move(job)) : nullptr;
    }
};

TEST(print_progress, responses_change_the_text_and_the_first_final_ends_the_run)
{
    auto app = std::make_shared<print_application>();
    auto host = std::make_shared<progress_host>(app);
    host->deliver(response(5, 0, L"Connecting"));
    host->deliver(response(6, 0, L"Page 1/2", L"Sending 1/4"));
    // Without info1 the text is left as it was, even though info2 is set.
    host->deliver(response(7, 0, L"", L"only the second line"));
    host->deliver(response(5, 101, L"Failed to send images to the printer."));
    host->deliver(response(5, 0, L"Page 2/2"));
    host->deliver(response(5, 101, L"Failed to create a Film Box."));
    // Error responses during the run (status 5 with error 101) end nothing and put no text on the
    // window.
    EXPECT_TRUE(host->ends.empty());
    // The first final response carries an error, so the last error text received is shown once and
    // the run ends with 0. The earlier "Failed to send images" is not shown.
    host->deliver(response(1, 101, L""));
    host->deliver(response(0, 0, L"")); // a second final changes nothing
    const std::vector<std::wstring> texts = {L"Connecting", L"Page 1/2\nSending 1/4", L"Page 2/2"};
    EXPECT_EQ(host->texts, texts);
    EXPECT_EQ(host->errors, std::vector<std::wstring>{L"Failed to create a Film Box."});
    EXPECT_EQ(host->ends, std::vector<int>{0});

    auto quiet = std::make_shared<progress_host>(app);
    quiet->deliver(response(5, 0, L"Connecting"));
    quiet->deliver(response(4, 0, L""));
    EXPECT_TRUE(quiet->errors.empty());
    // A final response without an error ends the run with 1 and shows nothing.
    EXPECT_EQ(quiet->ends, std::vector<int>{1});
    // A message without a queued response, or another message, does nothing.
    quiet->on_post(oprint_process_wnd::response_message, 0);
    quiet->on_post(7, 0);
    EXPECT_EQ(quiet->ends, std::vector<int>{1});
}

TEST(print_progress, cancel_waits_for_the_worker_and_disables_itself)
{
    auto app = std::make_shared<print_application>();
    auto host = std::make_shared<progress_host>(app);
    // Called before on_init: there is no worker to stop, so no control is touched.
    host->on_cancel();
    EXPECT_TRUE(host->enabled.empty()) << "no worker yet: Cancel stays as it is";
    host->with_worker = true;
    host->on_init();
    host->enabled.clear();
    host->on_cancel();
    // Only the Cancel button is disabled; the held worker never answers, so no end is recorded.
    const std::vector<std::pair<int, bool>> disabled{{oprint_process_wnd::cancel_button, false}};
    EXPECT_EQ(host->enabled, disabled) << "the job asked to stop, Cancel disabled";
    EXPECT_TRUE(host->ends.empty()) << "the run ends with the worker's final response, not with Cancel";
}

TEST(print_progress, pages_of_the_job)
{
    struct row
    {
        int renderers, rows, columns, pages;
    };
    // Zero renderers, rows or columns give 0 pages. Otherwise pages = renderers divided by cells,
    // rounded up: 5 on 2 x 2 gives 2 and 4 gives 1.
    constexpr row rows[] = {{0, 2, 2, 0}, {5, 0, 2, 0}, {5, 2, 0, 0}, {5, 2, 2, 2}, {4, 2, 2, 1}, {1, 1, 1, 1}};
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.renderers) + " on " + std::to_string(r.rows) + " x " + std::to_string(r.columns));
        print_job job;
        job.rows = r.rows;
        job.columns = r.columns;
        // resize fills the job with empty renderer pointers; only their number matters for the
        // page count.
        job.renderers.resize(std::size_t(r.renderers));
        oprint_process_thread worker(nullptr, job, {});
        EXPECT_EQ(worker.count_pages(), r.pages);
        int rows_out = 0, columns_out = 0;
        worker.get_page_grid(rows_out, columns_out);
        // The grid is returned as the job gave it, even when one side is 0.
        EXPECT_EQ(rows_out, r.rows);
        EXPECT_EQ(columns_out, r.columns);
        // Cells past the renderers are empty at once.
        int delete_after = 7;
        // In every row the cell gives an empty path and clears `delete_after` from 7 to 0.
        EXPECT_EQ(worker.make_image_file(1, 1, delete_after, 0, {10, 12}), L"");
        EXPECT_EQ(delete_after, 0);
    }
}

// The real dialog, its messages through the loop; the error is recorded
// instead of shown.
class recorded_progress final : public oprint_process_wnd_mfc
{
public:
    using oprint_process_wnd_mfc::oprint_process_wnd_mfc;
    // Only show_error is overridden, so the real worker start runs.
    std::vector<std::wstring> errors;

protected:
    void show_error(const std::wstring& text) override { errors.push_back(text); }
};

// Gives a modal run its scale and font size but no owner window.
class progress_parent final : public wnd
{
public:
    using wnd::wnd;
    double get_scale() const override { return 1.0; }
    int get_font_size() const override { return 8; }
};

TEST(print_progress, a_job_without_printer_ends_its_window_with_an_error)
{
    auto app = std::make_shared<print_application>();
    app->printing = create_print_manager(app);
    auto window = std::make_shared<recorded_progress>(app);
    // The manager has no printers, so the job cannot start. The window shows "Internal error." and
    // the modal run answers 0.
    EXPECT_EQ(window->do_modal(std::make_shared<progress_parent>(app)), 0);
    EXPECT_EQ(window->errors, std::vector<std::wstring>{L"Internal error."});
    // Ends the application's hold on the manager created for this test.
    app->printing.reset();
}

} // namespace

namespace {

// Saves a window's client area beside the test output.
void save_print_shot(platform::window& w, const std::string& name)
{
    // Lets pending paint messages run first, so the grab shows the current state of the window.
    vemi::testing::pump_for(std::chrono::milliseconds(50));
    platform::bitmap shot = w.grab_client();
    // VEMI_BINARY_DIR is the build directory. The folder is created on first use.
    const std::filesystem::path dir = std::filesystem::path(VEMI_BINARY_DIR) / "e2e_output";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(shot.save(dir / name, platform::image_file_type::png)) << name;
}

// The real dialog; the test hands the responses over.  Its job has no
// worker, or with `with_worker` a held_worker.
class driven_progress final : public oprint_process_wnd_mfc
{
public:
    using oprint_process_wnd_mfc::oprint_process_wnd_mfc;
    std::vector<std::wstring> errors;
    bool with_worker = false;

protected:
    std::shared_ptr<oprint_process_thread> start_worker(print_job job) override
    {
        return with_worker ? held_worker(std::move(job)) : nullptr;
    }
    void show_error(const std::wstring& text) override { errors.push_back(text); }
};

TEST(print_progress, a_click_on_cancel_disables_the_button_until_the_job_ends)
{
    auto app = std::make_shared<print_application>();
    auto window = std::make_shared<driven_progress>(app);
    window->with_worker = true;
    bool clicked = false;
    // A zero-delay timer runs this once do_modal's event loop is running. The lambda then waits
    // until the dialog exists before touching its controls.
    QTimer::singleShot(0, [&] {
        vemi::testing::pump_until([&] { return window->dialog() != nullptr; });
        ASSERT_NE(window->dialog(), nullptr);
        platform::window* cancel = window->dialog()->control(oprint_process_wnd::cancel_button);
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(cancel->is_enabled());
        // Sends the button's clicked command as a click would. The button is disabled right away,
        // while the held worker never stops.
        platform::send_command(window->dialog()->handle(), odial_process_print::cancel_id, platform::bn::clicked,
                               cancel->handle());
        EXPECT_FALSE(cancel->is_enabled());
        save_print_shot(*window->dialog(), "print_progress_cancelled.png");
        clicked = true;
        // Only this final response (status 4, no error) ends the modal run, which then answers 1.
        window->push_response(response(4, 0, L""));
    });
    EXPECT_EQ(window->do_modal(std::make_shared<progress_parent>(app)), 1);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(window->errors.empty());
}

TEST(print_progress, the_dialog_shows_the_step_and_ends_on_the_final_response)
{
    auto app = std::make_shared<print_application>();
    auto window = std::make_shared<driven_progress>(app);
    bool shot = false;
    QTimer::singleShot(0, [&] {
        vemi::testing::pump_until([&] { return window->dialog() != nullptr; });
        ASSERT_NE(window->dialog(), nullptr);
        window->push_response(response(5, 0, L"Processing page 1/2", L"Sending images to printer 3/4"));
        // Gives the window time to take the queued response and update its text before the text is
        // read.
        vemi::testing::pump_for(std::chrono::milliseconds(30));
        EXPECT_EQ(window->dialog()->control(oprint_process_wnd::information_text)->get_text(),
                  L"Processing page 1/2\nSending images to printer 3/4");
        EXPECT_EQ(window->dialog()->control(oprint_process_wnd::cancel_button)->get_text(), L"Cancel");
        save_print_shot(*window->dialog(), "print_progress_window.png");
        shot = true;
        // A final status 0 with no error closes the dialog, and do_modal answers 1.
        window->push_response(response(0, 0, L""));
    });
    EXPECT_EQ(window->do_modal(std::make_shared<progress_parent>(app)), 1);
    EXPECT_TRUE(shot);
    EXPECT_TRUE(window->errors.empty());
}

} // namespace
