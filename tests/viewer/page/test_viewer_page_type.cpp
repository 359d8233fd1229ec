/*
 * Checks the viewer page type's registries, menus, tool records and display switches through a
 * fixture that registers the type on an application fake that counts broadcasts and listeners.
 * Registration and removal are judged both by return values and by broadcast counts, because these
 * sometimes disagree: removing a history bar type answers 0 whether or not it was registered.
 * Mouse tools are kept per container support set under oviewer_page_type::page_key, a key that
 * sets gain and lose through events 2750 and 2751. The small classes at the top are minimal
 * implementations of the abstract bases, meaningful only through their ids and the few flags they
 * return.
 */
#include "viewer_page_type_fixture.h"

#include "core/pages/annotation_display_switch.h"
#include "core/pages/info_box_page_type.h"
#include "core/pages/viewer_page_frame.h"
#include "graphics/annotation_type.h"
#include "graphics/container_tool.h"
#include "graphics/containers/ocontainer_support_set.h"
#include "graphics/containers/ocontainer_tool.h"
#include "graphics/toolbar_widget.h"
#include "graphics/toolbar_widget_wnd.h"
#include "viewer/page/oviewer_default_history_bar_type.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

// A tool known only by its id. Two instances with the same id let the tests tell which set's own
// tool object was recorded.
class named_tool final : public graphics::container_tool
{
public:
    explicit named_tool(std::wstring id) : id(std::move(id)) {}
    std::wstring get_id() const override { return id; }
    std::wstring get_title() const override { return id; }
    std::uint8_t get_default_modifiers() const override { return 0; }
    int get_default_key() const override { return -1; }
    std::uint8_t get_default_mouse_buttons() const override { return 1; }
    std::wstring id;
};

// An annotation kind passed as the extra object to set_mouse_tool, and 0 from keeps_tool_armed is
// its only behaviour.
class text_kind final : public graphics::annotation_type
{
public:
    using graphics::annotation_type::annotation_type;
    int keeps_tool_armed() const override { return 0; }
};

// Builds no window. Only its id matters, for the duplicate check.
class box_page_type final : public info_box_page_type
{
public:
    explicit box_page_type(std::wstring id) : id(std::move(id)) {}
    std::wstring get_id() const override { return id; }
    std::wstring get_title() const override { return id; }
    void create_window(std::shared_ptr<wnd>& out, const std::shared_ptr<wnd>&, const std::shared_ptr<info_box>&) override
    {
        out.reset();
    }
    std::wstring id;
};

// A toolbar widget with no window, registered to test the widget list.
class plain_widget final : public toolbar_widget
{
public:
    using toolbar_widget::toolbar_widget;
    std::shared_ptr<toolbar_widget_wnd> create_window() override { return nullptr; }
};

