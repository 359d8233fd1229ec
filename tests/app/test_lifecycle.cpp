// The start-up and shut-down bodies as tables of named steps, the general
// shortcut routing and the accelerators of the pre-translate hook.

#include "app_test_support.h"

#include "app/default_property_sets.h"
#include "app/main_frame.h"
#include "app/message_hooks.h"
#include "app/process_lifecycle.h"
#include "core/managers/connection_manager.h"
#include "core/managers/node.h"
#include "core/managers/node_manager.h"
#include "core/pages/monitor_config.h"
#include "core/runtime/file_utils.h"
#include "core/text/localisation_table.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "graphics/annotation_action.h"
#include "graphics/annotation_type.h"
#include "graphics/container_action.h"
#include "graphics/container_controller_type.h"
#include "graphics/container_support_set.h"
#include "graphics/container_tool.h"
#include "graphics/driver.h"
#include "graphics/graphic_manager.h"
#include "graphics/ographic_manager.h"
#include "graphics/print_manager.h"
#include "db/items/dicom_printer_base.h"
#include "graphics/view_type.h"
#include "gui/base_wnd.h"
#include "gui/mfc_dialog.h"
#include "platform/common_dialogs.h"
#include "platform/message_queue.h"
#include "sources/folder/local_sources_plugin.h"
#include "viewer/page/viewer_page_wnd.h"
#include "support/support_set_2D_rows.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <fstream>
#include <set>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace vemi::test {
namespace {

namespace fs = std::filesystem;

// Tests that drive the process start-up and shut-down through start_application and
// shutdown_application, and watch each numbered lifecycle step through a callback that records its
// number, its name and whether it ran. Each test builds a process_state over a temporary folder
// with state_over. It then checks the application's managers, the files left on disk and the
// events that reach listeners added with add_listener, whose data pointer each listener function
// casts back to its own type. Each test that starts the application ends by calling
// shutdown_application, or app->shutdown for applications made by make_app, with the exception of
// the two frame tests at the end of the first namespace, which leave it to framed_program's
// destructor. The later tests cover the routing of general shortcuts, the main frame's close path
// through the hooks that frame_run records, and the accelerators that pre_translate_message finds.
struct step_record
{
    // The step's number in its table, counted from 1; the start-up test expects records[i].number
    // to equal i + 1.
    int number;
    // Copied from lifecycle_step::name so that tests can compare names such as
    // "save_local_user_preferences" after the call has returned.
    std::string name;
    // The callback's second argument: true when the step ran, false when it was skipped.
    bool ran;
};

// A process over `folder`, with a temporary folder of its own (the system's
// is shared with the other tests, and the shut-down removes it when empty).
process_state state_over(const temp_folder& folder)
{
    // Makes the folder that the settings below name as Temporary; tests later expect the private
    // data folder two levels under folder/tmp.
    fs::create_directories(folder / "tmp");
    // Tests that rewrite vemi_settings.xml afterwards repeat this Temporary entry, since their
    // file replaces this one whole.
    write_settings(folder.path(), "<key>Folders</key><dict><key>Temporary</key><string>" +
                                      (folder / "tmp").string() + "</string></dict>");
    process_state state;
    // The media connection is looked for in the DICOMIMG folder beside this one, that is, under
    // its parent.
    state.options.executable_folder = folder.wide();
    // The titles and texts checked later, such as "MY COMPUTER" and the 2D titles, are the English
    // ones.
    state.options.locale = locale_of("en_GB.UTF-8");
    return state;
}

// Keeps record order. For example, records {1 ran, 2 skipped, 3 ran} with ran == true give {1, 3},
// and with ran == false give {2}.
std::vector<int> numbers(const std::vector<step_record>& records, bool ran)
{
    std::vector<int> out;
    for (const auto& r : records)
        if (r.ran == ran)
            out.push_back(r.number);
    return out;
}

// data must point to an int. Returning 0 does not refuse event 51: a refusable shut-down with only
// this listener on 51 still returns 1.
int count_event(std::shared_ptr<application>&, int, void* data, std::intptr_t, std::intptr_t)
{
    ++*static_cast<int*>(data);
    return 0;
}

// Records the printer of each 1811 (the record's address).
int record_printer(std::shared_ptr<application>&, int, void* data, std::intptr_t a, std::intptr_t)
{
    // data must point to a std::vector<std::intptr_t>; the test compares each address with the
    // values of p.get() of the registered printers.
    static_cast<std::vector<std::intptr_t>*>(data)->push_back(a);
    return 0;
}

// Both answers refuse event 51: the veto test expects shutdown_application to return 0 with either
// listener.
int answer_1(std::shared_ptr<application>&, int, void*, std::intptr_t, std::intptr_t) { return 1; }
int answer_2(std::shared_ptr<application>&, int, void*, std::intptr_t, std::intptr_t) { return 2; }

TEST(start_up, runs_and_skips_its_31_steps_in_order)
{
    temp_folder folder;
    process_state state = state_over(folder);
    std::vector<step_record> records;
    int finished = 0;
    int splash_shown = 0;
    int presented = 0;
    // show_splash is expected exactly once per start-up.
    state.show_splash = [&] { ++splash_shown; };
    // present_splash is expected 31 - 7 = 24 times over the 31 steps.
    state.present_splash = [&] { ++presented; };
    // state.app is already set by the time step 27 is reported, since the callback adds a listener
    // through it.
    const auto app = start_application(state, [&](const lifecycle_step& step, bool ran) {
        records.push_back({step.number, step.name, ran});
        // The listener of event 50 joins before it is raised.
        if (step.number == 27)
            state.app->add_listener(50, &finished, &count_event);
    });
    ASSERT_TRUE(app);
    // start_application returns the same application it stores in state.app.
    EXPECT_EQ(app, state.app);
    ASSERT_EQ(records.size(), 31u);
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i].number, int(i + 1));
    EXPECT_EQ(numbers(records, true),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                25, 26, 27, 28, 29, 30, 31}));
    // With settings that name the temporary folder, no step is skipped.
    EXPECT_EQ(numbers(records, false), (std::vector<int>{}));
    EXPECT_TRUE(app->get_report_manager());
    // Step 24 made the user preferences window, hidden; later asks answer
    // the same window.
    const auto preferences = app->get_user_preference_wnd();
    ASSERT_TRUE(preferences);
    EXPECT_TRUE(preferences->is_window());
    EXPECT_EQ(app->get_user_preference_wnd(), preferences);
    // Step 18 filled both monitor configurations from the displays and
    // made the first display current, which shows the viewer (its frame
    // needs the main view, which this test does not make).
    ASSERT_TRUE(app->get_monitor_config());
    ASSERT_TRUE(app->get_monitor_config2());
    const auto monitors = app->get_monitor_config()->get_monitors();
    ASSERT_FALSE(monitors.empty());
    EXPECT_TRUE(monitors.front()->is_active());
    EXPECT_TRUE(monitors.front()->has_page(L"VIEWER"));
    EXPECT_EQ(app->get_monitor_config()->get_current_monitor(), monitors.front());
    // Index 11 is step 12, since the index is the number minus 1.
    EXPECT_EQ(records[11].name, "register_renderer_types");
    // The graphic manager was made by the application and holds "GDIPLUS".
    ASSERT_TRUE(app->get_graphic_manager());
    EXPECT_TRUE(app->get_graphic_manager()->find_driver(L"GDIPLUS"));
    EXPECT_TRUE(app->get_graphic_manager()->find_renderer_type(L"2D RENDERER"));
    EXPECT_TRUE(app->get_graphic_manager()->find_renderer_type(L"MAMMO RENDERER"));
    EXPECT_TRUE(app->get_graphic_manager()->find_container_controller_type(L"2D CONTROLLER"));
    EXPECT_TRUE(app->get_graphic_manager()->find_container_controller_type(L"MAMMO CONTROLLER"));
    // The "2D" support set is the only one, with the eight tools.
    ASSERT_EQ(app->get_graphic_manager()->get_container_support_sets().size(), 1u);
    const auto set = app->get_graphic_manager()->find_container_support_set(L"2D");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->get_tools().size(), 8u);
    EXPECT_EQ(set->get_actions().size(), 42u);
    // The shortcut defaults took the set's tools, all but the page slider's.
    const auto shortcuts = app->get_default_preference_set()->find_property_set(L"PS_SHORTCUTS");
    ASSERT_TRUE(shortcuts && shortcuts->find_group(L"IMGTOOL"));
    EXPECT_TRUE(shortcuts->find_group(L"IMGTOOL")->get_property(L"IMGTOOL_PAN"));
    EXPECT_FALSE(shortcuts->find_group(L"IMGTOOL")->get_property(L"IMGTOOL_SLIDER"));
    // Event 50 reached the listener added at step 27 exactly once.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(splash_shown, 1);
    // 24, one call for each step but seven.
    EXPECT_EQ(presented, 31 - 7);
    // The dark theme is current; the default sets exist.
    ASSERT_NE(app->get_current_theme(), nullptr);
    EXPECT_TRUE(app->get_default_preference_set()->find_property_set(L"PS_SHORTCUTS"));

    // 1 means the body ran through without a refusal.
    EXPECT_EQ(shutdown_application(state), 1);
}

