// The vemi program: the main frame made hidden, every subsystem brought up in
// order, the frame shown; closing it asks, and Quit takes everything down in
// order and ends the process with 0.

#include "app/main_frame.h"
#include "app/message_hooks.h"
#include "app/process_lifecycle.h"
#include "app/splash_screen.h"
#include "platform/application.h"

#include <memory>

int main(int argc, char** argv)
{
    using namespace vemi;
    platform::application loop(argc, argv);

    process_state state;
    main_frame::hooks hooks;
    hooks.app = [&state] { return state.app; };
    hooks.shutdown = [&state] { return shutdown_application(state); };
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
    frame->show(platform::sw_show);
    frame->update_now();
    splash.reset();

    const int code = loop.run();
    loop.set_pre_translate_hook({});
    loop.set_idle_hook({});
    frame.reset();
    if (state.app) // the loop ended without the shut-down body
        shutdown_application(state);
    return code;
}
