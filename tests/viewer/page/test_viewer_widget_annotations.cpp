// The viewer toolbar's 2D annotations widget: select and annotation type
// buttons of the current support set, the annotation tool they arm, and the
// "Actions" menu.

#include "graphics/image.h"
#include "viewer/page/oviewer_widget_annotations_2d.h"
#include "viewer/page/oviewer_widget_annotations_2d_mfc.h"
#include "viewer_widget_test_support.h"

namespace {

using namespace vemi;
using namespace vemi::widget_testing;

using annotations_window = with_container<oviewer_page_type_toolbar_widget_2d_annotations_wnd_mfc>;

struct annotations_world : widget_world
{
    std::shared_ptr<oviewer_page_type_toolbar_widget_2d_annotations> factory =
        std::make_shared<oviewer_page_type_toolbar_widget_2d_annotations>(app, L"2D Annotations");
    std::shared_ptr<annotations_window> window = std::make_shared<annotations_window>(factory);

    annotations_world()
    {
        window->set_context(page);
        window->set_host_callback(&count_host_call);
        window->on_init();
    }
    ~annotations_world() { window->on_destroy(); }

    static std::wstring name_of(const toolbar_list_button& r)
    {
        return r.special ? L"select" : std::static_pointer_cast<graphics::annotation_type>(r.subject.lock())->get_id();
    }
    std::wstring shown() const
    {
        std::wstring out;
        for (const auto& r : window->buttons().records())
            if (!r->hidden)
                out += name_of(*r) + L" ";
        return out;
    }
    std::wstring pushed() const
    {
        const auto r = window->buttons().pushed();
        return r ? name_of(*r) : L"-";
    }
    // The page type's (tool, type) of the set, "-" for none.
    std::wstring current() const
    {
        std::shared_ptr<graphics::annotation_type> kind_now;
        const auto tool = type->get_current_tool(set, &kind_now);
        return (tool ? tool->get_id() : L"-") + L" " + (kind_now ? kind_now->get_id() : L"-");
    }
    void make_current(const wchar_t* tool_id, const wchar_t* kind_id)
    {
        const auto t = std::wstring(tool_id) == L"-" ? nullptr : tool(tool_id);
        const auto k = std::wstring(kind_id) == L"-" ? nullptr : kind(kind_id);
        if (k)
            type->set_mouse_tool(set, t, k);
        else
            type->set_mouse_tool(set, t, nullptr);
    }
};

constexpr const wchar_t* annotation_tool = L"IMGTOOL_SELECT_ANNOTATION";

TEST(viewer_widget_annotations, buttons_and_widths)
{
    annotations_world w;
    // Before any container only the actions button: 32 + 7 + 0 + 5.
    EXPECT_EQ(w.window->get_preferred_width(), 44.0);
    EXPECT_EQ(w.shown(), L"");
    // The "2D" set: select, the nine kinds drawn by the user, actions:
    // 11 x 32 + 7 + 10 x 2 + 5.
    w.window->current = w.container;
    EXPECT_EQ(w.window->get_preferred_width(), 384.0);
    EXPECT_EQ(w.shown(), L"select MEASURE ANGLE LINE POLYLINE RECTANGLE POLYGON ELLIPSE ARROW TEXT ");
    // Back to no container: select and actions.
    w.window->current.reset();
    EXPECT_EQ(w.window->get_preferred_width(), 78.0);
    EXPECT_EQ(w.shown(), L"select ");
}

TEST(viewer_widget_annotations, update_state_pushes_the_current_tool)
{
    struct row
    {
        const wchar_t* tool;
        const wchar_t* kind;
        const wchar_t* pushed;
    };
    const row rows[] = {
        {annotation_tool, L"LINE", L"LINE"},
        {annotation_tool, L"-", L"select"},
        {L"IMGTOOL_PAN", L"-", L"-"},
        {L"-", L"-", L"-"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::wstring(r.tool) + L" " + r.kind);
        annotations_world w;
        w.window->current = w.container;
        w.make_current(r.tool, r.kind);
        w.window->update_state();
        EXPECT_EQ(w.pushed(), r.pushed);
    }
}

TEST(viewer_widget_annotations, push_rules_of_a_click)
{
    struct row
    {
        const wchar_t* tool; // the page type's current tool and kind before
        const wchar_t* kind;
        const wchar_t* clicked; // "select" or a kind
        const wchar_t* after;   // (tool kind) after
        const wchar_t* pushed;
    };
    const row rows[] = {
        {L"IMGTOOL_PAN", L"-", L"MEASURE", L"IMGTOOL_SELECT_ANNOTATION MEASURE", L"MEASURE"},
        {L"-", L"-", L"ANGLE", L"IMGTOOL_SELECT_ANNOTATION ANGLE", L"ANGLE"},
        {annotation_tool, L"LINE", L"ARROW", L"IMGTOOL_SELECT_ANNOTATION ARROW", L"ARROW"},
        // A second click on the armed kind leaves plain selection (shown at once).
        {annotation_tool, L"MEASURE", L"MEASURE", L"IMGTOOL_SELECT_ANNOTATION -", L"select"},
        // Select while a kind is armed: plain selection.
        {annotation_tool, L"MEASURE", L"select", L"IMGTOOL_SELECT_ANNOTATION -", L"select"},
        {L"IMGTOOL_ZOOM", L"-", L"select", L"IMGTOOL_SELECT_ANNOTATION -", L"select"},
        // Select while plain selection is on: no tool at all.
        {annotation_tool, L"-", L"select", L"- -", L"-"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::wstring(r.tool) + L" " + r.kind + L" click " + r.clicked);
        annotations_world w;
        w.window->current = w.container;
        w.make_current(r.tool, r.kind);
        w.window->update_state();
        const bool select = std::wstring(r.clicked) == L"select";
        w.window->choose_annotation_type(select ? nullptr : w.kind(r.clicked));
        EXPECT_EQ(w.current(), r.after);
        EXPECT_EQ(w.pushed(), r.pushed);
        EXPECT_EQ(host_calls, 1);
        w.window->update_state();
        EXPECT_EQ(w.pushed(), r.pushed);
    }
}

TEST(viewer_widget_annotations, a_click_without_the_annotation_tool_only_calls_the_host)
{
    annotations_world w;
    auto bare = make_2d_set(w.app, L"BARE");
    bare->register_tool(bare->find_tool(annotation_tool), 0);
    w.container->real_set = bare;
    w.window->current = w.container;
    w.window->update_state();
    w.window->choose_annotation_type(nullptr);
    EXPECT_EQ(w.current(), L"- -");
    EXPECT_EQ(host_calls, 1);
}

TEST(viewer_widget_annotations, actions_menu_with_shortcuts_and_the_selection_rule)
{
    annotations_world w;
    bind_shortcut(w.app, L"ANNOTACTION", L"MEASURE", 'M', 2);
    // Without a current support set the menu is empty.
    auto m = w.window->build_actions_menu();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->get_id(), L"ACTIONS");
    EXPECT_EQ(m->get_text(), L"Actions");
    EXPECT_EQ(m->get_item_count(), 0);

