// The viewer page's menus: the shared machinery (build, dispatch, the
// record gathered from the page, copies per page) and the File, VIEW, TOOLS
// and ANNOT menus, over fakes of the page, its type and window, the
// container, its controller, support set, tools and actions; the layout
// operations of VIEW over a real view layout.

#include "db/preferences/annotation_set_base.h"
#include "entities/opened_study.h"
#include "graphics/renderer.h"
#include "viewer/page/viewer_page_menu_handlers.h"
#include "../view2d/view2d_test_support.h"
#include "viewer_page_menu_fakes.h"

#include <cwchar>

namespace {

using namespace vemi;
using namespace vemi::page_menu_testing;

// Runs the entries of every item below `m` on the record `c` (the handlers
// gather it from the page; the fakes hand it over directly).
void update_entries(application& app, const std::shared_ptr<menu>& m, const viewer_menu_context& c)
{
    // Walks m depth first. An item whose id starts with "FILE|", "VIEW|", "TOOLS|" or "ANNOT|"
    // goes to that menu's update entry, and any other id is left as is. Every sub-menu is still
    // walked, whatever its opener's id. A null m ends the walk at once.
    for (int i = 0; m && i < m->get_item_count(); ++i) {
        const auto item = m->get_item(i);
        const auto id = item->get_id();
        // rfind with start 0 only matches at position 0, so it is a prefix test. "FILE" alone or
        // "File|..." match no branch.
        if (id.rfind(L"FILE|", 0) == 0)
            update_viewer_file_menu_entry(app, item, c);
        else if (id.rfind(L"VIEW|", 0) == 0)
            update_viewer_view_menu_entry(app, item, c);
        else if (id.rfind(L"TOOLS|", 0) == 0)
            update_viewer_tools_menu_entry(app, item, c);
        else if (id.rfind(L"ANNOT|", 0) == 0)
            update_viewer_annot_menu_entry(app, item, c);
        // Tested after the update, so a sub-menu the update refilled is walked in its new form.
        if (item->has_sub_menu())
            update_entries(app, item->get_sub_menu(), c);
    }
}

// The enabled flags of the items `ids` of `root`, in order, as "0"/"1".
std::wstring enabled_of(const std::shared_ptr<menu>& root, const std::vector<const wchar_t*>& ids)
{
    // One character per id: '1' enabled, '0' disabled, or '?' when root has no item with that id.
    // A wrong id then fails the comparison instead of dereferencing null.
    std::wstring out;
    for (const auto* id : ids) {
        const auto item = root->find_item(id);
        out += item ? (item->get_enabled() ? L'1' : L'0') : L'?';
    }
    return out;
}

// A preference window that keeps the requests it was opened with.
class recording_preference_wnd final : public wnd, public preference_window_target
{
public:
    using wnd::wnd;
    // Requests are kept in arrival order, and no window is actually opened.
    void open_at(const preference_window_request& request) override { requests.push_back(request); }
    std::vector<preference_window_request> requests;
};

// A container with a controller and support set, and the record reaching it.
struct container_setup
{
    // The container, page type and window are separate fakes. The container owns the support set
    // and controller that record() hands out.
    explicit container_setup(const std::shared_ptr<menu_app>& app)
    {
        container = std::make_shared<fake_container>(app);
        container->support = std::make_shared<fake_support_set>();
        container->controller = std::make_shared<fake_controller>();
        type = std::make_shared<fake_page_type>(app);
        window = std::make_shared<fake_page_wnd>();
    }
    // Fills the fields that get_viewer_menu_context fills from a real page, except the layout,
    // active node, node window and view window. Those stay empty unless a test sets them. As in
    // the real record, the annotation type is copied only when there is a current tool.
    viewer_menu_context record() const
    {
        viewer_menu_context c;
        c.page_type = type;
        c.page_window = window;
        c.container = container;
        c.controller = container->controller;
        c.support_set = container->support;
        c.current_tool = container->tool;
        if (c.current_tool)
            c.current_annotation_type = container->kind;
        return c;
    }
    std::shared_ptr<fake_container> container;
    std::shared_ptr<fake_page_type> type;
    std::shared_ptr<fake_page_wnd> window;
};

// ---- the machinery ---------------------------------------------------------------

TEST(viewer_page_menus, root_holds_file_view_tools_annot)
{
    auto app = make_app();
    const auto root = built_root(app);
    // Four opening items in the order File, VIEW, TOOLS, ANNOT. Their captions differ from the
    // ids, for example "Annotations" for "ANNOT".
    ASSERT_EQ(root->get_item_count(), 4);
    const wchar_t* const openers[] = {L"File", L"VIEW", L"TOOLS", L"ANNOT"};
    const wchar_t* const menus[] = {L"FILE", L"VIEW", L"TOOLS", L"ANNOT"};
    const wchar_t* const captions[] = {L"File", L"View", L"Tools", L"Annotations"};
    for (int i = 0; i < 4; ++i) {
        const auto opener = root->get_item(i);
        EXPECT_EQ(opener->get_id(), openers[i]);
        EXPECT_EQ(opener->get_text(), captions[i]);
        ASSERT_TRUE(opener->has_sub_menu());
        EXPECT_EQ(opener->get_sub_menu()->get_id(), menus[i]);
        EXPECT_EQ(opener->get_update_callback(), nullptr); // the opening items have no handlers
    }
    // dump writes one line per item: id, quoted text, then two digits for enabled and checked. A
    // freshly built menu shows "00" everywhere. Separators are ordinary items with empty text and
    // numbered ids.
    EXPECT_EQ(dump(sub_menu_of(root, L"File")),
              L"FILE|NEXT_STUDY 'Next Study' 00\n"
              L"FILE|PREVIOUS_STUDY 'Previous Study' 00\n"
              L"FILE|SEPARATOR1 '' 00\n"
              L"FILE|CUSTOM_EXPORT 'Export...' 00\n"
              L"FILE|TEMPLATE_EXPORT 'Export using template' 00\n"
              L"FILE|SEPARATOR2 '' 00\n"
              L"FILE|PRINT 'Print' 00\n"
              L"FILE|SEPARATOR3 '' 00\n"
              L"FILE|REPORT_VIEW 'View Reports' 00\n"
              L"FILE|REPORT_CREATE 'Create a Report' 00\n"
              L"FILE|REPORT_SENDIMG 'Send Images to the Report' 00\n"
              L"FILE|SEPARATOR4 '' 00\n"
              L"FILE|SAVE 'Save' 00\n"
              L"FILE|SEPARATOR5 '' 00\n"
              L"FILE|CLOSE 'Close' 00\n"
              L"FILE|CLOSE_ALL 'Close All' 00\n");
    EXPECT_EQ(root->find_item(L"FILE|SEPARATOR4")->is_separator(), 1);
    const auto print = root->find_item(L"FILE|PRINT");
    // Leaf items share the two generic callbacks, which dispatch on the id prefix as the next test
    // shows.
    EXPECT_EQ(print->get_update_callback(), &update_viewer_menu_item);
    EXPECT_EQ(print->get_execute_callback(), &execute_viewer_menu_item);
    // 22 VIEW items, the tiling grid built at once, the refilled ones empty.
    EXPECT_EQ(sub_menu_of(root, L"VIEW")->get_item_count(), 22);
    EXPECT_EQ(sub_menu_of(root, L"VIEW|VIEWTILING")->get_item_count(), 19);
    EXPECT_EQ(root->find_item(L"VIEW|VIEWTILING|34")->get_text(), L"3 X 4");
    EXPECT_TRUE(root->find_item(L"VIEW|VIEWTILING|SEPARATOR3"));
    EXPECT_EQ(sub_menu_of(root, L"VIEW|TYPE")->get_item_count(), 0);
    EXPECT_EQ(sub_menu_of(root, L"TOOLS|PLAYSPEED")->get_item_count(), 8);
    EXPECT_EQ(root->find_item(L"TOOLS|PLAY|60")->get_text(), L"60 images per second");
    EXPECT_EQ(sub_menu_of(root, L"ANNOT")->get_item_count(), 13);
    EXPECT_EQ(root->find_item(L"ANNOT|2D")->get_text(), L"2D");

    // An empty root, or one without application, gets nothing.
    build_viewer_page_menus(nullptr);
    auto lone = vemi::create_menu(nullptr, L"ROOT", L"root");
    // A menu created with no application gets no items.
    build_viewer_page_menus(lone);
    EXPECT_EQ(lone->get_item_count(), 0);
}

TEST(viewer_page_menus, dispatch_by_prefix_leaves_other_ids_alone)
{
    auto app = make_app();
    auto m = app->create_menu(L"ANY", L"any");
    struct dispatch_case
    {
        const wchar_t* id;
        int enabled_after; // from 1 before, with no page
    };
    // Only the exact upper-case prefixes with their "|" reach a handler, and with no page each
    // handler disables its item. Near misses ("VIEWS|", "TOOLSX|", "File|", the bare "FILE") and
    // other menus' ids keep both enabled and check at 1.
    const dispatch_case cases[] = {
        {L"FILE|CLOSE", 0},       {L"FILE|PRINT", 0},     {L"VIEW|SPLITH", 0},    {L"TOOLS|PLAY", 0},
        {L"ANNOT|DELETE_ALL", 0}, {L"VIEWS|SPLITH", 1},   {L"ANNOTATION|X", 1},   {L"TOOLSX|PLAY", 1},
        {L"FILE", 1},             {L"File|CLOSE", 1},     {L"IMAGE|FLIP_U", 1},   {L"EDIT|SELECT_ALL", 1},
    };
    for (const auto& c : cases) {
        // Copies each wide code unit into a narrow string for the trace, which is enough for these
        // ASCII ids.
        SCOPED_TRACE(::testing::Message() << std::string(c.id, c.id + std::wcslen(c.id)));
        auto item = add_viewer_menu_item(*app, m, c.id, L"", 0);
        ASSERT_TRUE(item);
        item->set_enabled(1);
        item->set_check(1);
        update_viewer_menu_item(item, nullptr);
        EXPECT_EQ(item->get_enabled(), c.enabled_after);
        if (c.enabled_after) {
            EXPECT_EQ(item->get_check(), 1);
        }
        execute_viewer_menu_item(item, nullptr); // nothing to act on: no crash
    }
    // Executing every item with a null context closed no patient.
    EXPECT_TRUE(app->closed_patients.empty());
    // A null parent menu yields neither an item nor a sub-menu.
    EXPECT_EQ(add_viewer_menu_item(*app, nullptr, L"FILE|X", L"", 0), nullptr);
    EXPECT_EQ(add_viewer_sub_menu(*app, nullptr, L"FILE|X", L""), nullptr);
}

TEST(viewer_page_menus, the_record_follows_the_page_to_the_container)
{
    view2d_testing::view_world world;
    const auto view = world.make_view(L"PAGE MENUS");
    ASSERT_TRUE(view);
    const auto layout = world.layouts.back();
    // Makes the view's node the active one, which the record then follows down to the view's
    // container.
    layout->activate_first_leaf(0);
    auto type = std::make_shared<fake_page_type>(world.app);
    auto window = std::make_shared<fake_page_wnd>();
    window->layout = layout;
    auto p = std::make_shared<fake_page>(world.app, type, window);
    // The page passed as an object pointer, the form in which menus carry their context.
    const std::shared_ptr<void> context = std::static_pointer_cast<object>(p);

    // The record follows page → type and window → layout → active node → node window → view window
    // → that view's active container → its controller.
    auto c = get_viewer_menu_context(context);
    EXPECT_EQ(c.page_type, type);
    EXPECT_EQ(c.page_window, window);
    EXPECT_EQ(c.layout, layout);
    ASSERT_TRUE(c.active_node);
    ASSERT_TRUE(c.node_window);
    EXPECT_EQ(c.view_window, std::static_pointer_cast<graphics::view_wnd>(view));
    EXPECT_EQ(c.container, view->get_active_container());
    ASSERT_TRUE(c.container);
    EXPECT_EQ(c.controller, std::static_pointer_cast<graphics::container_controller>(world.controller_of(view)));
    EXPECT_EQ(c.current_tool, nullptr);
    EXPECT_EQ(c.current_annotation_type, nullptr); // read only with a current tool

    // The chain stops at its first gap.
    layout->set_active_node(nullptr, 0);
    // With the active node cleared, the layout is still found but every later field is empty.
    c = get_viewer_menu_context(context);
    EXPECT_EQ(c.layout, layout);
    EXPECT_EQ(c.active_node, nullptr);
    EXPECT_EQ(c.container, nullptr);
    window->layout.reset();
    // Without a layout, the record stops at the page window.
    c = get_viewer_menu_context(context);
    EXPECT_EQ(c.page_type, type);
    EXPECT_EQ(c.layout, nullptr);
    p->window.reset();
    // Without a window, only the page type remains.
    c = get_viewer_menu_context(context);
    EXPECT_EQ(c.page_type, type);
    EXPECT_EQ(c.page_window, nullptr);
    // A context that is no page gives an empty record.
    c = get_viewer_menu_context(std::static_pointer_cast<object>(layout));
    EXPECT_EQ(c.page_type, nullptr);
    EXPECT_EQ(get_viewer_menu_context(nullptr).page_window, nullptr);
}

TEST(viewer_page_menus, two_pages_get_two_copies)
{
    auto app = make_app();
    const auto root = built_root(app);
    auto type = std::make_shared<fake_page_type>(app);
    auto first = std::make_shared<fake_page>(app, type, std::make_shared<fake_page_wnd>());
    auto second = std::make_shared<fake_page>(app, type, std::make_shared<fake_page_wnd>());
    // Two independent copies of the built root. set_tree_context ties each copy to its own page,
    // so handlers find the page through the item that was used.
    const auto a = root->clone(nullptr);
    const auto b = root->clone(nullptr);
    set_tree_context(a, first);
    set_tree_context(b, second);
    // The inspector of the page whose copy was used is toggled, not the other.
    a->find_item(L"VIEW|INFOBOX")->execute();
    EXPECT_EQ(std::static_pointer_cast<fake_page_wnd>(first->window)->info_box, 1);
    EXPECT_EQ(std::static_pointer_cast<fake_page_wnd>(second->window)->info_box, 0);
    update_all(a);
    update_all(b);
    // Each copy's check mark follows its own page's window.
    EXPECT_EQ(a->find_item(L"VIEW|INFOBOX")->get_check(), 1);
    EXPECT_EQ(b->find_item(L"VIEW|INFOBOX")->get_check(), 0);
    // The refilled items of one copy carry that copy's page.
    const auto none_a = a->find_item(L"TOOLS|MOUSE|NONE");
    const auto none_b = b->find_item(L"TOOLS|MOUSE|NONE");
    ASSERT_TRUE(none_a && none_b);
    EXPECT_NE(none_a, none_b);
    EXPECT_EQ(none_a->get_user_object(), std::static_pointer_cast<object>(first));
    EXPECT_EQ(none_b->get_user_object(), std::static_pointer_cast<object>(second));
    // The root itself is left as built.
    EXPECT_EQ(sub_menu_of(root, L"TOOLS|MOUSE")->get_item_count(), 0);
}

// ---- File --------------------------------------------------------------------------

TEST(viewer_page_file_menu, enabled_by_what_the_page_offers)
{
    // The order of these ids matches the expected strings character by character.
    const std::vector<const wchar_t*> ids = {L"FILE|NEXT_STUDY", L"FILE|PREVIOUS_STUDY", L"FILE|CUSTOM_EXPORT",
                                             L"FILE|TEMPLATE_EXPORT", L"FILE|PRINT", L"FILE|SAVE",
                                             L"FILE|CLOSE", L"FILE|CLOSE_ALL"};
    struct file_case
    {
        const char* what;
        bool container;       // else: the page, its window and layout only (no active node)
        bool all_actions;     // else no PRINT action
        // The enabled flag each registered action receives.
        int action_enabled;
        bool viewer_type;     // the page-type manager holds "VIEWER"
        // What the page type reports as unsaved; 0 means nothing to save.
        int to_save;
        // Whether the controller holds one opened series.
        bool series;
        const wchar_t* expected;
    };
    // Without an active node every item is off, even CLOSE_ALL with a patient open. The first five
    // follow their action's presence and enabled flag. SAVE needs the "VIEWER" type registered and
    // something to save, and CLOSE needs a series. CLOSE_ALL is on in every case with a container.
    const file_case cases[] = {
        {"no active node, patients open", false, true, 1, true, 1, true, L"00000000"},
        {"everything offered", true, true, 1, true, 1, true, L"11111111"},
        {"no PRINT action", true, false, 1, true, 1, true, L"11110111"},
        {"actions refuse", true, true, 0, true, 1, true, L"00000111"},
        {"nothing to save, no series", true, true, 1, true, 0, false, L"11111001"},
        {"no VIEWER page type", true, true, 1, false, 1, true, L"11111011"},
    };
    for (const auto& fc : cases) {
        SCOPED_TRACE(fc.what);
        auto app = make_app();
        const auto root = built_root(app);
        container_setup s(app);
        // Registers the fake as the manager's viewer page type. Otherwise the manager holds none.
        if (fc.viewer_type)
            app->page_types->set(s.type, 1);
        s.type->to_save = fc.to_save;
        // PRINT is left out when all_actions is false. Every registered action gets the case's
        // enabled flag.
        for (const auto* name : {L"NEXT_STUDY", L"PREVIOUS_STUDY", L"CUSTOM_EXPORT", L"TEMPLATE_EXPORT", L"PRINT"})
            if (fc.all_actions || std::wstring(name) != L"PRINT")
                s.container->support->add_action(name, fc.action_enabled);
        if (fc.series)
            s.container->controller->series.push_back(opened_series::create());
        // Every case has one patient open.
        app->patients.push_back(opened_patient::create());
        viewer_menu_context c;
        if (fc.container) {
            c = s.record();
        } else {
            c.page_type = s.type;
            c.page_window = s.window;
        }
        for (const auto* id : ids)
            root->find_item(id)->set_enabled(1); // a missing update shows
        update_entries(*app, sub_menu_of(root, L"File"), c);
        EXPECT_EQ(enabled_of(root, ids), fc.expected);
    }
}

// The report window as the File menu reaches it: what it was asked.
class menu_report_wnd final : public report_wnd
{
public:
    using report_wnd::report_wnd;
    // Window calls all succeed without a real window, and no study is shown.
    int create(const std::shared_ptr<page_window>&, int, int) override { return 1; }
    int show(int, int) override { return 1; }
    void destroy_window() override {}
    int is_visible() const override { return 1; }
    std::shared_ptr<opened_study> get_study() const override { return nullptr; }
    int confirm_leave_report() override { return 1; }
    // Each call is recorded as (study, create_new).
    bool set_study(const std::shared_ptr<opened_study>& study, bool create_new) override
    {
        studies.push_back({study, create_new});
        return true;
    }
    bool paste_image(const std::shared_ptr<graphics::container_wnd>& container,
                     const std::shared_ptr<graphics::renderer>& image) override
    {
        pasted.push_back({container, image});
        // Accepts while fewer than refuse_at images have been pasted. With refuse_at 2, the first
        // paste (size 1) is accepted and the second (size 2) is refused.
        return pasted.size() < refuse_at;
    }
    std::vector<std::pair<std::shared_ptr<opened_study>, bool>> studies;
    std::vector<std::pair<std::shared_ptr<graphics::container_wnd>, std::shared_ptr<graphics::renderer>>> pasted;
    std::size_t refuse_at = 100;
};

class menu_report_manager final : public report_manager
{
public:
    using report_manager::report_manager;
    // Hands out the stored window through the out-parameter and returns that same reference.
    std::shared_ptr<report_wnd>& get_report_window(std::shared_ptr<report_wnd>& out) override
    {
        out = window;
        return out;
    }
    // Each request is recorded as (show, activate) and reports success.
    int show_report_window(int show, int activate) override
    {
        shown.push_back({show, activate});
        return 1;
    }
    std::shared_ptr<menu_report_wnd> window;
    std::vector<std::pair<int, int>> shown;
};

// A renderer with no owner whose clone is another such renderer. It gives the container distinct
// selected boxes to paste.
class menu_test_renderer final : public graphics::renderer
{
public:
    using graphics::renderer::renderer;
    std::shared_ptr<graphics::renderer> clone() override { return std::make_shared<menu_test_renderer>(nullptr); }
};

TEST(viewer_page_file_menu, report_items_need_a_study_and_reach_the_report_window)
{
    const std::vector<const wchar_t*> ids = {L"FILE|REPORT_VIEW", L"FILE|REPORT_CREATE", L"FILE|REPORT_SENDIMG"};
    auto app = make_app();
    auto reports = std::make_shared<menu_report_manager>(nullptr);
    reports->window = std::make_shared<menu_report_wnd>(nullptr);
    app->reports = reports;
    const auto root = built_root(app);
    container_setup s(app);
    const auto c = s.record();
    // Re-enables the three items before each update, so one the update skips would read '1'.
    const auto update = [&] {
        for (const auto* id : ids)
            root->find_item(id)->set_enabled(1);
        update_entries(*app, sub_menu_of(root, L"File"), c);
        return enabled_of(root, ids);
    };
    // No series in the controller.
    EXPECT_EQ(update(), L"000"); // no series
    const auto series = opened_series::create();
    s.container->controller->series.push_back(series);
    // The series belongs to no study yet.
    EXPECT_EQ(update(), L"000"); // a series of no study
    const auto study = opened_study::create();
    // add_series links the series to a study, and that turns all three items on.
    study->add_series(series);
    EXPECT_EQ(update(), L"111");
    viewer_menu_context bare;
    update_entries(*app, sub_menu_of(root, L"File"), bare);
    // The same items with an empty record go off again.
    EXPECT_EQ(enabled_of(root, ids), L"000"); // no container

    const auto run = [&](const wchar_t* id) { execute_viewer_file_menu_entry(*app, root->find_item(id), c); };
    run(L"FILE|REPORT_VIEW");
    run(L"FILE|REPORT_CREATE");
    // Both items show the report window with show and activate at 1.
    EXPECT_EQ(reports->shown, (std::vector<std::pair<int, int>>{{1, 1}, {1, 1}}));
    using study_call = std::pair<std::shared_ptr<opened_study>, bool>;
    // View passes the study with create_new false, and Create passes it with true.
    EXPECT_EQ(reports->window->studies, (std::vector<study_call>{{study, false}, {study, true}}));

    // Send Images: the selected boxes in the container's order until one is
    // refused.
    for (int i = 0; i < 3; ++i)
        s.container->selected_renderers.push_back(std::make_shared<menu_test_renderer>(nullptr));
    // The window refuses the second paste, so the third box is never offered.
    reports->window->refuse_at = 2;
    run(L"FILE|REPORT_SENDIMG");
    ASSERT_EQ(reports->window->pasted.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(reports->window->pasted[i].first, s.container);
        // The pasted images are the container's selected boxes, in order, each paired with the
        // container.
        EXPECT_EQ(reports->window->pasted[i].second, s.container->selected_renderers[i]);
    }
    EXPECT_EQ(reports->shown.size(), 2u); // pasting shows nothing
}

TEST(viewer_page_file_menu, commands)
{
    auto app = make_app();
    // Binds key 80 with modifiers 2 to "PRINT" in the "IMGACTION" group. After an update the PRINT
    // item carries it, while NEXT_STUDY has no binding and reports -1.
    bind_shortcut(app, L"IMGACTION", L"PRINT", 80, 2);
    const auto root = built_root(app);
    container_setup s(app);
    app->page_types->set(s.type, 1);
    // add_action returns the fake action, whose runs record each execution.
    const auto print = s.container->support->add_action(L"PRINT");
    const auto next = s.container->support->add_action(L"NEXT_STUDY");
    const auto series = opened_series::create();
    s.container->controller->series.push_back(series);
    const auto patient = opened_patient::create();
    app->patients.push_back(patient);
    const auto c = s.record();
    update_entries(*app, sub_menu_of(root, L"File"), c);
    std::uint8_t modifiers = 0;
    EXPECT_EQ(root->find_item(L"FILE|PRINT")->get_shortcut(&modifiers), 80);
    EXPECT_EQ(modifiers, 2);
    EXPECT_EQ(root->find_item(L"FILE|NEXT_STUDY")->get_shortcut(nullptr), -1);

    const auto run = [&](const wchar_t* id) { execute_viewer_file_menu_entry(*app, root->find_item(id), c); };
    run(L"FILE|PRINT");
    run(L"FILE|NEXT_STUDY");
    run(L"FILE|PREVIOUS_STUDY"); // not offered: nothing
    // Each offered action ran exactly once.
    EXPECT_EQ(print->runs, std::vector<int>{0});
    EXPECT_EQ(next->runs, std::vector<int>{0});
    run(L"FILE|SAVE");
    // SAVE hands the page window to the page type's save.
    ASSERT_EQ(s.type->saved.size(), 1u);
    EXPECT_EQ(s.type->saved.front(), std::static_pointer_cast<viewer_page_wnd>(s.window));
    run(L"FILE|CLOSE");
    ASSERT_EQ(app->closed_series.size(), 1u);
    // CLOSE closes the controller's series as one list.
    EXPECT_EQ(app->closed_series.front(), std::list<std::shared_ptr<opened_series>>{series});
    // The flags of that close are (1, 1).
    EXPECT_EQ(app->closed_flags.back(), (std::pair<int, int>{1, 1}));
    run(L"FILE|CLOSE_ALL");
    ASSERT_EQ(app->closed_patients.size(), 1u);
    // CLOSE_ALL closes the open patients as one list.
    EXPECT_EQ(app->closed_patients.front(), std::list<std::shared_ptr<opened_patient>>{patient});

    // Without a container the actions run nothing; without series nothing closes.
    viewer_menu_context bare;
    // A record with only the page type: no container and no controller.
    bare.page_type = s.type;
    execute_viewer_file_menu_entry(*app, root->find_item(L"FILE|PRINT"), bare);
    execute_viewer_file_menu_entry(*app, root->find_item(L"FILE|CLOSE"), bare);
    EXPECT_EQ(print->runs.size(), 1u);
    EXPECT_EQ(app->closed_series.size(), 1u);
    app->patients.clear();
    // With no patient open, CLOSE_ALL closes nothing, even with a container.
    execute_viewer_file_menu_entry(*app, root->find_item(L"FILE|CLOSE_ALL"), c);
    EXPECT_EQ(app->closed_patients.size(), 1u);
}

// ---- VIEW --------------------------------------------------------------------------

// A page over a real layout with one 2D view.
struct page_world
{
    // A real layout holding one 2D view, with a fake page over it. The menus come from a separate
    // application. set_tree_context hands the page to every item, so execute() and update_all
    // reach the real layout through it. The first leaf is activated so the VIEW items have an
    // active node to act on.
    page_world()
    {
        view = world.make_view(L"PAGE VIEW");
        layout = world.layouts.back();
        layout->activate_first_leaf(0);
        type = std::make_shared<fake_page_type>(world.app);
        window = std::make_shared<fake_page_wnd>();
        window->layout = layout;
        p = std::make_shared<fake_page>(world.app, type, window);
        // The menus come from an application that makes them.
        menus = make_app();
        root = built_root(menus);
        set_tree_context(root, p);
    }
    std::wstring checked_tiling()
    {
        // Joins the texts of the checked tiling items, e.g. "2 X 3;". An empty result means no
        // grid item matches the layout.
        std::wstring out;
        const auto m = sub_menu_of(root, L"VIEW|VIEWTILING");
        for (int i = 0; i < m->get_item_count(); ++i)
            if (m->get_item(i)->get_check())
                out += m->get_item(i)->get_text() + L";";
        return out;
    }
    void run(const wchar_t* id) { root->find_item(id)->execute(); }
    int flags(const wchar_t* id)
    {
        const auto item = root->find_item(id);
        // Encodes an item as enabled * 10 + checked: 10 is enabled and unchecked, 11 enabled and
        // checked, 0 disabled.
        return item->get_enabled() * 10 + item->get_check();
    }

