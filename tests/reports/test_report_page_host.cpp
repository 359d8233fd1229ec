// The page host of the report window: the web view's navigation guard, its
// drops of local files and right clicks, its print preview; the page dialog
// and its drop target on a report being edited, and the print of a report.

#include "core/runtime/status_codes.h"
#include "core/runtime/status_messages.h"
#include "db/xml/xml_pdoc.h"
#include "platform/drag_drop.h"
#include "platform/input.h"
#include "platform/input_simulation.h"
#include "platform/menu.h"
#include "platform/message.h"
#include "platform/message_queue.h"
#include "platform/printing.h"
#include "platform/web/web_view.h"
#include "report_window_support.h"
#include "reports/dial_report_html.h"
#include "reports/dial_report_print_html.h"
#include "reports/script_json.h"
#include "support/gui_loop.h"
#include "support/message_pump.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "support/unprivileged_half.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>
#include <string>
#include <vector>

#include <cstdlib>
#include <unistd.h>

namespace vemi::report_testing {
namespace {

namespace fs = std::filesystem;

// The centre of the page element `id` in view coordinates; (-1, -1) when
// it is not on the page.
platform::point page_element_centre(platform::web_view& view, const std::wstring& id)
{
    std::wstring json;
    script_value box;
    if (!view.run_script(L"JSON.stringify((function () { const e = document.getElementById(" + json_string(id) +
                             L"); if (!e) return [-1, -1]; const r = e.getBoundingClientRect();"
                             L" return [r.left + r.width / 2, r.top + r.height / 2]; })())",
                         platform::web_view::world::page, json) ||
        !parse_script_value(json, box) || box.items.size() != 2)
        return {-1, -1};
    return {static_cast<int>(box.items[0].number), static_cast<int>(box.items[1].number)};
}

// The page's own address, as its script sees it.
std::wstring page_address(platform::web_view& view)
{
    std::wstring json;
    view.run_script(L"JSON.stringify(document.URL)", platform::web_view::world::page, json);
    return json;
}

// A shown view over a folder of the test's own, with the fixture page
// copied into an allowed folder and another copy outside it.
struct guarded_view_fixture
{
    guarded_view_fixture()
    {
        fs::create_directories(allowed / "read");
        fs::create_directories(outside);
        for (const char* name : {"binding.html", "template.png", "picture.png"}) {
            fs::copy_file(fixtures_folder() / "pages" / name, allowed / "read" / name);
            fs::copy_file(fixtures_folder() / "pages" / name, outside / name);
        }
        view.set_geometry(0, 0, 800, 700);
        view.show(true);
        view.set_allowed_folders({allowed.wstring()});
    }
    std::wstring page() const { return (allowed / "read" / "binding.html").wstring(); }