// The graphic manager made at start-up takes the tolerance only within
// 0.5..1.0 and starts as many decoder threads as "System" asks (0: 2).
// The program's folder choices (an area's export, an import from a folder)
// reach the platform's folder dialog once the program has started.
TEST(start_up, the_folder_dialog_answers_folder_choices)
{
    // Stands in for the user: answers every path request with one folder, checks that it was asked
    // for a folder, and gives no answer to colour requests.
    struct responder final : platform::common_dialogs::responder
    {
        int asked = 0;
        std::vector<std::wstring> answer_paths(const platform::common_dialogs::request& r) override
        {
            ++asked;
            EXPECT_EQ(r.what, platform::common_dialogs::kind::folder);
            return {L"/data/exports"};
        }
        std::optional<platform::colorref> answer_colour(const platform::common_dialogs::request&) override
        {
            return std::nullopt;
        }
    };
    // No folder chooser is set, so the choice below must come through the common_dialogs
    // responder.
    set_folder_chooser(nullptr);
    temp_folder folder;
    process_state state = state_over(folder);
    ASSERT_TRUE(start_application(state, {}));
    const auto answer = std::make_shared<responder>();
    platform::common_dialogs::set_responder(answer);
    // The answer comes back as the responder gave it, after exactly one question.
    EXPECT_EQ(browse_for_folder(L"/data", nullptr), L"/data/exports");
    EXPECT_EQ(answer->asked, 1);
    // set_responder is a free function, so the responder would outlive this test unless it is
    // cleared here.
    platform::common_dialogs::set_responder(nullptr);
    EXPECT_EQ(shutdown_application(state), 1);
}

TEST(start_up, the_graphic_manager_takes_the_settings_tolerance_and_thread_count)
{
    struct case_t
    {
        const char* tolerance;
        int threads_setting;
        double tolerance_taken;
        int threads;
    };
    // Each row holds the tolerance text and the thread setting written, then the values the
    // manager should hold. The out-of-range tolerances 0.3 and 1.5 both become 1.0, not the nearer
    // bound, while 0.5 itself is kept. For threads, 3 stays 3, 0 becomes 2, 9 is held to 4 and -2
    // is raised to 1.
    for (const case_t& c : {case_t{"0.7", 3, 0.7, 3}, case_t{"0.3", 0, 1.0, 2}, case_t{"1.5", 9, 1.0, 4},
                            case_t{"0.5", -2, 0.5, 1}}) {
        temp_folder folder;
        process_state state = state_over(folder);
        {
            // trunc replaces the file that state_over wrote, so the Temporary folder is written
            // again inside System/Folders.
            std::ofstream out(folder / "vemi_settings.xml", std::ios::binary | std::ios::trunc);
            out << "<?xml version='1.0' encoding='UTF-8'?>\n<root><key>System</key><dict>"
                << "<key>Stream Decoder Threads</key><integer>" << c.threads_setting << "</integer>"
                << "<key>Folders</key><dict><key>Temporary</key><string>" << (folder / "tmp").string()
                << "</string></dict></dict><key>Sync orientation tolerance</key><string>" << c.tolerance
                << "</string></root>\n";
        }
        const auto app = start_application(state, {});
        ASSERT_TRUE(app);
        // The tolerance and thread getters are on ographic_manager, so the assertion fails if the
        // manager is of another kind.
        const auto manager = std::dynamic_pointer_cast<ographic_manager>(app->get_graphic_manager());
        ASSERT_TRUE(manager);
        EXPECT_EQ(manager->get_sync_orientation_tolerance(), c.tolerance_taken) << c.tolerance;
        EXPECT_EQ(manager->get_decoder_thread_count(), c.threads) << c.threads_setting;
        EXPECT_EQ(shutdown_application(state), 1);
    }
}

