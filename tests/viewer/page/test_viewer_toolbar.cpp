// The viewer page toolbar: the row layout (strict right limit, the present
// width for 0.0, everything after a misfit hidden), the scaled geometry, the
// "Visible" menu, the view-type groups (kept from A to B to A, dropped on
// 2611), the hidden lists from the settings, the tooltip copy and the
// current container cleared on an image selection change.

#include "toolbar_test_support.h"
#include "viewer_page_menu_fakes.h"

#include "core/menu/menu.h"
#include "graphics/container_wnd.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/toolbar_widget_dialog.h"
#include "graphics/view_wnd.h"
#include "support/gui_loop.h"
#include "support/temp_folder.h"
#include "viewer/page/dial_viewer_page_type_toolbar.h"
#include "viewer/page/oviewer_view_type_toolbar_widgets.h"
#include "viewer/page/viewer_page_type_toolbar_wnd_mfc.h"
#include "viewer/view2d/view_type_2D_widgets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>

namespace vemi::test {
namespace {

using namespace std::chrono_literals;

// A toolbar whose monitor label the test chooses and whose settings reads
// it counts.
class label_toolbar final : public viewer_page_type_toolbar_wnd_mfc
{
public:
    using viewer_page_type_toolbar_wnd_mfc::viewer_page_type_toolbar_wnd_mfc;
    // Each read is counted, so a test can tell whether a settings lookup took place; the label
    // picks the "Viewer N" group the lookup reads.
    int get_monitor_label() const override
    {
        ++label_reads;
        return label;
    }
    // The label the settings lookup uses: 0 selects "Viewer 0", 2 "Viewer 2".
    int label = 0;
    mutable int label_reads = 0;
};

struct toolbar_setup
{
    // The toolbar is laid out with the given width and 70 * scale, its full two-row height; the
    // host passes the scale on.
    explicit toolbar_setup(double scale, double width = 1000)
    {
        app = std::make_shared<page_application>();
        app->theme = new gui_dark_black_theme();
        host = make_toolbar_host(app, scale);
        toolbar = std::make_shared<label_toolbar>(app);
        EXPECT_TRUE(toolbar->create_modeless(host, 0, 1));
        toolbar->set_position(0, 0, width, 70 * scale);
    }
    // The toolbar is destroyed before its host, and the application is released last.
    ~toolbar_setup()
    {
        toolbar->destroy_window();
        host->destroy_window();
        app->release();
    }
    // Row-1 widgets of the given widths (names "W0", "W1", ...).
    void add(const std::vector<double>& widths, const std::vector<int>& visible = {})
    {
        // Each widget is added with its visibility flag (1 once visible runs out), and the row is
        // laid out once after all are added.
        for (std::size_t i = 0; i < widths.size(); ++i) {
            auto w = std::make_shared<counting_widget>(app, L"W" + std::to_wstring(i), widths[i]);
            widgets.push_back(w);
            toolbar->add_widget(w, i < visible.size() ? visible[i] : 1, false);
        }
        toolbar->layout_main_row();
    }
    std::shared_ptr<page_application> app;
    std::shared_ptr<wnd> host;
    std::shared_ptr<label_toolbar> toolbar;
    std::vector<std::shared_ptr<toolbar_widget>> widgets;
};

// One line per item, id|text|check|command id, so a whole menu compares as one string.
std::wstring menu_text(const std::shared_ptr<menu>& m)
{
    std::wstring out;
    for (int i = 0; m && i < m->get_item_count(); ++i) {
        const auto item = m->get_item(i);
        out += item->get_id() + L"|" + item->get_text() + L"|" + std::to_wstring(item->get_check()) + L"|" +
               std::to_wstring(item->get_command_id()) + L"\n";
    }
    return out;
}

// Runs the item with this id; the test fails if the item is missing.
void run_item(const std::shared_ptr<menu>& m, const std::wstring& id)
{
    const auto item = m ? m->find_item(id) : nullptr;
    ASSERT_TRUE(item) << std::string(id.begin(), id.end());
    item->execute();
}

// Row 1's right limit is W - 25 * scale, and a widget whose right end reaches it is hidden: 400 +
// 575 = 975 = 1000 - 25 is hidden, while 974 fits. At scale 1.5 the limit is 962.5. After the
// first misfit every later widget is hidden too, even one that would fit, and an unchecked widget
// takes no room.
TEST(viewer_toolbar, row_layout_table)
{
    struct row_case
    {
        const char* name;
        double scale;
        double width; // toolbar client width
        std::vector<double> widths;
        std::vector<int> visible;
        std::vector<double> xs; // -1: hidden
    };
    const row_case cases[] = {
        {"all fit", 1.0, 1000, {100, 200, 300}, {}, {0, 100, 300}},
        {"ends exactly at W - 25s: hidden", 1.0, 1000, {400, 575}, {}, {0, -1}},
        {"one pixel less fits", 1.0, 1000, {400, 574}, {}, {0, 400}},
        {"a misfit hides every later one", 1.0, 1000, {500, 500, 10}, {}, {0, -1, -1}},
        {"an unchecked one takes no room", 1.0, 1000, {300, 600, 300}, {1, 0, 1}, {0, -1, 300}},
        {"scale 1.5: limit W - 37.5", 1.5, 1000, {500, 462.5}, {}, {0, -1}},
        {"scale 1.5: just left of it", 1.5, 1000, {500, 462.4}, {}, {0, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh toolbar per case, so no widget from an earlier case remains.
        toolbar_setup s(c.scale, c.width);
        s.add(c.widths, c.visible);
        const auto& group = s.toolbar->get_main_group();
        ASSERT_EQ(group->get_windows().size(), c.widths.size());
        std::size_t i = 0;
        for (const auto& w : group->get_windows()) {
            const double x = c.xs[i++];
            EXPECT_EQ(shown(*w), x >= 0) << "window " << i - 1;
            if (x >= 0) {
                const wnd_rect r = rect_in_parent(*w);
                EXPECT_EQ(r.x, int(x)) << "window " << i - 1;
                EXPECT_EQ(r.y, 0);
                // Row 1 is 34 * scale high, truncated.
                EXPECT_EQ(r.height, int(34 * c.scale));
            }
        }
    }
}

// A widget asking for width 0.0 keeps the width its window already has, and the next widget starts
// right after it.
TEST(viewer_toolbar, a_zero_width_keeps_the_present_width)
{
    toolbar_setup s(1.0);
    s.add({100, 0.0, 50});
    const auto& windows = s.toolbar->get_main_group()->get_windows();
    auto it = windows.begin();
    const auto second = *std::next(it);
    const auto third = *std::next(it, 2);
    const wnd_rect r2 = rect_in_parent(*second);
    EXPECT_EQ(r2.x, 100);
    EXPECT_GT(r2.width, 0) << "the template's width";
    EXPECT_EQ(rect_in_parent(*third).x, 100 + r2.width);
}

TEST(viewer_toolbar, scaled_geometry_menu_button_and_lines)
{
    struct scale_case
    {
        double scale;
        int button, line, row2_y, row2_h;
    };
    // The menu button is 20 * scale wide and the full 70 * scale high at the right edge. Row 1's
    // bottom line is at 34 * scale, and row 2 starts at 35 * scale truncated, so 52 rather than
    // 52.5 at scale 1.5.
    const scale_case cases[] = {{1.0, 20, 34, 35, 34}, {1.5, 30, 51, 52, 51}, {2.0, 40, 68, 70, 68}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        toolbar_setup s(c.scale, 600);
        s.add({100});
        const auto type = std::make_shared<widget_view_type>(s.app, L"VT_A");
        type->add_widget(std::make_shared<counting_widget>(s.app, L"R0", 80));
        // A view type fills row 2 with its widgets, here R0.
        s.toolbar->set_view_type(type);
        auto* d = dynamic_cast<dial_viewer_page_type_toolbar*>(s.toolbar->get_dialog());
        ASSERT_TRUE(d);
        const platform::rect b = in_parent(d->menu_button());
        const int h = int(70 * c.scale);
        EXPECT_EQ(b, (platform::rect{600 - c.button, 0, 600, h}));
        const auto group = s.toolbar->get_current_group();
        ASSERT_TRUE(group);
        const wnd_rect r = rect_in_parent(*group->get_windows().front());
        EXPECT_EQ(r.y, c.row2_y);
        EXPECT_EQ(r.height, c.row2_h);
        // Lets the windows paint before the client area is captured.
        vemi::testing::pump_for(30ms);
        platform::bitmap shot = d->grab_client();
        // The line under row 1 and the one left of the menu button.
        EXPECT_EQ(rgb_at(shot, 300, c.line), 0u);
        EXPECT_EQ(rgb_at(shot, 600 - c.button - 1, 10), 0u);
        // Two pixels below the line is background, not black.
        EXPECT_NE(rgb_at(shot, 300, c.line + 2), 0u);
    }
}

// Item ids are the row number and the widget name, "0_" for row 1 and "1_" for row 2. Each build
// numbers the command ids from 1234 in menu order, the separator included.
TEST(viewer_toolbar, visible_menu_contents)
{
    toolbar_setup s(1.0);
    // No view type: only row 1, no separator.
    s.add({100, 100});
    auto m = s.toolbar->build_visibility_menu();
    EXPECT_EQ(menu_text(m), L"0_W0|Caption W0|1|1234\n0_W1|Caption W1|1|1235\n");
    EXPECT_EQ(m->get_text(), L"Visible");
    // With a view type: the separator between the two parts.
    const auto type = std::make_shared<widget_view_type>(s.app, L"VT_A");
    type->add_widget(std::make_shared<counting_widget>(s.app, L"R0", 80));
    s.toolbar->set_view_type(type);
    m = s.toolbar->build_visibility_menu();
    EXPECT_EQ(menu_text(m), L"0_W0|Caption W0|1|1234\n0_W1|Caption W1|1|1235\nSEP1||0|1236\n1_R0|Caption R0|1|1237\n");
    // A widget that is gone is skipped.
    s.widgets.erase(s.widgets.begin());
    // With the test's reference to W0 erased only W1 remains in row 1, and the numbering starts
    // again at 1234.
    m = s.toolbar->build_visibility_menu();
    EXPECT_EQ(menu_text(m), L"0_W1|Caption W1|1|1234\nSEP1||0|1235\n1_R0|Caption R0|1|1236\n");
}

// With only row 2 the menu starts with row 2's item and has no SEP1.
TEST(viewer_toolbar, visible_menu_without_row_1_has_no_separator)
{
    toolbar_setup s(1.0);
    const auto type = std::make_shared<widget_view_type>(s.app, L"VT_A");
    type->add_widget(std::make_shared<counting_widget>(s.app, L"R0", 80));
    s.toolbar->set_view_type(type);
    EXPECT_EQ(menu_text(s.toolbar->build_visibility_menu()), L"1_R0|Caption R0|1|1234\n");
}

// Unchecking W0 hides it and moves the later widgets left by its 100 px at once (250 to 150).
// Checking it again shows it, refreshes it once and puts W2 back at 250.
TEST(viewer_toolbar, uncheck_closes_the_gap_and_recheck_refreshes)
{
    toolbar_setup s(1.0);
    s.add({100, 150, 200});
    const auto& windows = s.toolbar->get_main_group()->get_windows();
    const auto first = windows.front();
    const auto last = std::dynamic_pointer_cast<counting_widget_wnd>(windows.back());
    ASSERT_TRUE(last);
    EXPECT_EQ(rect_in_parent(*last).x, 250);
    run_item(s.toolbar->build_visibility_menu(), L"0_W0");
    EXPECT_EQ(first->visible, 0);
    EXPECT_FALSE(shown(*first));
    EXPECT_EQ(rect_in_parent(*last).x, 150) << "moved left at once";
    auto* counted = dynamic_cast<counting_widget_wnd*>(first.get());
    const int before = counted->updates;
    const auto m = s.toolbar->build_visibility_menu();
    EXPECT_EQ(m->find_item(L"0_W0")->get_check(), 0);
    run_item(m, L"0_W0");
    EXPECT_EQ(first->visible, 1);
    EXPECT_TRUE(shown(*first));
    EXPECT_EQ(counted->updates, before + 1) << "re-shown windows refresh";
    EXPECT_EQ(rect_in_parent(*last).x, 250);
    // Ids too short or naming nothing change nothing.
    for (const wchar_t* id : {L"0_", L"0_NOPE", L"1_W1"}) {
        // "0_" names nothing, "0_NOPE" names no widget, and "1_W1" points at row 2, which is empty
        // with no view type.
        const auto item = s.app->create_menu_item(id, L"", 0, 0, nullptr);
        viewer_page_type_toolbar_wnd::on_visibility_item(item, s.toolbar);
    }
    for (const auto& w : windows)
        EXPECT_EQ(w->visible, 1);
}

// The "Viewer 0" group (monitor label 0) lists VT_A's hidden widgets; only string entries name
// widgets, so A1 is hidden and the integer 3 is ignored. A view type's group is built once,
// reading its list then, and is kept while another type is current.
TEST(viewer_toolbar, view_type_groups_are_kept_from_a_to_b_to_a_and_dropped_when_unregistered)
{
    temp_folder folder;
    toolbar_setup s(1.0);
    s.app->settings = settings_from_text(s.app, folder / "settings.xml",
                                         "<key>Viewer page</key><dict><key>Viewer 0</key><dict>"
                                         "<key>Toolbar items</key><dict><key>View types</key><dict>"
                                         "<key>VT_A</key><array><string>A1</string><integer>3</integer></array>"
                                         "</dict></dict></dict></dict>");
    ASSERT_TRUE(s.app->settings);
    const auto a = std::make_shared<widget_view_type>(s.app, L"VT_A");
    const auto b = std::make_shared<widget_view_type>(s.app, L"VT_B");
    for (const wchar_t* name : {L"A0", L"A1", L"A2"})
        a->add_widget(std::make_shared<counting_widget>(s.app, name, 50));
    b->add_widget(std::make_shared<counting_widget>(s.app, L"B0", 50));

    s.toolbar->set_view_type(a);
    const auto group_a = s.toolbar->get_current_group();
    ASSERT_TRUE(group_a);
    std::vector<int> flags;
    for (const auto& w : group_a->get_windows())
        flags.push_back(w->visible);
    EXPECT_EQ(flags, (std::vector<int>{1, 0, 1})) << "A1 listed; the number is no name";
    run_item(s.toolbar->build_visibility_menu(), L"1_A0");
    // Settings reads so far, to tell whether a later switch reads them again.
    const int reads = s.toolbar->label_reads;

    // Switching to B hides A's row and builds B's group, which reads B's hidden list.
    s.toolbar->set_view_type(b);
    EXPECT_EQ(s.toolbar->get_current_group()->get_name(), L"VT_B");
    for (const auto& w : group_a->get_windows())
        EXPECT_FALSE(shown(*w)) << "A's row is hidden";
    const int reads_b = s.toolbar->label_reads;
    EXPECT_GT(reads_b, reads) << "B's list was read";

    // Returning to A finds the kept group, so A0 stays unchecked as the user left it and nothing
    // is read.
    s.toolbar->set_view_type(a);
    EXPECT_EQ(s.toolbar->get_current_group(), group_a) << "the same group again";
    EXPECT_EQ(s.toolbar->label_reads, reads_b) << "no settings read for A again";
    flags.clear();
    for (const auto& w : group_a->get_windows())
        flags.push_back(w->visible);
    EXPECT_EQ(flags, (std::vector<int>{0, 0, 1})) << "as the user left them";

    // The same type again only refreshes.
    auto* a2 = dynamic_cast<counting_widget_wnd*>(group_a->get_windows().back().get());
    const int updates = a2->updates;
    // Setting the current type again rebuilds nothing and refreshes each window once (A2's count
    // rises by 1).
    s.toolbar->set_view_type(a);
    EXPECT_EQ(a2->updates, updates + 1);

    // Unregistering the current type drops its group; row 2 stays empty.
    s.app->broadcast(2611, reinterpret_cast<std::intptr_t>(a.get()), 0);
    // Event 2611 carries the view type's address as its first value; only VT_A's group goes and
    // VT_B's stays. The menu is empty because this test put nothing in row 1 and row 2 has no
    // current group.
    EXPECT_FALSE(s.toolbar->find_group(L"VT_A"));
    EXPECT_FALSE(s.toolbar->get_current_group());
    EXPECT_TRUE(s.toolbar->find_group(L"VT_B"));
    EXPECT_EQ(menu_text(s.toolbar->build_visibility_menu()), L"");
}

// A null view type hides row 1 as well as row 2 and leaves the menu button.
TEST(viewer_toolbar, no_view_type_hides_both_rows_and_the_hidden_main_list_applies)
{
    temp_folder folder;
    toolbar_setup s(1.0);
    s.add({100, 100});
    const auto type = std::make_shared<widget_view_type>(s.app, L"VT_A");
    type->add_widget(std::make_shared<counting_widget>(s.app, L"R0", 80));
    s.toolbar->set_view_type(type);
    const auto row2 = s.toolbar->get_current_group()->get_windows().front();
    EXPECT_TRUE(shown(*row2));
    s.toolbar->set_view_type(nullptr);
    for (const auto& w : s.toolbar->get_main_group()->get_windows())
        EXPECT_FALSE(shown(*w));
    EXPECT_FALSE(shown(*row2));
    auto* d = dynamic_cast<dial_viewer_page_type_toolbar*>(s.toolbar->get_dialog());
    EXPECT_TRUE(d->menu_button().is_visible()) << "the menu button stays";

    // The page type's list, and a later widget shows regardless.
    s.app->settings = settings_from_text(s.app, folder / "settings.xml",
                                         "<key>Viewer page</key><dict><key>Viewer 2</key><dict>"
                                         "<key>Toolbar items</key><dict><key>Main</key>"
                                         "<array><string>STUDIES</string><string>NONE</string></array>"
                                         "</dict></dict></dict>");
    // Label 2 selects "Viewer 2", whose Main list names STUDIES and NONE; both land in the set.
    s.toolbar->label = 2;
    viewer_page_type_toolbar_wnd::name_set hidden;
    s.toolbar->load_hidden_widgets(L"", hidden);
    EXPECT_EQ(hidden, (viewer_page_type_toolbar_wnd::name_set{L"NONE", L"STUDIES"}));
    // Label 3 has no group in these settings, so nothing is hidden.
    s.toolbar->label = 3;
    hidden.clear();
    s.toolbar->load_hidden_widgets(L"", hidden);
    EXPECT_TRUE(hidden.empty()) << "another monitor's group";
}

// The widget is made with a last argument of false and gets no window; it then has no entry in row
// 1 and none in the menu.
TEST(viewer_toolbar, a_widget_without_window_is_left_out)
{
    toolbar_setup s(1.0);
    auto broken = std::make_shared<counting_widget>(s.app, L"BROKEN", 50, false);
    s.toolbar->add_widget(broken, 1, true);
    EXPECT_TRUE(s.toolbar->get_main_group()->get_windows().empty());
    EXPECT_EQ(menu_text(s.toolbar->build_visibility_menu()), L"");
}

// copy_tooltip_text writes at most 79 characters and a terminator into an 80-character request, so
// lengths 80 and 300 are cut to 79. It returns false only for empty text, yet the buffer then
// still reads as an empty string, and the 81st character is never touched.
TEST(viewer_toolbar, tooltips_copy_at_most_79_characters)
{
    struct copy_case
    {
        std::size_t length;
        bool answered;
    };
    const copy_case cases[] = {{0, false}, {1, true}, {79, true}, {80, true}, {300, true}};
    for (const auto& c : cases) {
        wchar_t buffer[81];
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        const std::wstring text(c.length, L't');
        // The first 80 characters of the 81-character buffer serve as the request, so a write past
        // the request would change buffer[80].
        wchar_t(&request)[80] = *reinterpret_cast<wchar_t(*)[80]>(buffer);
        EXPECT_EQ(copy_tooltip_text(text, request), c.answered) << c.length;
        EXPECT_EQ(std::wstring(buffer), text.substr(0, 79)) << c.length;
        EXPECT_EQ(buffer[80], L'#') << "nothing past the buffer";
    }
}

} // namespace
} // namespace vemi::test

namespace vemi::test {
namespace {

// The toolbar of a real viewer page with the page type's widgets in row 1
// and the 2D view's widgets in row 2, read back offscreen and saved.
TEST(viewer_toolbar_screen, both_rows_at_scales_1_and_2)
{
    // At scales 1 and 2 a page 1400 wide with the real widgets; the picture is saved as
    // viewer_toolbar_10.png or viewer_toolbar_20.png (int(scale * 10)) for a person to look at.
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        viewer_pages_fixture f(1, scale, true, 1400);
        const auto w = f.window(0);
        ASSERT_TRUE(w);
        const auto toolbar = w->get_toolbar();
        ASSERT_TRUE(toolbar);
        const auto type = std::make_shared<widget_view_type>(f.app, L"VIEWTYPE_2D");
        for (const wchar_t* id : view_type_2D_widget_ids)
            if (const auto widget = create_view_type_2D_widget(f.app, id))
                type->add_widget(widget);
        toolbar->set_view_type(type);
        // 50 ms of message pumping, so both rows are painted before the capture.
        vemi::testing::pump_for(50ms);
        auto* d = toolbar->get_dialog();
        ASSERT_TRUE(d);
        platform::bitmap shot = d->grab_client();
        const auto file = std::filesystem::path(::testing::TempDir()) /
                          ("viewer_toolbar_" + std::to_string(int(scale * 10)) + ".png");
        EXPECT_TRUE(shot.save(file, platform::image_file_type::png)) << file;
        std::cout << "toolbar picture: " << file.string() << "\n";
        // The capture covers the whole toolbar, 70 * scale high.
        EXPECT_EQ(shot.height(), int(70 * scale));
        // Row 1: PREF, STUDIES, LAYOUT, HP, TOOLS and 2D_ANNOTATIONS (no
        // container: no tool button, the actions button alone), then CINE.
        const auto* row1 = w->get_main_toolbar_windows();
        ASSERT_TRUE(row1);
        std::vector<double> xs;
        for (const auto& window : *row1)
            if (shown(*window))
                xs.push_back(rect_in_parent(*window).x);
        std::vector<double> expected;
        // Row 1 positions at scale 1, multiplied by the scale and truncated; only shown windows
        // are counted, in row order.
        for (const double at : {0, 44, 140, 229, 273, 283, 327})
            expected.push_back(double(int(at * scale)));
        EXPECT_EQ(xs, expected);
        // The gear is drawn: light grey somewhere in the PREF button.
        bool grey = false;
        // Scans from (14, 8) to (32, 26), both scaled, and stops at the first grey pixel.
        for (int y = int(8 * scale); y < int(26 * scale) && !grey; ++y)
            for (int x = int(14 * scale); x < int(32 * scale) && !grey; ++x)
                grey = rgb_at(shot, x, y) == 0xADADADu;
        EXPECT_TRUE(grey) << "gear pixels of RGB 173";
        // Row 2 starts under the line.
        const auto group = toolbar->get_current_group();
        ASSERT_TRUE(group);
        // Row 2's first window starts one pixel below the black line at 34 * scale.
        EXPECT_EQ(rect_in_parent(*group->get_windows().front()).y, int(35 * scale));
        EXPECT_EQ(rgb_at(shot, 200, int(34 * scale)), 0u);
    }
}

} // namespace
} // namespace vemi::test

namespace vemi::test {
namespace {

// The window of the layout's active node (`node` receives the node).
std::shared_ptr<graphics::view_layout_node_wnd> active_cell_of(graphics::view_layout& layout,
                                                              std::shared_ptr<graphics::view_layout_node>& node)
{
    // With no active node the returned cell stays null.
    layout.get_active_node(node);
    std::shared_ptr<graphics::view_layout_node_wnd> cell;
    if (node)
        node->get_window(cell);
    return cell;
}

// On a real viewer page: the page type's widgets in row 1 with the page as
// context; a widget registered later shows in every toolbar, removing it
// drops its window; the active node's view type reaches row 2 (event 3004).
TEST(viewer_toolbar_page, registered_widgets_and_the_active_view_type)
{
    viewer_pages_fixture f(1, 1.0, true, 1400);
    const auto w = f.window(0);
    ASSERT_TRUE(w);
    const auto toolbar = w->get_toolbar();
    ASSERT_TRUE(toolbar);
    std::vector<std::wstring> names;
    for (const auto& window : *w->get_main_toolbar_windows()) {
        names.push_back(window->get_widget()->get_id());
        // Each row 1 window gets the viewer page as its context.
        EXPECT_EQ(window->get_context(), std::static_pointer_cast<object>(f.viewer_page(0)));
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"PREF", L"STUDIES", L"LAYOUT", L"HP", L"TOOLS", L"2D_ANNOTATIONS",
                                                L"CINE"}));
    // CINE's rectangle, the last of the seven.
    const auto last = rect_in_parent(*w->get_main_toolbar_windows()->back());

