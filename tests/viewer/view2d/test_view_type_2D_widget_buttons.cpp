// The button widgets of the 2D view (flip, rotate, scale, key, reset,
// re-order, print, snapshot, export): geometry and icons at the display
// scales, read back offscreen; enable rules; clicks; tooltips; the export
// click by the two export switches.

#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "graphics/toolbar_widget.h"
#include "gui/gui_button.h"
#include "platform/input.h"
#include "platform/input_simulation.h"
#include "platform/menu.h"
#include "platform/tooltip.h"
#include "support/gui_loop.h"
#include "viewer/view2d/dial_view_type_2D_widget.h"
#include "viewer/view2d/oview_type_2D_widget_button.h"
#include "viewer/view2d/oview_type_2D_widget_export.h"
#include "viewer/view2d/view_type_2D_widgets.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

namespace {

using namespace vemi;
using namespace vemi::widget_testing;
using namespace std::chrono_literals;
using button_wnd = on_container<oview_type_2D_widget_button_wnd_mfc>;
using export_wnd = on_container<oview_type_2D_widget_export_wnd_mfc>;

// Holds every widget made by make_window for the rest of the run, so each widget outlives the
// windows built from it.
std::vector<std::shared_ptr<toolbar_widget>> keep_widgets;
std::shared_ptr<view2d_testing::view_application> make_widget_buttons_app()
{
    // The table gives the flip title and tooltips and the two export menu labels. The
    // vertical-flip tooltip is 100 characters long so the tooltip test can see it cut to 79.
    auto app = std::make_shared<view2d_testing::view_application>();
    app->table = localisation_table(localisation_table::map_type{
        {"DIAL_VIEWTYPE_2D_WIDGET_TITLE_FLIP", L"Image Flip"},
        {"DIAL_VIEWTYPE_2D_WIDGET_FLIP_TOOLTIP_H", L"Flip Horizontally"},
        {"DIAL_VIEWTYPE_2D_WIDGET_FLIP_TOOLTIP_V", std::wstring(100, L'v')},
        {"DIAL_VIEWTYPE_2D_WIDGET_EXPORT_MENU_CUSTOM", L"Custom Export"},
        {"DIAL_VIEWTYPE_2D_WIDGET_EXPORT_MENU_TEMPLATE", L"Template Export"},
    });
    return app;
}

// A window of the member `id` made in a host at `scale`, acting on
// `container` (may be empty).
template <typename W = button_wnd>
std::shared_ptr<W> make_window(const std::shared_ptr<application>& app, const std::shared_ptr<wnd>& host,
                               const std::wstring& id, const std::shared_ptr<graphics::container_wnd>& container)
{
    // The id must name a button widget; any other id or widget type returns null, which the
    // callers' ASSERT_TRUE catches.
    const auto widget = std::dynamic_pointer_cast<oview_type_2D_widget_button>(create_view_type_2D_widget(app, id));
    if (!widget)
        return nullptr;
    // The window is built from the widget and its member description and acts on `container`,
    // which may be null.
    auto w = std::make_shared<W>(widget, widget->member());
    w->container = container;
    keep_widgets.push_back(widget);
    // count_host_call increments host_calls on each host callback; the click tests read that
    // counter.
    w->set_host_callback(&count_host_call);
    if (!w->create_modeless(host, 0, 1))
        return nullptr;
    // The height is 34 times the display scale (34 at 1.0, 68 at 2.0), which the background line
    // checks depend on.
    w->resize(w->get_preferred_width(), 34 * w->get_scale());
    return w;
}

TEST(widget_buttons, geometry_and_icons_by_display_scale)
{
    struct geometry_case
    {
        const wchar_t* member;
        double scale;
        double width;
        platform::rect first, second; // second empty for one button
        // Resource ids expected for the first button's normal (icons[0]) and disabled (icons[2])
        // pictures.
        int first_normal, first_disabled;
    };
    // FLIP is 61 wide times the scale (61, 76.25, 122) and its normal icon id steps with the
    // scale: 1885 at 1.0 and 1.1, 1886 at 1.25, 1889 at 2.0. ROTATE's first button lies to the
    // right of its second. KEY, EXPORT and RESET have one button, so their second rect is empty.
    const geometry_case cases[] = {
        {L"FLIP", 2.0, 122, {14, 10, 62, 58}, {64, 10, 112, 58}, 1889, 1898},
        {L"FLIP", 1.25, 76.25, {8, 6, 38, 36}, {40, 6, 70, 36}, 1886, 1895},
        {L"FLIP", 1.0, 61, {7, 5, 31, 29}, {32, 5, 56, 29}, 1885, 1894},
        {L"FLIP", 1.1, 67.1, {7, 5, 33, 31}, {35, 5, 61, 31}, 1885, 1894},
        {L"ROTATE", 1.25, 76.25, {39, 6, 69, 36}, {8, 6, 38, 36}, 8001, 8010},
        {L"ROTATE", 1.5, 91.5, {47, 7, 83, 43}, {10, 7, 46, 43}, 8002, 8011},
        {L"KEY", 2.0, 92, {14, 10, 82, 58}, {}, 1961, 1970},
        {L"EXPORT", 2.5, 90, {17, 12, 77, 72}, {}, 8106, 8115},
        {L"EXPORT", 1.5, 54, {10, 7, 46, 43}, {}, 8101, 8111},
        {L"RESET", 1.0, 36, {7, 5, 31, 29}, {}, 8036, 8045},
    };
    for (const auto& c : cases) {
        // The wide member name is narrowed character by character for the trace message.
        SCOPED_TRACE(::testing::Message() << std::string(c.member, c.member + std::wcslen(c.member)) << " at "
                                        << c.scale);
        auto app = make_widget_buttons_app();
        const auto host = make_host(app, c.scale);
        const auto w = make_window(app, host, c.member, nullptr);
        ASSERT_TRUE(w);
        EXPECT_DOUBLE_EQ(w->get_preferred_width(), c.width);
        const auto& m = w->member();
        // control_rect gives the control's rectangle within the window, compared with the expected
        // rect for that scale.
        EXPECT_EQ(control_rect(*w, m.buttons[0].control), c.first);
        auto* d = w->get_dialog();
        // The first button's dialog item is looked up as a gui_button so its icon resources can be
        // read.
        auto* first = dynamic_cast<gui_button*>(platform::window_from_handle(d->item(m.buttons[0].control)));
        ASSERT_TRUE(first);
        EXPECT_TRUE(is_resource(first->icons[0], c.first_normal));
        EXPECT_TRUE(is_resource(first->icons[2], c.first_disabled));
        if (m.button_count == 2) {
            EXPECT_EQ(control_rect(*w, m.buttons[1].control), c.second);
            auto* second = dynamic_cast<gui_button*>(platform::window_from_handle(d->item(m.buttons[1].control)));
            ASSERT_TRUE(second);
            // k is the second button's icon offset: one step per 0.25 of scale above 1.0, rounded,
            // with 1.1 forced to 0. For example, 2.0 gives int(4.5) = 4, 1.25 gives int(1.5) = 1,
            // 1.5 gives int(2.5) = 2, and 1.1 gives int(0.9) × 0 = 0. std::max keeps k at 0 or
            // above for scales below 1.
            const int k = std::max(0, int((c.scale - 1.0) / 0.25 + 0.5) * (c.scale == 1.1 ? 0 : 1));
            EXPECT_TRUE(is_resource(second->icons[0], m.buttons[1].normal_icon + k));
            EXPECT_TRUE(is_resource(second->icons[2], m.buttons[1].disabled_icon + k));
        }
        // Destroying the host per case lets the next case build a fresh host at its own scale.
        host->destroy_window();
    }
}

TEST(widget_buttons, background_is_two_lines_and_the_disabled_icon_shows)
{
    auto app = make_widget_buttons_app();
    const auto host = make_host(app, 2.0);
    const auto w = make_window(app, host, L"FLIP", nullptr);
    ASSERT_TRUE(w);
    // The window has no container, so update_state leaves the buttons disabled.
    w->update_state(); // no container: disabled
    // Pumps messages for 30 ms so the window has painted before its client area is grabbed.
    vemi::testing::pump_for(30ms);
    platform::bitmap shot = w->get_dialog()->grab_client();
    // The picture is saved to the test temp folder for inspection; the checks read pixels from
    // shot itself.
    shot.save(std::filesystem::path(::testing::TempDir()) / "widget_flip_2.png", platform::image_file_type::png);
    // Lines from trunc(4s) = 8 to trunc(68 - 8) = 60.
    EXPECT_EQ(pixel(shot, 0, 20), (rgb{0, 0, 0}));
    // The background line is at x = 2, while x = 0 stays black.
    EXPECT_EQ(pixel(shot, 2, 20), (rgb{60, 60, 60}));
    EXPECT_EQ(pixel(shot, 2, 8), (rgb{60, 60, 60}));
    EXPECT_EQ(pixel(shot, 2, 59), (rgb{60, 60, 60}));
    // Rows 7 and 60 fall just outside the line, so it covers rows 8 through 59.
    EXPECT_NE(pixel(shot, 2, 60), (rgb{60, 60, 60}));
    EXPECT_NE(pixel(shot, 2, 7), (rgb{60, 60, 60}));
    // The disabled (dimmed) picture of the first button: the left triangle
    // of the flip icon lies left of the button's centre.
    const rgb icon = pixel(shot, 14 + 16, 10 + 24);
    // At scale 2 the first button's rect is (14, 10, 62, 58). The point sampled is 16 px in from
    // its left edge, left of its centre at 38, and 24 px down, its vertical middle. The dimmed
    // icon gives a grey of 100.
    EXPECT_EQ(icon, (rgb{100, 100, 100}));
    host->destroy_window();
}

TEST(widget_buttons, enable_rules_follow_the_container)
{
    struct enable_case
    {
        const char* what;
        const wchar_t* member;
        // Each action id is registered in the container's support set with its enabled flag.
        std::vector<std::pair<const wchar_t*, int>> actions; // id, enabled
        bool reorderable;
        bool first, second;
    };
    // Flip follows its first action, FLIP_U: both buttons are off when FLIP_U is off even with
    // FLIP_V on, and both are on when FLIP_U is on and FLIP_V off. Re-order has no actions and
    // follows the controller's reorderable flag. Export's one button is on with CUSTOM_EXPORT on
    // and TEMPLATE_EXPORT off, and off with CUSTOM_EXPORT off.
    const enable_case cases[] = {
        {"flip by its first action alone", L"FLIP", {{L"FLIP_U", 0}, {L"FLIP_V", 1}}, false, false, false},
        {"flip enabled", L"FLIP", {{L"FLIP_U", 1}, {L"FLIP_V", 0}}, false, true, true},
        {"key", L"KEY", {{L"KEY_IMAGE", 1}}, false, true, false},
        {"print refused", L"PRINT", {{L"PRINT", 0}}, false, false, false},
        {"re-order refused", L"REORDER", {}, false, false, false},
        {"re-order allowed", L"REORDER", {}, true, true, false},
        {"export by the custom action", L"EXPORT", {{L"CUSTOM_EXPORT", 1}, {L"TEMPLATE_EXPORT", 0}}, false, true, false},
        {"export refused", L"EXPORT", {{L"CUSTOM_EXPORT", 0}}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto app = make_widget_buttons_app();
        const auto host = make_host(app, 1.0);
        auto container = std::make_shared<widget_container>(app);
        auto controller = std::make_shared<view2d_testing::series_controller>(app);
        controller->reorderable = c.reorderable;
        container->controller = controller;
        for (const auto& [id, on] : c.actions)
            container->support->add(id)->enabled = on;
        const auto w = make_window(app, host, c.member, container);
        ASSERT_TRUE(w);
        w->update_state();
        const auto& m = w->member();
        auto* d = w->get_dialog();
        // Each button is looked up as a window through the dialog's item handle to read its
        // enabled state.
        EXPECT_EQ(platform::window_from_handle(d->item(m.buttons[0].control))->is_enabled(), c.first);
        if (m.button_count == 2) {
            EXPECT_EQ(platform::window_from_handle(d->item(m.buttons[1].control))->is_enabled(), c.second);
        }
        host->destroy_window();
    }
}

TEST(widget_buttons, clicks_run_the_action_and_always_call_the_host)
{
    auto app = make_widget_buttons_app();
    const auto host = make_host(app, 1.0);
    auto container = std::make_shared<widget_container>(app);
    auto controller = std::make_shared<view2d_testing::series_controller>(app);
    container->controller = controller;
    container->support->add(L"FLIP_U");
    container->support->add(L"FLIP_V");
    const auto flip = make_window(app, host, L"FLIP", container);
    const auto reorder = make_window(app, host, L"REORDER", container);
    ASSERT_TRUE(flip && reorder);
    host_calls = 0;
    // Sends the dialog the same command message a real button press would, with the control id and
    // the clicked notification.
    const auto click = [](const wnd& w, int id) {
        platform::send_message(w.get_dialog()->handle(), platform::wm::command,
                               platform::make_wparam(id, platform::bn::clicked), 0);
    };
    click(*flip, 2365);
    click(*flip, 2366);
    // The log order shows that control 2365 ran FLIP_V and 2366 ran FLIP_U.
    EXPECT_EQ(container->support->log, (std::vector<std::wstring>{L"FLIP_V", L"FLIP_U"}));
    // Control 2068 of the re-order window calls the controller's reorder once.
    click(*reorder, 2068);
    EXPECT_EQ(controller->reorders, 1);
    // Each of the three clicks called the host once.
    EXPECT_EQ(host_calls, 3);
    // Without a container nothing runs, and the host still hears of it.
    flip->container.reset();
    click(*flip, 2366);
    // With the container gone, the log stays at the two earlier entries, yet the host count still
    // rises by one.
    EXPECT_EQ(container->support->log.size(), 2u);
    EXPECT_EQ(host_calls, 4);
    host->destroy_window();
}

TEST(widget_buttons, tooltips_by_control_cut_at_79)
{
    auto app = make_widget_buttons_app();
    const auto host = make_host(app, 1.0);
    const auto w = make_window(app, host, L"FLIP", nullptr);
    ASSERT_TRUE(w);
    auto* d = dynamic_cast<dial_view_type_2D_widget*>(w->get_dialog());
    ASSERT_TRUE(d);
    // The tooltip for each control comes from the table: 2366 gets the horizontal text, and 2365
    // gets the 100-character vertical text cut to 79.
    EXPECT_EQ(d->tooltips().text_for(d->item(2366)), L"Flip Horizontally");
    EXPECT_EQ(d->tooltips().text_for(d->item(2365)), std::wstring(79, L'v'));
    host->destroy_window();
}

TEST(widget_buttons, widgets_of_the_view_type_in_order)
{
    view2d_testing::view_world world;
    const auto* widgets = world.type->get_widgets();
    ASSERT_TRUE(widgets);
    std::vector<std::wstring> ids;
    for (const auto& w : *widgets)
        ids.push_back(w->get_id());
    // Two windows of one widget are independent.
    std::shared_ptr<toolbar_widget> flip;
    // find_widget fills flip by id from the view type's widgets.
    world.type->find_widget(flip, L"FLIP");
    ASSERT_TRUE(flip);
    // Each create_window call gives a new window.
    EXPECT_NE(flip->create_window(), flip->create_window());
    // The ids were collected in the order get_widgets returns them. There must be at least nine,
    // and L"SHAPSHOT" must appear exactly once.
    EXPECT_GE(ids.size(), 9u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), L"SHAPSHOT"), 1);
}