TEST(shut_down, a_veto_of_event_51_changes_nothing)
{
    // The same checks run once with each refusing answer.
    for (auto listener : {&answer_1, &answer_2}) {
        temp_folder folder;
        process_state state = state_over(folder);
        start_application(state);
        ASSERT_TRUE(state.app);
        int closing = 0;
        state.app->add_listener(51, &closing, listener);
        state.app->add_listener(52, &closing, &count_event);
        std::vector<step_record> records;
        // A refused shut-down returns 0 and reports only its first step.
        EXPECT_EQ(shutdown_application(state, [&](const lifecycle_step& s, bool ran) {
                      records.push_back({s.number, s.name, ran});
                  }),
                  0);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].name, "broadcast_close_requested");
        // Unlike a completed shut-down, where is_closing is already 1 by step 3.
        EXPECT_EQ(state.app->is_closing(), 0);
        EXPECT_EQ(closing, 0) << "no event 52";
        // The preferences are saved at step 5, which was never reached.
        EXPECT_FALSE(fs::exists(folder / "local_user_preferences.cfg")) << "nothing saved";
        EXPECT_TRUE(state.app->get_default_preference_set());
        // Both listeners go before the final shut-down; otherwise answer_1 or answer_2 would
        // refuse it again.
        state.app->remove_listener(51, &closing);
        state.app->remove_listener(52, &closing);
        EXPECT_EQ(shutdown_application(state), 1);
    }
}

TEST(shut_down, the_unrefusable_body_tells_the_listeners_ignores_their_refusal_and_saves_the_preferences)
{
    for (auto listener : {&answer_1, &answer_2}) {
        temp_folder folder;
        process_state state = state_over(folder);
        start_application(state);
        ASSERT_TRUE(state.app);
        // The private temporary folder. The file left in it shows that the shut-down removes the
        // folder even when it is not empty.
        const fs::path private_folder(state.app->get_data_folder(1));
        write_bytes(private_folder / "left_over.tmp", "x");
        int asked = 0;
        int closing = 0;
        int refused = 0;
        state.app->add_listener(51, &asked, &count_event);
        // The refusing listener joins after the counting one, and the count of 1 below shows that
        // event 51 still went out.
        state.app->add_listener(51, &refused, listener);
        state.app->add_listener(52, &closing, &count_event);
        std::vector<step_record> records;
        EXPECT_EQ(shutdown_application(
                      state, [&](const lifecycle_step& s, bool ran) { records.push_back({s.number, s.name, ran}); },
                      shutdown_kind::unrefusable),
                  1);
        // Event 51 reaches the listeners (the pages keep their settings
        // there); the refusal that follows is not heeded.
        EXPECT_EQ(asked, 1) << "event 51";
        EXPECT_EQ(closing, 1) << "event 52";
        // Every shut-down step was reported, including those after the ignored refusal.
        ASSERT_EQ(records.size(), shutdown_steps().size());
        EXPECT_EQ(records.front().name, "broadcast_close_requested");
        EXPECT_TRUE(fs::exists(folder / "local_user_preferences.cfg"));
        EXPECT_FALSE(fs::exists(private_folder)) << "the temporary files went with their folder";
        // The unrefusable body releases state.app just as a completed refusable one does.
        EXPECT_FALSE(state.app);
    }
}

TEST(start_up, brings_up_the_folder_source_and_the_connections_of_the_settings)
{
    temp_folder folder;
    process_state state = state_over(folder);
    // The settings: the private temporary folder and one folder connection.
    write_bytes(folder / "vemi_settings.xml",
                "<?xml version='1.0' encoding='UTF-8'?>\n<root><key>System</key><dict><key>Folders</key><dict>"
                "<key>Temporary</key><string>" + (folder / "tmp").string() + "</string></dict></dict>"
                "<key>Connections</key><dict><key>OSFolderConnection</key><array><dict><key>Name</key>"
                "<string>/data/studies</string></dict></array></dict></root>\n");
    start_application(state);
    ASSERT_TRUE(state.app);
    // state.local_sources is set by the start-up and cleared by the shut-down, as checked at the
    // end.
    ASSERT_TRUE(state.local_sources);
    // The texts of the sources joined the table; the category shows them.
    EXPECT_EQ(state.app->get_localisation_table()["PLUG_LOCAL_CONNECTION_MY_COMPUTER"], L"MY COMPUTER");
    // The category node is kept here because state.local_sources is gone after the shut-down, yet
    // the step 9 check still needs its parent.
    const auto category = state.local_sources->get_category_node();
    ASSERT_TRUE(category);
    EXPECT_EQ(category->get_name(), L"MY COMPUTER");
    const auto connections = state.app->get_connection_manager();
    ASSERT_TRUE(connections->find_connection_type(L"OSFolderConnection"));
    // The media folder beside the executable's folder, and the one of the
    // settings.
    const std::wstring media = (folder.path().parent_path() / "DICOMIMG").wstring();
    EXPECT_TRUE(connections->find_connection(media)) << folder.path();
    EXPECT_TRUE(connections->find_connection(L"/data/studies"));
    // The two connections are exactly the media folder and the one from the settings.
    EXPECT_EQ(connections->get_connection_count(), 2);

    // The shut-down stops the folder source before the application goes.
    bool stopped = false;
    ASSERT_EQ(shutdown_application(state, [&](const lifecycle_step& s, bool ran) {
                  // Checked inside step 9's report, while state.app still exists: the connection
                  // type, every connection and the category's place in the tree are already gone.
                  if (s.number == 9) {
                      EXPECT_TRUE(ran);
                      stopped = !state.app->get_connection_manager()->find_connection_type(L"OSFolderConnection") &&
                                state.app->get_connection_manager()->get_connection_count() == 0 &&
                                !category->get_parent();
                  }
              }),
              1);
    EXPECT_TRUE(stopped);
    // The shut-down released the folder source it stopped.
    EXPECT_FALSE(state.local_sources);
}

