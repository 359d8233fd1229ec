// The page toolbar on its real dialog, offscreen: which buttons show and
// are enabled, the layout at two widths, the Preference Set entries, the
// Open command, the transfer menu and the expansion of a DICOMDIR chosen
// for an import.

#include "page_window_fixture.h"

#include "core/managers/node_area.h"
#include "core/menu/menu.h"
#include "database/page/database_area.h"
#include "database/page/database_page_type.h"
#include "core/pages/monitor_config.h"
#include "database/page/dial_database_page_type_toolbar.h"
#include "database/page/odatabase_page_type_toolbar_wnd_mfc.h"
#include "db/items/records.h"
#include "dicom/dicom_manager.h"
#include "sources/session_info_base.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vemi::page_testing {
namespace {

namespace fs = std::filesystem;

// Checks the page toolbar's dialog and window offscreen. It covers which buttons are visible and
// enabled for the current source, where controls sit at two page widths, the Preference Set
// entries and the current session, the Open, Export and CD commands, the nested transfer menu, and
// how DICOMDIR files chosen for an import are expanded. fake_view and recording_area stand in for
// a source's database area and record each command's level and each search start. shown_page and
// one_page_monitor give the application a one-monitor configuration whose DATABASE page is the
// open page, and the transfer menu lists nothing until it exists. session_sample builds four
// sources whose sessions hold, share or lack preference sets.
class fake_view : public database_view_window
{
public:
    // Only level -1, the level every toolbar command in these tests passes, reports a selection.
    bool has_selection(int level) override { return level == -1 && selected; }
    bool can_export(int) override { return selected; }
    bool can_burn(int) override { return selected; }
    bool can_open(int) override { return selected; }
    // Adds one new patient record per call while selected is true.
    void get_selection(int, std::list<std::shared_ptr<db::item_base<wchar_t>>>& out) override
    {
        if (selected)
            out.push_back(db::patient_base::create());
    }
    // Records each search's start argument.
    void search_studies(int start) override { searches.push_back(start); }
    bool selected = true;
    std::vector<int> searches;
};

class recording_area : public node_area, public database_area
{
public:
    // There is no area window, so nothing is placed or shown. The view is the member fake, so
    // get_view_window never returns null.
    std::shared_ptr<wnd> get_area_window() override { return nullptr; }
    std::shared_ptr<database_session_wnd> get_session_window() override { return nullptr; }
    database_view_window* get_view_window() override { return &view; }
    void disconnect() override {}
    void export_selection(int level) override { exports.push_back(level); }
    void create_cd(int level) override { cds.push_back(level); }
    void open_selection(int level) override { opens.push_back(level); }
    fake_view view;
    std::vector<int> exports, cds, opens;
};

struct toolbar_sample
{
    std::shared_ptr<page_application> app = make_application();
    std::shared_ptr<test_node_type> type = std::make_shared<test_node_type>(app);
    std::shared_ptr<node> group = add_category(*app, L"Group");
    std::shared_ptr<test_node> source = add_source(*app, type, L"Folder", group);
    std::shared_ptr<recording_area> area = std::make_shared<recording_area>();