    view2d_testing::view_world world;
    std::shared_ptr<menu_app> menus;
    std::shared_ptr<view_type_2D_wnd> view;
    std::shared_ptr<graphics::view_layout> layout;
    std::shared_ptr<fake_page_type> type;
    std::shared_ptr<fake_page_wnd> window;
    std::shared_ptr<fake_page> p;
    std::shared_ptr<menu> root;
};

TEST(viewer_page_view_menu, layout_items_follow_the_layout)
{
    page_world w;
    ASSERT_TRUE(w.view);
    update_all(w.root);
    // With a single view, destroy and zoom are off and split is on. 1 X 1 is the checked grid.
    EXPECT_EQ(w.flags(L"VIEW|DESTROY"), 0);
    EXPECT_EQ(w.flags(L"VIEW|ZOOM_VIEW"), 0);
    EXPECT_EQ(w.flags(L"VIEW|SPLITH"), 10);
    EXPECT_EQ(w.checked_tiling(), L"1 X 1;");

    // "23" means 2 rows by 3 columns, read back as rows * 10 + cols.
    w.run(L"VIEW|VIEWTILING|23");
    int rows = 0, cols = 0;
    ASSERT_TRUE(w.layout->get_grid(rows, cols));
    EXPECT_EQ(rows * 10 + cols, 23);
    // Re-activates the first leaf of the new grid before the menus are updated.
    w.layout->activate_first_leaf(0);
    update_all(w.root);
    EXPECT_EQ(w.checked_tiling(), L"2 X 3;");
    EXPECT_EQ(w.flags(L"VIEW|DESTROY"), 10);
    EXPECT_EQ(w.flags(L"VIEW|ZOOM_VIEW"), 10); // split, nothing zoomed

    // After a split the layout is no grid: nothing checked.
    w.run(L"VIEW|SPLITH");
    update_all(w.root);
    EXPECT_EQ(w.checked_tiling(), L"");
    graphics::view_layout::window_list leaves;
    w.layout->get_leaf_windows(leaves);
    // Splitting one of the six cells adds a seventh leaf.
    EXPECT_EQ(leaves.size(), 7u);

    // Tiling ids whose digits fall outside 1 to 4 change nothing.
    const auto tiling = sub_menu_of(w.root, L"VIEW|VIEWTILING");
    for (const auto* id : {L"VIEW|VIEWTILING|05", L"VIEW|VIEWTILING|50", L"VIEW|VIEWTILING|SEPARATOR1"}) {
        // Extra items are added to the real tiling sub-menu, carrying the page as their user
        // object, so execute() reaches the handler as a built item would.
        auto item = add_viewer_menu_item(*w.menus, tiling, id, L"", 0);
        item->set_user_object(w.p);
        item->execute();
    }
    leaves.clear();
    w.layout->get_leaf_windows(leaves);
    EXPECT_EQ(leaves.size(), 7u);

    // Destroy takes the active view out.
    w.run(L"VIEW|DESTROY");
    leaves.clear();
    w.layout->get_leaf_windows(leaves);
    // The active view's leaf is removed, so seven leaves become six.
    EXPECT_EQ(leaves.size(), 6u);
}

TEST(viewer_page_view_menu, page_parts_and_display_switches)
{
    auto app = make_app();
    // Binds key 73 with modifiers 2 to "INFOBOX" in the "GENERAL" group.
    bind_shortcut(app, L"GENERAL", L"INFOBOX", 73, 2);
    const auto root = built_root(app);
    container_setup s(app);
    s.window->info_box = 0;
    s.window->toolbar = 1;
    s.window->history = 0;
    s.container->dicom = 1;
    s.container->rulers = 1;
    s.type->graphics = 1; // the page type's own state is not read with a container
    viewer_menu_context c = s.record();
    // The record has a container but no layout, so the layout items are off.
    c.layout = std::shared_ptr<graphics::view_layout>(); // none
    update_entries(*app, sub_menu_of(root, L"VIEW"), c);
    const auto flags = [&](const wchar_t* id) {
        const auto item = root->find_item(id);
        return item->get_enabled() * 10 + item->get_check();
    };
    // The bars follow the page window (inspector off, toolbar on, history off), and each item
    // stays enabled.
    EXPECT_EQ(flags(L"VIEW|INFOBOX"), 10);
    EXPECT_EQ(flags(L"VIEW|TOOLBAR"), 11);
    EXPECT_EQ(flags(L"VIEW|HISTORY"), 10);
    std::uint8_t modifiers = 0;
    EXPECT_EQ(root->find_item(L"VIEW|INFOBOX")->get_shortcut(&modifiers), 73);
    // DICOM and rulers are checked from the container's values of 1.
    EXPECT_EQ(flags(L"VIEW|DISPDICOM"), 11);
    EXPECT_EQ(flags(L"VIEW|DISPGRAPHICS"), 10);
    EXPECT_EQ(flags(L"VIEW|DISPRULER"), 11);
    EXPECT_EQ(flags(L"VIEW|FONTS"), 10);
    // No font actions in the set: the font items cannot run and are disabled.
    EXPECT_EQ(flags(L"VIEW|DICOM_FONT_BIGGER"), 0);
    EXPECT_EQ(flags(L"VIEW|ZOOM_VIEW"), 0); // no layout
    EXPECT_EQ(flags(L"VIEW|SPLITH"), 0);
    // Adding DICOM_FONT_BIGGER enables only that item, since the smaller-font item still lacks its
    // action.
    const auto bigger = s.container->support->add_action(L"DICOM_FONT_BIGGER");
    update_entries(*app, sub_menu_of(root, L"VIEW"), c);
    EXPECT_EQ(flags(L"VIEW|DICOM_FONT_BIGGER"), 10);
    EXPECT_EQ(flags(L"VIEW|DICOM_FONT_SMALLER"), 0);

    const auto run = [&](const wchar_t* id, const viewer_menu_context& with) {
        execute_viewer_view_menu_entry(*app, root->find_item(id), with);
    };
    run(L"VIEW|INFOBOX", c);
    run(L"VIEW|TOOLBAR", c);
    // Each bar item flips its bar: inspector 0 → 1, toolbar 1 → 0.
    EXPECT_EQ(s.window->info_box, 1);
    EXPECT_EQ(s.window->toolbar, 0);
    run(L"VIEW|DICOM_FONT_BIGGER", c);
    // The font action ran once.
    EXPECT_EQ(bigger->runs, std::vector<int>{0});
    // The display switches need a layout; they read the container and set
    // through the page type.
    run(L"VIEW|DISPDICOM", c);
    // With no layout, the switch reaches the page type not at all.
    EXPECT_TRUE(s.type->calls.empty());
    view2d_testing::view_world world;
    world.make_view(L"ANY");
    // Any layout unblocks the switches. The record's container is still the fake.
    c.layout = world.layouts.back();
    run(L"VIEW|DISPDICOM", c);
    run(L"VIEW|DISPGRAPHICS", c);
    run(L"VIEW|DISPRULER", c);
    viewer_menu_context no_container = c;
    no_container.container.reset();
    run(L"VIEW|DISPGRAPHICS", no_container); // the page type's own state
    // Each switch sets the flipped value: DICOM 1 → 0, graphics 0 → 1 and rulers 1 → 0 from the
    // container. Without a container, the page type's graphics goes 1 → 0.
    EXPECT_EQ(s.type->calls,
              (std::vector<std::wstring>{L"dicom 0 - 1", L"graphics 1 1", L"rulers 0 1", L"graphics 0 1"}));
    // Fonts and Colors opens the preference window at its page.
    run(L"VIEW|FONTS", c); // no window: nothing
    // The preference window's parent is the application.
    auto preference = std::make_shared<recording_preference_wnd>(app);
    app->preference_window = preference;
    run(L"VIEW|FONTS", c);
    ASSERT_EQ(preference->requests.size(), 1u);
    // Opened at the "FONT AND COLORS" page, with the values -1, -1 and 0.
    EXPECT_EQ(preference->requests.front().page_name, L"FONT AND COLORS");
    EXPECT_EQ(preference->requests.front().first, -1);
    EXPECT_EQ(preference->requests.front().second, -1);
    EXPECT_EQ(preference->requests.front().third, 0);
}

TEST(viewer_page_view_menu, annotation_sets_by_preference_sets)
{
    using set_t = db::oannotation_set_base_1_0_0_0<wchar_t>;
    struct as_case
    {
        const char* what;
        bool personal; // else the user set is the default set
        // Whether a site set with one annotation set exists.
        bool site;
        const wchar_t* expected;
    };
    // With no site set, the user's sets are listed directly under "USER" with no header item. With
    // a site set, each group gets a header item and its sets are indented by four spaces. "&" is
    // doubled in the item text, and the inactive "Hidden" set is never listed.
    const as_case cases[] = {
        {"neither personal nor site set: no header, no indent", false, false,
         L"VIEW|DICOMSET|USER|A1 'Chest && Abdomen' 10\n"},
        // A first run: the default set is the user's, and each header
        // names its own group.
        {"default set and a site set: each header names its group", false, true,
         L"VIEW|DICOMSET|SITE 'Presets - Local' 00\n"
         L"VIEW|DICOMSET|SITE|A1 '    Site chest' 11\n"
         L"VIEW|DICOMSET|USER 'Presets - Personal' 00\n"
         L"VIEW|DICOMSET|USER|A1 '    Chest && Abdomen' 10\n"},
        {"personal and site sets, no session: the site set is the local one", true, true,
         L"VIEW|DICOMSET|SITE 'Presets - Local' 00\n"
         L"VIEW|DICOMSET|SITE|A1 '    Site chest' 11\n"
         L"VIEW|DICOMSET|USER 'Presets - Personal' 00\n"
         L"VIEW|DICOMSET|USER|A1 '    Chest && Abdomen' 10\n"},
    };
    for (const auto& ac : cases) {
        SCOPED_TRACE(ac.what);
        auto app = make_app();
        app->user_set = db::preference_set_base<wchar_t>::create();
        auto chest = set_t::create(L"AS", L"1.0.0.0", L"A1", L"Chest & Abdomen"); // "&" drawn as written
        auto hidden = set_t::create(L"AS", L"1.0.0.0", L"A2", L"Hidden");
        hidden->active = 0;
        app->user_set->groups[L"AS"] = {chest, hidden};
        // Without a personal set, the default set and the user set are the same object.
        if (!ac.personal)
            app->default_set = app->user_set;
        // Shares the id "A1" with the user's chest set. The dump shows the check mark going to the
        // set in use, not to every set with that id.
        auto site_chest = set_t::create(L"AS", L"1.0.0.0", L"A1", L"Site chest");
        if (ac.site) {
            app->site_set = db::preference_set_base<wchar_t>::create();
            app->site_set->groups[L"AS"] = {site_chest};
        }
        const auto root = built_root(app);
        container_setup s(app);
        s.container->dicom = 1;
        s.container->dicom_set = site_chest; // in use: only the site one is checked
        const auto c = s.record();
        // Only the opener is updated. Its sub-menu is rebuilt from the preference sets each time.
        update_viewer_view_menu_entry(*app, root->find_item(L"VIEW|DICOMSET"), c);
        EXPECT_EQ(dump(sub_menu_of(root, L"VIEW|DICOMSET")), ac.expected);
        // A second update rebuilds rather than appends.
        update_viewer_view_menu_entry(*app, root->find_item(L"VIEW|DICOMSET"), c);
        EXPECT_EQ(dump(sub_menu_of(root, L"VIEW|DICOMSET")), ac.expected);

        // Choosing a set keeps the shown state and passes the set found.
        view2d_testing::view_world world;
        world.make_view(L"ANY");
        auto with_layout = c;
        with_layout.layout = world.layouts.back();
        // The user's set item. Executing it reaches the page type as "dicom 1 A1 1", keeping the
        // DICOM display on.
        const auto chosen = root->find_item(L"VIEW|DICOMSET|USER|A1");
        ASSERT_TRUE(chosen);
        execute_viewer_view_menu_entry(*app, chosen, with_layout);
        EXPECT_EQ(s.type->calls, std::vector<std::wstring>{L"dicom 1 A1 1"});
    }
}

// ---- TOOLS -------------------------------------------------------------------------

TEST(viewer_page_tools_menu, while_playing)
{
    auto app = make_app();
    const auto root = built_root(app);
    container_setup s(app);
    auto pan = std::make_shared<fake_tool>(L"IMGTOOL_PAN", L"Pan");
    // The third argument 0 keeps this tool out of the Mouse sub-menu.
    auto hidden = std::make_shared<fake_tool>(L"IMGTOOL_HIDDEN", L"Hidden", 0);
    auto zoom = std::make_shared<fake_tool>(L"IMGTOOL_ZOOM", L"Zoom");
    s.container->support->tools = {pan, hidden, zoom};
    s.container->tool = zoom;
    s.container->cine = 1;
    s.container->playable = 1;
    s.container->playing = 1;
    // Mode 2 checks SWING, the third of NORMAL, REVERSE, SWING. Speed 15 checks the "15" item.
    s.container->mode = 2;
    s.container->speed = 15;
    update_entries(*app, sub_menu_of(root, L"TOOLS"), s.record());
    // Mouse lists None and then the visible tools in the set's order, with the current one
    // checked. Play is checked while playing. The mode and speed headers show "00".
    EXPECT_EQ(dump(sub_menu_of(root, L"TOOLS")),
              L"TOOLS|MOUSE 'Mouse' 10\n"
              L"TOOLS|MOUSE|NONE 'None' 10\n"
              L"TOOLS|MOUSE|IMGTOOL_PAN 'Pan' 10\n"
              L"TOOLS|MOUSE|IMGTOOL_ZOOM 'Zoom' 11\n"
              L"TOOLS|SEPARATOR1 '' 00\n"
              L"TOOLS|PLAY 'Play' 11\n"
              L"TOOLS|PLAYMODE 'Play Mode' 00\n"
              L"TOOLS|PLAY|NORMAL 'Normal' 10\n"
              L"TOOLS|PLAY|REVERSE 'Reverse' 10\n"
              L"TOOLS|PLAY|SWING 'Swing' 11\n"
              L"TOOLS|PLAYSPEED 'Play Speed' 00\n"
              L"TOOLS|PLAY|1 '1 image per second' 10\n"
              L"TOOLS|PLAY|2 '2 images per second' 10\n"
              L"TOOLS|PLAY|5 '5 images per second' 10\n"
              L"TOOLS|PLAY|10 '10 images per second' 10\n"
              L"TOOLS|PLAY|15 '15 images per second' 11\n"
              L"TOOLS|PLAY|20 '20 images per second' 10\n"
              L"TOOLS|PLAY|30 '30 images per second' 10\n"
              L"TOOLS|PLAY|60 '60 images per second' 10\n");

    const auto run = [&](const wchar_t* id) {
        execute_viewer_tools_menu_entry(*app, root->find_item(id), s.record());
    };
    // The first run stops the playing cine and the second starts it again. Each call carries 1.
    run(L"TOOLS|PLAY");
    run(L"TOOLS|PLAY");
    EXPECT_EQ(s.container->calls, (std::vector<std::wstring>{L"stop 1", L"play 1"}));
    run(L"TOOLS|PLAY|NORMAL");
    run(L"TOOLS|PLAY|60");
    EXPECT_EQ(s.container->mode, 0);
    // NORMAL set mode 0 and "60" set speed 60 on the container.
    EXPECT_EQ(s.container->speed, 60);
    run(L"TOOLS|MOUSE|IMGTOOL_PAN");
    run(L"TOOLS|MOUSE|NONE");
    // Mouse choices go through the page type. None passes no tool.
    EXPECT_EQ(s.type->calls, (std::vector<std::wstring>{L"tool set IMGTOOL_PAN -", L"tool set - -"}));

    // Cine without playing positions: Play disabled, mode and speed usable.
    s.container->playable = 0;
    s.container->tool.reset();
    update_entries(*app, sub_menu_of(root, L"TOOLS"), s.record());
    EXPECT_EQ(root->find_item(L"TOOLS|PLAY")->get_enabled(), 0);
    EXPECT_EQ(root->find_item(L"TOOLS|PLAY|60")->get_check(), 1);
    EXPECT_EQ(root->find_item(L"TOOLS|MOUSE|NONE")->get_check(), 1);
    EXPECT_EQ(root->find_item(L"TOOLS|MOUSE|IMGTOOL_PAN")->get_check(), 0);

    // No container: Play, mode and speed cannot act and are disabled; the
    // Mouse sub-menu holds "None" only.
    viewer_menu_context bare;
    bare.page_type = s.type;
    update_entries(*app, sub_menu_of(root, L"TOOLS"), bare);
    EXPECT_EQ(dump(sub_menu_of(root, L"TOOLS|MOUSE")), L"TOOLS|MOUSE|NONE 'None' 11\n");
    EXPECT_EQ(enabled_of(root, {L"TOOLS|PLAY", L"TOOLS|PLAY|NORMAL", L"TOOLS|PLAY|SWING", L"TOOLS|PLAY|15"}),
              L"0000");
    EXPECT_EQ(root->find_item(L"TOOLS|PLAY|60")->get_check(), 0);
    execute_viewer_tools_menu_entry(*app, root->find_item(L"TOOLS|PLAY"), bare);
    execute_viewer_tools_menu_entry(*app, root->find_item(L"TOOLS|MOUSE|NONE"), bare); // no support set
    // Neither execution reached the container or the page type.
    EXPECT_EQ(s.container->calls.size(), 2u);
    EXPECT_EQ(s.type->calls.size(), 2u);
}

// ---- ANNOT -------------------------------------------------------------------------

TEST(viewer_page_annot_menu, two_selected_images_and_the_kinds)
{
    auto app = make_app();
    // Annotation actions take their shortcuts from "ANNOTACTION" and the copy item from
    // "IMGACTION". Both appear as "key" suffixes in the dump.
    bind_shortcut(app, L"ANNOTACTION", L"MEASURE", 77, 1);
    bind_shortcut(app, L"IMGACTION", L"ANNOT_COPY", 67, 2);
    const auto root = built_root(app);
    container_setup s(app);
    auto measure = std::make_shared<fake_annotation_action>(L"MEASURE", L"Measure");
    // The measure action is available in box 1 only.
    measure->available = {1};
    // Third argument 0: "HIDDEN" is never listed. "OFF" is disabled and is also absent from the
    // dump.
    auto unlisted = std::make_shared<fake_annotation_action>(L"HIDDEN", L"Hidden", 0);
    auto off = std::make_shared<fake_annotation_action>(L"OFF", L"Off");
    off->enabled = 0;
    s.container->support->annotation_actions = {measure, unlisted, off};
    // Only LINE and ARROW appear in the 2D sub-menu. DERIVED differs from them in its last
    // argument, and OTHER in its first.
    auto line = std::make_shared<graphics::annotation_type>(nullptr, 1, L"LINE", L"Line", L"1.0.0", 1);
    auto derived = std::make_shared<graphics::annotation_type>(nullptr, 1, L"DERIVED", L"Derived", L"1.0.0", 0);
    auto other = std::make_shared<graphics::annotation_type>(nullptr, 2, L"OTHER", L"Other", L"1.0.0", 1);
    auto arrow = std::make_shared<graphics::annotation_type>(nullptr, 1, L"ARROW", L"Arrow", L"1.0.0", 1);
    s.container->support->types = {line, derived, other, arrow};
    // With the select-annotation tool current, the current kind ARROW is checked.
    s.container->tool = std::make_shared<fake_tool>(L"IMGTOOL_SELECT_ANNOTATION", L"Select");
    s.container->support->tools = {s.container->tool};
    s.container->kind = arrow;
    s.container->support->add_action(L"ANNOT_COPY");
    // ANNOT_PASTE is registered disabled, so its item goes off.
    s.container->support->add_action(L"ANNOT_PASTE", 0);
    // The controller reports annotations on some image, so DELETE_ALL is on.
    s.container->controller->on_any = 1;
    auto first = graphics::image::create(L"a");
    auto second = graphics::image::create(L"b");
    s.container->boxes = {first, second};
    s.container->selected = {first, second};

    const auto m = sub_menu_of(root, L"ANNOT");
    // Every item is enabled first, so an item the update never touches still reads "1" in the
    // dump.
    for (int i = 0; i < m->get_item_count(); ++i)
        m->get_item(i)->set_enabled(1);
    update_entries(*app, m, s.record());
    // The action item with two images selected is disabled; so are the
    // actions the set lacks (propagate, delete selected).
    EXPECT_EQ(dump(m),
              L"ANNOT|2D '2D' 10\n"
              L"ANNOT|2D|ACTIONS 'Actions' 00\n"
              L"ANNOT|2D|ACTIONS|MEASURE 'Measure' 00 key 77+1\n"
              L"ANNOT|2D|LINE 'Line' 10\n"
              L"ANNOT|2D|ARROW 'Arrow' 11\n"
              L"ANNOT|SEPARATOR1 '' 10\n"
              L"ANNOT|ANNOT_PROPAGATE 'Propagate...' 00\n"
              L"ANNOT|SEPARATOR2 '' 10\n"
              L"ANNOT|ANNOT_COPY 'Copy' 10 key 67+2\n"
              L"ANNOT|ANNOT_PASTE 'Paste' 00\n"
              L"ANNOT|SEPARATOR3 '' 10\n"
              L"ANNOT|ANNOT_FONT_BIGGER 'Bigger Font' 10\n"
              L"ANNOT|ANNOT_FONT_SMALLER 'Smaller Font' 10\n"
              L"ANNOT|SEPARATOR4 '' 10\n"
              L"ANNOT|ANNOT_DELETE 'Delete Selected' 00\n"
              L"ANNOT|DELETE_FROM_SELECTED_IMAGES 'Delete All in selected images' 00\n"
              L"ANNOT|DELETE_ALL 'Delete All' 10\n");
    const auto run = [&](const wchar_t* id) {
        execute_viewer_annot_menu_entry(*app, root->find_item(id), s.record());
    };
    run(L"ANNOT|2D|ACTIONS|MEASURE"); // two selected: nothing
    EXPECT_TRUE(measure->runs.empty());

    // One selected image in a box where the action is available.
    s.container->selected = {second};
    // second is box 1, where the action is available.
    update_viewer_annot_menu_entry(*app, root->find_item(L"ANNOT|2D|ACTIONS|MEASURE"), s.record());
    EXPECT_EQ(root->find_item(L"ANNOT|2D|ACTIONS|MEASURE")->get_enabled(), 1);
    run(L"ANNOT|2D|ACTIONS|MEASURE");
    // The run records box 1.
    EXPECT_EQ(measure->runs, std::vector<int>{1});
    s.container->selected = {first}; // not available in box 0
    update_viewer_annot_menu_entry(*app, root->find_item(L"ANNOT|2D|ACTIONS|MEASURE"), s.record());
    EXPECT_EQ(root->find_item(L"ANNOT|2D|ACTIONS|MEASURE")->get_enabled(), 0);
    run(L"ANNOT|2D|ACTIONS|MEASURE");
    // No further run.
    EXPECT_EQ(measure->runs.size(), 1u);

    // A kind makes the select-annotation tool current with that kind.
    run(L"ANNOT|2D|LINE");
    // A kind id the support set lacks changes nothing.
    run(L"ANNOT|2D|UNKNOWN");
    EXPECT_EQ(s.type->calls, std::vector<std::wstring>{L"tool set IMGTOOL_SELECT_ANNOTATION LINE"});

    // Without a container the font items stay enabled and run nothing.
    viewer_menu_context bare;
    update_entries(*app, m, bare);
    // With an empty record, copy and delete-all go off, while 2D stays on.
    EXPECT_EQ(enabled_of(root, {L"ANNOT|ANNOT_FONT_BIGGER", L"ANNOT|ANNOT_FONT_SMALLER", L"ANNOT|ANNOT_COPY",
                                L"ANNOT|DELETE_ALL", L"ANNOT|2D"}),
              L"11001");
    // The 2D sub-menu keeps only its Actions header.
    EXPECT_EQ(dump(sub_menu_of(root, L"ANNOT|2D")), L"ANNOT|2D|ACTIONS 'Actions' 00\n");
}

TEST(viewer_page_annot_menu, bulk_deletions_ask_first)
{
    struct delete_case
    {
        const char* what;
        const wchar_t* id;
        // The controller's answers for annotations on the selected images and on any image, and
        // the result the container's question box returns.
        int on_selected, on_any, answer;
        const wchar_t* question; // "" none asked
        // The first value of the recorded deletion, which is 1 for the selected images only.
        int deleted_selected_only; // -1 nothing deleted
    };
    // The question is recorded as "text|1|Delete|Cancel|". Answer 1 deletes, while 2 (Cancel) and
    // 0 (box closed) delete nothing. The selected-images deletion is asked whenever any image has
    // annotations and records {1, 1, 1}, and Delete All records {0, 1, 1}. With no annotations at
    // all, nothing is asked or deleted.
    const delete_case cases[] = {
        {"selected images, confirmed", L"ANNOT|DELETE_FROM_SELECTED_IMAGES", 1, 1, 1,
         L"Delete from the selected images?|1|Delete|Cancel|", 1},
        {"selected images, asked when any image has some", L"ANNOT|DELETE_FROM_SELECTED_IMAGES", 0, 1, 1,
         L"Delete from the selected images?|1|Delete|Cancel|", 1},
        {"all, confirmed", L"ANNOT|DELETE_ALL", 0, 1, 1, L"Delete in the series?|1|Delete|Cancel|", 0},
        {"all, cancelled", L"ANNOT|DELETE_ALL", 0, 1, 2, L"Delete in the series?|1|Delete|Cancel|", -1},
        {"all, box closed", L"ANNOT|DELETE_ALL", 0, 1, 0, L"Delete in the series?|1|Delete|Cancel|", -1},
        {"no annotations: not asked", L"ANNOT|DELETE_ALL", 0, 0, 1, L"", -1},
    };
    for (const auto& dc : cases) {
        SCOPED_TRACE(dc.what);
        auto app = make_app();
        const auto root = built_root(app);
        container_setup s(app);
        s.container->controller->on_selected = dc.on_selected;
        s.container->controller->on_any = dc.on_any;
        s.container->answer = dc.answer;
        // Each case runs on fresh fakes, with no update before the execution.
        execute_viewer_annot_menu_entry(*app, root->find_item(dc.id), s.record());
        if (*dc.question)
            EXPECT_EQ(s.container->questions, std::vector<std::wstring>{dc.question});
        else
            EXPECT_TRUE(s.container->questions.empty());
        if (dc.deleted_selected_only < 0)
            EXPECT_TRUE(s.container->controller->deletions.empty());
        else
            EXPECT_EQ(s.container->controller->deletions,
                      (std::vector<std::vector<int>>{{dc.deleted_selected_only, 1, 1}}));
    }
}

} // namespace
