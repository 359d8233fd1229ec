#pragma once

#include "gui/wnd.h"
#include "print/oprint_process_thread.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace vemi {

class connection_response_base;
namespace db {
class dicom_printer_base;
}
namespace graphics {
class container_wnd;
}

// The progress window of one DICOM print job (template 3018): it takes the
// job from its print container on the GUI thread, runs it on a worker and
// shows the worker's responses one posted message (1234) each; the first
// final response ends the run with 1, or with 0 after the last error was
// shown.  Controls by code: 1 the Cancel button, 2 the information text.
// GUI thread, except push_response (the worker).
class oprint_process_wnd : public wnd, public print_response_sink
{
public:
    static constexpr std::uintptr_t response_message = 1234;
    enum control
    {
        cancel_button = 1,
        information_text = 2,
    };

    explicit oprint_process_wnd(std::shared_ptr<application> app);
    ~oprint_process_wnd() override;

    virtual void set_control_text(int code, const std::wstring& text) = 0;
    virtual void enable_control(int code, bool on) = 0;

    void on_init() override;
    void on_post(std::uintptr_t wparam, std::intptr_t lparam) override;
    void on_destroy() override;
    void push_response(const std::shared_ptr<connection_response_base>& response) override;
    // The Cancel button: asks the job to stop once, then disables itself.
    void on_cancel();

    std::shared_ptr<graphics::container_wnd> container;
    std::shared_ptr<db::dicom_printer_base> printer;
    int font_size = 10;
    int copies = 1;
    int original_resolution = 0;
    double reference_rect[4] = {0, 0, 0, 0}; // x, y, width, height

protected:
    // Ends the run (the dialog's modal loop).
    virtual void end_run(int result) { end_modal(result); }
    // Shows the job's last error before the run ends.
    virtual void show_error(const std::wstring& text);
    // Starts the worker of `job`; the test hosts replace it.
    virtual std::shared_ptr<oprint_process_thread> start_worker(print_job job);

private:
    std::recursive_mutex m_lock;
    std::deque<std::shared_ptr<connection_response_base>> m_responses; // guarded by m_lock
    std::shared_ptr<oprint_process_thread> m_thread;                   // GUI thread
    std::wstring m_error_text;                                         // GUI thread
    bool m_ended = false;
};

// A new progress window with its dialog side.
std::shared_ptr<oprint_process_wnd> create_print_process_wnd(std::shared_ptr<application> app);

} // namespace vemi
