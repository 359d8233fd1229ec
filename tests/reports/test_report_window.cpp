// The report window over the serving connection: its pages, modes, status
// and buttons per report status, the application events it follows, the
// study it shows and its placement on the monitors.

#include "core/managers/node.h"
#include "core/pages/monitor_config.h"
#include "core/runtime/operation_result.h"
#include "db/xml/xml_pdoc.h"
#include "entities/opened_series.h"
#include "platform/bitmap.h"
#include "platform/web/web_view.h"
#include "report_window_support.h"
#include "support/unprivileged_half.h"
#include "reports/report_history_bar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

namespace vemi::report_testing {
namespace {

TEST(report_window, the_application_installs_the_window_the_manager_makes)
{
    report_fixture f;
    std::shared_ptr<report_wnd> made;
    ASSERT_TRUE(f.manager->get_report_window(made));
    const auto window = std::dynamic_pointer_cast<oreport_wnd_mfc>(made);
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->get_report_dialog());
    EXPECT_EQ(window->get_text(), L"Reports");
    EXPECT_EQ(window->mode, report_mode_ready);
    EXPECT_EQ(window->get_report_dialog()->toolbar->get_item_text(1), L"Status: Ready");
    EXPECT_EQ(f.manager->is_report_window_visible(), 0);
    EXPECT_EQ(f.manager->show_report_window(1, 1), 1);
    EXPECT_EQ(f.manager->is_report_window_visible(), 1);
}

TEST(report_window, each_report_status_opens_its_page_with_its_status_and_buttons)
{
    const struct
    {
        int status;
        int mode;
        const wchar_t* status_text;
        const wchar_t* save_text;
        const char* enabled;
    } cases[] = {
        {-1, report_mode_editing, L"Status: Editing", L"Save", "2345"},
        {0, report_mode_editing, L"Status: Editing", L"Save", "2345"},
        {1, report_mode_reading, L"Status: Completed", L"Modify", "245"},
        {2, report_mode_reading, L"Status: Verified", L"Modify", "25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        report_window_fixture f;
        const auto report = f.registered(c.status == -1 ? L"N1" : L"R1", c.status);
        ASSERT_TRUE(f.window->set_study(f.study, false));
        EXPECT_EQ(f.window->current_report, report);
        // The template (and a stored report's files) come first: nothing to
        // press meanwhile.
        EXPECT_EQ(f.window->mode, report_mode_downloading);
        EXPECT_EQ(f.item_text(1), L"Status: Downloading...");
        EXPECT_EQ(f.enabled_buttons(), "");
        ASSERT_TRUE(f.loaded_in(c.mode));
        EXPECT_EQ(f.item_text(1), c.status_text);
        EXPECT_EQ(f.item_text(2), c.save_text);
        EXPECT_EQ(f.enabled_buttons(), c.enabled);
        EXPECT_EQ(f.window->is_error_shown(), 0);
        EXPECT_EQ(f.item_text(10), L"P1 - Doe Jane");
        // The page is bound to the report: the patient field is filled.
        std::wstring shown;
        if (c.mode == report_mode_editing) {
            EXPECT_TRUE(f.window->page_binding.get_element_text(L"OSDBP_NAME|OSDBP_ID", shown));
            EXPECT_EQ(shown, L"Doe JaneP1");
        }
    }
}

TEST(report_window, failures_show_the_error_panel_with_try_again_or_sign_in)
{
    const struct
    {
        const char* what;
        std::function<void(report_window_fixture&, std::shared_ptr<db::report_base>&)> arrange;
        const wchar_t* message;
        const wchar_t* button;
    } cases[] = {
        {"no source node", [](report_window_fixture& f, auto&) { f.patient->set_source_node(nullptr); },
         L"Failed to connect to the source.", L"Try Again"},
        {"unknown template", [](report_window_fixture&, auto& r) { r->template_id() = L"NONE"; },
         L"The report template does not exist.", L"Try Again"},
        {"template download refused, session expired",
         [](report_window_fixture& f, auto&) {
             f.conn->answers[L"get report template files"] = {response_failure, 502, {}, false};
         },
         L"Your session has expired and you need to sign in again.", L"Sign in"},
        // The report is no longer registered: its folder cannot be had and
        // no download starts, so waiting would never end.
        {"report folder unavailable",
         [](report_window_fixture& f, auto& r) { f.manager->update_report(f.patient, r, 0); },
         L"An error has occurred while retrieving the report.", L"Try Again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        report_window_fixture f;
        auto report = f.registered(L"R1", 0);
        c.arrange(f, report);
        ASSERT_TRUE(f.window->set_study(f.study, false));
        f.window->show_report(report);
        ASSERT_TRUE(f.run_tasks_until([&] { return f.window->mode == report_mode_failed; }));
        EXPECT_EQ(f.item_text(1), L"Status: Failed");
        EXPECT_EQ(f.window->is_error_shown(), 1);
        EXPECT_EQ(f.error_text(), c.message);
        EXPECT_EQ(f.error_button(), c.button);
        EXPECT_EQ(f.enabled_buttons(), "");
        EXPECT_EQ(f.window->current_report, report);
    }
}

// Run as root with the engine's sandbox on, the engine would end the program
// on the first page: the window comes without its page and its error panel
// says why, whatever the window is then asked to show.  An ordinary user's
// window has no such reason (run as root, that half runs as the user nobody
// in a child process).
TEST(report_window, without_a_page_engine_the_error_panel_gives_the_reason)
{
    // The engine's environment as a root user's without the sandbox switch,
    // restored at the end however the test ends.
    struct kept_variable
    {
        explicit kept_variable(const char* name) : name(name), had(std::getenv(name) != nullptr)
        {
            if (had)
                value = std::getenv(name);
            ::unsetenv(name);
        }
        ~kept_variable()
        {
            if (had)
                ::setenv(name, value.c_str(), 1);
        }
        const char* name;
        bool had;
        std::string value;
    };
    const kept_variable sandbox_switch("QTWEBENGINE_DISABLE_SANDBOX");
    const kept_variable engine_flags("QTWEBENGINE_CHROMIUM_FLAGS");
    vemi::test::run_unprivileged_half([] { EXPECT_EQ(platform::web_view::engine_start_problem(), L""); });
    // The engine refuses to start only for root.
    if (!vemi::test::root_half_runs())
        return;
    const std::wstring reason = platform::web_view::engine_start_problem();
    {
        report_window_fixture f;
        ASSERT_TRUE(f.window);
        dial_report& frame = *f.window->get_report_dialog();
        EXPECT_FALSE(frame.page);
        const std::wstring expected = L"Failed to create the document.\n" + reason;
        EXPECT_NE(reason.find(L"QTWEBENGINE_DISABLE_SANDBOX=1"), std::wstring::npos);
        EXPECT_EQ(f.manager->show_report_window(1, 1), 1);
        EXPECT_EQ(f.manager->is_report_window_visible(), 1);
        // Ready, then a report asked for: the reason stays on screen.
        const auto report = f.registered(L"R1", 0);
        const struct
        {
            const char* what;
            std::function<void()> act;
            int mode;
        } steps[] = {
            {"opened", [] {}, report_mode_ready},
            {"study set", [&] { f.window->set_study(f.study, false); }, report_mode_editing},
            {"report shown", [&] { f.window->show_report(report); }, report_mode_editing},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            step.act();
            ASSERT_TRUE(f.run_tasks_until([&] { return f.window->mode == step.mode; }));
            ASSERT_TRUE(frame.error_panel && frame.error_panel->is_window());
            EXPECT_TRUE(frame.error_panel->is_visible());
            EXPECT_EQ(f.error_text(), expected);
            // Nothing to save, complete, verify or print without a page.
            EXPECT_EQ(f.enabled_buttons(), "");
            // Below the toolbar, over the rest of the window.
            const platform::rect panel = frame.error_panel->window_rect();
            const platform::rect bar = frame.toolbar->window_rect();
            EXPECT_GE(panel.top, bar.bottom);
            EXPECT_EQ(panel.width(), frame.client_rect().width());
            EXPECT_GT(panel.height(), 0);
        }
        // The picture of the window as the user sees it, beside the test output.
        frame.grab_client().save(std::filesystem::path(VEMI_BINARY_DIR) / "report_window_without_page_engine.png",
                                 platform::image_file_type::png);
    }
}

TEST(report_window, events_follow_the_current_report_its_study_and_the_session)
{
    report_window_fixture f;
    const auto report = f.registered(L"R1", 0);
    ASSERT_TRUE(f.window->set_study(f.study, false));
    ASSERT_TRUE(f.loaded_in(report_mode_editing));
    const auto word = [](const void* p) { return reinterpret_cast<std::intptr_t>(p); };

    // Downloads of another template or report change nothing.
    const operation_result broken{1, 7, L"Broken."};
    const std::wstring other_template = L"OTHER";
    f.app->broadcast(1001, word(&other_template), word(&broken));
    const auto other = f.stored_report(L"R2");
    f.app->broadcast(1010, word(other.get()), word(&broken));
    EXPECT_EQ(f.window->mode, report_mode_editing);

    // A failed download of the current report's template: the error panel.
    const std::wstring tpl = L"TPL";
    f.app->broadcast(1001, word(&tpl), word(&broken));
    EXPECT_EQ(f.window->mode, report_mode_failed);
    EXPECT_EQ(f.error_text(), L"Broken.");

    // A session opened for another node changes nothing; the patient's node
    // reloads the report, on the GUI thread even when the session opened on
    // another one.
    f.app->broadcast(2853, word(f.study.get()), 0);
    EXPECT_EQ(f.window->mode, report_mode_failed);
    std::thread elsewhere([&] { f.app->broadcast(2856, word(static_cast<node*>(f.source.get())), 0); });
    elsewhere.join();
    EXPECT_EQ(f.window->mode, report_mode_failed);
    ASSERT_TRUE(f.loaded_in(report_mode_editing));
    EXPECT_EQ(f.window->is_error_shown(), 0);

    // Closing hands the window's rectangle to the manager; the close-all
    // command hides the window.
    EXPECT_EQ(f.manager->show_report_window(1, 1), 1);
    wnd_rect shown;
    ASSERT_TRUE(f.window->get_window_rect(shown));
    ASSERT_GT(shown.width, 0);
    f.app->broadcast(51, 0, 0);
    double left = -1, top = -1, width = -1, height = -1;
    f.manager->get_window_placement(left, top, width, height);
    EXPECT_EQ(left, shown.x);
    EXPECT_EQ(top, shown.y);
    EXPECT_EQ(width, shown.width);
    EXPECT_EQ(height, shown.height);
    f.app->broadcast(3020, 0, 0);
    EXPECT_EQ(f.manager->is_report_window_visible(), 0);

    // The current report unregistered: its button goes, nothing is selected.
    f.manager->update_report(f.patient, report, 0);
    EXPECT_TRUE(f.window->reports.empty());
    EXPECT_EQ(f.window->mode, report_mode_ready);

    // Another study closing changes nothing; the shown one empties the window.
    const auto closing = opened_study::create();
    f.app->broadcast(2702, word(closing.get()), 0);
    EXPECT_EQ(f.item_text(10), L"P1 - Doe Jane");
    f.app->broadcast(2702, word(f.study.get()), 0);
    EXPECT_EQ(f.item_text(1), L"Status: Ready");
    EXPECT_EQ(f.item_text(10), L"");
    EXPECT_EQ(f.item_text(8), L"");
    EXPECT_EQ(f.window->get_list_index(8), -1);
    EXPECT_FALSE(f.window->get_study());
}

TEST(report_window, set_study_lists_the_patients_studies_and_shows_the_last_report)
{
    report_window_fixture f;
    // Three studies: the fixture's without a date, a newer and an older one.
    const auto add_study = [&](const wchar_t* id, int year, const wchar_t* modalities, const wchar_t* description) {
        auto record = db::study_base::create();
        record->header().id = id;
        record->study_date.set_date(year, 3, 4);
        record->modalities = modalities;
        record->description = description;
        auto s = opened_study::create();
        s->set_record(record);
        f.patient->add_study(s);
        return s;
    };
    const auto older = add_study(L"ST0", 2019, L"MR", L"Brain");
    const auto newer = add_study(L"ST2", 2021, L"CT", L"");
    const auto first = f.registered(L"R1", 0);
    const auto last = f.registered(L"N1", -1);
    last->creation_date().set_date(2030, 1, 1);

    EXPECT_FALSE(f.window->set_study(opened_study::create(), false)); // no patient
    EXPECT_FALSE(f.window->get_study());
    ASSERT_TRUE(f.window->set_study(f.study, false));
    EXPECT_EQ(f.window->get_study(), f.study);
    ASSERT_EQ(f.window->study_texts.size(), 3u);
    EXPECT_EQ(f.window->study_texts[0], L"No date - Undefined");
    core::date_time d2021, d2019;
    d2021.set_date(2021, 3, 4);
    d2019.set_date(2019, 3, 4);
    EXPECT_EQ(f.window->study_texts[1], d2021.format(1) + L" - CT - Undefined");
    EXPECT_EQ(f.window->study_texts[2], d2019.format(1) + L" - MR - Brain");
    EXPECT_EQ(f.window->get_list_index(8), 0);
    EXPECT_EQ(f.item_text(8), L"No date - Undefined");
    EXPECT_EQ(f.window->reports, (std::list<std::shared_ptr<db::report_base>>{first, last}));
    EXPECT_EQ(f.window->current_report, last);
    EXPECT_EQ(f.window->get_selected_report(), last);

    // The study selector: an index out of range shows nothing; a valid one
    // shows that study (without reports: ready).
    f.window->select_list_index(8, 7);
    EXPECT_EQ(f.item_text(8), L"");
    EXPECT_EQ(f.window->get_list_index(8), -1);
    f.window->select_list_index(8, 2);
    f.window->on_study_selected();
    EXPECT_EQ(f.window->get_study(), older);
    EXPECT_TRUE(f.window->reports.empty());
    EXPECT_EQ(f.window->mode, report_mode_ready);
    EXPECT_EQ(f.item_text(8), d2019.format(1) + L" - MR - Brain");

    // A new report asked for the study whose unsaved new report is current
    // makes no second one.
    ASSERT_TRUE(f.window->set_study(f.study, false));
    ASSERT_EQ(f.window->current_report, last);
    ASSERT_TRUE(f.window->set_study(f.study, true));
    EXPECT_EQ(f.window->current_report, last);
    EXPECT_EQ(f.window->reports.size(), 2u);
    (void)newer;
}

// The monitors of the application's first configuration.
class placement_monitor final : public monitor
{
public:
    explicit placement_monitor(monitor_rect r) : m_rect(r) {}
    std::shared_ptr<monitor_wnd> get_window() override { return nullptr; }
    monitor_rect get_monitor_rect() const override { return m_rect; }

private:
    monitor_rect m_rect;
};

class placement_monitors final : public monitor_config
{
public:
    std::vector<std::shared_ptr<monitor>> get_monitors() override { return monitors; }
    void assign_page_types() override {}
    std::vector<std::shared_ptr<monitor>> monitors;
};

TEST(report_window, a_saved_placement_is_restored_only_when_its_centre_is_on_a_monitor)
{
    const struct
    {
        const char* what;
        wnd_rect saved;
        bool restored;
    } cases[] = {
        {"on the second monitor", {2000, 100, 400, 300}, true},
        {"centre on the right edge of the first", {1720, 500, 400, 300}, true},
        {"off every monitor", {5000, 5000, 400, 300}, false},
        {"no size", {100, 100, 0, 300}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        report_fixture f;
        auto config = std::make_shared<placement_monitors>();
        config->monitors = {std::make_shared<placement_monitor>(monitor_rect{0, 0, 1920, 1080}),
                            std::make_shared<placement_monitor>(monitor_rect{1920, 0, 1280, 1024})};
        f.app->set_monitor_configs(config, nullptr);
        // The placement as the settings file holds it.
        auto settings = xml::load_pdoc(f.app, L"");
        auto report = settings->new_dictionary();
        auto window_entry = settings->new_dictionary();
        window_entry->set_integer(L"Left", static_cast<std::int32_t>(c.saved.x));
        window_entry->set_integer(L"Top", static_cast<std::int32_t>(c.saved.y));
        window_entry->set_integer(L"Width", static_cast<std::int32_t>(c.saved.width));
        window_entry->set_integer(L"Height", static_cast<std::int32_t>(c.saved.height));
        report->set_dictionary(L"Window", window_entry);
        settings->set_dictionary(L"Report", report);
        f.manager->load_window_placement(settings);
        std::shared_ptr<report_wnd> made;
        ASSERT_TRUE(f.manager->get_report_window(made));
        const auto window = std::dynamic_pointer_cast<oreport_wnd_mfc>(made);
        wnd_rect now;
        ASSERT_TRUE(window->get_window_rect(now));
        const bool same = now.x == c.saved.x && now.y == c.saved.y && now.width == c.saved.width &&
                          now.height == c.saved.height;
        EXPECT_EQ(same, c.restored);
    }
}

} // namespace
} // namespace vemi::report_testing
