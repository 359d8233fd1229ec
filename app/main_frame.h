#pragma once

#include "app/image_loading_order.h"
#include "platform/window.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace vemi {

class application;
class monitor;
class oapplication;
class vemi_main_view;
struct process_state;

// The command id of the general shortcuts' accelerators: an accelerator's
// WM_COMMAND wparam is its command | (1 << 16).  Raises event 1850 with the
// shortcut's name when the entry at position (wparam + 0x428C) & 0xFFFF of
// "PS_SHORTCUTS"/"GENERAL" (ordered groups only) of the current preference
// set reads as a shortcut (a: a const std::wstring* to the name, b: 0).
// Answers whether it raised the event.
bool route_general_shortcut(application& app, std::uintptr_t wparam);

// The view: a child filling the frame, erasing nothing (the pages paint
// everything), running one queued GUI-thread task on WM_COMMAND 1234 and
// hosting the main view of the OS window layer.  GUI thread.
class main_view_window final : public platform::window
{
public:
    explicit main_view_window(std::function<std::shared_ptr<oapplication>()> app);
    ~main_view_window() override;

    platform::lresult on_message(platform::message& msg) override;
    vemi_main_view* main_view() const { return m_main_view; }

private:
    // The frames of the first active monitor and of the configuration's
    // first monitor take the view's size.
    void size_monitor_frames(double cx, double cy);

    std::function<std::shared_ptr<oapplication>()> m_app;
    vemi_main_view* m_main_view = nullptr; // counted: released with the window object
};

// The program's top-level window, titled "VEMI", with no menu, hidden until
// start-up ends.  WM_CLOSE asks the quit question; Quit stops timer 2 and runs
// the shut-down body, whose 1 stops a disc burn still running, destroys the
// frame and ends the message loop with 0 (a body refused by a listener's
// question leaves the burn running).  `end_without_asking` does the same without the question and with
// the body nothing refuses (a termination signal).  Timer 2 is the image-loading-order timer: each tick runs one
// pass of the loading order (while the application exists).  GUI thread.
class main_frame final : public platform::window
{
public:
    static constexpr std::uint32_t loading_order_timer = 2;
    // The application icon the frame shows.
    static constexpr int frame_icon_id = 128;

    struct hooks
    {
        // The application (empty when there is none).
        std::function<std::shared_ptr<oapplication>()> app;
        // The shut-down body: 0 when vetoed, 1 when done.
        std::function<int()> shutdown;
        // The shut-down body that no listener can refuse.
        std::function<void()> shutdown_unrefusable;
        // Ends the message loop with this code.
        std::function<void(int)> quit;
        // Asks the quit question (1 Quit, 2 Cancel); empty: the application's
        // themed message box.
        std::function<int(oapplication&)> ask;
    };

    explicit main_frame(hooks h);
    ~main_frame() override;

    // Creates the hidden frame (titled "VEMI", the application icon) and its
    // view.
    bool create_frame(const platform::rect& position);
    // Starts timer 2 with the period of the system settings.
    void start_image_loading_timer();
    // The period timer 2 was last started with (0: not running).
    int timer_period() const { return m_timer_period; }

    main_view_window& view() { return m_view; }
    // The orders timer 2's passes sent, at most one per series.
    const image_loading_order& loading_order() const { return m_loading_order; }

    // Ends the program without the quit question: stops timer 2, runs the
    // unrefusable shut-down body, destroys the frame and ends the message
    // loop with 0.  Nothing when there is no application.
    void end_without_asking();

    platform::lresult on_message(platform::message& msg) override;

private:
    void on_close();
    // The quit question, owned by the database page window when it exists.
    static int ask_quit_question(const std::shared_ptr<oapplication>& app);
    // Makes the monitor whose frame lives in this window the current one
    // (remembered from the first activation that finds it).
    void on_activated();
    // After the shut-down body answered 1: the frame goes, the loop ends.
    void close_after_shutdown();

    hooks m_hooks;
    main_view_window m_view;
    image_loading_order m_loading_order;
    int m_timer_period = 0;
    std::weak_ptr<monitor> m_active_monitor;
};

// Hands a made frame to the start-up of `state`: the monitor frames (step
// 18) live in its view, and the application gets the frame and the view once
// it exists (step 5).
void hand_frame_to_start_up(process_state& state, main_frame& frame);

} // namespace vemi
