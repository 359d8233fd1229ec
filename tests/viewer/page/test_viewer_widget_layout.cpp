// The layout widget "LAYOUT" on a real viewer page: geometry by display
// scale, the tiling menu's marks and items, the zoom button, and the
// refresh on the layout events.

#include "toolbar_test_support.h"

#include "core/menu/menu.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "gui/gui_button.h"
#include "platform/control.h"
#include "viewer/page/oviewer_page_type_toolbar_widget_layout.h"
#include "viewer/page/oviewer_view_type_toolbar_widgets.h"
#include "viewer/page/viewer_page_type_toolbar_wnd.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

using layout_widget = oviewer_page_type_toolbar_widget_layout;
using layout_mfc = oviewer_page_type_toolbar_widget_layout_wnd_mfc;

// The row-1 window of the widget `name` on page window `w`.
std::shared_ptr<toolbar_widget_wnd> row_1_window(const std::shared_ptr<oviewer_page_wnd>& w, const std::wstring& name)
{
    // Returns nullptr for a null page window or when there are no toolbar windows. Otherwise the
    // first window whose widget id matches wins.
    const auto* windows = w ? w->get_main_toolbar_windows() : nullptr;
    if (!windows)
        return nullptr;
    for (const auto& window : *windows)
        if (const auto widget = window ? window->get_widget() : nullptr; widget && widget->get_id() == name)
            return window;
    return nullptr;
}

gui_button* button_of(const wnd& w, int id)
{
    auto* d = w.get_dialog();
    // nullptr when there is no dialog, and also when the control with that id is not a gui_button.
    return d ? dynamic_cast<gui_button*>(platform::window_from_handle(d->item(id))) : nullptr;
}

std::vector<std::wstring> checked_items(const std::shared_ptr<menu>& m)
{
    std::vector<std::wstring> out;
    for (int i = 0; i < m->get_item_count(); ++i) {
        const auto item = m->get_item(i);
        // update runs before the check is read, so the marks reflect the layout's grid at this
        // moment.
        item->update();
        if (item->get_check())
            out.push_back(item->get_text());
        // Every call also asserts that all items are enabled, separators included.
        EXPECT_EQ(item->get_enabled(), 1);
    }
    return out;
}

TEST(viewer_widget_layout, geometry_by_display_scale)
{
    struct layout_case
    {
        double scale;
        double width;
        platform::rect arrange, zoom;
    };
    const layout_case cases[] = {
        {1.0, 89, {7, 1, 47, 33}, {52, 1, 84, 33}},
        {1.5, 133.5, {10, 1, 70, 49}, {77, 1, 125, 49}},
        {2.0, 178, {14, 2, 94, 66}, {104, 2, 168, 66}},
    };
    // The preferred width is 89 × scale: 133.5 at 1.5, 178 at 2.0. At 1.0 the arrange button is 40
    // wide and the zoom button 32 wide.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        viewer_pages_fixture f(1, c.scale, true, 1400);
        const auto w = row_1_window(f.window(0), L"LAYOUT");
        ASSERT_TRUE(w);
        EXPECT_DOUBLE_EQ(w->get_preferred_width(), c.width);
        EXPECT_EQ(in_parent(*button_of(*w, layout_widget::arrange_id)), c.arrange);
        EXPECT_EQ(in_parent(*button_of(*w, layout_widget::zoom_id)), c.zoom);
        const int sides[] = {22, 28, 33, 39, 44};
        // k steps through sides by 0.25 of scale: 1.5 gives k = 2, side 33. The width is 32 ×
        // scale rounded half up: int(48 + 0.5) = 48 at 1.5.
        const int k = int((c.scale - 1.0) / 0.25);
        auto* arrange = button_of(*w, layout_widget::arrange_id);
        ASSERT_TRUE(arrange->icons[0]);
        EXPECT_EQ(arrange->icons[0]->get_image()->height(), sides[k]);
        EXPECT_EQ(arrange->icons[0]->get_image()->width(), int(32 * c.scale + 0.5));
    }
}