    const auto extra = std::make_shared<counting_widget>(f.app, L"EXTRA", 60);
    // Registering with 1 adds EXTRA to the page toolbar, shown and placed right after the last
    // widget.
    ASSERT_EQ(f.type->register_toolbar_widget(extra, 1), 1);
    const auto window = w->get_main_toolbar_windows()->back();
    EXPECT_EQ(window->get_widget(), extra);
    EXPECT_EQ(window->visible, 1);
    EXPECT_TRUE(shown(*window));
    EXPECT_EQ(rect_in_parent(*window).x, last.x + last.width) << "placed right after CINE";
    // Registering with 0 removes it again: the row is back to seven windows, and EXTRA's window is
    // destroyed.
    f.type->register_toolbar_widget(extra, 0);
    EXPECT_EQ(w->get_main_toolbar_windows()->size(), 7u);
    EXPECT_FALSE(window->is_window()) << "its window is destroyed";

    // Event 3004 of this layout's active node: row 2 follows that node's
    // view type (none for an empty cell); another layout's event changes
    // nothing.
    std::shared_ptr<graphics::view_layout> layout;
    w->get_view_layout(layout);
    ASSERT_TRUE(layout);
    // Two cells, so the layout has a node that can be active.
    layout->set_grid(1, 2);
    std::shared_ptr<graphics::view_layout_node> active;
    const auto cell = active_cell_of(*layout, active);
    ASSERT_TRUE(active && cell);
    std::shared_ptr<graphics::view_type> cell_type;
    // The active cell's view type, which row 2 should follow.
    cell->get_view_type(cell_type, 0);
    const auto type = std::make_shared<widget_view_type>(f.app, L"VT_OTHER");
    type->add_widget(std::make_shared<counting_widget>(f.app, L"C0", 50));
    // A different type first, so a switch to the cell's type can be seen.
    toolbar->set_view_type(type);
    // Event 3004's first value names the layout and the second the node; 1 is not this layout's
    // address, so the toolbar keeps VT_OTHER.
    f.app->broadcast(3004, 1, reinterpret_cast<std::intptr_t>(active.get()));
    EXPECT_EQ(toolbar->get_current_view_type(), type) << "another layout";
    f.app->broadcast(3004, reinterpret_cast<std::intptr_t>(layout.get()), reinterpret_cast<std::intptr_t>(active.get()));
    EXPECT_EQ(toolbar->get_current_view_type(), cell_type) << "the active node's type";
}

} // namespace
} // namespace vemi::test