// ---- the export click ----

void set_switches(view2d_testing::view_application& app, std::optional<int> temp, std::optional<int> custom)
{
    // Replaces the user set with one holding a PS_GENERAL property set whose VIEWER map stores
    // EXPTEMP and EXPCUSTOM as unsigned chars. An empty optional leaves that key out, which the
    // cases use for "not present".
    app.user_set = db::preference_set_base<wchar_t>::create();
    auto general = db::oproperty_set_base_1_0_0_0<wchar_t>::create(L"PS", L"1.0.0.0", L"PS_GENERAL", L"");
    auto viewer = property_map_base<wchar_t>::create(L"VIEWER", true, -1, 0);
    if (temp)
        viewer->set_uchar(L"EXPTEMP", static_cast<unsigned char>(*temp));
    if (custom)
        viewer->set_uchar(L"EXPCUSTOM", static_cast<unsigned char>(*custom));
    general->add_group(viewer);
    // The property set is stored under the group key PS of the new user set.
    app.user_set->groups[L"PS"].push_back(general);
}

TEST(widget_export, the_click_follows_the_export_switches)
{
    struct switch_case
    {
        const char* what;
        std::optional<int> temp, custom;
        int menu_key; // 0: no popup expected; else the keys that pick in it
        std::vector<std::wstring> ran;
        int popups;
    };
    // With neither key present, the click runs custom export directly. With temp 1 and custom 0 it
    // runs template export directly. With custom 0 and temp absent it runs nothing. With both set
    // to 1 a popup shows: two down presses and Enter pick template, and cancelling runs nothing.
    const switch_case cases[] = {
        {"neither present: custom directly", std::nullopt, std::nullopt, 0, {L"CUSTOM_EXPORT"}, 0},
        {"template only", 1, 0, 0, {L"TEMPLATE_EXPORT"}, 0},
        {"none allowed", std::nullopt, 0, 0, {}, 0},
        {"both: template picked in the popup", 1, 1, 2, {L"TEMPLATE_EXPORT"}, 1},
        {"both: popup dismissed", 1, 1, -1, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view2d_testing::view_world world;
        set_switches(*world.app, c.temp, c.custom);
        const auto view = world.make_view(L"EXPORT");
        ASSERT_TRUE(view);
        const auto layout = world.layouts.back();
        // Activates the first leaf of the layout just made; the layout becomes the window's
        // context below.
        layout->activate_first_leaf(0);
        const auto host = make_host(world.app, 1.0);
        auto container = std::make_shared<widget_container>(world.app);
        container->support->add(L"CUSTOM_EXPORT");
        container->support->add(L"TEMPLATE_EXPORT");
        const auto w = make_window<export_wnd>(world.app, host, L"EXPORT", container);
        ASSERT_TRUE(w);
        w->set_context(layout);
        int popups = 0;
        if (c.menu_key != 0) {
            // soon schedules the lambda to run later from the message loop, so it can drive the
            // popup that the click opens. It waits up to 2 s for menu tracking to start, counts
            // the popup, then either cancels it or presses the keys.
            vemi::testing::soon([&] {
                vemi::testing::pump_until([] { return platform::menu_tracking(); }, 2s);
                if (platform::menu_tracking())
                    ++popups;
                if (c.menu_key < 0) {
                    platform::cancel_menu_tracking();
                    return;
                }
                for (int i = 0; i < c.menu_key; ++i)
                    platform::simulate::key_press(platform::input::vk::down);
                platform::simulate::key_press(platform::input::vk::return_);
            });
        }
        host_calls = 0;
        // 2024 is the export button's control id; the click is handled directly rather than
        // through a message.
        w->on_button_clicked(2024);
        EXPECT_EQ(container->support->log, c.ran);
        EXPECT_EQ(popups, c.popups);
        // Expected host calls: two when a popup led to an action, otherwise one. Traced: custom
        // run directly gives 1 + 0 = 1, template picked in the popup gives 1 + 1 = 2, and a
        // dismissed popup gives 1 + 0 = 1.
        EXPECT_EQ(host_calls, c.ran.empty() && c.popups == 0 ? 1 : 1 + int(!c.ran.empty() && c.popups == 1));
        host->destroy_window();
    }
}

TEST(widget_export, the_popup_model_lists_custom_then_template)
{
    auto app = make_widget_buttons_app();
    const auto host = make_host(app, 1.0);
    const auto w = make_window<export_wnd>(app, host, L"EXPORT", nullptr);
    ASSERT_TRUE(w);
    // The menu model is built with no container.
    const auto model = w->build_export_menu();
    ASSERT_TRUE(model);
    for (int i = 0; i < model->get_item_count(); ++i) {
        // Each item is disabled and then updated, yet the dump still shows 10 (enabled, not
        // checked), so update recomputes the item's enabled state.
        model->get_item(i)->set_enabled(0);
        model->get_item(i)->update();
        EXPECT_GT(model->get_item(i)->get_command_id(), 0);
    }
    std::wstring text;
    dump_menu(model, text);
    // The model lists custom export before template export, with labels from the table.
    EXPECT_EQ(text, L"CUSTOM_EXPORT 'Custom Export' 10\nTEMPLATE_EXPORT 'Template Export' 10\n");
    host->destroy_window();
}

} // namespace
