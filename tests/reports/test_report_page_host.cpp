// The page host of the report window: the web view's navigation guard, its
// drops of local files and right clicks, its print preview; the page dialog
// and its drop target on a report being edited, and the print of a report.

#include "platform/drag_drop.h"
#include "platform/printing.h"
#include "platform/web/web_view.h"
#include "report_test_support.h"
#include "reports/script_json.h"
#include "support/message_pump.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    f.view.set_load_finished_handler([&](bool ok) { loaded = ok; });
    f.view.run_script(L"JSON.stringify(location.href = " +
                          json_string(platform::web_view::file_url((f.allowed / "read" / "picture.png").wstring())) +
                          L")",
                      platform::web_view::world::page, ignored);
    EXPECT_TRUE(vemi::testing::pump_until([&] { return loaded; }));
    EXPECT_NE(page_address(f.view), shown);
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

} // namespace
} // namespace vemi::report_testing