namespace vemi::test {
namespace {

// A container that belongs to the view the test gives.
class owned_container final : public page_menu_testing::fake_container
{
public:
    using fake_container::fake_container;
    // The owner is held weakly, so a container that was never given one returns null.
    std::shared_ptr<object> get_owner() const override { return owner.lock(); }
    std::weak_ptr<object> owner;
};

// A view window with one container of its own, whose current container the
// test sets and which records how the toolbar sets it.
class owning_view final : public graphics::view_wnd
{
public:
    // The view holds its type weakly and owns its single container.
    owning_view(std::shared_ptr<application> app, const std::shared_ptr<graphics::view_type>& type)
        : view_wnd(app), type(type), container(std::make_shared<owned_container>(app))
    {
    }
    void get_view_type(std::shared_ptr<graphics::view_type>& out, int) override { out = type.lock(); }
    void get_containers(container_list& out) override { out.push_back(container); }
    void activate() override {}
    void notify_shown(int) override {}
    void release_content() override {}
    int has_content() override { return 0; }
    void get_content(content_list&) override {}
    void set_content(content_list&) override {}
    void clear_content() override {}
    void set_current(int) override {}
    std::shared_ptr<graphics::container_wnd> get_active_container() const override { return current; }
    // Each call is recorded with its flag before c becomes current, so the test sees both the
    // request and its effect.
    void set_current_container(const std::shared_ptr<graphics::container_wnd>& c, int flag) override
    {
        calls.emplace_back(c, flag);
        current = c;
    }