    // The node offers operations 2, 3, 4 and 7 and holds the recording area directly, without an
    // area hook.
    toolbar_sample()
    {
        source->operations = {{2, 1}, {3, 1}, {4, 1}, {7, 1}};
        source->area = area;
    }
};

// A reference dynamic_cast throws std::bad_cast if the toolbar is of another type.
odatabase_page_type_toolbar_wnd_mfc& toolbar_of(open_page& p)
{
    return dynamic_cast<odatabase_page_type_toolbar_wnd_mfc&>(*p.page->get_toolbar());
}

dial_database_page_type_toolbar& dialog_of(open_page& p)
{
    return *toolbar_of(p).toolbar_dialog();
}

// A control's rectangle in its dialog's client coordinates.
platform::rect placed(const platform::window& dialog, const platform::window& control)
{
    // Moves the control's top-left corner from screen space into the dialog's client space and
    // keeps the control's width and height.
    const platform::rect r = control.window_rect();
    const platform::point top_left = dialog.screen_to_client({r.left, r.top});
    return {top_left.x, top_left.y, top_left.x + r.width(), top_left.y + r.height()};
}

// The application's monitor configuration: one monitor showing the page.
class shown_page : public page
{
public:
    // The page gets an empty host, and the type and window are kept so that get_type and
    // get_main_window return them.
    shown_page(std::shared_ptr<application> app, std::shared_ptr<page_type> type, std::shared_ptr<page_window> w)
        : page(app, type, std::weak_ptr<page_host>()), m_type(std::move(type)), m_window(std::move(w))
    {
    }
    std::shared_ptr<page_type> get_type() override { return m_type; }
    std::shared_ptr<page_window> get_main_window() override { return m_window; }

private:
    std::shared_ptr<page_type> m_type;
    std::shared_ptr<page_window> m_window;
};

// One object is the configuration, its only monitor and that monitor's window. Each getter returns
// it through the weak self-pointer me.
class one_page_monitor : public monitor_config, public monitor, public monitor_wnd
{
public:
    std::shared_ptr<page> shown;
    std::shared_ptr<monitor_wnd> self;
    std::vector<std::shared_ptr<monitor>> get_monitors() override { return {std::dynamic_pointer_cast<monitor>(me.lock())}; }
    void assign_page_types() override {}
    std::shared_ptr<monitor_wnd> get_window() override { return std::dynamic_pointer_cast<monitor_wnd>(me.lock()); }
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 0; }
    void destroy_window() override {}
    std::shared_ptr<page_window> get_side_area() override { return nullptr; }
    // Only the id DATABASE finds the page, and any other id gives null.
    std::shared_ptr<page> find_page(const std::wstring& id) override { return id == L"DATABASE" ? shown : nullptr; }
    // A weak pointer, so the object does not keep itself alive. It must be set after make_shared,
    // as show_in_monitor does.
    std::weak_ptr<object> me;
};

// Installs the configuration on the application. The transfer menu test clears app.monitors again
// at its end.
void show_in_monitor(page_application& app, open_page& p)
{
    auto type = std::make_shared<database_page_type>(app.shared_from_this());
    auto config = std::make_shared<one_page_monitor>();
    config->me = std::static_pointer_cast<monitor_config>(config);
    config->shown = std::make_shared<shown_page>(app.shared_from_this(), type, p.page);
    app.monitors = config;
}

TEST(toolbar, buttons_follow_the_current_source_and_its_selection)
{
    toolbar_sample s;
    open_page p(s.app, 1.0, 1000);
    auto& d = dialog_of(p);
    // Import, Create CD, Download and Transfer are hidden for good, Delete too.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(d.button(i).is_visible(), i == 0 || i == 1 || i == 3 || i == 7) << i;
    // Reads the enabled state of buttons 2 to 7 as six values in order.
    const auto enabled = [&d] {
        std::vector<bool> out;
        for (int i = 2; i <= 7; ++i)
            out.push_back(d.button(i).is_enabled());
        return out;
    };
    // No source: 2 to 7 disabled.
    EXPECT_EQ(enabled(), std::vector<bool>(6, false));
    EXPECT_TRUE(d.button(0).is_enabled());
    // The folder-like source with a selection: Export, Create CD, Transfer
    // and Open; never Import (operation 0) nor Download.
    p.page->select_source(s.source);
    // Buttons 3, 4, 6 and 7 are enabled, while 2 and 5 stay disabled.
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true, false, true, true}));
    s.area->view.selected = false;
    // After each change to the fake the toolbar is refreshed, so it reads the view again.
    p.page->refresh_toolbar();
    EXPECT_EQ(enabled(), std::vector<bool>(6, false));
    // Without an area the selection counts as empty.
    s.area->view.selected = true;
    // Without the node's area the page finds no view, and every button from 2 to 7 is off.
    s.source->area.reset();
    p.page->refresh_toolbar();
    EXPECT_EQ(enabled(), std::vector<bool>(6, false));
}

