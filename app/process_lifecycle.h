#pragma once

#include "app/data_folders.h"
#include "app/oapplication.h"
#include "platform/window_handle.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class gui_dark_black_theme;
class local_sources_plugin;

// What the start-up and shut-down bodies share: the process's one
// application pointer and the objects made around it.  GUI thread.
struct process_state
{
    // The application object; empty before start-up step 5 and after the
    // release.
    std::shared_ptr<oapplication> app;
    // Made by set_up_process_globals; the application owns it once registered.
    gui_dark_black_theme* theme = nullptr;
    // Given to create_application.
    oapplication_options options;
    // Start-up step 7 (the splash appears) and what runs after each later
    // start-up step (the splash is presented again); either may be empty.
    std::function<void()> show_splash;
    std::function<void()> present_splash;
    // Runs once the application exists (start-up step 5): the shell hands it
    // the main window and view, which the monitor frames need at step 18.
    std::function<void()> application_made;
    // The shut-down releases the application (its last owner here).
    bool release = true;
    // The process's own temporary folder, taken from the application before
    // its shutdown and removed, with what is left in it, after the release.
    std::unique_ptr<process_temporary_folder> private_temporary_folder;
    // Set once a shut-down body has run to its end: the body never runs
    // twice in a process.
    bool shut_down = false;
    // Whether SDL started (start-up step 4).
    bool sdl_started = false;
    // The built-in folder source (start-up step 22 to the shut-down's stop).
    std::shared_ptr<local_sources_plugin> local_sources;
    // The main frame's view: the database page is shown inside it while no
    // monitor windows exist (start-up step 20 to the shut-down's step 11).
    platform::window_handle main_view;
    std::shared_ptr<monitor_config> database_page_host;
};

// One named step of a body.  A step whose subsystem is not built yet has no
// function and names that subsystem in `missing`; it is skipped with one line
// on standard error.  A step answers false to end the body there.
struct lifecycle_step
{
    int number = 0;
    const char* name = "";
    bool (*run)(process_state&) = nullptr;
    const char* missing = nullptr; // "graphics" in "... skipped: graphics not built"
    // Shut-down: also without an application.
    bool without_application = false;
    // Shut-down: its answer of false (a listener's refusal) ends a body that
    // may be refused; an unrefusable body runs it all the same and goes on,
    // so that listeners still keep their settings.
    bool refusable = false;
};

// Told of every step in order: ran or skipped.
using step_observer = std::function<void(const lifecycle_step& step, bool ran)>;

// The 31 steps of the start-up, in order.
const std::vector<lifecycle_step>& startup_steps();
// The steps of the shut-down, in order.
const std::vector<lifecycle_step>& shutdown_steps();

// Brings every subsystem up in order; answers a copy of the application
// pointer.  Nothing fails: a step whose object is missing skips what needs it.
std::shared_ptr<oapplication> start_application(process_state& state, const step_observer& observer = {});

// Whether the listeners of event 51 are asked (and may keep the program
// running) before the shut-down.
enum class shutdown_kind
{
    refusable,   // Quit: event 51 first, a veto ends the body there
    unrefusable, // a termination signal: no event 51, nothing stops the body
};

// Takes the subsystems down in order.  Answers 0 when a listener of event 51
// vetoes the close (nothing has changed), else 1.  Without an application
// only the last steps run (codecs, SDL).  Once a body has run to its end,
// a later call does nothing and answers 1.
int shutdown_application(process_state& state, const step_observer& observer = {},
                         shutdown_kind kind = shutdown_kind::refusable);

} // namespace vemi
