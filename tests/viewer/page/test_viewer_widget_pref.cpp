// The preferences widget "PREF": geometry and the gear picture by display
// scale (the factory's picture loaded once, at the first window's scale),
// the click and the tooltip.

#include "toolbar_test_support.h"
#include "../view2d/widget_test_support.h"

#include "gui/bitmap_makers.h"
#include "gui/gui_button.h"
#include "platform/control.h"
#include "viewer/page/oviewer_page_type_toolbar_widget_preference.h"

#include <gtest/gtest.h>


namespace vemi::test {
namespace {

class pref_application final : public page_application
{
public:
    // Records each show_user_preferences argument, so the click test can see it ran once with 1.
    void show_user_preferences(int show) override { shows.push_back(show); }
    std::vector<int> shows;
};

using widget_testing::count_host_call;
using widget_testing::host_calls;
using widget_testing::is_resource;

using pref_widget = oviewer_page_type_toolbar_widget_preference;
using pref_mfc = oviewer_page_type_toolbar_widget_preference_wnd_mfc;

std::shared_ptr<pref_mfc> make_window(const std::shared_ptr<pref_widget>& widget, const std::shared_ptr<wnd>& host)
{
    // Returns nullptr if the factory's window is not the platform window or if create_modeless
    // fails.
    auto w = std::dynamic_pointer_cast<pref_mfc>(widget->create_window());
    if (!w)
        return nullptr;
    w->set_host_callback(&count_host_call);
    if (!w->create_modeless(host, 0, 1))
        return nullptr;
    // Sized to its preferred width and 34 × scale in height, the toolbar height the geometry
    // expects.
    w->set_position(0, 0, w->get_preferred_width(), 34 * w->get_scale());
    return w;
}

gui_button* button_of(const wnd& w)
{
    auto* d = w.get_dialog();
    return d ? dynamic_cast<gui_button*>(platform::window_from_handle(d->item(pref_widget::button_id))) : nullptr;
}

TEST(viewer_widget_pref, geometry_and_gear_by_display_scale)
{
    struct pref_case
    {
        double scale;
        double width;
        platform::rect button;
        int image;
    };
    // The width is 44 × scale, 48.4 at 1.1. The picture follows the scale, and 1.1 gets the same
    // resource as 1.0.
    const pref_case cases[] = {
        {1.0, 44, {7, 1, 39, 33}, 1759},
        {1.25, 55, {8, 1, 48, 41}, 1760},
        {1.5, 66, {10, 1, 58, 49}, 1761},
        {2.0, 88, {14, 2, 78, 66}, 1763},
        {3.0, 132, {21, 3, 117, 99}, 1767},
        {1.1, 48.4, {7, 1, 42, 36}, 1759},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        auto app = std::make_shared<pref_application>();
        // Each case uses its own app, theme and host; the host is destroyed and the app released
        // at the end of the case.
        app->theme = new gui_dark_black_theme();
        const auto host = make_toolbar_host(app, c.scale);
        const auto widget = std::make_shared<pref_widget>(app, L"Preferences");
        EXPECT_EQ(widget->get_id(), L"PREF");
        EXPECT_EQ(widget->get_title(), L"Preferences");
        const auto w = make_window(widget, host);
        ASSERT_TRUE(w);
        EXPECT_DOUBLE_EQ(w->get_preferred_width(), c.width);
        auto* b = button_of(*w);
        ASSERT_TRUE(b);
        EXPECT_EQ(in_parent(*b), c.button);
        EXPECT_TRUE(is_resource(b->icons[0], c.image));
        const int sides[] = {22, 28, 33, 39, 44, 50, 55, 61, 66}; // 22 x s, rounded half up
        // The image width is indexed by the resource's offset from 1759: 1767 gives sides[8] = 66,
        // that is 22 × 3.
        EXPECT_EQ(b->icons[0]->get_image()->width(), sides[c.image - 1759]);
        host->destroy_window();
        app->release();
    }
}

TEST(viewer_widget_pref, the_first_windows_picture_serves_every_later_window)
{
    auto app = std::make_shared<pref_application>();
    app->theme = new gui_dark_black_theme();
    // One widget serves both hosts; the window on the 2.0 host is made first, so its scale decides
    // the picture.
    const auto widget = std::make_shared<pref_widget>(app, L"Preferences");
    const auto host_2 = make_toolbar_host(app, 2.0);
    const auto host_1 = make_toolbar_host(app, 1.0);
    const auto first = make_window(widget, host_2);
    const auto second = make_window(widget, host_1);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(is_resource(button_of(*second)->icons[0], 1763)) << "the 2.0 gear on the 1.0 window";
    // The second window's button holds the widget's picture itself, not a copy loaded at 1.0.
    EXPECT_EQ(button_of(*second)->icons[0], widget->image);
    host_2->destroy_window();
    host_1->destroy_window();
    app->release();
}

TEST(viewer_widget_pref, click_shows_the_preferences_without_host_callback_and_tooltip)
{
    auto app = std::make_shared<pref_application>();
    app->theme = new gui_dark_black_theme();
    app->table = localisation_table{localisation_table::map_type{
        {"PG_VIEWER_TOOLBAR_WIDGET_PREF_TOOLTIP", L"Preferences"},
    }};
    const auto host = make_toolbar_host(app, 1.0);
    const auto widget = std::make_shared<pref_widget>(app, L"Preferences");
    const auto w = make_window(widget, host);
    ASSERT_TRUE(w);
    host_calls = 0;
    auto* b = button_of(*w);
    ASSERT_TRUE(b);
    // The click calls show_user_preferences(1) directly; host_calls was zeroed just above and
    // stays 0.
    b->send_message(platform::bm::click);
    EXPECT_EQ(app->shows, (std::vector<int>{1}));
    EXPECT_EQ(host_calls, 0);
    // Enter and Escape close nothing.
    platform::send_message(w->get_dialog()->handle(), platform::wm::command, 1, 0);
    platform::send_message(w->get_dialog()->handle(), platform::wm::command, 2, 0);
    EXPECT_TRUE(w->is_window());
    auto* d = dynamic_cast<toolbar_widget_dialog*>(w->get_dialog());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->tooltips().text_for(b->handle()), L"Preferences");
    EXPECT_EQ(d->tooltips().max_width(), 200); // the tips wrap at 200 pixels
    host->destroy_window();
    app->release();
}

} // namespace
} // namespace vemi::test