TEST(toolbar, commands_reach_the_area_and_open_closes_unless_shift)
{
    toolbar_sample s;
    open_page p(s.app, 1.0, 1000);
    auto& t = toolbar_of(p);
    // Without a current source Export sends nothing, but Open without Shift still asks the
    // application to close, once.
    t.on_export();
    t.on_open(false);
    EXPECT_TRUE(s.area->exports.empty()) << "no current source: nothing";
    EXPECT_EQ(s.app->close_calls, 1);
    p.page->select_source(s.source);
    t.on_export();
    t.on_create_cd();
    EXPECT_EQ(s.area->exports, std::vector<int>{-1});
    EXPECT_EQ(s.area->cds, std::vector<int>{-1});
    // on_open(true) is the Shift case: it makes no close request, and the area opens level -1.
    t.on_open(true);
    EXPECT_EQ(s.app->close_calls, 1) << "Shift keeps the opened entities";
    EXPECT_EQ(s.area->opens, std::vector<int>{-1});
    // A close_answer of 0 makes the close request fail, so the area is not asked to open.
    s.app->close_answer = 0;
    t.on_open(false);
    EXPECT_EQ(s.app->close_calls, 2);
    EXPECT_EQ(s.area->opens, std::vector<int>{-1}) << "a refused close stops the opening";
    // The box's refresh button searches again; the entries' button pops up.
    t.on_preference_box(1, nullptr);
    // Command 1 starts a search at 1, and command 2 adds no search.
    EXPECT_EQ(s.area->view.searches, std::vector<int>{1});
    t.on_preference_box(2, nullptr);
    EXPECT_EQ(s.area->view.searches, std::vector<int>{1});
}

TEST(toolbar, layout_hides_the_box_when_the_page_is_narrow)
{
    struct case_t
    {
        int width;
        bool box;
    };
    // At width 1000 the box and its label are shown, and at 400 both are hidden.
    for (const case_t c : {case_t{1000, true}, case_t{400, false}}) {
        toolbar_sample s;
        open_page p(s.app, 1.0, c.width);
        auto& d = dialog_of(p);
        EXPECT_EQ(d.box().is_visible(), c.box) << c.width;
        EXPECT_EQ(d.label().is_visible(), c.box) << c.width;
        // Button 8 is hidden at both widths.
        EXPECT_FALSE(d.button(8).is_visible());
        // Quit sits 15 pixels from the left and 10 from the top, and is at least 54 pixels wide.
        const platform::rect quit = placed(d, d.button(0));
        EXPECT_EQ(quit.left, 15);
        EXPECT_EQ(quit.top, 10);
        EXPECT_GE(quit.width(), 54);
        if (c.box) {
            const platform::rect box = placed(d, d.box());
            // The box is 230 wide and keeps 10 pixels to the right edge, so at 1000 its left is
            // 760.
            EXPECT_EQ(box.left, c.width - 230 - 10);
            EXPECT_EQ(box.top, 20);
            EXPECT_EQ(box.width(), 230);
            EXPECT_EQ(box.height(), 22);
            const platform::rect label = placed(d, d.label());
            // The label starts 10 + 34 + 2 = 46 pixels down, below the box, which ends at 20 + 22
            // = 42, and is left-aligned with the box.
            EXPECT_EQ(label.top, 10 + 34 + 2);
            EXPECT_EQ(label.left, box.left);
        }
    }
}

struct session_sample
{
    std::shared_ptr<page_application> app = make_application();
    std::shared_ptr<test_node_type> type = std::make_shared<test_node_type>(app);
    std::shared_ptr<node> group = add_category(*app, L"Group");
    std::shared_ptr<test_node> a = add_source(*app, type, L"A", group);
    std::shared_ptr<test_node> b = add_source(*app, type, L"B", group);
    std::shared_ptr<test_node> c = add_source(*app, type, L"C", group);
    std::shared_ptr<test_node> none = add_source(*app, type, L"D", group);