TEST(shut_down, runs_its_steps_in_order_and_releases_the_application)
{
    temp_folder folder;
    process_state state = state_over(folder);
    start_application(state);
    ASSERT_TRUE(state.app);
    // A weak pointer, so that the test itself keeps nothing alive; expired() at the end shows that
    // nothing else holds the application.
    const std::weak_ptr<oapplication> weak = state.app;
    const fs::path private_folder(state.app->get_data_folder(1));
    ASSERT_TRUE(fs::is_directory(private_folder));
    // The private folder sits two levels below the Temporary folder of the settings.
    EXPECT_EQ(private_folder.parent_path().parent_path(), folder / "tmp");
    int closing = 0;
    state.app->add_listener(52, &closing, &count_event);
    // Shut-down step 10 lets the printers go, the last one first.
    std::vector<std::intptr_t> removed;
    std::vector<std::intptr_t> printers;
    // Each address goes to the front, so after "first" the list is [A] and after "second" it is
    // [B, A], which is the removal order expected from event 1811.
    for (const wchar_t* id : {L"first", L"second"}) {
        auto p = db::dicom_printer_base::create();
        p->header().id = id;
        // 1 means the printer was registered.
        ASSERT_EQ(state.app->get_print_manager()->register_dicom_printer(p, 1), 1);
        printers.insert(printers.begin(), reinterpret_cast<std::intptr_t>(p.get()));
    }
    // Added after both registrations, so only what the shut-down raises is recorded.
    state.app->add_listener(1811, &removed, &record_printer);
    std::vector<step_record> records;
    ASSERT_EQ(shutdown_application(state, [&](const lifecycle_step& s, bool ran) {
                  records.push_back({s.number, s.name, ran});
                  // By step 3 the application already reports that it is closing.
                  if (s.number == 3) {
                      EXPECT_EQ(state.app->is_closing(), 1);
                  }
              }),
              1);
    ASSERT_EQ(records.size(), shutdown_steps().size());
    EXPECT_EQ(numbers(records, false), (std::vector<int>{}));
    EXPECT_EQ(removed, printers);
    // Index 4 is step 5.
    EXPECT_EQ(records[4].name, "save_local_user_preferences");
    EXPECT_EQ(closing, 1);
    EXPECT_FALSE(state.app);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(fs::exists(folder / "local_user_preferences.cfg"));
    EXPECT_FALSE(fs::exists(private_folder)) << "the empty private folder goes";
}

// The body runs once per process: a second call (the end of the message
// loop after Quit, with the application still held elsewhere) asks no
// listener again and takes nothing down twice, also when it could be refused.
TEST(shut_down, runs_once_whoever_calls_it_again)
{
    // The first call is always refusable. The second is tried with each kind, and both must do
    // nothing.
    for (const shutdown_kind second_kind : {shutdown_kind::refusable, shutdown_kind::unrefusable}) {
        temp_folder folder;
        process_state state = state_over(folder);
        // With release false the shut-down keeps state.app, so the test can call it again; the
        // test resets it itself at the end.
        state.release = false;
        start_application(state);
        ASSERT_TRUE(state.app);
        int asked = 0;
        state.app->add_listener(51, &asked, &count_event);
        EXPECT_EQ(shutdown_application(state), 1);
        EXPECT_EQ(asked, 1);
        ASSERT_TRUE(state.app) << "kept by this test";
        EXPECT_TRUE(fs::exists(folder / "local_user_preferences.cfg"));
        // Removed, so that a second save would show up as a new file.
        fs::remove(folder / "local_user_preferences.cfg");
        // A listener that would now refuse: the second call answers 1.
        int refusing = 0;
        state.app->add_listener(51, &refusing, &answer_1);
        int steps = 0;
        // The second call returns 1 without reporting any step and without asking the refusing
        // listener.
        EXPECT_EQ(shutdown_application(state, [&](const lifecycle_step&, bool) { ++steps; }, second_kind), 1);
        EXPECT_EQ(steps, 0);
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(fs::exists(folder / "local_user_preferences.cfg")) << "nothing saved twice";
        // Released here because the shut-down kept it.
        state.app.reset();
    }
}

// A refused user folder: the fresh one is made once and nothing of it is
// left after the shut-down.
TEST(shut_down, leaves_no_fresh_folder_when_the_users_folder_is_refused)
{
    temp_folder folder;
    process_state state = state_over(folder);
    // A folder with the user's name pattern, "vemi-" plus the effective user id, planted with
    // every permission bit set. The start-up does not take it as the user's folder.
    const fs::path planted = folder / "tmp" / ("vemi-" + std::to_string(::geteuid()));
    fs::create_directory(planted);
    // perms::all sets the read, write and execute bits for owner, group and others.
    fs::permissions(planted, fs::perms::all);
    start_application(state);
    ASSERT_TRUE(state.app);
    int fresh = 0;
    // Counts every entry of tmp other than the planted folder.
    for (const auto& entry : fs::directory_iterator(folder / "tmp"))
        fresh += entry.path() != planted;
    EXPECT_EQ(fresh, 1) << "one fresh folder per start";
    EXPECT_EQ(fs::path(state.app->get_data_folder(1)).parent_path().parent_path(), folder / "tmp");
    EXPECT_EQ(shutdown_application(state), 1);
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(folder / "tmp"))
        left.push_back(entry.path());
    // Only the planted folder is left, so the shut-down removed the fresh one and left the planted
    // one alone.
    EXPECT_EQ(left, std::vector<fs::path>{planted});
}