TEST(viewer_page_type, registries_refuse_duplicates_and_answer_as_documented)
{
    viewer_pages_fixture f(1);
    ASSERT_TRUE(f.type);
    auto& t = *f.type;
    // The registration made the "DEFAULT" history bar type.
    ASSERT_TRUE(t.find_history_bar_type(L"DEFAULT"));
    // Event 2615 was broadcast once, for the registration of "DEFAULT".
    EXPECT_EQ(f.app->broadcasts[2615], 1);

    const auto app = std::static_pointer_cast<application>(f.app);
    const auto second = create_default_history_bar_type(app, L"DEFAULT", L"other");
    // A second history bar type with an existing id is refused with 0.
    EXPECT_EQ(t.register_history_bar_type(second, 1), 0) << "same id";
    const auto other = create_default_history_bar_type(app, L"OTHER", L"other");
    EXPECT_EQ(t.register_history_bar_type(other, 1), 1);
    EXPECT_EQ(t.find_history_bar_type(L"OTHER"), other);
    // Removing an object that was never registered answers 0 and broadcasts no 2616.
    EXPECT_EQ(t.register_history_bar_type(second, 0), 0);
    EXPECT_EQ(f.app->broadcasts[2616], 0) << "an object never registered is not removed";
    // Removing a registered type also answers 0. Only the 2616 count shows that it was removed.
    EXPECT_EQ(t.register_history_bar_type(other, 0), 0);
    EXPECT_EQ(f.app->broadcasts[2616], 1);
    EXPECT_FALSE(t.find_history_bar_type(L"OTHER"));

    // The row-1 widgets made at construction come first.
    const std::size_t start = t.get_toolbar_widgets().size();
    // "PREF" is already among the construction widgets, so this one is refused.
    EXPECT_EQ(t.register_toolbar_widget(std::make_shared<plain_widget>(app, L"PREF", L"Again"), 1), 0);
    const auto a = std::make_shared<plain_widget>(app, L"EXTRA_A", L"Extra");
    const auto a2 = std::make_shared<plain_widget>(app, L"EXTRA_A", L"Again");
    const auto b = std::make_shared<plain_widget>(app, L"EXTRA_B", L"Other");
    EXPECT_EQ(t.register_toolbar_widget(a, 1), 1);
    EXPECT_EQ(t.register_toolbar_widget(a2, 1), 0);
    EXPECT_EQ(t.register_toolbar_widget(b, 1), 1);
    ASSERT_EQ(t.get_toolbar_widgets().size(), start + 2);
    EXPECT_EQ(*std::next(t.get_toolbar_widgets().begin(), std::ptrdiff_t(start)), a) << "registration order";
    EXPECT_EQ(t.find_toolbar_widget(L"EXTRA_B"), b);
    // Removal answers 0, yet the list shrinks by one.
    EXPECT_EQ(t.register_toolbar_widget(a, 0), 0);
    EXPECT_EQ(t.get_toolbar_widgets().size(), start + 1);

    const auto box = std::make_shared<box_page_type>(L"ANNOTATIONS");
    const auto box2 = std::make_shared<box_page_type>(L"ANNOTATIONS");
    EXPECT_EQ(t.register_info_box_page_type(box, 1), 1);
    EXPECT_EQ(f.app->broadcasts[2802], 1);
    EXPECT_EQ(t.register_info_box_page_type(box2, 1), 0);
    // box2 shares the id but was never added, so removal answers 1 and broadcasts no 2803. Removal
    // therefore matches the object, not the id.
    EXPECT_EQ(t.register_info_box_page_type(box2, 0), 1) << "removing answers 1 even when absent";
    EXPECT_EQ(f.app->broadcasts[2803], 0);
    EXPECT_EQ(t.register_info_box_page_type(box, 0), 1);
    EXPECT_EQ(f.app->broadcasts[2803], 1);
    EXPECT_TRUE(t.get_info_box_page_types().empty());
}

TEST(viewer_page_type, second_registration_is_refused_and_its_listeners_removed)
{
    viewer_pages_fixture f(1);
    ASSERT_TRUE(f.type);
    // The fixture's registration is the one found under "VIEWER".
    const auto first = f.app->page_types->find_by_id(L"VIEWER");
    EXPECT_EQ(first, f.type);
    // The root menu holds the viewer's four menus.
    std::shared_ptr<menu> root;
    // A null page yields the shared root menu.
    f.type->get_page_menu(root, nullptr);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->get_id(), L"ROOT");
    std::vector<std::wstring> ids;
    for (int i = 0; i < root->get_item_count(); ++i)
        ids.push_back(root->get_item(i)->get_id());
    EXPECT_EQ(ids, (std::vector<std::wstring>{L"File", L"VIEW", L"TOOLS", L"ANNOT"}));

    const auto before = f.app->listeners;
    // The events the registered type listens to, each with exactly one entry for it.
    for (const int event_id : {50, 51, 2764, 2611, 2750, 2751})
        EXPECT_EQ(before.at(event_id).count(f.type.get()), 1u) << event_id;
    // A second registration is refused, and the listener map must equal the snapshot afterwards.
    EXPECT_FALSE(register_viewer_page_type(f.app));
    EXPECT_EQ(f.app->page_types->find_by_id(L"VIEWER"), first);
    EXPECT_EQ(f.app->listeners, before) << "the refused type listens no more; the first still does";
}

TEST(viewer_page_type, page_menus_are_copies_per_page_that_target_the_page)
{
    viewer_pages_fixture f(2);
    ASSERT_TRUE(f.type);
    const auto p0 = f.viewer_page(0);
    const auto p1 = f.viewer_page(1);
    ASSERT_TRUE(p0);
    ASSERT_TRUE(p1);
    std::shared_ptr<menu> root, m0, again, m1;
    f.type->get_page_menu(root, nullptr);
    // Each page gets its own copy. Asking twice for p0 returns the same cached object.
    f.type->get_page_menu(m0, p0);
    f.type->get_page_menu(again, p0);
    f.type->get_page_menu(m1, p1);
    ASSERT_TRUE(m0);
    EXPECT_EQ(m0, again) << "cached per page and active view type";
    EXPECT_NE(m0, m1);
    EXPECT_NE(m0, root);
    EXPECT_EQ(f.type->page_menu_count(), 2u);
    EXPECT_EQ(m0->get_item_count(), root->get_item_count());
    // The whole tree of the copy targets its page; the root targets nothing.
    const auto view = m0->find_item(L"VIEW|SPLITH");
    ASSERT_TRUE(view);
    // Every item in a page's copy carries that page as its user object. The root's items carry
    // none.
    EXPECT_EQ(view->get_user_object(), std::static_pointer_cast<void>(std::static_pointer_cast<object>(p0)));
    EXPECT_FALSE(root->find_item(L"VIEW|SPLITH")->get_user_object());
    // The monitor's menu bar offers the page's copy.
    std::shared_ptr<menu> through_base;
    // Calling through the page_type base gives the same per-page copy.
    std::static_pointer_cast<page_type>(f.type)->get_page_menu(through_base, p1);
    EXPECT_EQ(through_base, m1);
}

