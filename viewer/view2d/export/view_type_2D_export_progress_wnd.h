#pragma once

// The modal window that runs a 2D export: it starts the export worker, hands
// it the shown images one request each, counts the results on its bar in
// the images' order, lists each failure with a description of the image,
// writes the DICOMDIR at the end and offers to open the output folder.
//
// Threads: GUI thread, but for add_export_result.  A few requests wait in
// the worker's queue ahead of the image it writes, so that it goes on while
// the window counts the last reply; the worker hands over each result (kept
// in order under a lock) and then posts (1234, 0), and the window counts one
// result per reply in on_post.  Cancel takes back the requests the worker
// has not begun: the image in hand is still written, and counted.

#include "core/runtime/operation_result.h"
#include "gui/controls/progress_dialog_slots.h"
#include "gui/wnd.h"
#include "viewer/view2d/export/oview_type_2D_export_progress_thread.h"

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class view_type_2D_export_info;
namespace graphics {
class renderer;
}

// One row of the failure list: status code (0 for the DICOMDIR write),
// message and the description of the item.
struct progress_error_entry
{
    int code = 0;
    std::wstring message;
    std::wstring details;
};

class view_type_2D_export_progress_wnd : public wnd, public view_type_2D_export_owner, public progress_dialog_slots
{
public:
    using renderer_list = std::list<std::shared_ptr<graphics::renderer>>;

    // The logic's numbers of the dialog's controls.
    static constexpr int details_button = 1;
    static constexpr int folder_button = 2;
    static constexpr int cancel_button = 3;
    static constexpr int info_text = 4;
    static constexpr int failed_label = 6;
    static constexpr int failed_count = 9;
    static constexpr int progress_bar = 11;

    explicit view_type_2D_export_progress_wnd(std::shared_ptr<application> app);
    ~view_type_2D_export_progress_wnd() override;

    // Set by the view before the run.  `renderers` belongs to the caller,
    // which keeps it alive during the run.
    std::shared_ptr<view_type_2D_export_info> settings;
    const renderer_list* renderers = nullptr;
    int snapshot_width = 256;
    int snapshot_height = 256;
    std::wstring target_folder;
    int close_when_done = 0;

    void on_init() override;
    void on_post(std::uintptr_t wparam, std::intptr_t lparam) override;
    void on_timer(std::uint32_t timer_id) override;
    void on_destroy() override;
    // Worker thread.
    void add_export_result(operation_result result) override;

    // Details: shows or hides the failure list.
    void toggle_details();
    // Cancel / Close: while running, asks to stop after the image in hand;
    // afterwards ends the dialog with 0.
    void press_cancel();
    // Open Folder: the root folder the worker made, else the target folder.
    void open_folder();

    bool is_running() const { return m_running; }
    bool is_cancel_requested() const { return m_cancel_requested; }
    bool details_shown() const { return m_details_shown; }
    int get_failed_count() const { return m_failed; }
    int get_succeeded_count() const { return m_succeeded; }
    int get_remaining() const { return m_remaining; }
    const std::wstring& get_folder_to_open() const { return m_folder_to_open; }
    const std::vector<progress_error_entry>& failures() const { return m_errors; }
    // The text of a failure-list cell: the message (or the code's standard
    // message) in the Error column, the details in any other.
    std::wstring cell_text(int row, int column) const;

protected:
    // The worker of this window (not started).
    virtual std::shared_ptr<oview_type_2D_export_progress_thread> create_worker();

private:
    // Requests sent ahead of the reply awaited, at most.  Four, not two:
    // where an image takes the worker less than a millisecond (uncompressed
    // captures) and the GUI thread is slow to count a reply (a busy
    // machine), two left the worker waiting for the next request (the
    // uncompressed export took 2.3 x the toolkit's time instead of 1.8 x);
    // each request holds a renderer clone, not its pixels.
    static constexpr int most_unanswered = 4;

    void start_export();
    // Sends the next images until `most_unanswered` replies are awaited, and
    // finishes when no image is left (or the user cancelled) and no reply
    // is awaited.  An image that cannot be handed out counts as failed.
    void feed_worker();
    // Counts the result of the current image and moves to the next one.
    void count_result(const operation_result& result);
    // Ends the run once the worker wrote the DICOMDIR (asked for here, and
    // the run ends when its reply comes).
    void finish_export();
    // The DICOMDIR could not be written: a row of the failure list says so.
    void note_dicomdir_failure();
    void update_failed_count();
    // Moves the progress bar to the images counted: at once when none is
    // awaited or the bar last moved `progress_interval_ms` ago, else when
    // that time is up (the bar's timer).  Each move repaints the window (a
    // round trip to the display): an image a millisecond moved it a
    // thousand times a second, which took the GUI thread and the display
    // server a third of the uncompressed export's processor time.
    void show_progress();
    // Moves the bar to the images counted now, dropping a move put off.
    void show_progress_now();
    std::wstring describe_current() const;
    std::wstring text(const char* key) const;

    struct result_queue;

    renderer_list::const_iterator m_current; // the image whose reply comes next
    renderer_list::const_iterator m_next;    // the image to send next
    int m_unanswered = 0;                     // requests sent and not answered
    std::wstring m_folder_to_open;
    static constexpr std::uint32_t progress_timer = 1;
    static constexpr int progress_interval_ms = 40;
    std::chrono::steady_clock::time_point m_progress_shown; // when the bar last moved
    bool m_progress_pending = false;                         // the bar's timer runs
    bool m_running = false;
    bool m_dicomdir_asked = false;   // the worker was asked to write the DICOMDIR
    bool m_dicomdir_writing = false; // and its reply is awaited
    bool m_cancel_requested = false;
    bool m_details_shown = false;
    int m_remaining = 0;
    int m_failed = 0;
    int m_succeeded = 0;
    int m_error_column = 0;
    int m_item_column = 0;
    std::vector<progress_error_entry> m_errors;
    std::shared_ptr<oview_type_2D_export_progress_thread> m_worker;
    // The worker's results not yet counted, in order.
    std::unique_ptr<result_queue> m_results;
};

} // namespace vemi