    test::temp_folder folder;
    fs::path allowed = folder.path() / "templates";
    fs::path outside = folder.path() / "elsewhere";
    platform::web_view view;
};

TEST(report_page_host_view, navigation_only_to_blank_and_the_allowed_folders)
{
    guarded_view_fixture f;
    fs::create_directory_symlink(f.outside, f.allowed / "link");
    const struct
    {
        std::wstring path;
        bool shown;
    } cases[] = {
        {f.page(), true},
        {L"about:blank", true},
        {(f.outside / "binding.html").wstring(), false},
        {(f.allowed / "read" / ".." / ".." / "elsewhere" / "binding.html").wstring(), false},
        {(f.allowed / "link" / "binding.html").wstring(), false},
        {(f.folder.path() / "templates2" / "binding.html").wstring(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f.view.is_allowed(c.path), c.shown) << c.path;
        EXPECT_EQ(f.view.load_file(c.path), c.shown) << c.path;
    }

    // A link of the page to a file outside goes nowhere; one inside goes.
    ASSERT_TRUE(f.view.load_file(f.page()));
    const std::wstring shown = page_address(f.view);
    std::wstring ignored;
    f.view.run_script(L"JSON.stringify(location.href = " +
                          json_string(platform::web_view::file_url((f.outside / "binding.html").wstring())) + L")",
                      platform::web_view::world::page, ignored);
    vemi::testing::pump_for(std::chrono::milliseconds(300));
    EXPECT_EQ(page_address(f.view), shown);
    bool loaded = false;
    f.view.set_load_finished_handler([&](bool ok, std::uint64_t) { loaded = ok; });
    f.view.run_script(L"JSON.stringify(location.href = " +
                          json_string(platform::web_view::file_url((f.allowed / "read" / "picture.png").wstring())) +
                          L")",
                      platform::web_view::world::page, ignored);
    EXPECT_TRUE(vemi::testing::pump_until([&] { return loaded; }));
    EXPECT_NE(page_address(f.view), shown);
}

// A view given no folders (as a new view, or a navigation that names none)
// shows no file at all, only "about:blank".
TEST(report_page_host_view, no_allowed_folders_allow_no_file)
{
    guarded_view_fixture f;
    platform::web_view fresh;
    f.view.set_allowed_folders({});
    for (const fs::path& file : {fs::path(f.page()), f.outside / "binding.html", f.folder.path(), fs::path("/")}) {
        EXPECT_FALSE(fresh.is_allowed(file.wstring())) << file;
        EXPECT_FALSE(f.view.is_allowed(file.wstring())) << file;
        EXPECT_FALSE(f.view.load_file(file.wstring())) << file;
        EXPECT_FALSE(f.view.navigate(file.wstring())) << file;
    }
    EXPECT_TRUE(f.view.is_allowed(L"about:blank"));
    EXPECT_TRUE(f.view.load_blank());
}

// Navigations asked back to back (as the page dialog asks "about:blank",
// then the report page) go to the engine one at a time: each one's end is
// told once, in the order asked, a navigation overtaken while it waited is
// told it did not finish, and the page shown last is the last one asked,
// loaded once.  A waiting load asked behind a navigation returns at its own
// page's end.
TEST(report_page_host_view, navigations_asked_back_to_back_end_once_each_in_order)
{
    const struct
    {
        const char* what;
        std::vector<const wchar_t*> asked; // "first", "second" or "about:blank"
        bool last_waits;                   // the last one asked through load_file
        std::vector<bool> finished;        // the ends told, in order
    } cases[] = {
        {"blank, then a page", {L"about:blank", L"second"}, false, {true, true}},
        {"a page, then another", {L"first", L"second"}, false, {true, true}},
        {"a page, blank, then another page", {L"first", L"about:blank", L"second"}, false, {true, false, true}},
        {"blank, then a page waited for", {L"about:blank", L"second"}, true, {true, true}},
        {"a page, then another waited for", {L"first", L"second"}, true, {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        guarded_view_fixture f;
        // Each page counts its loads in the view's session storage.
        for (const char* name : {"first", "second"})
            std::ofstream(f.allowed / "read" / (std::string(name) + ".html"))
                << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" << name
                << "</title></head><body><script>sessionStorage.setItem('" << name << "', String(Number("
                << "sessionStorage.getItem('" << name << "') || 0) + 1));</script></body></html>";
        std::vector<std::pair<bool, std::uint64_t>> ends;
        f.view.set_load_finished_handler([&](bool ok, std::uint64_t navigation) { ends.emplace_back(ok, navigation); });
        ASSERT_TRUE(f.view.load_blank());
        const std::uint64_t before = f.view.last_navigation();
        ASSERT_TRUE(vemi::testing::pump_until([&] { return !ends.empty() && ends.back().second == before; }));
        ends.clear();
        for (std::size_t i = 0; i < c.asked.size(); ++i) {
            const std::wstring path = c.asked[i] == std::wstring(L"about:blank")
                                          ? std::wstring(c.asked[i])
                                          : (f.allowed / "read" / (std::wstring(c.asked[i]) + L".html")).wstring();
            if (c.last_waits && i + 1 == c.asked.size()) {
                EXPECT_TRUE(f.view.load_file(path));
                std::wstring title;
                EXPECT_TRUE(f.view.run_script(L"JSON.stringify(document.title)", platform::web_view::world::page, title));
                EXPECT_EQ(title, L"\"second\"") << "the page when the waiting load returned";
            } else {
                EXPECT_TRUE(f.view.navigate(path));
            }
        }
        EXPECT_EQ(f.view.last_navigation(), before + c.asked.size());
        vemi::testing::pump_until([&] { return ends.size() >= c.finished.size(); });
        // Late ends (a second load of a page) would come meanwhile.
        vemi::testing::pump_for(std::chrono::milliseconds(500));
        std::string told;
        for (const auto& [ok, navigation] : ends)
            told += " " + std::to_string(navigation - before) + (ok ? ":ok" : ":not");
        EXPECT_EQ(ends.size(), c.finished.size()) << "ends told:" << told;
        for (std::size_t i = 0; i < std::min(ends.size(), c.finished.size()); ++i) {
            EXPECT_EQ(ends[i].second, before + 1 + i) << "end " << i;
            EXPECT_EQ(ends[i].first, c.finished[i]) << "end " << i;
        }
        std::wstring shown;
        EXPECT_TRUE(f.view.run_script(L"JSON.stringify([document.title, sessionStorage.getItem('second')])",
                                      platform::web_view::world::page, shown));
        EXPECT_EQ(shown, L"[\"second\",\"1\"]") << "the page shown, and its loads";
    }
}

// Records what a drop target is told and answers copy over everything.
class recording_drop_target final : public platform::web_view::file_drop_target
{
public:
    std::uint32_t drag_enter(const std::vector<std::wstring>& files, platform::point p) override
    {
        calls.push_back(L"enter");
        last_files = files;
        last_point = p;
        return answer;
    }
    std::uint32_t drag_over(const std::vector<std::wstring>& files, platform::point p) override
    {
        calls.push_back(L"over");
        last_files = files;
        last_point = p;
        return answer;
    }
    void drag_leave() override { calls.push_back(L"leave"); }
    bool drop(const std::vector<std::wstring>& files, platform::point p) override
    {
        calls.push_back(L"drop");
        last_files = files;
        last_point = p;
        return answer != platform::drag_drop::effect::none;
    }

    std::uint32_t answer = platform::drag_drop::effect::copy;
    std::vector<std::wstring> calls;
    std::vector<std::wstring> last_files;
    platform::point last_point{-1, -1};
};

// Run as root, the engine ends the whole program on its first page unless its
// sandbox is turned off: the report window must not be made then.  An
// ordinary user's engine starts whatever the switches say (run as root, that
// half runs as the user nobody in a child process).
TEST(report_page_host_view, the_engine_starts_for_root_only_with_its_sandbox_turned_off)
{
    const char* kept_switch = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
    const std::string switch_before = kept_switch ? kept_switch : "";
    const char* kept_flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const std::string flags_before = kept_flags ? kept_flags : "";
    struct engine_case
    {
        const char* sandbox_switch; // null: unset
        const char* flags;          // null: unset
        bool starts;
    };
    const engine_case cases[] = {
        {nullptr, nullptr, false},
        {"1", nullptr, true},
        {"0", nullptr, false},
        {"", nullptr, false},
        {nullptr, "--disable-gpu --no-sandbox", true},
        {nullptr, "--disable-gpu", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sandbox_switch ? c.sandbox_switch : "(unset)") + " / " + (c.flags ? c.flags : "(unset)"));
        if (c.sandbox_switch)
            ::setenv("QTWEBENGINE_DISABLE_SANDBOX", c.sandbox_switch, 1);
        else
            ::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        if (c.flags)
            ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", c.flags, 1);
        else
            ::unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        vemi::test::run_unprivileged_half([] { EXPECT_TRUE(platform::web_view::engine_can_start()); });
        if (::geteuid() == 0) {
            EXPECT_EQ(platform::web_view::engine_can_start(), c.starts);
        }
    }
    if (kept_switch)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", switch_before.c_str(), 1);
    else
        ::unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    if (kept_flags)
        ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags_before.c_str(), 1);
    else
        ::unsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // The root cases ran above only for root.
    vemi::test::root_half_runs();
}

TEST(report_page_host_view, drops_of_files_reach_the_target_and_never_the_engine)
{
    guarded_view_fixture f;
    ASSERT_TRUE(f.view.load_file(f.page()));
    const std::wstring shown = page_address(f.view);
    const platform::point at = page_element_centre(f.view, L"OSELT_IMG_1");
    ASSERT_GT(at.x, 0);
    const std::vector<std::wstring> files = {(f.allowed / "read" / "picture.png").wstring(),
                                             (f.outside / "binding.html").wstring()};

    // No target: refused, and the engine does not open the file either.
    EXPECT_EQ(f.view.simulate_file_drag(files, at, true), platform::drag_drop::effect::none);
    vemi::testing::pump_for(std::chrono::milliseconds(300));
    EXPECT_EQ(page_address(f.view), shown);

    recording_drop_target target;
    f.view.set_file_drop_target(&target);
    EXPECT_EQ(f.view.simulate_file_drag(files, at, true), platform::drag_drop::effect::copy);
    EXPECT_EQ(target.calls, (std::vector<std::wstring>{L"enter", L"over", L"drop"}));
    EXPECT_EQ(target.last_files, files);
    EXPECT_EQ(target.last_point.x, at.x);
    EXPECT_EQ(target.last_point.y, at.y);

    // A refusing target: the drag leaves without a drop.
    target.calls.clear();
    target.answer = platform::drag_drop::effect::none;
    EXPECT_EQ(f.view.simulate_file_drag(files, at, true), platform::drag_drop::effect::none);
    EXPECT_EQ(target.calls, (std::vector<std::wstring>{L"enter", L"over", L"leave"}));
    vemi::testing::pump_for(std::chrono::milliseconds(300));
    EXPECT_EQ(page_address(f.view), shown);
    f.view.set_file_drop_target(nullptr);
}

TEST(report_page_host_view, a_right_click_gives_its_point_and_no_engine_menu)
{
    guarded_view_fixture f;
    ASSERT_TRUE(f.view.load_file(f.page()));
    const platform::point at = page_element_centre(f.view, L"OSELT_IMG_2");
    ASSERT_GT(at.x, 0);
    std::vector<platform::point> clicked;
    f.view.set_context_menu_handler([&](platform::point p) { clicked.push_back(p); });
    f.view.simulate_right_click(at);
    ASSERT_TRUE(vemi::testing::pump_until([&] { return !clicked.empty(); }));
    EXPECT_EQ(clicked.front().x, at.x);
    EXPECT_EQ(clicked.front().y, at.y);
}

// Answers the print dialog with a PDF path (or cancels with an empty one).
class pdf_print_responder final : public platform::printing::responder
{
public:
    explicit pdf_print_responder(std::wstring path) : m_path(std::move(path)) {}
    std::wstring answer_pdf_path(int, int) override { return m_path; }

private:
    std::wstring m_path;
};

// Installs a print responder for one test.
struct installed_print_responder
{
    explicit installed_print_responder(const std::wstring& path)
    {
        platform::printing::set_responder(std::make_shared<pdf_print_responder>(path));
    }
    ~installed_print_responder() { platform::printing::set_responder(nullptr); }
};

TEST(report_page_host_view, the_print_preview_answered_with_a_pdf_file_keeps_the_text)
{
    guarded_view_fixture f;
    ASSERT_TRUE(f.view.load_file(f.page()));
    {
        installed_print_responder cancel(L"");
        EXPECT_EQ(f.view.print_preview({}), 1);
    }
    const fs::path pdf = f.folder.path() / "preview.pdf";
    installed_print_responder answer(pdf.wstring());
    EXPECT_EQ(f.view.print_preview({}), 0);
    const std::string printed = test::run_command("pdftotext '" + pdf.string() + "' -");
    EXPECT_NE(printed.find("template comment"), std::string::npos) << printed;
}

// The report window showing a report of template "IMG", whose edit page has
// two picture slots, an image without id and a findings field.
struct page_host_fixture : report_window_fixture
{
    page_host_fixture()
    {
        manager->update_template(conn, template_of(L"IMG", L"1.0"), 1);
        manager->show_report_window(1, 0);
        fs::copy_file(fixtures_folder() / "pages" / "picture.png", pictures.path() / "photo.jpeg");
        fs::copy_file(fixtures_folder() / "pages" / "picture.png", pictures.path() / "photo.PNG");
        fs::copy_file(fixtures_folder() / "pages" / "picture.png", pictures.path() / "photo.tiff");
        fs::copy_file(fixtures_folder() / "pages" / "picture.png", pictures.path() / "photo");
        fs::create_directory(pictures.path() / "folder.png");
        // A picture that cannot be read: its link leads nowhere.
        fs::create_symlink(pictures.path() / "gone.png", pictures.path() / "unreadable.png");
    }
    // Report "R1" (its data at the source) on template "IMG", shown loaded
    // in the mode its status gives.
    bool shown(int status)
    {
        report = registered(L"R1", status);
        report->template_id() = L"IMG";
        if (!window->set_study(study, false))
            return false;
        return loaded_in(status == 1 || status == 2 ? report_mode_reading : report_mode_editing);
    }
    dial_report_html& page() const { return *window->get_report_dialog()->page; }
    platform::web_view& view() const { return *page().view(); }
    std::wstring picture(const char* name) const { return (pictures.path() / name).wstring(); }
    std::wstring source_of(const std::wstring& id) const
    {
        std::wstring source = L"(none)";
        window->page_binding.get_image_source(id, source);
        return source;
    }
    std::wstring report_folder() const
    {
        std::wstring folder;
        int status = 0;
        manager->get_report_folder(folder, patient, report, 0, status);
        return folder;
    }
    // Drags the files onto the element's centre and drops them there.
    std::uint32_t drop_onto(const std::wstring& id, const std::vector<std::wstring>& files)
    {
        return view().simulate_file_drag(files, page_element_centre(view(), id), true);
    }

    test::temp_folder pictures;
    std::shared_ptr<db::report_base> report;
};

// The page loads from its template's own folder and, with a current report,
// from the report's folder; without one from the template's folder alone:
// never from the other templates, nor from the temporary folder that holds
// the reports.
TEST(report_page_host, the_page_loads_from_its_template_folder_and_its_report_folder_only)
{
    page_host_fixture f;
    ASSERT_TRUE(f.shown(0));
    const fs::path own = f.window->template_folder;
    const fs::path report_folder = f.report_folder();
    const fs::path temporary = f.app->get_data_folder(1);
    ASSERT_FALSE(temporary.empty());
    const struct
    {
        fs::path path;
        bool with_report;
        bool without_report;
    } cases[] = {
        {own / "edit" / "index.html", true, true},
        {own / "read" / "index.html", true, true},
        {own / "images" / "logo.png", true, true},
        {report_folder / "images" / "a.txt", true, false},
        {own.parent_path() / "0.9" / "edit" / "index.html", false, false},
        {f.templates_root() / "TPL" / "1.0" / "edit" / "index.html", false, false},
        {f.templates_root() / "index.html", false, false},
        {temporary / "page.html", false, false},
        {report_folder.parent_path() / "OSTMP_other" / "page.html", false, false},
    };
    for (const bool with_report : {true, false}) {
        SCOPED_TRACE(with_report ? "with a report" : "without a report");
        if (!with_report)
            f.window->current_report = nullptr;
        f.window->navigate((own / "edit" / "index.html").wstring());
        ASSERT_TRUE(f.run_tasks_until([&] { return f.window->page_loaded == 1; }));
        for (const auto& c : cases)
            EXPECT_EQ(f.view().is_allowed(c.path.wstring()), with_report ? c.with_report : c.without_report)
                << c.path;
    }
    f.window->current_report = f.report;
}

// A page asked while another still loads waits for that load's end, and
// so do its folders: the page loading meanwhile (here the template's page
// without the report) reads nothing of the next page's report folder.
TEST(report_page_host, a_page_still_loading_keeps_its_folders_until_the_next_page_starts)
{
    page_host_fixture f;
    ASSERT_TRUE(f.shown(0));
    const fs::path own = f.window->template_folder;
    const std::wstring report_file = (fs::path(f.report_folder()) / "images" / "a.txt").wstring();
    f.window->current_report = nullptr;
    f.window->navigate((own / "edit" / "index.html").wstring());
    f.window->current_report = f.report;
    f.window->navigate((own / "read" / "index.html").wstring());
    EXPECT_FALSE(f.view().is_allowed(report_file));
    EXPECT_TRUE(f.view().is_allowed((own / "edit" / "index.html").wstring()));
    ASSERT_TRUE(f.run_tasks_until([&] { return f.window->page_loaded == 1; }));
    EXPECT_TRUE(f.view().is_allowed(report_file));
}

TEST(report_page_host, a_dropped_picture_is_copied_into_the_report_images_folder)
{
    page_host_fixture f;
    ASSERT_TRUE(f.shown(0));
    const fs::path images = fs::path(f.report_folder()) / "images";
    const std::wstring before = f.source_of(L"OSELT_IMG_1");
    EXPECT_EQ(before, (images / "a.txt").wstring());

    // Refused: another kind, no extension, a folder, an accepted picture
    // after a refused first file, and text that is no image.
    const struct
    {
        const char* what;
        std::vector<std::wstring> files;
        const wchar_t* onto;
    } refused[] = {
        {"TIFF", {f.picture("photo.tiff")}, L"OSELT_IMG_1"},
        {"no extension", {f.picture("photo")}, L"OSELT_IMG_1"},
        {"a folder", {f.picture("folder.png")}, L"OSELT_IMG_1"},
        {"first file refused", {f.picture("photo.tiff"), f.picture("photo.jpeg")}, L"OSELT_IMG_1"},
        {"not onto a slot", {f.picture("photo.jpeg")}, L"patient"},
        {"unreadable", {f.picture("unreadable.png")}, L"OSELT_IMG_1"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(f.drop_onto(r.onto, r.files), platform::drag_drop::effect::none) << r.what;
        EXPECT_EQ(f.source_of(L"OSELT_IMG_1"), before) << r.what;
    }
    // Nothing was copied.
    EXPECT_EQ(std::distance(fs::directory_iterator(images), fs::directory_iterator()), 1);

    // photo.jpeg: a copy named by a new GUID in the report's images folder;
    // nothing is written beside the dropped file.
    EXPECT_EQ(f.drop_onto(L"OSELT_IMG_1", {f.picture("photo.jpeg"), f.picture("photo.tiff")}),
              platform::drag_drop::effect::copy);
    const fs::path copy = f.source_of(L"OSELT_IMG_1");
    EXPECT_EQ(copy.parent_path(), images);
    EXPECT_TRUE(std::regex_match(copy.filename().string(),
                                 std::regex("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-"
                                            "[0-9A-Fa-f]{12}\\.jpeg")))
        << copy;
    EXPECT_EQ(fs::file_size(copy), fs::file_size(f.picture("photo.jpeg")));
    EXPECT_EQ(std::distance(fs::directory_iterator(f.pictures.path()), fs::directory_iterator()), 6);
    // The same file again onto the slot showing it: refused.
    EXPECT_EQ(f.view().simulate_file_drag({copy.wstring()}, page_element_centre(f.view(), L"OSELT_IMG_1"), true),
              platform::drag_drop::effect::none);

    // The extension test ignores case; the copy keeps the dropped case.
    EXPECT_EQ(f.drop_onto(L"OSELT_IMG_2", {f.picture("photo.PNG")}), platform::drag_drop::effect::copy);
    const fs::path upper = f.source_of(L"OSELT_IMG_2");
    EXPECT_EQ(upper.parent_path(), images);
    EXPECT_EQ(upper.extension(), ".PNG");

    // Slot 1's picture dragged onto slot 2: slot 2 shows a new copy, slot 1
    // is empty.  And back again.
    EXPECT_EQ(f.view().simulate_file_drag({copy.wstring()}, page_element_centre(f.view(), L"OSELT_IMG_2"), true),
              platform::drag_drop::effect::copy);
    EXPECT_EQ(f.source_of(L"OSELT_IMG_1"), L"");
    const fs::path moved = f.source_of(L"OSELT_IMG_2");
    EXPECT_EQ(moved.parent_path(), images);
    EXPECT_NE(moved, copy);
    EXPECT_EQ(moved.extension(), ".jpeg");
    EXPECT_EQ(f.view().simulate_file_drag({moved.wstring()}, page_element_centre(f.view(), L"OSELT_IMG_1"), true),
              platform::drag_drop::effect::copy);
    EXPECT_EQ(f.source_of(L"OSELT_IMG_2"), L"");
    EXPECT_EQ(fs::path(f.source_of(L"OSELT_IMG_1")).parent_path(), images);

    // What is saved names the picture inside the report's folder, so it is
    // sent with the report.
    const auto data = f.window->read_page_data();
    ASSERT_TRUE(data);
    const auto saved = data->get_dictionary(L"Images");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->get_string(L"OSELT_IMG_1"), L"images/" + fs::path(f.source_of(L"OSELT_IMG_1")).filename().wstring());
}

TEST(report_page_host, drops_only_while_a_loaded_report_is_edited)
{
    {
        page_host_fixture f;
        ASSERT_TRUE(f.shown(1));
        EXPECT_EQ(f.drop_onto(L"OSELT_IMG_1", {f.picture("photo.jpeg")}), platform::drag_drop::effect::none);
        EXPECT_EQ(f.source_of(L"OSELT_IMG_1"), (fs::path(f.report_folder()) / "images" / "a.txt").wstring());
    }
    page_host_fixture f;
    ASSERT_TRUE(f.shown(0));
    const platform::point at = page_element_centre(f.view(), L"OSELT_IMG_1");
    // Before the page has loaded (as from every navigation), and without a
    // current report.
    f.window->page_loaded = 0;
    EXPECT_EQ(f.view().simulate_file_drag({f.picture("photo.jpeg")}, at, true), platform::drag_drop::effect::none);
    f.window->page_loaded = 1;
    const auto current = f.window->current_report;
    f.window->current_report = nullptr;
    EXPECT_EQ(f.view().simulate_file_drag({f.picture("photo.jpeg")}, at, true), platform::drag_drop::effect::none);
    f.window->current_report = current;
    EXPECT_EQ(f.source_of(L"OSELT_IMG_1"), (fs::path(f.report_folder()) / "images" / "a.txt").wstring());
    EXPECT_EQ(f.view().simulate_file_drag({f.picture("photo.jpeg")}, at, false), platform::drag_drop::effect::copy);
}

// Closes the first menu tracked while the loop runs by pressing the keys
// (none: cancelled), watching for a number of turns of the loop; `seen`
// tells whether one was tracked, `finished` that the watch is over.
struct menu_closer
{
    void arm(std::vector<int> keys_to_press, int turns = 2000)
    {
        keys = std::move(keys_to_press);
        watch(turns);
    }
    void watch(int turns)
    {
        vemi::testing::soon([this, turns] {
            if (platform::menu_tracking()) {
                seen = true;
                for (const int key : keys)
                    platform::simulate::key_press(key);
                if (keys.empty())
                    platform::cancel_menu_tracking();
                finished = true;
            } else if (turns > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                watch(turns - 1);
            } else {
                finished = true;
            }
        });
    }
    ~menu_closer() { vemi::testing::pump_until([this] { return finished; }); }
    std::vector<int> keys;
    bool seen = false;
    bool finished = false;
};

TEST(report_page_host, a_right_click_on_a_picture_opens_the_image_menu)
{
    page_host_fixture f;
    ASSERT_TRUE(f.shown(0));
    // Enter and Escape inside the page leave the page dialog as it is.
    platform::send_command(f.page().handle(), platform::id_ok, 0, {});
    platform::send_command(f.page().handle(), platform::id_cancel, 0, {});
    EXPECT_TRUE(f.page().is_window());
    EXPECT_TRUE(f.page().is_visible());

    // Text, an image without id, a slot: only the slot opens a menu.
    const struct
    {
        const wchar_t* id;
        bool menu;
    } clicks[] = {{L"patient", false}, {L"OSELT_FINDINGS", false}, {L"OSELT_IMG_1", true}};
    for (const auto& c : clicks) {
        menu_closer closer;
        closer.arm({}, 300);
        f.page().show_context_menu(page_element_centre(f.view(), c.id));
        vemi::testing::pump_until([&] { return closer.finished; });
        EXPECT_EQ(closer.seen, c.menu) << c.id;
    }
    std::wstring json;
    ASSERT_TRUE(f.view().run_script(L"JSON.stringify((function () { const r = document.querySelector('img.decoration')"
                                    L".getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];"
                                    L" })())",
                                    platform::web_view::world::page, json));
    script_value box;
    ASSERT_TRUE(parse_script_value(json, box));
    menu_closer no_id;
    no_id.arm({}, 300);
    f.page().show_context_menu({static_cast<int>(box.items[0].number), static_cast<int>(box.items[1].number)});
    vemi::testing::pump_until([&] { return no_id.finished; });
    EXPECT_FALSE(no_id.seen);

    // A real right click on the slot: its first entry removes the picture.
    menu_closer remove;
    remove.arm({platform::input::vk::down, platform::input::vk::return_});
    f.view().simulate_right_click(page_element_centre(f.view(), L"OSELT_IMG_1"));
    ASSERT_TRUE(vemi::testing::pump_until([&] { return remove.seen; }));
    EXPECT_TRUE(vemi::testing::pump_until([&] { return f.source_of(L"OSELT_IMG_1").empty(); }));
    EXPECT_NE(f.source_of(L"OSELT_IMG_2"), L"(none)");
}

TEST(report_page_host, enter_typed_into_the_page_is_the_pages)
{
    page_host_fixture f;
    ASSERT_TRUE(f.shown(0));
    f.view().set_focus();
    std::wstring json;
    ASSERT_TRUE(f.view().run_script(L"JSON.stringify((document.getElementById('OSELT_FINDINGS').focus(), true))",
                                    platform::web_view::world::page, json));
    for (const int key : {int('A'), platform::input::vk::return_, int('B')})
        platform::simulate::key_press(key);
    // The new line reached the field; the dialog around the page saw no Enter.
    EXPECT_TRUE(vemi::testing::pump_until([&] {
        return f.view().run_script(L"JSON.stringify(document.getElementById('OSELT_FINDINGS').value)",
                                   platform::web_view::world::page, json) &&
               json == L"\"No change.a\\nb\"";
    })) << json;
    EXPECT_TRUE(f.page().is_visible());
    EXPECT_EQ(f.window->mode, report_mode_editing);
}

// Also with half a surrogate pair before a control character in the text,
// which the page writes as escapes of their own.
TEST(report_page_host, the_print_shows_the_filled_page_with_its_unsaved_edits)
{
    const struct
    {
        const wchar_t* typed; // a script's string literal
        const char* printed;
    } cases[] = {
        {L"'Typed but unsaved.'", "Typed but unsaved."},
        {L"'Typed \\uD83D\\u0001but unsaved.'", "but unsaved."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        page_host_fixture f;
        ASSERT_TRUE(f.shown(0));
        std::wstring ignored;
        ASSERT_TRUE(f.view().run_script(
            L"JSON.stringify(document.getElementById('OSELT_FINDINGS').value = " + std::wstring(c.typed) + L")",
            platform::web_view::world::page, ignored));
        const fs::path output = fs::path(VEMI_BINARY_DIR) / "reports_output";
        fs::create_directories(output);
        const fs::path pdf = output / "printed_report.pdf";
        fs::remove(pdf);
        {
            installed_print_responder answer(pdf.wstring());
            f.window->print();
        }
        const std::string printed = test::run_command("pdftotext '" + pdf.string() + "' -");
        EXPECT_NE(printed.find("Printed report"), std::string::npos) << printed;
        EXPECT_NE(printed.find("Doe JaneP1"), std::string::npos) << printed;
        EXPECT_NE(printed.find("Typed"), std::string::npos) << printed;
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        // Printing changed nothing stored.
        std::shared_ptr<xml::pdoc> stored;
        f.manager->load_report_data(stored, f.patient, f.report);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->get_dictionary(L"Data")->get_string(L"OSELT_FINDINGS"), L"No change.");
        EXPECT_TRUE(f.window->asked.empty());
    }
}

TEST(report_page_host, a_print_page_that_never_comes_ends_with_the_time_out_message)
{
    page_host_fixture f;
    ASSERT_TRUE(f.shown(0));
    const auto data = f.window->read_page_data();
    ASSERT_TRUE(data);
    dial_report_print_html printer(*f.window->get_report_dialog());
    // A read page that cannot be loaded.
    printer.url = (f.templates_root() / "IMG" / "1.0" / "read" / "missing.html").wstring();
    printer.data = data;
    printer.folder = f.report_folder();
    printer.set_records(f.patient, f.study, nullptr, f.report);
    printer.page_wait_ms = 200;
    const fs::path pdf = f.pictures.path() / "never.pdf";
    installed_print_responder answer(pdf.wstring());
    EXPECT_EQ(printer.run(), GEN_ERR_TIMEOUT);
    EXPECT_FALSE(fs::exists(pdf));
    ASSERT_EQ(f.window->asked.size(), 1u);
    EXPECT_EQ(f.window->asked[0].text, format_error_message(GEN_ERR_TIMEOUT, *f.app));
    EXPECT_EQ(f.window->asked[0].button1, L"OK");
}

} // namespace
} // namespace vemi::report_testing