TEST(start_up, registers_the_2d_support_set_which_the_shut_down_removes)
{
    temp_folder folder;
    process_state state = state_over(folder);
    start_application(state);
    ASSERT_TRUE(state.app);
    const auto manager = state.app->get_graphic_manager();
    ASSERT_TRUE(manager && manager->find_container_support_set(L"2D"));
    int removed = 0;
    // Event 2751 is expected once, when the set is removed.
    state.app->add_listener(2751, &removed, &count_event);
    bool gone = false;
    ASSERT_EQ(shutdown_application(state, [&](const lifecycle_step& s, bool ran) {
                  // The step is found by its name, not by its number.
                  if (std::string_view(s.name) == "unregister_container_support_set_2D") {
                      EXPECT_TRUE(ran);
                      // state.app being still set shows that the set went before the application
                      // was released.
                      gone = state.app && !manager->find_container_support_set(L"2D");
                  }
              }),
              1);
    EXPECT_TRUE(gone);
    EXPECT_EQ(removed, 1);
}

// The start-up fills the "2D" set with the four lists of the registration
// tables, in their orders, titled in the start-up language (English here).
TEST(start_up, the_2d_support_set_holds_the_four_lists_in_the_tables_order)
{
    temp_folder folder;
    process_state state = state_over(folder);
    start_application(state);
    ASSERT_TRUE(state.app);
    const auto manager = state.app->get_graphic_manager();
    // A null manager gives a null set, which the next assertion catches.
    const auto set = manager ? manager->find_container_support_set(L"2D") : nullptr;
    ASSERT_TRUE(set);
    using namespace vemi::testing;
    // Generic over the four entry kinds, each of which has get_title.
    const auto titles_of = [](const auto& entries) {
        std::vector<std::wstring> out;
        for (const auto& e : entries)
            out.push_back(e->get_title());
        return out;
    };
    const auto row_titles = [](const std::vector<support_set_2D_row>& rows) {
        std::vector<std::wstring> out;
        for (const auto& r : rows)
            out.push_back(r.title);
        return out;
    };
    EXPECT_EQ(set->get_tools().size(), 8u);
    EXPECT_EQ(set->get_actions().size(), 42u);
    EXPECT_EQ(set->get_annotation_types().size(), 14u);
    EXPECT_EQ(set->get_annotation_actions().size(), 7u);
    // Vectors are compared, so both the ids and their order must match the tables.
    EXPECT_EQ(ids_of_2D_entries(set->get_tools()), ids_of_2D_rows(expected_2D_tools()));
    EXPECT_EQ(titles_of(set->get_tools()), row_titles(expected_2D_tools()));
    EXPECT_EQ(ids_of_2D_entries(set->get_actions()), ids_of_2D_rows(expected_2D_container_actions()));
    EXPECT_EQ(titles_of(set->get_actions()), row_titles(expected_2D_container_actions()));
    EXPECT_EQ(ids_of_2D_entries(set->get_annotation_types()), ids_of_2D_rows(expected_2D_annotation_types()));
    EXPECT_EQ(titles_of(set->get_annotation_types()), row_titles(expected_2D_annotation_types()));
    EXPECT_EQ(ids_of_2D_entries(set->get_annotation_actions()), ids_of_2D_rows(expected_2D_annotation_actions()));
    EXPECT_EQ(titles_of(set->get_annotation_actions()), row_titles(expected_2D_annotation_actions()));
    // Every tool can have a shortcut except IMGTOOL_SLIDER, which agrees with the shortcut
    // defaults missing it in the first start-up test.
    for (const auto& tool : set->get_tools())
        EXPECT_EQ(tool->can_have_shortcut(), std::wstring(tool->get_id()) == L"IMGTOOL_SLIDER" ? 0 : 1);
    // Walks the expected table alongside the set; the id comparison above already showed that both
    // have the same length and order.
    auto kind = expected_2D_annotation_types().begin();
    for (const auto& type : set->get_annotation_types()) {
        EXPECT_EQ(type->get_category(), 1);
        EXPECT_EQ(type->get_type_flag(), (kind++)->flag) << type->get_id();
    }
    // "2D_PARALLEL" is in both lists, each lookup finding its own entry.
    const auto parallel_type = set->find_annotation_type(L"2D_PARALLEL");
    const auto parallel_action = set->find_annotation_action(L"2D_PARALLEL");
    ASSERT_TRUE(parallel_type && parallel_action);
    // The two titles differ, which shows that each lookup reached its own entry.
    EXPECT_EQ(parallel_type->get_title(), L"Parralel");
    EXPECT_EQ(parallel_action->get_title(), L"Parallel");
    EXPECT_EQ(shutdown_application(state), 1);
}

TEST(start_up, registers_the_2d_view_type_which_the_shut_down_removes_before_the_release)
{
    temp_folder folder;
    process_state state = state_over(folder);
    start_application(state);
    ASSERT_TRUE(state.app);
    const auto manager = state.app->get_graphic_manager();
    ASSERT_TRUE(manager);
    // Held weakly so the test keeps nothing alive; the expiry check at the end relies on that.
    const std::weak_ptr<graphics::view_type> type = manager->find_view_type(L"VIEWTYPE_2D");
    ASSERT_FALSE(type.expired());
    std::wstring label;
    // The name comes back through the out parameter.
    type.lock()->get_display_name(label);
    EXPECT_EQ(label, L"2D");
    int removed = 0;
    // Event 2611 is expected once, when the view type is unregistered.
    state.app->add_listener(2611, &removed, &count_event);
    bool gone_before_shutdown = false;
    ASSERT_EQ(shutdown_application(state, [&](const lifecycle_step& s, bool ran) {
                  if (std::string_view(s.name) == "unregister_view_type_2D") {
                      EXPECT_TRUE(ran);
                      // state.app is still set, so the view type went before the release.
                      gone_before_shutdown = state.app && !manager->find_view_type(L"VIEWTYPE_2D");
                  }
              }),
              1);
    EXPECT_TRUE(gone_before_shutdown);
    EXPECT_EQ(removed, 1);
    EXPECT_TRUE(type.expired()) << "nothing else holds the view type";
}