    std::weak_ptr<graphics::view_type> type;
    std::shared_ptr<owned_container> container;
    std::shared_ptr<graphics::container_wnd> current;
    std::vector<std::pair<std::shared_ptr<graphics::container_wnd>, int>> calls;
};

// Each created view is an owning_view whose container is owned by that view, and made keeps the
// last one so the test can reach it.
class owning_view_type final : public graphics::view_type
{
public:
    using view_type::view_type;
    void get_id(std::wstring& out) override { out = L"VT_OWNING"; }
    int get_flag() override { return 0; }
    void get_name(std::wstring& out, int) override { out = L"VT_OWNING"; }
    void get_display_name(std::wstring& out) override { out = L"VT_OWNING"; }
    void create_view(std::shared_ptr<graphics::view_wnd>& out, const std::shared_ptr<wnd>&, int) override
    {
        auto view = std::make_shared<owning_view>(get_application(), shared_from_this());
        view->container->owner = view;
        made = view;
        out = view;
    }
    std::shared_ptr<owning_view> made;
};

// An image selection changed in the view's current container (2820): the
// toolbar sets the view's current container to none.  The other container
// events, another current container, an event without a container and a
// container without an owner leave the view's current container alone.
TEST(viewer_toolbar_page, a_selection_change_in_the_current_container_clears_it)
{
    viewer_pages_fixture f(1, 1.0, true, 1400);
    const auto w = f.window(0);
    ASSERT_TRUE(w && w->get_toolbar());
    std::shared_ptr<graphics::view_layout> layout;
    w->get_view_layout(layout);
    ASSERT_TRUE(layout);
    std::shared_ptr<graphics::view_layout_node> active;
    const auto cell = active_cell_of(*layout, active);
    ASSERT_TRUE(cell);
    const auto type = std::make_shared<owning_view_type>(f.app);
    // add_view_type must return 1 for the new type before the cell can be given it.
    layout->set_all_view_types(0);
    ASSERT_EQ(layout->add_view_type(type), 1);
    // Setting the type on the active cell creates an owning_view through create_view.
    cell->set_view_type(type, 0);
    const auto view = type->made;
    ASSERT_TRUE(view);
    // Neither container has an owner: other serves as a current container that differs from the
    // named one, and orphan is named as a container without an owner.
    const auto other = std::make_shared<owned_container>(f.app);
    const auto orphan = std::make_shared<owned_container>(f.app);
    struct case_t
    {
        const char* name;
        int event;
        graphics::container_wnd* named;
        std::shared_ptr<graphics::container_wnd> current;
        bool cleared;
    };
    // Only 2820 naming the view's own container while that container is current clears it, with a
    // single set_current_container(nullptr) call. 2821 and 2822, another current container, none
    // current, a null name and a container without an owner change nothing.
    const case_t cases[] = {
        {"2820 of the current container", 2820, view->container.get(), view->container, true},
        {"2821", 2821, view->container.get(), view->container, false},
        {"2822", 2822, view->container.get(), view->container, false},
        {"another current container", 2820, view->container.get(), other, false},
        {"no current container", 2820, view->container.get(), nullptr, false},
        {"no container named", 2820, nullptr, view->container, false},
        {"a container without owner", 2820, orphan.get(), view->container, false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        view->calls.clear();
        view->current = c.current;
        // The event's first value is the container's address, or 0 when none is named.
        f.app->broadcast(c.event, reinterpret_cast<std::intptr_t>(c.named), 0);
        if (c.cleared) {
            ASSERT_EQ(view->calls.size(), 1u);
            EXPECT_EQ(view->calls[0].first, nullptr);
            EXPECT_EQ(view->current, nullptr);
        } else {
            EXPECT_TRUE(view->calls.empty());
            EXPECT_EQ(view->current, c.current);
        }
    }
    // The cell is emptied at the end, dropping its owning_view.
    cell->set_view_type(nullptr, 0);
}

} // namespace
} // namespace vemi::test