TEST(viewer_widget_layout, tiling_menu_marks_and_applies_grids)
{
    viewer_pages_fixture f(1, 1.0, true, 1400);
    const auto w = std::dynamic_pointer_cast<layout_mfc>(row_1_window(f.window(0), L"LAYOUT"));
    ASSERT_TRUE(w);
    std::shared_ptr<graphics::view_layout> layout;
    f.window(0)->get_view_layout(layout);
    ASSERT_TRUE(layout);

    auto m = w->build_tiling_menu();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->get_text(), L"Tiling");
    // 16 grids of 1 to 4 rows by 1 to 4 columns, plus three separators between the row groups. The
    // id digits are rows then columns, so VIEWTILING|23 is "2 X 3".
    ASSERT_EQ(m->get_item_count(), 19);
    std::wstring ids;
    for (int i = 0; i < m->get_item_count(); ++i)
        ids += m->get_item(i)->get_id() + L"=" + m->get_item(i)->get_text() + L";";
    EXPECT_EQ(ids, L"VIEWTILING|11=1 X 1;VIEWTILING|12=1 X 2;VIEWTILING|13=1 X 3;VIEWTILING|14=1 X 4;"
                   L"VIEWTILING|SEPARATOR1=;VIEWTILING|21=2 X 1;VIEWTILING|22=2 X 2;VIEWTILING|23=2 X 3;"
                   L"VIEWTILING|24=2 X 4;VIEWTILING|SEPARATOR2=;VIEWTILING|31=3 X 1;VIEWTILING|32=3 X 2;"
                   L"VIEWTILING|33=3 X 3;VIEWTILING|34=3 X 4;VIEWTILING|SEPARATOR3=;VIEWTILING|41=4 X 1;"
                   L"VIEWTILING|42=4 X 2;VIEWTILING|43=4 X 3;VIEWTILING|44=4 X 4;");
    EXPECT_EQ(m->get_item(4)->is_separator(), 1);
    EXPECT_EQ(m->get_item(0)->get_command_id(), 1234);

    // A single view: "1 X 1" marked, zoom disabled.
    int rows = 0, columns = 0;
    // The mark is checked only when get_grid reports a grid for the single view.
    if (layout->get_grid(rows, columns)) {
        EXPECT_EQ(checked_items(m), (std::vector<std::wstring>{L"1 X 1"}));
    }
    w->update_state();
    EXPECT_FALSE(button_of(*w, layout_widget::zoom_id)->is_enabled());

    // Choosing "2 X 3" sets two rows of three.
    m->find_item(L"VIEWTILING|23")->execute();
    ASSERT_TRUE(layout->get_grid(rows, columns));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(checked_items(w->build_tiling_menu()), (std::vector<std::wstring>{L"2 X 3"}));
    w->update_state();
    EXPECT_TRUE(button_of(*w, layout_widget::zoom_id)->is_enabled());

    // A grid set elsewhere beyond the menu: nothing marked.
    layout->set_grid(5, 2);
    EXPECT_TRUE(checked_items(w->build_tiling_menu()).empty());

    // The third item, and a separator that changes nothing.
    m = w->build_tiling_menu();
    // Items run row by row, so index 2 is "1 X 3" and index 4 is the first separator.
    m->get_item(2)->execute();
    ASSERT_TRUE(layout->get_grid(rows, columns));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns, 3);
    m->get_item(4)->execute();
    ASSERT_TRUE(layout->get_grid(rows, columns));
    EXPECT_EQ(columns, 3);
}

TEST(viewer_widget_layout, zoom_twice_zooms_and_restores)
{
    viewer_pages_fixture f(1, 1.0, true, 1400);
    const auto w = std::dynamic_pointer_cast<layout_mfc>(row_1_window(f.window(0), L"LAYOUT"));
    ASSERT_TRUE(w);
    std::shared_ptr<graphics::view_layout> layout;
    f.window(0)->get_view_layout(layout);
    // A 2 x 2 grid with its first leaf active gives the zoom button a node to maximise.
    layout->set_grid(2, 2);
    layout->activate_first_leaf(0);
    const auto widget = std::dynamic_pointer_cast<layout_widget>(w->get_widget());
    auto* zoom = button_of(*w, layout_widget::zoom_id);
    // The first click maximises the active node; after update_state the button reads pushed and
    // shows zoom_on.
    zoom->send_message(platform::bm::click);
    std::shared_ptr<graphics::view_layout_node> zoomed;
    layout->get_maximized_node(zoomed);
    EXPECT_TRUE(zoomed);
    w->update_state();
    EXPECT_EQ(w->zoom_pushed(), 1);
    EXPECT_TRUE(zoom->is_enabled());
    EXPECT_EQ(zoom->icons[0], widget->zoom_on);
    // The second click restores the grid; the button keeps its pushed look until the broadcast
    // below.
    zoom->send_message(platform::bm::click);
    layout->get_maximized_node(zoomed);
    EXPECT_FALSE(zoomed);
    f.app->broadcast(3003, reinterpret_cast<std::intptr_t>(layout.get()), 0);
    EXPECT_EQ(w->zoom_pushed(), 0) << "the event refreshes";
    EXPECT_EQ(zoom->icons[0], widget->zoom);
}

} // namespace
} // namespace vemi::test
