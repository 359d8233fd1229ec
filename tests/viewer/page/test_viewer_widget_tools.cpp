// The viewer toolbar's tools widget: its buttons follow the support set of
// the current container, and a click makes a tool the page type's current
// one with its button pushed.

#include "viewer/page/oviewer_widget_tools.h"
#include "viewer/page/oviewer_widget_tools_mfc.h"
#include "viewer_widget_test_support.h"

namespace {

using namespace vemi;
using namespace vemi::widget_testing;

using tools_window = with_container<oviewer_page_type_toolbar_widget_tools_wnd_mfc>;

struct tools_world : widget_world
{
    std::shared_ptr<oviewer_page_type_toolbar_widget_tools> factory =
        std::make_shared<oviewer_page_type_toolbar_widget_tools>(app, L"Tools");
    std::shared_ptr<tools_window> window = std::make_shared<tools_window>(factory);

    tools_world()
    {
        window->set_context(page);
        window->set_host_callback(&count_host_call);
        window->on_init();
    }
    ~tools_world() { window->on_destroy(); }

    // The shown buttons, "pick" or the tool's id, "*" after the pushed one.
    std::wstring shown() const
    {
        std::wstring out;
        for (const auto& r : window->buttons().records()) {
            if (r->hidden)
                continue;
            const auto tool = std::static_pointer_cast<graphics::container_tool>(r->subject.lock());
            out += (r->special ? L"pick" : tool->get_id().substr(8)) + (r->pushed ? L"*" : L"") + L" ";
        }
        return out;
    }
    std::wstring pushed() const
    {
        const auto r = window->buttons().pushed();
        if (!r)
            return L"-";
        return r->special ? L"pick" : std::static_pointer_cast<graphics::container_tool>(r->subject.lock())->get_id();
    }
    std::wstring current_tool() const
    {
        const auto t = type->get_current_tool(set, nullptr);
        return t ? t->get_id() : L"-";
    }
};

TEST(viewer_widget_tools, buttons_follow_the_current_support_set)
{
    tools_world w;
    // Before any container: nothing shown, 7 + (-1) x 2 + 5.
    EXPECT_EQ(w.window->get_preferred_width(), 10.0);
    EXPECT_EQ(w.shown(), L"");
    // The "2D" set: pick and six tools (the annotation tool and the slider
    // have no button), 7 x 32 + 7 + 6 x 2 + 5.
    w.window->current = w.container;
    EXPECT_EQ(w.window->get_preferred_width(), 248.0);
    w.window->update_state();
    EXPECT_EQ(w.shown(), L"pick* WINDOW_LEVEL PAN ROTATE ZOOM SCOPE FRAME ");
    // No container any more: the pick button alone, pushed.
    w.window->current.reset();
    w.window->update_state();
    EXPECT_EQ(w.shown(), L"pick* ");
    EXPECT_EQ(w.window->get_preferred_width(), 44.0);
}

TEST(viewer_widget_tools, a_second_support_set_adds_hidden_buttons_and_its_removal_drops_them)
{
    tools_world w;
    w.window->current = w.container;
    w.window->update_state();
    const auto before = w.window->buttons().records().size();
    auto other = make_2d_set(w.app, L"MG");
    w.app->manager->register_container_support_set(other, 1);
    EXPECT_EQ(w.window->buttons().records().size(), before + 6);
    EXPECT_EQ(w.shown(), L"pick* WINDOW_LEVEL PAN ROTATE ZOOM SCOPE FRAME ");
    // A container of the new set shows its buttons only.
    auto second = std::make_shared<set_container>(w.app);
    second->real_set = other;
    w.window->current = second;
    w.window->update_state();
    EXPECT_EQ(w.shown(), L"pick* WINDOW_LEVEL PAN ROTATE ZOOM SCOPE FRAME ");
    EXPECT_EQ(w.window->buttons().records().back()->set.lock(), other);
    EXPECT_FALSE(w.window->buttons().records().back()->hidden);
    w.app->manager->register_container_support_set(other, 0);
    EXPECT_EQ(w.window->buttons().records().size(), before);
}

TEST(viewer_widget_tools, push_rules)
{
    struct row
    {
        const wchar_t* current; // the page type's tool before ("-": none)
        const wchar_t* clicked; // "pick", a tool id, or null: only update_state
        const wchar_t* pushed;
        const wchar_t* tool_after;
    };
    const row rows[] = {
        {L"-", nullptr, L"pick", L"-"},
        {L"IMGTOOL_PAN", nullptr, L"IMGTOOL_PAN", L"IMGTOOL_PAN"},
        // The annotation tool has no button here: none pushed.
        {L"IMGTOOL_SELECT_ANNOTATION", nullptr, L"-", L"IMGTOOL_SELECT_ANNOTATION"},
        {L"IMGTOOL_PAN", L"pick", L"pick", L"-"},
        {L"-", L"IMGTOOL_ZOOM", L"IMGTOOL_ZOOM", L"IMGTOOL_ZOOM"},
        {L"IMGTOOL_ZOOM", L"IMGTOOL_WINDOW_LEVEL", L"IMGTOOL_WINDOW_LEVEL", L"IMGTOOL_WINDOW_LEVEL"},
        {L"IMGTOOL_SELECT_ANNOTATION", L"IMGTOOL_FRAME", L"IMGTOOL_FRAME", L"IMGTOOL_FRAME"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::wstring(r.current) + L" / " + (r.clicked ? r.clicked : L"update"));
        tools_world w;
        w.window->current = w.container;
        w.type->set_mouse_tool(w.set, std::wstring(r.current) == L"-" ? nullptr : w.tool(r.current), nullptr);
        w.window->update_state();
        if (r.clicked)
            w.window->choose_tool(std::wstring(r.clicked) == L"pick" ? nullptr : w.tool(r.clicked));
        EXPECT_EQ(w.pushed(), r.pushed);
        EXPECT_EQ(w.current_tool(), r.tool_after);
        EXPECT_EQ(host_calls, r.clicked ? 1 : 0);
        // What update_state shows agrees with the click.
        w.window->update_state();
        EXPECT_EQ(w.pushed(), r.pushed);
    }
}

TEST(viewer_widget_tools, without_page_type_a_click_changes_nothing_but_calls_the_host)
{
    tools_world w;
    w.window->set_context(nullptr);
    w.window->current = w.container;
    w.window->update_state();
    w.window->choose_tool(w.tool(L"IMGTOOL_PAN"));
    EXPECT_EQ(w.pushed(), L"pick");
    EXPECT_EQ(w.current_tool(), L"-");
    EXPECT_EQ(host_calls, 1);
}

} // namespace