TEST(viewer_page_type, the_mouse_tool_lives_in_every_support_set_under_the_page_key)
{
    viewer_pages_fixture f(1);
    ASSERT_TRUE(f.type);
    // A "2D" set registered after the type gets the key through 2750.
    auto set_a = std::make_shared<graphics::ocontainer_support_set>(f.app, L"2D", 0);
    auto set_b = std::make_shared<graphics::ocontainer_support_set>(f.app, L"MAMMO", 1);
    ASSERT_EQ(f.app->graphics->register_container_support_set(set_a, 1), 1);
    ASSERT_EQ(f.app->graphics->register_container_support_set(set_b, 1), 1);
    std::shared_ptr<graphics::container_tool> out;
    EXPECT_EQ(set_a->get_current_tool(oviewer_page_type::page_key, out), 1);
    EXPECT_EQ(set_b->get_current_tool(oviewer_page_type::page_key, out), 1);

    const auto select_a = std::make_shared<named_tool>(L"IMGTOOL_SELECT_ANNOTATION");
    const auto select_b = std::make_shared<named_tool>(L"IMGTOOL_SELECT_ANNOTATION");
    const auto zoom_a = std::make_shared<named_tool>(L"IMGTOOL_ZOOM");
    // set_b lacks a zoom tool, which the second step depends on.
    set_a->register_tool(select_a, 1);
    set_a->register_tool(zoom_a, 1);
    set_b->register_tool(select_b, 1);

    // Without an extra object every set keeps its own tool of that id.
    f.type->show_graphics(0, 1);
    // Without an extra object, the tool's id is looked up in every set, and each set records its
    // own object.
    f.type->set_mouse_tool(set_a, select_a, nullptr);
    EXPECT_EQ(f.type->get_current_tool(set_a, nullptr), select_a);
    EXPECT_EQ(f.type->get_current_tool(set_b, nullptr), select_b);
    EXPECT_EQ(f.type->get_graphics_shown(), 1) << "choosing selection shows the annotations";

    // A tool one set lacks leaves that set's record as it was.
    f.type->set_mouse_tool(set_a, zoom_a, nullptr);
    EXPECT_EQ(f.type->get_current_tool(set_a, nullptr), zoom_a);
    EXPECT_EQ(f.type->get_current_tool(set_b, nullptr), select_b);

    // With an extra object only that set changes, and keeps the kind.
    const auto kind = std::make_shared<text_kind>(f.app, 1, L"TEXT", L"Text", L"1.0.0", 1);
    // With an extra object, only the given set changes, and the kind is returned through the out
    // pointer.
    f.type->set_mouse_tool(set_a, select_a, kind);
    std::shared_ptr<graphics::annotation_type> kept;
    EXPECT_EQ(f.type->get_current_tool(set_a, &kept), select_a);
    EXPECT_EQ(kept, kind);

    // No tool: every set's record is emptied.
    f.type->set_mouse_tool(nullptr, nullptr, nullptr);
    EXPECT_FALSE(f.type->get_current_tool(set_a, nullptr));
    EXPECT_FALSE(f.type->get_current_tool(set_b, nullptr));

    // 2751 takes the key out again; the release of the registrations too.
    f.app->graphics->register_container_support_set(set_b, 0);
    EXPECT_EQ(set_b->get_current_tool(oviewer_page_type::page_key, out), 0);
    f.type->release_registrations();
    EXPECT_EQ(set_a->get_current_tool(oviewer_page_type::page_key, out), 0);
    f.app->graphics->register_container_support_set(set_a, 0);
}