    session_sample()
    {
        // One set is shared: A holds it as its first set and B as its second, so it is listed
        // once, under A.
        auto shared = db::preference_set_base<wchar_t>::create();
        a->own_session = session_with(shared, nullptr);
        b->own_session = session_with(nullptr, shared); // shares A's reference
        c->own_session = session_with(db::preference_set_base<wchar_t>::create(), nullptr);
        // D's session has neither set, and D is not listed.
        none->own_session = session_with(nullptr, nullptr);
    }
    static std::shared_ptr<session_info_base> session_with(std::shared_ptr<db::preference_set_base<wchar_t>> first,
                                                           std::shared_ptr<db::preference_set_base<wchar_t>> second)
    {
        auto s = std::make_shared<session_info_base>();
        s->session_id = L"id";
        s->first_preference_set = std::move(first);
        s->second_preference_set = std::move(second);
        return s;
    }
};

TEST(toolbar, preference_sets_list_each_reference_once)
{
    session_sample s;
    open_page p(s.app, 1.0, 1000);
    auto& t = toolbar_of(p);
    // Entry 0 is the local computer. Each distinct set follows as "source (category)", A before C.
    EXPECT_EQ(t.entries(), (std::vector<std::wstring>{L"Local computer", L"A (Group)", L"C (Group)"}));
    EXPECT_EQ(t.selected_entry(), 0) << "mode 0: the local computer";
    // In mode 0, opening the page changes no session.
    EXPECT_EQ(s.app->session_changes, 0);
    std::wstring shown;
    dialog_of(p).box().get_text(shown);
    EXPECT_EQ(shown, L"Local computer");
}

TEST(toolbar, preference_set_mode_follows_the_current_session)
{
    session_sample s;
    // Mode 1 makes the toolbar choose a session when none is current.
    s.app->mode = 1;
    open_page p(s.app, 1.0, 1000);
    auto& t = toolbar_of(p);
    // No current session and two listed: the first becomes current.
    EXPECT_EQ(t.selected_entry(), 1);
    // On opening it picks entry 1, A's session. It changes the session once and records codes 100
    // and 101 once each.
    EXPECT_EQ(s.app->get_current_session(), s.a->own_session);
    EXPECT_EQ(s.app->session_changes, 1);
    EXPECT_EQ(s.app->count(100), 1);
    EXPECT_EQ(s.app->count(101), 1);
    t.select_preference_set(2);
    EXPECT_EQ(s.app->get_current_session(), s.c->own_session);
    EXPECT_EQ(t.selected_entry(), 2);
    // C's session is about to close: the list drops it and entry 1 follows.
    s.app->broadcast(2855, reinterpret_cast<std::intptr_t>(s.c.get()), 0);
    // After 2855 is broadcast for C the list has two entries, and the selection falls back to
    // entry 1 with A's session current.
    EXPECT_EQ(t.entries().size(), 2u);
    EXPECT_EQ(t.selected_entry(), 1);
    EXPECT_EQ(s.app->get_current_session(), s.a->own_session);
    // Choosing entry 0 leaves the sessions: the local computer.
    t.select_preference_set(0);
    // Entry 0 leaves no current session.
    EXPECT_FALSE(s.app->get_current_session());
}

