// The vemi program: the main frame made hidden, every subsystem brought up in
// order, the frame shown; closing it asks, and Quit takes everything down in
// order and ends the process with 0.  SIGTERM or SIGINT ends every running
// loop (modal runs included) and takes everything down the same way without
// asking anyone; a second such signal ends the process at once.

#include "app/main_frame.h"
#include "app/message_hooks.h"
#include "app/process_lifecycle.h"
#include "app/splash_screen.h"
#include "core/runtime/process_heap.h"
#include "platform/application.h"
#include "platform/termination_signals.h"
#include "sources/folder/folder_scan.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    using namespace vemi;
    // Before any thread: pictures and frames are made and freed over and
    // over, and their memory is kept for the next rather than faulted in anew.
    core::hold_large_blocks_in_heap();
    platform::application loop(argc, argv);
    // A termination signal ends the loops; the shut-down runs once they have
    // all returned, below, with no window of theirs still on the stack.
    bool terminating = false;
    const platform::termination_signals termination([&loop, &terminating](int) {
        terminating = true;
        loop.quit(0);
    });

    process_state state;
    main_frame::hooks hooks;
    hooks.app = [&state] { return state.app; };
    hooks.shutdown = [&state] { return shutdown_application(state); };
    hooks.shutdown_unrefusable = [&state] { shutdown_application(state, {}, shutdown_kind::unrefusable); };
    hooks.quit = [&loop](int code) { loop.quit(code); };
    auto frame = std::make_unique<main_frame>(std::move(hooks));
    if (!frame->create_frame({0, 0, 1024, 768}))
        return 1;

    // The splash: made at start-up step 7, presented after each later step,
    // closed once the frame shows.
    std::unique_ptr<splash_screen> splash;
    state.show_splash = [&state, &splash] {
        splash = std::make_unique<splash_screen>(state.app);
        if (splash->open())
            splash->present();
        else
            splash.reset();
    };
    state.present_splash = [&splash] {
        if (splash)
            splash->present();
    };
    hand_frame_to_start_up(state, *frame);
    start_application(state);
    state.show_splash = nullptr;
    state.present_splash = nullptr;
    state.application_made = nullptr;

    loop.set_pre_translate_hook([&state, &frame](const platform::message& msg) {
        return pre_translate_message(state.app.get(), frame->handle(), msg);
    });
    loop.set_idle_hook([&state] { run_idle_redraws(state.app.get()); });

    frame->start_image_loading_timer();
    // Maximised: the whole work area of its display, title bar and page strip
    // included, whatever the window manager adds around it.
    frame->show(platform::sw_show_maximized);
    frame->update_now();
    splash.reset();

    // A signal during start-up may have ended a loop that ran then.
    const int code = terminating ? 0 : loop.run();
    loop.set_pre_translate_hook({});
    loop.set_idle_hook({});
    // The loop ended without the shut-down body (a termination signal, or
    // any other end of the loop): the body runs now, once, and no listener
    // keeps the program.  After a completed body nothing runs again.
    frame->end_without_asking();
    frame.reset();
    shutdown_application(state, {}, shutdown_kind::unrefusable);
    // A folder scan's thread still stuck in a system call (a hung file
    // system) would wake among the toolkit's and the program's freed
    // statics: the process then ends without taking them down.
    if (!wait_for_scan_threads(0)) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
