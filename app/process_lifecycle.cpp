/*
 * Defines the program's start-up and shut-down as two fixed tables of numbered steps that all work
 * on one process_state. start_application runs every start-up step in order whatever it returns,
 * reports a step without a function on standard error, tells the observer after each step, and
 * redraws the splash after each step past 7. shutdown_application walks the shut-down table and
 * skips the steps that need the application when there is none. It stops with 0 when a step
 * returns false, unless that step is refusable and the shut-down is unrefusable. Most start-up
 * steps do nothing without an application, so a failed create_application at step 5 leaves the
 * later steps empty.
 */
#include "app/process_lifecycle.h"

#include "app/command_file_shell.h"
#include "app/default_cursors.h"
#include "app/default_property_sets.h"
#include "app/oabout_wnd_mfc.h"
#include "app/settings_readers.h"
#include "app/system_settings.h"
#include "core/managers/plugin_manager.h"
#include "core/managers/node.h"
#include "core/pages/monitor_config.h"
#include "gui/base_wnd.h"
#include "database/page/database_page_stand_in.h"
#include "database/page/database_page_type.h"
#include "database/page/database_page_type_wnd.h"
#include "core/runtime/file_utils.h"
#include "core/runtime/logger.h"
#include "dicom/codec/dicom_codecs.h"
#include "dicom/toolkit_guard.h"
#include "graphics/drivers/register_graphics_drivers.h"
#include "graphics/video/os_video_state.h"
#include "graphics/renderers/renderer_2d_type.h"
#include "graphics/graphic_manager.h"
#include "graphics/print_manager.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/platform_services.h"
#include "sources/folder/folder_scan.h"
#include "sources/folder/local_sources_plugin.h"
#include "sources/xml_control.h"
#include "viewer/page/monitor_startup.h"
#include "viewer/page/oviewer_page_type.h"
#include "viewer/container/controllers/register_container_controllers.h"
#include "viewer/container/container_support_set_2D.h"
#include "viewer/view2d/export/oview_type_2D_export_windows.h"
#include "viewer/view2d/view_type_2D.h"

#include <SDL.h>

#include <iostream>
#include <list>

