#pragma once

#include "core/values/os_list.h"
#include "gui/os_event.h"
#include "gui/os_wnd.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace vemi {

namespace platform {
class timer_queue;
}

class OSWndMFC;

// One high-resolution timer of an OSWndMFC: made by each set_timer of 100 ms
// or less, kept (stopped) after kill_timer until more than ten stopped
// records share its id or the window goes.
struct OSMCFHIGHRESTIMER
{
    std::uint32_t id = 0;
    std::uint64_t queue_timer = 0; // the timer queue's key
    OSWndMFC* owner = nullptr;
    OSEvent ready;
    int active = 1;
};

// The wparam of the posted high-resolution tick (lparam: its record).
constexpr std::uintptr_t high_res_timer_tick = 583;

// The OS window on a host dialog.  Timers of 100 ms or less run on a timer
// queue (first tick after 1000 ms, at most one tick in flight, ticks falling
// due meanwhile dropped); longer ones are the host window's timers.  The
// host forwards 0x7FFF and WM_TIMER to on_post and on_timer.  GUI thread,
// except post.
class OSWndMFC : public OSWnd
{
public:
    explicit OSWndMFC(std::shared_ptr<application> app);

    void close() override;
    void destroy_window() override;
    void end_modal(std::intptr_t result) override;
    void show(bool show) override;
    void move_to(double x, double y) override;
    void resize(double cx, double cy) override;
    void set_position(double x, double y, double cx, double cy) override;
    void invalidate() override;
    int post(std::uintptr_t wparam, std::intptr_t lparam) override;
    void on_post(std::uintptr_t wparam, std::intptr_t lparam) override;
    mfc_dialog* get_dialog() const override { return m_host; }
    int get_client_rect(wnd_rect& out) const override;
    int get_window_rect(wnd_rect& out) const override;
    int set_timer(std::uint32_t timer_id, std::uint32_t milliseconds) override;
    void kill_timer(std::uint32_t timer_id) override;
    int show_message(const std::wstring& text, int default_button, const std::wstring& button1,
                     const std::wstring& button2, const std::wstring& button3) override;
    int show_message_with_details(const std::wstring& text, const std::wstring& details, int default_button,
                                  const std::wstring& button1, const std::wstring& button2,
                                  const std::wstring& button3) override;
    int get_cursor_pos(double& x, double& y) const override;
    void host_window_created(platform::window_handle h) override { m_host_window.store(h.value); }
    void host_window_destroyed() override { m_host_window.store(0); }

    // Adopts a dialog whose window exists.  0 and nothing changed when parent
    // and flag are both 0; 0 and the offered dialog deleted when a host is
    // attached already.
    virtual int attach(std::uintptr_t parent, std::unique_ptr<mfc_dialog> dialog, int flag, bool show);
    // Runs the dialog modally on its own template; answers the result given
    // to end_modal (-1 when the dialog has no template).
    virtual int run_modal(std::uintptr_t parent, mfc_dialog& dialog, resource_module module);

    // The timer records, stopped ones included (for inspection).
    const OSList<OSMCFHIGHRESTIMER*>& timers() const { return m_timers; }

protected:
    ~OSWndMFC() override;

private:
    void stop_all_timers();
    void stop(OSMCFHIGHRESTIMER& record);

    mfc_dialog* m_host = nullptr;            // the host window
    std::unique_ptr<mfc_dialog> m_owned;     // the attached host (owned)
    std::atomic<std::uint64_t> m_host_window{0}; // the host's window handle; read by post
    std::intptr_t m_result = 0;
    OSList<OSMCFHIGHRESTIMER*> m_timers;     // records owned by this window
    std::unique_ptr<platform::timer_queue> m_queue; // made at the first short timer
};

} // namespace vemi
