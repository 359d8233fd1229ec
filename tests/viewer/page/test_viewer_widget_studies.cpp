// The studies widget "STUDIES": geometry and pictures by display scale, the
// enable rules (Close All by the opened patients, Previous and Next by
// their container actions, kept without container), Close All and the two
// study steps.

#include "toolbar_test_support.h"
#include "../view2d/widget_test_support.h"

#include "entities/opened_patient.h"
#include "graphics/container_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "gui/bitmap_makers.h"
#include "gui/gui_button.h"
#include "platform/control.h"
#include "viewer/page/oviewer_page_type_toolbar_widget_close.h"

#include <gtest/gtest.h>

#include <map>

namespace vemi::test {
namespace {

using close_widget = oviewer_page_type_toolbar_widget_close;

class studies_application final : public page_application
{
public:
    // Appends the test's patients to out, keeping whatever out already held.
    void get_opened_patients(std::list<std::shared_ptr<opened_patient>>& out) const override
    {
        out.insert(out.end(), patients.begin(), patients.end());
    }
    int close_patients(const std::list<std::shared_ptr<opened_patient>>* list, int show_database) override
    {
        // Logs the list size, or -1 for a null list, with show_database; returns 0 when refuse is
        // set and 1 otherwise.
        closes.push_back({list ? int(list->size()) : -1, show_database});
        return refuse ? 0 : 1;
    }
    std::list<std::shared_ptr<opened_patient>> patients;
    std::vector<std::pair<int, int>> closes;
    bool refuse = false;
};

// The widget's window acting on a container the test gives.
using studies_wnd = widget_testing::on_container<oviewer_page_type_toolbar_widget_close_wnd_mfc>;
using widget_testing::count_host_call;
using widget_testing::host_calls;
using widget_testing::widget_container;

struct studies_setup
{
    // Builds a themed app, a host at the scale, the widget titled "Studies" and its window sized
    // to preferred width by 34 × scale. The destructor destroys the host and releases the app.
    explicit studies_setup(double scale)
    {
        app = std::make_shared<studies_application>();
        app->theme = new gui_dark_black_theme();
        host = make_toolbar_host(app, scale);
        widget = std::make_shared<close_widget>(app, L"Studies");
        w = std::make_shared<studies_wnd>(widget);
        w->set_host_callback(&count_host_call);
        EXPECT_TRUE(w->create_modeless(host, 0, 1));
        w->set_position(0, 0, w->get_preferred_width(), int(34 * scale));
    }
    ~studies_setup()
    {
        host->destroy_window();
        app->release();
    }
    gui_button* button(int id) const
    {
        // There is no null check on the dialog, so this is only valid after create_modeless has
        // succeeded.
        return dynamic_cast<gui_button*>(platform::window_from_handle(w->get_dialog()->item(id)));
    }
    void click(int id) { button(id)->send_message(platform::bm::click); }
    std::shared_ptr<studies_application> app;
    std::shared_ptr<wnd> host;
    std::shared_ptr<close_widget> widget;
    std::shared_ptr<studies_wnd> w;
};

TEST(viewer_widget_studies, geometry_and_pictures_by_display_scale)
{
    struct studies_case
    {
        double scale;
        double width;
        platform::rect close_all, previous, next;
        int k;
    };
    // The width is 96 × scale. At 1.0, Close All is 32 wide and Previous and Next 26 each: 7 + 32
    // + 26 + 26 = 91. k is added to each resource number: 0 at 1.0 and 1.1, 2 at 1.5, 4 at 2.0.
    const studies_case cases[] = {
        {1.0, 96, {7, 1, 39, 33}, {39, 1, 65, 33}, {65, 1, 91, 33}, 0},
        {1.5, 144, {10, 1, 58, 49}, {58, 1, 97, 49}, {97, 1, 136, 49}, 2},
        {2.0, 192, {14, 2, 78, 66}, {78, 2, 130, 66}, {130, 2, 182, 66}, 4},
        {1.1, 105.6, {7, 1, 42, 36}, {42, 1, 70, 36}, {70, 1, 98, 36}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        studies_setup s(c.scale);
        EXPECT_DOUBLE_EQ(s.w->get_preferred_width(), c.width);
        EXPECT_EQ(in_parent(*s.button(close_widget::close_all_id)), c.close_all);
        EXPECT_EQ(in_parent(*s.button(close_widget::previous_id)), c.previous);
        EXPECT_EQ(in_parent(*s.button(close_widget::next_id)), c.next);
        const struct
        {
            int id, normal, disabled;
        } pictures[] = {{close_widget::close_all_id, 1786, 1795},
                        {close_widget::previous_id, 1822, 1831},
                        {close_widget::next_id, 1804, 1813}};
        for (const auto& p : pictures) {
            auto* b = s.button(p.id);
            // Freshly loaded bitmaps are separate objects, so only their widths are compared.
            // icons[0] is the normal picture and icons[2] the disabled one.
            const auto normal = load_bitmap_from_resource(p.normal + c.k, "PNG");
            const auto disabled = load_bitmap_from_resource(p.disabled + c.k, "PNG");
            ASSERT_TRUE(normal && disabled && b->icons[0] && b->icons[2]);
            EXPECT_EQ(b->icons[0]->get_image()->width(), normal->get_image()->width());
            EXPECT_EQ(b->icons[2]->get_image()->width(), disabled->get_image()->width());
        }
        // The buttons hold the widget's own pictures, shared by every window of the widget.
        EXPECT_EQ(s.button(close_widget::close_all_id)->icons[0], s.widget->close_all_normal);
        EXPECT_EQ(s.button(close_widget::next_id)->icons[2], s.widget->next_disabled);
    }
}

TEST(viewer_widget_studies, enable_rules)
{
    struct enable_case
    {
        const char* name;
        int patients;
        bool container, set;
        int previous, next; // -1: the action is missing
        bool close_all, previous_on, next_on;
    };
    // Close All follows the patient count alone. Previous and Next follow their action's enabled
    // flag only when a container, its support set and the action all exist; otherwise they keep
    // their state, which in a new window is enabled.
    const enable_case cases[] = {
        {"nothing open, no container: the steps keep their state", 0, false, false, 1, 1, false, true, true},
        {"a patient open", 1, false, false, 1, 1, true, true, true},
        {"both actions can run", 1, true, true, 1, 1, true, true, true},
        {"neither can run", 2, true, true, 0, 0, true, false, false},
        {"only next", 1, true, true, 0, 1, true, false, true},
        {"no support set: kept", 1, true, false, 0, 0, true, true, true},
        {"missing actions: kept", 1, true, true, -1, -1, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        studies_setup s(1.0);
        for (int i = 0; i < c.patients; ++i)
            s.app->patients.push_back(opened_patient::create());
        const auto container = std::make_shared<widget_container>(s.app);
        // A widget_container comes with a support set; resetting it models a container without
        // one.
        if (!c.set)
            container->support.reset();
        if (c.set && c.previous >= 0)
            container->support->add(L"PREVIOUS_STUDY")->enabled = c.previous;
        if (c.set && c.next >= 0)
            container->support->add(L"NEXT_STUDY")->enabled = c.next;
        if (c.container)
            s.w->container = container;
        // The patients, container and actions are all in place before this single update_state.
        s.w->update_state();
        EXPECT_EQ(s.button(close_widget::close_all_id)->is_enabled(), c.close_all);
        EXPECT_EQ(s.button(close_widget::previous_id)->is_enabled(), c.previous_on);
        EXPECT_EQ(s.button(close_widget::next_id)->is_enabled(), c.next_on);
    }
}

TEST(viewer_widget_studies, close_all_and_the_study_steps)
{
    studies_setup s(1.0);
    host_calls = 0;
    // Nothing open: no closing, 3020 all the same.
    s.click(close_widget::close_all_id);
    EXPECT_TRUE(s.app->closes.empty());
    EXPECT_EQ(s.app->broadcasts[3020], 1);
    // Two patients, refused: 3020 again.
    s.app->patients = {opened_patient::create(), opened_patient::create()};
    s.app->refuse = true;
    // Two patients are refused: close_patients gets a list of two with show_database 1, and 3020
    // is counted again, whatever the result.
    s.click(close_widget::close_all_id);
    EXPECT_EQ(s.app->closes, (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_EQ(s.app->broadcasts[3020], 2);
    // The steps: nothing without container; the actions run without asking.
    s.click(close_widget::previous_id);
    const auto container = std::make_shared<widget_container>(s.app);
    container->support->add(L"PREVIOUS_STUDY")->enabled = 0;
    container->support->add(L"NEXT_STUDY");
    s.w->container = container;
    // false steps back and true steps forward; PREVIOUS_STUDY runs even though its enabled flag is
    // 0.
    s.w->step_study(false);
    s.w->step_study(true);
    EXPECT_EQ(container->support->log, (std::vector<std::wstring>{L"PREVIOUS_STUDY", L"NEXT_STUDY"}));
    EXPECT_EQ(host_calls, 0) << "no host callback";
}

TEST(viewer_widget_studies, tooltips)
{
    studies_setup s(1.0);
    s.app->table = localisation_table{localisation_table::map_type{
        {"PG_VIEWER_TOOLBAR_WIDGET_CLOSE_TOOLTIP_ALL", L"Close All"},
        {"PG_VIEWER_TOOLBAR_WIDGET_CLOSE_TOOLTIP_PREV_STUDY", L"Previous Study"},
        {"PG_VIEWER_TOOLBAR_WIDGET_CLOSE_TOOLTIP_NEXT_STUDY", std::wstring(120, L'n')},
    }};
    // A window made after the table was filled.
    auto w = std::make_shared<studies_wnd>(s.widget);
    ASSERT_TRUE(w->create_modeless(s.host, 0, 1));
    auto* d = dynamic_cast<toolbar_widget_dialog*>(w->get_dialog());
    ASSERT_TRUE(d);
    const auto tip = [&](int id) { return d->tooltips().text_for(d->item(id)); };
    EXPECT_EQ(tip(close_widget::close_all_id), L"Close All");
    EXPECT_EQ(tip(close_widget::previous_id), L"Previous Study");
    EXPECT_EQ(tip(close_widget::next_id), std::wstring(79, L'n')) << "cut to 79 characters";
    w->destroy_window();
}

} // namespace
} // namespace vemi::test