TEST(toolbar, transfer_menu_lists_only_sources_that_take_the_selection)
{
    toolbar_sample s;
    auto other_group = add_category(*s.app, L"Targets");
    auto target = add_source(*s.app, s.type, L"Target", other_group);
    open_page p(s.app, 1.0, 1000);
    auto& t = toolbar_of(p);
    // Before show_in_monitor the toolbar finds no database page, so the menu is empty.
    EXPECT_EQ(t.build_transfer_menu()->get_item_count(), 0) << "no page found: nothing";
    show_in_monitor(*s.app, p);
    // find_database_page_wnd now reaches the open page through the DATABASE lookup.
    ASSERT_EQ(find_database_page_wnd(s.app), p.page);
    EXPECT_EQ(t.build_transfer_menu()->get_item_count(), 0) << "no current source: nothing";
    p.page->select_source(s.source);
    EXPECT_EQ(t.build_transfer_menu()->get_item_count(), 0) << "no node takes the records";

    // The target takes them: "Transfer to" > "Targets" > "Target".
    target->accepts_drops = 1;
    // Only sources that accept drops are listed. The menu has one top item, one submenu per
    // category with such a source, and one item per source.
    const auto m = t.build_transfer_menu();
    ASSERT_EQ(m->get_item_count(), 1);
    const auto transfer_to = m->get_item(0);
    EXPECT_EQ(transfer_to->get_text(), L"Transfer to");
    ASSERT_TRUE(transfer_to->has_sub_menu());
    const auto categories = transfer_to->get_sub_menu();
    ASSERT_EQ(categories->get_item_count(), 1);
    EXPECT_EQ(categories->get_item(0)->get_text(), L"Targets");
    const auto sources = categories->get_item(0)->get_sub_menu();
    ASSERT_TRUE(sources);
    ASSERT_EQ(sources->get_item_count(), 1);
    const auto item = sources->get_item(0);
    EXPECT_EQ(item->get_text(), L"Target");
    EXPECT_NE(item->get_command_id(), 0) << "numbered";
    // Choosing it starts a transfer from the current source to the target.
    fake_progress_makers makers;
    // The progress makers are installed just before execute, so the transfer's window is the first
    // one they record.
    item->execute();
    ASSERT_EQ(makers.made.size(), 1u);
    EXPECT_EQ(makers.made[0]->source, s.source);
    EXPECT_EQ(makers.made[0]->target, target);
    // Clears the configuration installed above before the page closes.
    s.app->monitors.reset();
}

TEST(toolbar, a_dicomdir_chosen_for_import_gives_its_referenced_files)
{
    // The test uses the DICOMDIR among pydicom's installed test files and is skipped when they are
    // absent.
    const fs::path data = "/usr/lib/python3/dist-packages/pydicom/data/test_files/dicomdirtests";
    if (!fs::exists(data / "DICOMDIR"))
        GTEST_SKIP() << "pydicom's test files are not installed";
    auto app = make_application();
    // expand_dicomdirs reads the DICOMDIR through the application's DICOM manager.
    app->dicom = create_dicom_manager(app);
    // mkdtemp fills in the six X's in place, so the pattern must be a writable char array.
    char pattern[] = "/tmp/vemi_dicomdir_XXXXXX";
    const fs::path folder = ::mkdtemp(pattern);
    // A lower-case link to the same file shows that the name, not the content, decides whether a
    // file is expanded.
    fs::create_symlink(data / "DICOMDIR", folder / "dicomdir");
    // Plain paths are mixed with the upper-case DICOMDIR and the lower-case link, so the order of
    // the output can be checked.
    const std::list<std::wstring> chosen = {L"/plain/one.dcm", (data / "DICOMDIR").wstring(), L"/plain/two.dcm",
                                            (folder / "dicomdir").wstring()};
    std::list<std::wstring> out;
    odatabase_page_type_toolbar_wnd::expand_dicomdirs(*app, chosen, out);
    // The DICOMDIR is replaced in place by more than one referenced file, so the output has more
    // than four entries.
    ASSERT_GT(out.size(), 4u);
    EXPECT_EQ(out.front(), L"/plain/one.dcm");
    EXPECT_EQ(out.back(), (folder / "dicomdir").wstring()) << "a lower-case name stays a plain file";
    EXPECT_EQ(*std::prev(out.end(), 2), L"/plain/two.dcm");
    // Every entry between the first and the last two lies under the test data folder, exists, and
    // is not itself a DICOMDIR.
    for (auto it = std::next(out.begin()); it != std::prev(out.end(), 2); ++it) {
        EXPECT_EQ(fs::path(*it).parent_path().string().rfind(data.string(), 0), 0u);
        EXPECT_TRUE(fs::exists(*it));
        EXPECT_NE(fs::path(*it).filename(), "DICOMDIR");
    }
    // A file that does not load stays as it is.
    std::list<std::wstring> missing;
    // An upper-case DICOMDIR path that does not exist cannot load, so it is kept as given.
    odatabase_page_type_toolbar_wnd::expand_dicomdirs(*app, {(folder / "DICOMDIR").wstring()}, missing);
    EXPECT_EQ(missing, std::list<std::wstring>{(folder / "DICOMDIR").wstring()});
    // Removes the temporary folder together with its link.
    fs::remove_all(folder);
}

} // namespace
} // namespace vemi::page_testing