    w.window->current = w.container;
    w.window->update_state();
    auto measure = std::static_pointer_cast<fake_annotation_action>(w.set->find_annotation_action(L"MEASURE"));
    measure->available = {1};
    const auto a = graphics::image::create(L"a");
    const auto b = graphics::image::create(L"b");
    w.container->boxes = {a, b};
    // Two selected images: every action grey.
    w.container->selected = {a, b};
    m = w.window->build_actions_menu();
    update_all(m);
    EXPECT_EQ(dump(m), L"PARALLEL 'PARALLEL title' 00\n"
                       L"MEASURE 'MEASURE title' 00 key 77+2\n"
                       L"ANGLE 'ANGLE title' 00\n"
                       L"RATIO 'RATIO title' 00\n"
                       L"SINGLE_ORTHOGONAL 'SINGLE_ORTHOGONAL title' 00\n"
                       L"DOUBLE_ORTHOGONAL 'DOUBLE_ORTHOGONAL title' 00\n"
                       L"SEGMENT_CALIBRATION 'SEGMENT_CALIBRATION title' 00\n");
    // One selected image in box 1, where only "Measure" is available.
    w.container->selected = {b};
    update_all(m);
    EXPECT_EQ(m->find_item(L"MEASURE")->get_enabled(), 1);
    EXPECT_EQ(m->find_item(L"ANGLE")->get_enabled(), 0);
    m->find_item(L"MEASURE")->execute();
    m->find_item(L"ANGLE")->execute();
    EXPECT_EQ(measure->runs, std::vector<int>{1});
    EXPECT_EQ(host_calls, 0);
    // The selection in box 0: measure is not available there.
    w.container->selected = {a};
    update_all(m);
    EXPECT_EQ(m->find_item(L"MEASURE")->get_enabled(), 0);
}

} // namespace