TEST(shut_down, the_last_steps_run_without_an_application)
{
    // A state that was never started: state.app is empty.
    process_state state;
    std::vector<step_record> records;
    EXPECT_EQ(shutdown_application(state, [&](const lifecycle_step& s, bool ran) {
                  records.push_back({s.number, s.name, ran});
              }),
              1);
    // With no application, only the last three steps are reported, and the call still returns 1.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].name, "remove_private_temporary_folder");
    EXPECT_EQ(records[1].name, "unregister_dicom_codecs");
    EXPECT_EQ(records[2].name, "SDL_Quit");
}

struct shortcut_catch
{
    std::vector<std::wstring> names;
    // data must be the shortcut_catch. a is the address of the shortcut's name as a std::wstring,
    // and b is expected to be 0.
    static int on_event(std::shared_ptr<application>&, int, void* data, std::intptr_t a, std::intptr_t b)
    {
        EXPECT_EQ(b, 0);
        // The string must live for the whole broadcast; the bar test's press passes the address of
        // a local string.
        static_cast<shortcut_catch*>(data)->names.push_back(*reinterpret_cast<const std::wstring*>(a));
        return 0;
    }
};

TEST(general_shortcuts, command_ids_map_to_positions_of_the_general_group)
{
    temp_folder folder;
    // An application without the start-up; the default property sets are made by hand so that the
    // GENERAL group exists.
    auto app = make_app(folder.path());
    create_default_property_sets(*app);
    shortcut_catch caught;
    // Event 1850 carries the name of the general shortcut that was chosen.
    app->add_listener(1850, &caught, &shortcut_catch::on_event);
    // Position 0 is the group's "NAME" text, 1 its "MAP": no shortcut.
    EXPECT_FALSE(route_general_shortcut(*app, 48500));
    // The low part is 48500 plus the position in the group. The set bit 16 does not stop routing:
    // 48502 with that bit reaches position 2.
    EXPECT_FALSE(route_general_shortcut(*app, 48501 | (1u << 16)));
    EXPECT_TRUE(route_general_shortcut(*app, 48502 | (1u << 16)));
    // 53500 is taken as no position of the group.
    EXPECT_FALSE(route_general_shortcut(*app, 48500 + 5000));
    // 1234 is below 48500 and is not routed.
    EXPECT_FALSE(route_general_shortcut(*app, 1234));
    // Only 48502 was routed, and position 2 of GENERAL is "QUIT".
    EXPECT_EQ(caught.names, (std::vector<std::wstring>{L"QUIT"}));
    app->remove_listener(1850, &caught);
    app->shutdown();
}

// The program as `vemi` starts it: the main frame, then the start-up.
struct framed_program
{
    // If the frame cannot be created, the start-up is skipped, state.app stays empty and the
    // tests' ASSERT_TRUE(state.app) fails.
    explicit framed_program(const temp_folder& folder) : state(state_over(folder))
    {
        main_frame::hooks hooks;
        // The hooks capture this, so the frame's callbacks read this object's state for as long as
        // the frame lives.
        hooks.app = [this] { return state.app; };
        hooks.shutdown = [this] { return shutdown_application(state); };
        // quit does nothing, so a close cannot end the test process.
        hooks.quit = [](int) {};
        frame = std::make_unique<main_frame>(std::move(hooks));
        if (!frame->create_frame({0, 0, 1280, 900}))
            return;
        // The frame is handed over before start_application, so the start-up can use it.
        hand_frame_to_start_up(state, *frame);
        start_application(state);
        state.application_made = nullptr;
    }
    // Shuts down first and only then destroys the frame, since the frame's hooks still reach
    // state.
    ~framed_program()
    {
        shutdown_application(state);
        frame.reset();
    }
    // Declared before frame, so it is initialised first, as the hooks need.
    process_state state;
    std::unique_ptr<main_frame> frame;
};

// A modal run keeps the monitor frames from taking input until it ends.
TEST(start_up, the_modal_state_disables_the_monitor_frames)
{
    temp_folder folder;
    framed_program program(folder);
    ASSERT_TRUE(program.state.app);
    const auto& app = program.state.app;
    std::vector<platform::window*> dialogs;
    // Only monitors with a window of type base_wnd contribute a dialog.
    for (const auto& m : app->get_monitor_config()->get_monitors())
        if (const auto frame = m ? std::dynamic_pointer_cast<base_wnd>(m->get_window()) : nullptr)
            dialogs.push_back(frame->get_dialog());
    ASSERT_FALSE(dialogs.empty());
    // A null dialog counts as a failure whatever is expected.
    const auto all_enabled = [&](bool expected) {
        return std::all_of(dialogs.begin(), dialogs.end(),
                           [&](platform::window* d) { return d && d->is_enabled() == expected; });
    };
    EXPECT_TRUE(all_enabled(true));
    // No modal run is on after the start-up.
    ASSERT_EQ(app->is_modal_state_off(), 1);
    // Modal runs nest: after two begins the first end leaves the frames disabled, and only the
    // second enables them again.
    app->begin_modal_state();
    app->begin_modal_state();
    EXPECT_TRUE(all_enabled(false));
    app->end_modal_state();
    EXPECT_TRUE(all_enabled(false)) << "one modal run is still on";
    app->end_modal_state();
    EXPECT_TRUE(all_enabled(true));
}

// Activating the main frame makes the monitor whose frame it holds the
// current one; sizing its view sizes that monitor's frame.
TEST(start_up, the_main_frame_makes_its_monitor_current_and_gives_it_the_views_size)
{
    temp_folder folder;
    framed_program program(folder);
    ASSERT_TRUE(program.state.app);
    const auto config = program.state.app->get_monitor_config();
    const auto monitors = config->get_monitors();
    ASSERT_FALSE(monitors.empty());
    const auto first = std::dynamic_pointer_cast<base_wnd>(monitors.front()->get_window());
    ASSERT_TRUE(first && first->get_dialog());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round); // the second time from the remembered monitor
        // Cleared so that only the activation below can make the monitor current again.
        config->set_current_monitor(nullptr);
        platform::send(program.frame->handle(), platform::wm::activate, platform::wa_active, 0);
        EXPECT_EQ(config->get_current_monitor(), monitors.front());
    }
    // Sizing the main view to 640 x 480 gives the first monitor's dialog a client area of the same
    // size.
    program.frame->view().set_position(0, 0, 640, 480, platform::swp_no_zorder);
    const platform::rect placed = first->get_dialog()->client_rect();
    EXPECT_EQ(placed.width(), 640);
    EXPECT_EQ(placed.height(), 480);
}