TEST(viewer_page_type, display_switches_and_the_annotation_set)
{
    viewer_pages_fixture f(2);
    ASSERT_TRUE(f.type);
    EXPECT_EQ(f.type->get_rulers_shown(), 1);
    EXPECT_EQ(f.type->get_overlays_shown(), 1);
    std::shared_ptr<oviewer_page_type::annotation_set> set;
    EXPECT_EQ(f.type->get_dicom_annotations_shown(&set), 1);
    EXPECT_FALSE(set) << "no preference set holds an annotation set";

    struct switch_case
    {
        const char* name;
        // Member pointers let one loop check each switch on the type and on both monitors' view
        // layouts.
        void (oviewer_page_type::*set_switch)(int, int);
        int (oviewer_page_type::*get_switch)();
        int (graphics::view_layout::*layout_switch)();
    };
    const switch_case cases[] = {
        {"rulers", &oviewer_page_type::show_rulers, &oviewer_page_type::get_rulers_shown,
         &graphics::view_layout::get_show_rulers},
        {"graphics", &oviewer_page_type::show_graphics, &oviewer_page_type::get_graphics_shown,
         &graphics::view_layout::get_show_annotations},
        {"overlays", &oviewer_page_type::show_overlays, &oviewer_page_type::get_overlays_shown,
         &graphics::view_layout::get_show_overlays},
    };
    for (const auto& c : cases) {
        for (const int value : {0, 1}) {
            (f.type.get()->*c.set_switch)(value, 1);
            EXPECT_EQ((f.type.get()->*c.get_switch)(), value) << c.name;
            for (int i = 0; i < 2; ++i) {
                std::shared_ptr<graphics::view_layout> layout;
                ASSERT_TRUE(f.window(i));
                f.window(i)->get_view_layout(layout);
                ASSERT_TRUE(layout);
                EXPECT_EQ((layout.get()->*c.layout_switch)(), value) << c.name << " on monitor " << i;
            }
        }
    }
    // A null annotation set still switches the DICOM information off on every monitor.
    f.type->show_dicom_annotations(0, nullptr, 1);
    EXPECT_EQ(f.type->get_dicom_annotations_shown(nullptr), 0);
    std::shared_ptr<graphics::view_layout> layout;
    f.window(1)->get_view_layout(layout);
    EXPECT_EQ(layout->get_show_dicom_info(), 0);
}

// The containers' show/hide command finds the page window above it as a
// viewer page frame and switches the annotations of every viewer page
// through the page's type.
TEST(viewer_page_type, the_frame_above_a_container_leads_to_the_pages_annotation_switch)
{
    viewer_pages_fixture f(2);
    ASSERT_TRUE(f.type);
    // The monitor's page window is a viewer_page_frame, and its page's type is the annotation
    // switch.
    auto* frame = dynamic_cast<viewer_page_frame*>(f.window(0).get());
    ASSERT_NE(frame, nullptr);
    const auto shown = frame->get_frame_page();
    ASSERT_TRUE(shown);
    auto* flag = dynamic_cast<annotation_display_switch*>(shown->get_type().get());
    ASSERT_NE(flag, nullptr);
    std::shared_ptr<graphics::view_layout> own;
    f.window(0)->get_view_layout(own);
    // The frame reports the same view layout as the window itself.
    EXPECT_EQ(frame->get_frame_view_layout(), own);

    // Toggling through the frame's switch turns the type's graphics off and reaches both monitors.
    flag->set_show_annotations(!flag->get_show_annotations(), 1);
    EXPECT_EQ(f.type->get_graphics_shown(), 0);
    for (int i = 0; i < 2; ++i) {
        std::shared_ptr<graphics::view_layout> layout;
        f.window(i)->get_view_layout(layout);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->get_show_annotations(), 0) << "monitor " << i;
    }
    flag->set_show_annotations(!flag->get_show_annotations(), 1);
    EXPECT_EQ(f.type->get_graphics_shown(), 1);
}

TEST(viewer_page_type, auto_exported_register_drops_expired_entries)
{
    viewer_pages_fixture f(1, 1.0, false);
    ASSERT_TRUE(f.type);
    auto a = std::make_shared<int>(1);
    auto b = std::make_shared<int>(2);
    const auto c = std::make_shared<int>(3);
    f.type->add_auto_exported(a);
    f.type->add_auto_exported(b);
    // Adding a again is not checked for duplicates, so the register holds three entries.
    f.type->add_auto_exported(a);
    EXPECT_TRUE(f.type->is_auto_exported(b));
    EXPECT_FALSE(f.type->is_auto_exported(c));
    EXPECT_EQ(f.type->auto_exported_count(), 3u) << "no duplicate check";
    // Once both owners release, every entry has expired, which shows the register does not keep
    // them alive.
    a.reset();
    b.reset();
    EXPECT_FALSE(f.type->is_auto_exported(c));
    // After the lookup, the expired entries are gone and the count is 0.
    EXPECT_EQ(f.type->auto_exported_count(), 0u) << "every entry expired";
}

} // namespace
} // namespace vemi::test