namespace vemi {

namespace {

// ---- start-up -------------------------------------------------------------

bool set_up_process_globals(process_state& s)
{
    // s.app is emptied first, so the steps before 5 run without an application.
    s.app.reset();
    // A raw pointer owned here until step 6: if register_theme refuses it, it is deleted there.
    // Once it is accepted, application_shutdown only forgets it.
    s.theme = new gui_dark_black_theme();
    // The cursors and the folder dialog of browse_for_folder reach the
    // platform through these.
    install_window_layer_services();
    return true;
}

bool register_codecs(process_state&)
{
    // No logger yet: the application brings it (step 5).
    register_dicom_codecs();
    return true;
}

bool register_video_codecs(process_state&)
{
    // The video library of this platform needs neither registration nor a
    // lock manager; the graphic manager made next gets the video player.
    graphics::video::register_video_decoder();
    return true;
}

bool initialise_sdl(process_state& s)
{
    // SDL would turn SIGINT and SIGTERM into quit events nobody reads; the
    // program's own termination signals end it (main.cpp).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A failed SDL_Init is reported but start-up goes on; sdl_started records the outcome.
    s.sdl_started = SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) == 0;
    if (!s.sdl_started)
        std::cerr << "vemi: SDL did not start (" << SDL_GetError() << "); start-up goes on without it\n";
    return true;
}

bool make_application(process_state& s)
{
    // Even without an application this step returns true, and the later steps that check s.app
    // then do nothing.
    s.app = create_application(s.options);
    if (!s.app)
        return true;
    // The DICOM layer writes through the application's logger, which keeps
    // lines only once a log folder is set; the shut-down takes it back.
    set_dicom_logger(s.app->get_logger());
    // The two monitor configurations, filled at start-up step 18.
    s.app->set_monitor_configs(s.app->create_monitor_config(), s.app->create_monitor_config());
    // application_made is an optional callback, called only when set.
    if (s.application_made)
        s.application_made();
    // The root menu's "About VEMI".
    const std::weak_ptr<oapplication> weak = s.app;
    // The handler holds only a weak pointer, so the stored handler does not keep the application
    // alive. Once the application is gone, the menu item does nothing.
    s.app->set_about_handler([weak] {
        if (const std::shared_ptr<oapplication> app = weak.lock())
            create_about_window(app)->do_modal(nullptr);
    });
    return true;
}

bool register_dark_theme(process_state& s)
{
    // register_theme returning 0 means it was refused, and the theme is deleted here since nothing
    // else holds it.
    if (s.theme && s.app && s.app->register_theme(s.theme, 1) == 0) {
        delete s.theme;
        s.theme = nullptr;
    }
    return true;
}

bool start_splash(process_state& s)
{
    if (s.show_splash)
        s.show_splash();
    return true;
}

std::wstring settings_path(const oapplication& app)
{
    // Empty when data folder 0 is empty, and the tolerance reader then gets no file path.
    std::wstring path = app.get_data_folder(0);
    if (path.empty())
        return {};
    append_path(path, system_settings_file);
    return path;
}

bool system_settings_step(process_state& s)
{
    if (s.app)
        apply_system_settings(*s.app, s.app->get_system_settings());
    return true;
}

bool clean_temporary_step(process_state& s)
{
    if (s.app)
        clean_temporary_files(*s.app);
    return true;
}

bool sync_tolerance_step(process_state& s)
{
    if (!s.app)
        return true;
    // The tolerance reaches the graphic manager only when a manager exists and the settings gave a
    // value.
    const std::optional<double> tolerance =
        apply_sync_orientation_tolerance(s.app->get_system_settings(), settings_path(*s.app));
    if (const std::shared_ptr<graphic_manager> manager = s.app->get_graphic_manager(); manager && tolerance)
        manager->set_sync_orientation_tolerance(*tolerance);
    return true;
}

bool graphics_drivers_step(process_state& s)
{
    // Steps 11 to 15 register drivers, renderer types, support sets, the 2D view type and the
    // controller types, in that order, each with the application.
    if (s.app)
        graphics::register_graphics_drivers(s.app);
    return true;
}

bool renderer_types_step(process_state& s)
{
    if (s.app)
        graphics::register_renderer_types(s.app);
    return true;
}

bool support_set_2D_step(process_state& s)
{
    if (!s.app)
        return true;
    viewer::register_container_support_set_2D(s.app);
    // The shortcut defaults follow the support sets of the graphic manager.
    s.app->set_support_set_source([weak = std::weak_ptr<oapplication>(s.app)] {
        const auto app = weak.lock();
        const auto manager = app ? app->get_graphic_manager() : nullptr;
        return manager ? manager->get_container_support_sets() : graphic_manager::support_set_list{};
    });
    return true;
}

bool unregister_support_set_2D_step(process_state& s)
{
    // The unregister function gets s.app as it is, unchecked here.
    viewer::unregister_container_support_set_2D(s.app);
    return true;
}

bool view_type_2D_step(process_state& s)
{
    if (s.app) {
        register_view_type_2D(s.app);
        install_view_type_2D_export_windows(s.app);
    }
    return true;
}

bool controller_types_step(process_state& s)
{
    if (s.app)
        viewer::register_container_controller_types(s.app);
    return true;
}

bool cursors_step(process_state& s)
{
    if (s.app)
        load_cursors(*s.app);
    return true;
}

bool property_sets_step(process_state& s)
{
    if (s.app)
        create_default_property_sets(*s.app);
    return true;
}

bool monitor_windows_step(process_state& s)
{
    if (s.app)
        open_monitor_windows(s.app);
    return true;
}

bool report_settings_step(process_state& s)
{
    if (s.app)
        s.app->load_report_settings();
    return true;
}

bool local_sources_step(process_state& s)
{
    if (!s.app)
        return true;
    s.local_sources = std::make_shared<local_sources_plugin>(s.app);
    // The plug-in opens the media folder beside the executable's folder; the
    // executable lies in the application's data folder 0.
    std::wstring executable = s.app->get_data_folder(0);
    append_path(executable, L"vemi");
    if (!s.local_sources->start(executable))
        std::cerr << "vemi: the folder source did not start\n";
    return true;
}

bool database_page_type_step(process_state& s)
{
    if (!s.app)
        return true;
    register_database_page_type(s.app);
    // Without monitor windows the page shows inside the main view, made now
    // so that the sources started next find it.
    if (!s.app->get_monitor_config() && s.main_view) {
        s.database_page_host = open_database_page_stand_in(s.app, s.main_view);
        if (s.database_page_host)
            s.app->set_monitor_configs(s.database_page_host, nullptr);
    }
    return true;
}

bool viewer_page_type_step(process_state& s)
{
    if (s.app)
        register_viewer_page_type(s.app);
    return true;
}

bool select_default_source_step(process_state& s)
{
    if (!s.app)
        return true;
    if (const auto page = find_database_page_wnd(s.app)) {
        // select_default_source fills the node it is given; the result is not used here.
        std::shared_ptr<node> selected;
        page->select_default_source(selected);
    }
    return true;
}

bool print_settings_step(process_state& s)
{
    if (const auto manager = s.app ? s.app->get_print_manager() : nullptr)
        manager->load_settings();
    return true;
}

bool connections_step(process_state& s)
{
    if (s.app)
        load_connections(*s.app, s.app->get_system_settings());
    return true;
}

bool startup_value_step(process_state& s)
{
    if (s.app) {
        // Stores back the value the application already reports; the extension is fetched and
        // dropped.
        s.app->set_startup_value(s.app->get_startup_value());
        // No start-up extension here: nothing to open.
        s.app->get_startup_extension();
    }
    return true;
}

bool user_preference_window_step(process_state& s)
{
    // Made hidden now, so that menus find it at once.
    if (s.app)
        s.app->get_user_preference_wnd();
    return true;
}

// Centres a window in the window of the first configuration's current
// monitor.
void centre_in_current_monitor(application& app, const std::shared_ptr<base_wnd>& window)
{
    const auto config = app.get_monitor_config();
    const auto current = config ? config->get_current_monitor() : nullptr;
    const auto frame = current ? std::dynamic_pointer_cast<base_wnd>(current->get_window()) : nullptr;
    if (!frame || !window)
        return;
    wnd_rect area, own;
    if (!frame->get_window_rect(area) || !window->get_window_rect(own))
        return;
    // The window's top-left corner is placed so both are centred: for a frame at x 0 that is 1920
    // wide and a window 800 wide, x = 0 + (1920 - 800) / 2 = 560, and y is worked out the same
    // way. Nothing moves when a rectangle cannot be read.
    window->move_to(area.x + (area.width - own.width) / 2, area.y + (area.height - own.height) / 2);
}

bool centre_preference_windows_step(process_state& s)
{
    if (!s.app)
        return true;
    // Runs after step 24 made the user preference window, so that window has a rectangle to move.
    centre_in_current_monitor(*s.app, std::dynamic_pointer_cast<base_wnd>(s.app->get_user_preference_wnd()));
    centre_in_current_monitor(*s.app, std::dynamic_pointer_cast<base_wnd>(s.app->get_system_preference_wnd()));
    return true;
}

bool startup_finished_step(process_state& s)
{
    if (s.app)
        s.app->broadcast(50, 0, 0);
    return true;
}

bool control_settings_step(process_state& s)
{
    if (!s.app)
        return true;
    // The control starts only when read_xml_control_settings returns settings. It runs command
    // files through a command_file_shell bound to the application, and a failed start is only
    // reported.
    if (const auto control = read_xml_control_settings(s.app->get_system_settings()))
        if (!start_xml_control(s.app, control->folder, control->password,
                               std::make_shared<command_file_shell>(s.app)))
            std::cerr << "vemi: the command-file control did not start (see the log)\n";
    return true;
}

bool answer_step(process_state&)
{
    // Does nothing and lets the table end.
    return true;
}

// ---- shut-down ------------------------------------------------------------

bool stop_control_step(process_state&)
{
    stop_xml_control();
    return true;
}

bool close_requested(process_state& s)
{
    // The one step that can return false: any non-zero answer to broadcast 51 asks
    // shutdown_application to stop.
    return s.app->broadcast(51, 0, 0) == 0;
}

bool set_closing_flag(process_state& s)
{
    // Set after the close request was accepted and before the closing event 52.
    s.app->set_closing(1);
    return true;
}

bool closing_event(process_state& s)
{
    s.app->broadcast(52, 0, 0);
    return true;
}

bool save_preferences(process_state& s)
{
    s.app->save_local_user_preferences();
    return true;
}

bool prepare_shutdown(process_state& s)
{
    s.app->prepare_shutdown(0, 0);
    return true;
}

bool release_default_set(process_state& s)
{
    s.app->release_default_preference_set();
    return true;
}

bool remove_all_plugins(process_state& s)
{
    if (const auto manager = s.app->get_plugin_manager()) {
        // Walks a local list, so removals inside the loop do not disturb the walk.
        const std::list<std::shared_ptr<plugin>> plugins = manager->get_plugins();
        for (const auto& p : plugins)
            manager->remove_plugin(p);
    }
    return true;
}

bool unregister_database_page_step(process_state& s)
{
    if (s.database_page_host) {
        close_database_page_stand_in(s.database_page_host);
        if (s.app && s.app->get_monitor_config() == s.database_page_host)
            s.app->set_monitor_configs(nullptr, nullptr);
        s.database_page_host.reset();
    }
    unregister_database_page_type(s.app);
    return true;
}

bool unregister_viewer_page_step(process_state& s)
{
    unregister_viewer_page_type(s.app);
    return true;
}

bool stop_local_sources(process_state& s)
{
    if (s.local_sources) {
        s.local_sources->stop();
        s.local_sources.reset();
    }
    return true;
}

// The printers leave the list one by one, always the last one, so that
// every listener hears one 1811 per printer.
bool remove_printers_step(process_state& s)
{
    const auto manager = s.app ? s.app->get_print_manager() : nullptr;
    if (!manager)
        return true;
    // The list is read again on each pass, because each call to register_dicom_printer with 0
    // changes it.
    while (!manager->get_dicom_printers().empty()) {
        const auto last = manager->get_dicom_printers().back();
        manager->register_dicom_printer(last, 0);
        if (!manager->get_dicom_printers().empty() && manager->get_dicom_printers().back() == last)
            break; // a list that does not shrink
    }
    return true;
}

bool shortcut_listeners_step(process_state& s)
{
    remove_shortcut_listeners(*s.app);
    return true;
}

// The 2D view type leaves the graphic manager while the application lives.
bool unregister_view_type_2D_step(process_state& s)
{
    unregister_view_type_2D(s.app);
    return true;
}

bool final_clean_up(process_state& s)
{
    clean_temporary_files(*s.app);
    // The temporary folder leaves the application here and stays in the state until step 19 resets
    // it, which comes after the application is released at step 18.
    s.private_temporary_folder = s.app->take_temporary_folder();
    return true;
}

bool application_shutdown(process_state& s)
{
    // The DICOM layer lets go of the application's logger first.
    set_dicom_logger(nullptr);
    s.app->shutdown();
    // The theme went with the application's themes.
    s.theme = nullptr;
    return true;
}

bool release_application(process_state& s)
{
    // The application is released only when s.release is set; otherwise s.app keeps its reference
    // after shut-down.
    if (s.release)
        s.app.reset();
    return true;
}

bool remove_private_folder(process_state& s)
{
    s.private_temporary_folder.reset();
    return true;
}

// The toolkit is taken down once no folder scan's thread (a reader cancelled
// mid-file ends at its next element) still uses it.
constexpr int scan_threads_wait_ms = 10000;

bool unregister_codecs(process_state&)
{
    // Waits at most 10000 ms, that is 10 s. The codecs are unregistered after that, whether or not
    // scan threads remain.
    wait_for_scan_threads(scan_threads_wait_ms);
    unregister_dicom_codecs();
    return true;
}

bool quit_sdl(process_state& s)
{
    // Called whether or not SDL started; sdl_started is then cleared.
    SDL_Quit();
    s.sdl_started = false;
    return true;
}

void announce_skip(const char* body, const lifecycle_step& step)
{
    // For example: "vemi: start-up step 4 SDL_Init skipped: SDL not built".
    std::cerr << "vemi: " << body << " step " << step.number << ' ' << step.name << " skipped: " << step.missing
              << " not built\n";
}

} // namespace