// "TOOLBAR", "INFOBOX" and "HISTORY" show or hide the bars of the viewer
// page on the current monitor in turn; over the database page they do
// nothing.
TEST(general_shortcuts, the_bar_shortcuts_toggle_the_bars_of_the_viewer_page_shown)
{
    temp_folder folder;
    framed_program program(folder);
    process_state& state = program.state;
    ASSERT_TRUE(state.app);
    const auto current = state.app->get_monitor_config()->get_current_monitor();
    ASSERT_TRUE(current && current->get_window());
    const auto window = current->get_window();
    const auto viewer_page = window->find_page(L"VIEWER");
    ASSERT_TRUE(viewer_page);
    const auto viewer = std::dynamic_pointer_cast<viewer_page_wnd>(viewer_page->get_main_window());
    ASSERT_TRUE(viewer);

    struct bar_case
    {
        const wchar_t* name;
        // A pointer to a member function, called as ((*viewer).*c.visible)().
        int (viewer_page_wnd::*visible)();
    };
    const bar_case cases[] = {{L"TOOLBAR", &viewer_page_wnd::is_toolbar_visible},
                              {L"INFOBOX", &viewer_page_wnd::is_info_box_visible},
                              {L"HISTORY", &viewer_page_wnd::is_history_bar_visible}};
    // Raises the same event 1850 that route_general_shortcut raises, with the name's address and
    // 0.
    const auto press = [&](const wchar_t* name) {
        std::wstring text = name;
        state.app->broadcast(1850, reinterpret_cast<std::intptr_t>(&text), 0);
    };
    for (const bar_case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        const int before = ((*viewer).*c.visible)();
        // show_page may fail; then the check over the database page is skipped and only the
        // toggling is tested.
        if (window->show_page(L"DATABASE", 0)) {
            press(c.name);
            EXPECT_EQ(((*viewer).*c.visible)(), before) << "over the database page";
        }
        window->show_page(L"VIEWER", 0);
        press(c.name);
        // The first press over the viewer flips the bar, and the second restores the state it had
        // before.
        EXPECT_EQ(((*viewer).*c.visible)(), before ? 0 : 1);
        press(c.name);
        EXPECT_EQ(((*viewer).*c.visible)(), before);
    }
}

// A window that keeps the WM_COMMAND it is sent.
class command_sink final : public platform::window
{
public:
    // The wparam and lparam of each command, in the order they arrived.
    std::vector<std::pair<platform::wparam, platform::lparam>> commands;
    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number == platform::wm::command)
            commands.emplace_back(msg.w, msg.l);
        // Every message, command or not, still goes on to default handling.
        return default_message(msg);
    }
};

// Returns 3, the same as quit.modifiers below, so the key matches; ctrl_only's 2 does not.
std::uint8_t ctrl_shift() { return 3; }
std::uint8_t ctrl_only() { return 2; }

// As a listener of event 70, it makes pre_translate_message report the key as handled even without
// a matching accelerator.
int handle_all(std::shared_ptr<application>&, int, void*, std::intptr_t, std::intptr_t) { return 1; }

TEST(pre_translate, a_ctrl_shift_key_down_finds_its_accelerator)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    create_default_property_sets(*app);
    const auto set = app->get_default_preference_set();
    const auto general = set->find_property_set(L"PS_SHORTCUTS")->find_group(L"GENERAL");
    ASSERT_TRUE(general);
    shortcut_base<wchar_t> quit;
    quit.id = L"Quit";
    quit.key = 'Q';
    quit.modifiers = 3;
    // 1 means the shortcut was stored under "QUIT" in GENERAL.
    ASSERT_EQ(put_shortcut(*general, L"QUIT", quit), 1);
    // Rebuilt after the shortcut is put and before any key is tried.
    app->rebuild_accelerators();
    ASSERT_TRUE(app->get_accelerator_table());

    command_sink frame;
    platform::window_create_params params;
    params.kind = platform::window_kind::overlapped;
    params.position = {0, 0, 100, 100};
    ASSERT_TRUE(frame.create(params));

    platform::message key = platform::make_message(frame.handle(), platform::wm::key_down, 'Q', 0);
    key.virtual_key = 'Q';
    // With modifiers 2 nothing matches: the result is 0 and no command is sent.
    EXPECT_EQ(pre_translate_message(app.get(), frame.handle(), key, &ctrl_only), 0);
    EXPECT_TRUE(frame.commands.empty());
    EXPECT_EQ(pre_translate_message(app.get(), frame.handle(), key, &ctrl_shift), 1);
    ASSERT_EQ(frame.commands.size(), 1u);
    // The same id that route_general_shortcut maps to position 2, "QUIT".
    EXPECT_EQ(frame.commands[0].first, platform::wparam(48502 | (1 << 16)));
    EXPECT_EQ(frame.commands[0].second, 0);
    // Without an application nothing is handled; a listener of 70 takes all.
    EXPECT_EQ(pre_translate_message(nullptr, frame.handle(), key, &ctrl_shift), 0);
    int data = 0;
    app->add_listener(70, &data, &handle_all);
    // With the listener on 70, even the unmatched key is reported as handled.
    EXPECT_EQ(pre_translate_message(app.get(), frame.handle(), key, &ctrl_only), 1);
    app->remove_listener(70, &data);
    frame.destroy();
    app->shutdown();
}

} // namespace
} // namespace vemi::test

namespace vemi::test {
namespace {

// Records what the frame asks of its hooks and gives the answers the test sets. For ask, 2 cancels
// the close and 1 goes on to quit. For shutdown, 1 lets it through and 0 refuses.
struct frame_run
{
    std::shared_ptr<oapplication> app;
    int asked = 0;
    int answer = 2;
    int shutdowns = 0;
    int shutdown_answer = 1;
    // The exit codes passed to quit, in call order.
    std::vector<int> quits;

    int unrefusable_shutdowns = 0;

    // The hooks capture this, so the frame_run must outlive the frame made from them.
    main_frame::hooks hooks()
    {
        main_frame::hooks h;
        h.app = [this] { return app; };
        h.shutdown = [this] {
            ++shutdowns;
            return shutdown_answer;
        };
        h.shutdown_unrefusable = [this] { ++unrefusable_shutdowns; };
        h.quit = [this](int code) { quits.push_back(code); };
        h.ask = [this](oapplication&) {
            ++asked;
            return answer;
        };
        return h;
    }
};

TEST(main_frame_close, cancel_veto_and_quit)
{
    temp_folder folder;
    // With this setting the frame's timer period is 100; a frame with no application uses 2000.
    write_settings(folder.path(), "<key>Image Loading Order Timer</key><integer>50</integer>");
    frame_run run;
    run.app = make_app(folder.path());
    main_frame frame(run.hooks());
    ASSERT_TRUE(frame.create_frame({0, 0, 300, 200}));
    EXPECT_FALSE(frame.is_visible()) << "hidden until start-up ends";
    EXPECT_EQ(frame.get_text(), L"VEMI");
    EXPECT_EQ(frame.icon(), 128) << "the application icon";
    frame.start_image_loading_timer();
    EXPECT_EQ(frame.timer_period(), 100);
    // The view fills the frame.
    EXPECT_EQ(frame.view().client_rect().right, frame.client_rect().right);
    EXPECT_EQ(frame.view().client_rect().bottom, frame.client_rect().bottom);

    // Cancel: nothing changes, timer 2 keeps running.
    platform::send(frame.handle(), platform::wm::close, 0, 0);
    EXPECT_EQ(run.asked, 1);
    EXPECT_EQ(run.shutdowns, 0);
    EXPECT_EQ(frame.timer_period(), 100);
    EXPECT_TRUE(frame.is_window());

    // Quit, vetoed by a listener: still open, timer 2 started again.
    run.answer = 1;
    run.shutdown_answer = 0;
    // The shut-down is tried once and refused, so the frame stays and quit is not called.
    platform::send(frame.handle(), platform::wm::close, 0, 0);
    EXPECT_EQ(run.shutdowns, 1);
    EXPECT_EQ(frame.timer_period(), 100);
    EXPECT_TRUE(frame.is_window());
    EXPECT_TRUE(run.quits.empty());

    // Quit: the frame goes and the loop ends with 0.
    run.shutdown_answer = 1;
    // The shut-down succeeds: the frame is destroyed and quit is called with 0.
    platform::send(frame.handle(), platform::wm::close, 0, 0);
    EXPECT_EQ(run.shutdowns, 2);
    EXPECT_FALSE(frame.is_window());
    EXPECT_EQ(run.quits, (std::vector<int>{0}));
    // The hook did not shut the application down, so the test does.
    run.app->shutdown();
}

TEST(main_frame_close, ending_without_asking_runs_the_unrefusable_body_and_quits_with_0)
{
    temp_folder folder;
    frame_run run;
    run.app = make_app(folder.path());
    run.shutdown_answer = 0; // a listener would refuse: nobody asks it
    main_frame frame(run.hooks());
    ASSERT_TRUE(frame.create_frame({0, 0, 300, 200}));
    frame.start_image_loading_timer();
    // Skips ask and the refusable shutdown hook, calls shutdown_unrefusable once, stops the timer
    // (period 0), destroys the frame and quits with 0.
    frame.end_without_asking();
    EXPECT_EQ(run.asked, 0);
    EXPECT_EQ(run.shutdowns, 0);
    EXPECT_EQ(run.unrefusable_shutdowns, 1);
    EXPECT_EQ(frame.timer_period(), 0);
    EXPECT_FALSE(frame.is_window());
    EXPECT_EQ(run.quits, (std::vector<int>{0}));
    run.app->shutdown();
    // Without an application (the loop ended after Quit): nothing.
    frame_run after;
    // after.app is empty, so the hooks return no application.
    main_frame other(after.hooks());
    ASSERT_TRUE(other.create_frame({0, 0, 300, 200}));
    other.end_without_asking();
    EXPECT_EQ(after.unrefusable_shutdowns, 0);
    EXPECT_TRUE(other.is_window());
    EXPECT_TRUE(after.quits.empty());
}

TEST(main_frame_close, no_application_no_question)
{
    frame_run run;
    main_frame frame(run.hooks());
    ASSERT_TRUE(frame.create_frame({0, 0, 300, 200}));
    frame.start_image_loading_timer();
    // 2000 is the period used when there is no application and so no setting.
    EXPECT_EQ(frame.timer_period(), 2000);
    // With no application, the close is not put to ask and the frame stays.
    platform::send(frame.handle(), platform::wm::close, 0, 0);
    EXPECT_EQ(run.asked, 0);
    EXPECT_TRUE(frame.is_window());
}

TEST(main_view, command_1234_runs_one_queued_task)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    main_view_window view([&app] { return app; });
    platform::window_create_params params;
    params.kind = platform::window_kind::overlapped;
    params.position = {0, 0, 50, 50};
    ASSERT_TRUE(view.create(params));
    // Static so that the captureless lambda can reach it; reset because a static keeps its value
    // between runs.
    static int runs = 0;
    runs = 0;
    application_task_function task = [](std::shared_ptr<application>&, std::weak_ptr<void>&, void*, int) { ++runs; };
    app->post_task(task, nullptr, nullptr, 0, 0);
    app->post_task(task, nullptr, nullptr, 0, 0);
    const std::size_t queued = app->queued_task_count();
    // At least two, since the test allows other tasks to be queued already.
    ASSERT_GE(queued, 2u);
    platform::send(view.handle(), platform::wm::command, 1234, 0);
    // Command 1234 ran exactly one of the queued tasks.
    EXPECT_EQ(app->queued_task_count(), queued - 1);
    EXPECT_EQ(runs, 1);
    // 1235 runs nothing; the queue keeps its length.
    platform::send(view.handle(), platform::wm::command, 1235, 0);
    EXPECT_EQ(app->queued_task_count(), queued - 1);
    view.destroy();
    // Destroyed before the application is shut down.
    app->shutdown();
}

} // namespace
} // namespace vemi::test