const std::vector<lifecycle_step>& startup_steps()
{
    // Built once, on the first call. The steps run in table order and later steps rely on earlier
    // ones: step 18 fills the monitor configurations made at step 5, and step 20 checks them.
    static const std::vector<lifecycle_step> steps = {
        {1, "set_up_process_globals", &set_up_process_globals},
        {2, "register_dicom_codecs", &register_codecs},
        {3, "register_video_codecs", &register_video_codecs},
        {4, "SDL_Init", &initialise_sdl},
        {5, "create_application", &make_application},
        {6, "register_theme", &register_dark_theme},
        {7, "start_splash", &start_splash},
        {8, "apply_system_settings", &system_settings_step},
        {9, "clean_temporary_files", &clean_temporary_step},
        {10, "apply_sync_orientation_tolerance", &sync_tolerance_step},
        {11, "register_graphics_drivers", &graphics_drivers_step},
        {12, "register_renderer_types", &renderer_types_step},
        {13, "register_container_support_set_2D", &support_set_2D_step},
        {14, "register_view_type_2D", &view_type_2D_step},
        {15, "register_container_controller_types", &controller_types_step},
        {16, "load_cursors", &cursors_step},
        {17, "create_default_property_sets", &property_sets_step},
        {18, "open_monitor_windows", &monitor_windows_step},
        {19, "load_report_settings", &report_settings_step},
        {20, "register_database_page_type", &database_page_type_step},
        {21, "register_viewer_page_type", &viewer_page_type_step},
        {22, "run_local_sources_plugin", &local_sources_step},
        {23, "load_print_settings", &print_settings_step},
        {24, "get_user_preference_wnd", &user_preference_window_step},
        {25, "load_connections", &connections_step},
        {26, "select_default_source", &select_default_source_step},
        {27, "set_startup_value", &startup_value_step},
        {28, "broadcast_startup_finished", &startup_finished_step},
        {29, "centre_preference_windows", &centre_preference_windows_step},
        {30, "apply_control_settings", &control_settings_step},
        {31, "answer_application", &answer_step},
    };
    return steps;
}

const std::vector<lifecycle_step>& shutdown_steps()
{
    // The last steps touch only the state, the codecs and SDL, not s.app, which is already
    // released at step 18.
    static const std::vector<lifecycle_step> steps = {
        {1, "broadcast_close_requested", &close_requested, nullptr, false, true},
        {2, "set_closing", &set_closing_flag},
        {3, "broadcast_closing", &closing_event},
        {4, "stop_xml_control", &stop_control_step},
        {5, "save_local_user_preferences", &save_preferences},
        {6, "prepare_shutdown", &prepare_shutdown},
        {7, "release_default_preference_set", &release_default_set},
        {8, "remove_all_plugins", &remove_all_plugins},
        {9, "stop_local_sources", &stop_local_sources},
        {10, "remove_all_print_modules", &remove_printers_step},
        {11, "unregister_database_page_type", &unregister_database_page_step},
        {12, "unregister_viewer_page_type", &unregister_viewer_page_step},
        {13, "remove_shortcut_listeners", &shortcut_listeners_step},
        {14, "unregister_container_support_set_2D", &unregister_support_set_2D_step},
        {15, "unregister_view_type_2D", &unregister_view_type_2D_step},
        {16, "clean_temporary_files", &final_clean_up},
        {17, "shutdown", &application_shutdown},
        {18, "release_application", &release_application},
        {19, "remove_private_temporary_folder", &remove_private_folder, nullptr, true},
        {20, "unregister_dicom_codecs", &unregister_codecs, nullptr, true},
        {21, "SDL_Quit", &quit_sdl, nullptr, true},
    };
    return steps;
}

std::shared_ptr<oapplication> start_application(process_state& state, const step_observer& observer)
{
    // A step's return value is ignored here. The result is state.app, which is empty when step 5
    // made no application.
    for (const lifecycle_step& step : startup_steps()) {
        const bool runs = step.run != nullptr;
        if (runs)
            step.run(state);
        else
            announce_skip("start-up", step);
        if (observer)
            observer(step, runs);
        // From step 8 on, the splash is presented after each step, skipped or not; step 7 is the
        // one that starts it.
        if (step.number > 7 && state.present_splash)
            state.present_splash();
    }
    return state.app;
}

int shutdown_application(process_state& state, const step_observer& observer, shutdown_kind kind)
{
    // Returns 1 at once after a finished shut-down. A refused shut-down leaves shut_down false, so
    // a later call runs the table again from step 1.
    if (state.shut_down)
        return 1;
    // Read once: after release_application resets s.app at step 18, the remaining steps still run
    // as they would with an application.
    const bool with_application = state.app != nullptr;
    for (const lifecycle_step& step : shutdown_steps()) {
        if (!with_application && !step.without_application)
            continue;
        if (!step.run) {
            announce_skip("shut-down", step);
            if (observer)
                observer(step, false);
            continue;
        }
        const bool go_on = step.run(state);
        if (observer)
            observer(step, true);
        // A false return ends the shut-down with 0, unless the step is refusable and the kind is
        // unrefusable; in that case the refusal is ignored and the steps go on.
        if (!go_on && !(step.refusable && kind == shutdown_kind::unrefusable))
            return 0;
    }
    state.shut_down = true;
    return 1;
}

} // namespace vemi
