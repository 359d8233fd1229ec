// The annotation page of the information box on the offscreen platform:
// which sub-pages show and where, notifications of other viewer pages, the
// relayout request, the basic page's controls and its edits through the
// colour chooser, the width menu and the name edit.

#include "info_page_test_app.h"
#include "test_annotation_info_page_kinds.h"

#include "core/runtime/event_bus.h"
#include "core/text/builtin_localisation.h"
#include "core/text/localisation_table.h"
#include "graphics/annotations/windows/oannotation_info_box_basic_wnd_mfc.h"
#include "graphics/annotations/windows/oannotation_info_box_wnd.h"
#include "graphics/ographic_manager.h"
#include "gui/gui_dark_black_theme.h"
#include "platform/bitmap.h"
#include "platform/common_dialogs.h"
#include "platform/control_messages.h"
#include "platform/input.h"
#include "platform/input_simulation.h"
#include "platform/menu.h"
#include "platform/message.h"
#include "support/gui_loop.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vemi::graphics::testing {
namespace {

using namespace std::chrono_literals;

// The application of these tests; counts the 2811 broadcasts.
class info_page_app final : public info_page_test_app
{
public:
    // Counts each 2811 event before handing it to the base application, so the base's own delivery
    // still runs. Tests read modified_broadcasts before and after an edit to see whether the page
    // announced a change.
    int broadcast(int event_id, std::intptr_t a, std::intptr_t b) override
    {
        if (event_id == 2811)
            ++modified_broadcasts;
        return info_page_test_app::broadcast(event_id, a, b);
    }
    // Starts at 0 in every test, because each fixture builds a fresh application.
    int modified_broadcasts = 0;
};

// The information box as the page sees it: the page's containers, the
// active one, and the relayout requests.
class info_page_box final : public info_box
{
public:
    // Only counts relayout requests and lays nothing out. The page's own client height is what the
    // tests measure; this counter shows whether a height change asked the box to relayout.
    void layout() override { ++layouts; }
    // Appends to out without clearing it. A non-zero active_only picks the active list, zero picks
    // the full list, so the page learns only of containers a test placed here.
    void list_containers(std::list<std::shared_ptr<container_wnd>>& out, int active_only) override
    {
        for (const auto& c : active_only ? active : all)
            out.push_back(c);
    }
    // SetUp puts c in both lists and other_c in all only. A selection on other_r therefore lies
    // outside the active container.
    std::list<std::shared_ptr<container_wnd>> all;
    std::list<std::shared_ptr<container_wnd>> active;
    int layouts = 0;
};

// A sub-page of a fixed height standing in for the surface and export pages.
class info_page_fixed_sub_page final : public oannotation_info_box_sub_page
{
public:
    info_page_fixed_sub_page(std::shared_ptr<application> app, int height)
        : oannotation_info_box_sub_page(std::move(app)), m_height(height)
    {
    }
    // Builds the sub-page from dialog template 2052 inside parent and returns 0 if that fails.
    // Otherwise it sizes the page to 100 by m_height and returns 1; the fixture's heights of 70
    // and 20 are the numbers the layout expectations add up.
    int create_page(const std::shared_ptr<base_wnd>& parent) override
    {
        if (create_in(parent, std::make_unique<gui_dialog>(2052), 0, true, resource_module(nullptr), 2052) == 0)
            return 0;
        resize(100, m_height);
        return 1;
    }
    // Keeps only the number of annotations passed in. For the "ss" case that is 2, which lets a
    // test check that the surface page saw the whole selection.
    void refresh(const std::shared_ptr<renderer>&, const info_box_annotation_list& list) override
    {
        refreshed = list.size();
    }
    std::size_t refreshed = 0;

private:
    int m_height;
};

// Answers the colour chooser with a colour (or a cancel) and keeps the
// request.
class info_page_colour_answer final : public platform::common_dialogs::responder
{
public:
    // Path requests get an empty list; only colour requests matter here.
    std::vector<std::wstring> answer_paths(const platform::common_dialogs::request&) override { return {}; }
    // Stores every request, including its initial colour, and returns the preset answer. An empty
    // optional acts as a cancel, so nothing is written.
    std::optional<platform::colorref> answer_colour(const platform::common_dialogs::request& r) override
    {
        asked.push_back(r);
        return answer;
    }
    std::optional<platform::colorref> answer;
    std::vector<platform::common_dialogs::request> asked;
};

// Each test gets one app, two renderer and container pairs (c with r listed as active, other_c
// with other_r listed only in all), the stub box, a host dialog and the page made through the page
// type. surface and exported point at the sub-pages the replaced factories build.
struct info_page_window : ::testing::Test
{
    std::shared_ptr<info_page_app> app = std::make_shared<info_page_app>();
    std::shared_ptr<test_type> type = make_test_type(app);
    std::shared_ptr<cell_renderer> r = std::make_shared<cell_renderer>(app);
    std::shared_ptr<cell_container> c = std::make_shared<cell_container>(app, r);
    std::shared_ptr<cell_renderer> other_r = std::make_shared<cell_renderer>(app);
    std::shared_ptr<cell_container> other_c = std::make_shared<cell_container>(app, other_r);
    std::shared_ptr<info_page_box> box = std::make_shared<info_page_box>();
    std::shared_ptr<wnd> host;
    std::shared_ptr<oannotation_info_box_wnd> page;
    std::shared_ptr<info_page_fixed_sub_page> surface;
    std::shared_ptr<info_page_fixed_sub_page> exported;
    // Copied when the fixture is constructed, before SetUp swaps the surface and export factories.
    // TearDown assigns it back so later tests see the originals.
    annotation_info_box_sub_page_factories saved = default_annotation_info_box_sub_page_factories();

    // The factories must be replaced before create_window, because the page builds its sub-pages
    // through them while it is created. The lambdas also capture each built sub-page in surface
    // and exported.
    void SetUp() override
    {
        box->all = {c, other_c};
        box->active = {c};
        auto& factories = default_annotation_info_box_sub_page_factories();
        factories.surface = [this](const std::shared_ptr<application>& a) {
            surface = std::make_shared<info_page_fixed_sub_page>(a, 70);
            return surface;
        };
        factories.export_page = [this](const std::shared_ptr<application>& a) {
            exported = std::make_shared<info_page_fixed_sub_page>(a, 20);
            return exported;
        };
        host = std::make_shared<wnd>(app);
        // Template 1256 sized to 400 by 300 gives the page a parent window. Failing here stops the
        // test before the page is made.
        ASSERT_EQ(host->create(nullptr, std::make_unique<gui_dialog>(1256), 0, true, nullptr, 1256, L"", 8, 1.0), 1);
        host->get_dialog()->resize(400, 300);
        auto type_made = create_annotation_info_box_page_type(app, L"ANNOTATIONS", L"Annotations");
        std::shared_ptr<wnd> made;
        // create_window fills made; the cast checks that this page type yields an
        // oannotation_info_box_wnd.
        type_made->create_window(made, host, box);
        page = std::dynamic_pointer_cast<oannotation_info_box_wnd>(made);
        ASSERT_TRUE(page);
    }
    // Clears the colour responder and restores the factories first. It then destroys the page
    // before its host, the child before the parent.
    void TearDown() override
    {
        platform::common_dialogs::set_responder(nullptr);
        default_annotation_info_box_sub_page_factories() = saved;
        if (page)
            page->destroy_window();
        if (host)
            host->destroy_window();
    }

    // Adds an annotation of the kind letter and name to renderer on, passing 1 as the fourth
    // argument. After a notify, the page shows each added annotation as part of the selection.
    std::shared_ptr<annotation> add(char kind, const std::wstring& name, const std::shared_ptr<cell_renderer>& on)
    {
        return add_info_page_annotation(type, kind, name, 1, on);
    }
    // Clears both renderers so each case starts from an empty selection, wherever earlier
    // annotations were added.
    void deselect_all()
    {
        r->picture->deselect_annotations(r);
        other_r->picture->deselect_annotations(other_r);
    }
    // Broadcasts event_id, 2820 by default, with the container's address as the first argument. As
    // the foreign-container test shows, a container the box never listed leaves the page
    // unchanged.
    void notify(const std::shared_ptr<container_wnd>& from, int event_id = 2820)
    {
        app->broadcast(event_id, reinterpret_cast<std::intptr_t>(from.get()), 0);
    }
    // Client height truncated to int; a hidden, empty page reads 0.
    int height_of(const std::shared_ptr<wnd>& w) const
    {
        wnd_rect rect;
        w->get_client_rect(rect);
        return static_cast<int>(rect.height);
    }
    // Turns the dialog's screen rectangle into the parent's client coordinates by subtracting the
    // parent client origin in screen space. For example, a screen top of 250 with the origin at y
    // 150 gives a top of 100.
    static platform::rect in_parent(const std::shared_ptr<wnd>& w)
    {
        auto* d = w->get_dialog();
        const platform::rect screen = d->window_rect();
        const platform::point origin =
            platform::window_from_handle(platform::get_parent(d->handle()))->client_to_screen({0, 0});
        return {screen.left - origin.x, screen.top - origin.y, screen.right - origin.x, screen.bottom - origin.y};
    }
    // The reference dynamic_cast throws std::bad_cast if the basic page is another class, which
    // fails the test.
    oannotation_info_box_basic_wnd_mfc& basic() const
    {
        return dynamic_cast<oannotation_info_box_basic_wnd_mfc&>(*page->get_basic_page());
    }
    odial_annotation_info_box_basic& basic_dialog() const { return *basic().dialog(); }
    // Sends the command a button click produces, with the control id and bn::clicked, straight to
    // the basic dialog. The tests read its effects as soon as the call returns.
    void click(int control_id) const
    {
        platform::send_message(basic_dialog().handle(), platform::wm::command,
                               platform::make_wparam(control_id, platform::bn::clicked), 0);
    }
};

TEST(info_page_type, names_itself_with_fixed_texts)
{
    auto app = std::make_shared<info_page_app>();
    // Registers the type with the default graphic manager factories; the factory below then makes
    // it for a fresh app.
    install_annotation_info_box_page_type();
    auto made = default_graphic_manager_factories().info_box_page_type(app);
    auto t = std::dynamic_pointer_cast<info_box_page_type>(made);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->get_id(), L"ANNOTATIONS");
    EXPECT_EQ(t->get_title(), L"Annotations");
}

// Before any notification the page has height 0, yet the basic, surface and export pages already
// exist. Each of the events 2820, 2810 and 2811 is then sent after a fresh selection, and the page
// must be shown after each.
TEST_F(info_page_window, starts_empty_with_three_sub_pages_and_listens_to_its_events)
{
    EXPECT_EQ(height_of(page), 0);
    ASSERT_TRUE(page->get_basic_page());
    ASSERT_TRUE(basic().dialog());
    EXPECT_EQ(basic_dialog().label(6).get_text(), L"Name");
    EXPECT_EQ(basic_dialog().label(7).get_text(), L"Color");
    EXPECT_EQ(basic_dialog().label(8).get_text(), L"Width");
    ASSERT_TRUE(surface && exported);
    EXPECT_EQ(page->get_owner(), box);
    for (int event : {2820, 2810, 2811}) {
        deselect_all();
        add('l', L"l", r);
        notify(c, event);
        EXPECT_GT(height_of(page), 0) << event;
    }
}

// The expected heights stack the basic page, then the surface page (70), then the export page
// (20), with one pixel before each page that follows another. For "ss" that is basic_height + 1 +
// 70 + 1 + 20.
TEST_F(info_page_window, shows_the_pages_that_fit_the_selection)
{
    const int basic_height = height_of(page->get_basic_page());
    ASSERT_GT(basic_height, 0);
    struct shown_case
    {
        const char* kinds;
        bool surface_shown, export_shown;
        int height;
    };
    // The empty case comes before "l", so the last case also checks that the page grows again
    // after it has been emptied.
    const std::vector<shown_case> cases = {
        {"a", false, false, basic_height},
        {"sl", false, true, basic_height + 1 + 20},
        {"ss", true, true, basic_height + 1 + 70 + 1 + 20},
        {"", false, false, 0},
        {"l", false, true, basic_height + 1 + 20},
    };
    for (const auto& sc : cases) {
        SCOPED_TRACE(sc.kinds);
        deselect_all();
        int i = 0;
        // The names n0, n1 and so on keep the annotations in one case distinct.
        for (const char* k = sc.kinds; *k; ++k)
            add(*k, L"n" + std::to_wstring(i++), r);
        notify(c);
        EXPECT_EQ(height_of(page), sc.height);
        const bool any = *sc.kinds != 0;
        EXPECT_EQ(page->get_basic_page()->get_dialog()->is_visible(), any);
        EXPECT_EQ(surface->get_dialog()->is_visible(), sc.surface_shown);
        EXPECT_EQ(exported->get_dialog()->is_visible(), sc.export_shown);
        if (!any)
            continue;
        // When shown, the basic page sits at top 0. The surface page starts one pixel below it,
        // and the export page starts one pixel below whichever page comes before it.
        EXPECT_EQ(in_parent(page->get_basic_page()).top, 0);
        if (sc.surface_shown) {
            EXPECT_EQ(in_parent(surface).top, basic_height + 1);
            // The surface page is refreshed with the whole selection, so the count equals the
            // number of kind letters.
            EXPECT_EQ(surface->refreshed, std::strlen(sc.kinds));
        }
        if (sc.export_shown) {
            EXPECT_EQ(in_parent(exported).top, sc.surface_shown ? basic_height + 1 + 70 + 1 : basic_height + 1);
        }
    }
}

// Close All takes the images and their annotations away without a selection
// event: the closing of a patient or a study empties the page, so that no
// name of an annotation that is gone stays on it.
TEST_F(info_page_window, closing_patients_or_studies_empties_the_page)
{
    for (int event : {2701, 2702}) {
        SCOPED_TRACE(event);
        deselect_all();
        // Refilled on each pass because the previous pass emptied both lists.
        box->all = {c, other_c};
        box->active = {c};
        add('l', L"m1", r);
        notify(c);
        ASSERT_GT(height_of(page), 0);
        ASSERT_TRUE(page->get_basic_page()->get_dialog()->is_visible());
        // The viewer page's containers are gone with the images.
        deselect_all();
        // With both lists empty, the page finds no container when it reads the box again for this
        // broadcast.
        box->all.clear();
        box->active.clear();
        app->broadcast(event, 0, 0);
        EXPECT_EQ(height_of(page), 0);
        EXPECT_FALSE(page->get_basic_page()->get_dialog()->is_visible());
    }
}

// Runs four stages in order: a selection outside the active container, a notice from an unlisted
// container, height changes against relayout requests, and a page whose box is gone.
TEST_F(info_page_window, ignores_other_pages_and_relayouts_only_on_height_changes)
{
    add('l', L"l", other_r);
    notify(other_c);
    EXPECT_EQ(height_of(page), 0) << "a selection outside the active container is not shown";
    // A relayout is requested only when the height changes; staying at 0 asks for none.
    EXPECT_EQ(box->layouts, 0) << "the height stayed 0";

    const auto foreign_r = std::make_shared<cell_renderer>(app);
    const auto foreign = std::make_shared<cell_container>(app, foreign_r);
    add('l', L"f", r);
    notify(foreign);
    EXPECT_EQ(height_of(page), 0) << "a container of another viewer page changes nothing";
    EXPECT_EQ(box->layouts, 0);

    // The annotation added on r while the foreign container was notified now shows, which is the
    // first height change and the first relayout.
    notify(c);
    const int shown = height_of(page);
    EXPECT_GT(shown, 0);
    EXPECT_EQ(box->layouts, 1);
    add('l', L"g", r);
    notify(c);
    // A second 'l' annotation leaves the height as it was, so no relayout is requested.
    EXPECT_EQ(height_of(page), shown);
    EXPECT_EQ(box->layouts, 1) << "same height: no relayout";
    deselect_all();
    notify(c);
    EXPECT_EQ(height_of(page), 0);
    EXPECT_EQ(box->layouts, 2);

    // After the fixture drops its reference to the box, a notice leaves the page at height 0.
    box.reset(); // the owner is gone: notifications change nothing
    add('l', L"h", r);
    notify(c);
    EXPECT_EQ(height_of(page), 0);
}

TEST_F(info_page_window, basic_page_shows_the_compared_values)
{
    // The colour button shows 0x102030, the value without its top byte.
    const std::uint32_t own = 0xFF102030u;
    auto a = add('l', L"first", r);
    a->set_line_colour(0, &own);
    a->set_line_width(0, 2.5);
    notify(c);
    EXPECT_EQ(basic_dialog().check_box().get_check(), 0);
    EXPECT_EQ(basic_dialog().colour_button().color, 0x102030u);
    std::wstring width;
    basic_dialog().width_selector().get_text(width);
    EXPECT_EQ(width, L"2") << "2.5 shows truncated";
    EXPECT_TRUE(basic_dialog().name_edit().is_enabled());
    EXPECT_EQ(basic_dialog().name_edit().get_text(), L"first");

    auto b = add('l', L"second", r);
    notify(c);
    // Two annotations whose settings differ put the check box in state 2 (mixed), show black, and
    // leave the width and name empty. The name edit is disabled.
    EXPECT_EQ(basic_dialog().check_box().get_check(), 2);
    EXPECT_EQ(basic_dialog().colour_button().color, 0u) << "mixed colours show black";
    basic_dialog().width_selector().get_text(width);
    EXPECT_EQ(width, L"");
    EXPECT_FALSE(basic_dialog().name_edit().is_enabled());
    EXPECT_EQ(basic_dialog().name_edit().get_text(), L"");

    // Once a also uses the default colour and width, both agree. The box then reads 1 and the
    // width reads "Default".
    a->set_line_colour(1, nullptr);
    a->set_line_width(1, 0);
    notify(c);
    EXPECT_EQ(basic_dialog().check_box().get_check(), 1);
    basic_dialog().width_selector().get_text(width);
    EXPECT_EQ(width, L"Default");
}

TEST_F(info_page_window, colour_chooser_writes_a_different_colour_only)
{
    auto a = add('l', L"a", r);
    auto b = add('l', L"b", r);
    notify(c);
    auto answer = std::make_shared<info_page_colour_answer>();
    platform::common_dialogs::set_responder(answer);

    // The chooser opens with the colour the button shows. Answering with that same colour writes
    // nothing and leaves the default-colour flag set.
    const platform::colorref shown = basic_dialog().colour_button().color;
    answer->answer = shown;
    click(odial_annotation_info_box_basic::colour_button_id);
    ASSERT_EQ(answer->asked.size(), 1u);
    EXPECT_EQ(answer->asked[0].initial_colour, shown);
    EXPECT_EQ(app->modified_broadcasts, 0) << "the colour the button shows changes nothing";
    EXPECT_EQ(a->use_default_colour, 1);

    // A different colour goes to every selected annotation. rgb(1, 2, 3) packs as 0x030201 with
    // red in the low byte, and the annotation stores it as 0xFF030201.
    answer->answer = platform::rgb(1, 2, 3);
    click(odial_annotation_info_box_basic::colour_button_id);
    EXPECT_EQ(app->modified_broadcasts, 1);
    for (const auto& x : {a, b}) {
        EXPECT_EQ(x->use_default_colour, 0);
        EXPECT_EQ(x->colour, 0xFF030201u);
    }
    EXPECT_EQ(basic_dialog().colour_button().color, platform::rgb(1, 2, 3)) << "refreshed through 2811";
    EXPECT_EQ(basic_dialog().check_box().get_check(), 0);

    // The empty answer is a cancel. This is the third request, which is why the count below is
    // still 3.
    answer->answer.reset();
    click(odial_annotation_info_box_basic::colour_button_id);
    EXPECT_EQ(app->modified_broadcasts, 1) << "cancelled";

    // Checking the box sends both back to the default colour.
    click(odial_annotation_info_box_basic::check_box_id);
    EXPECT_EQ(app->modified_broadcasts, 1) << "state 0: the own colours stay";
    basic_dialog().check_box().set_check(1);
    click(odial_annotation_info_box_basic::check_box_id);
    EXPECT_EQ(a->use_default_colour, 1);
    EXPECT_EQ(app->modified_broadcasts, 2);

    deselect_all();
    answer->answer = platform::rgb(9, 9, 9);
    click(odial_annotation_info_box_basic::colour_button_id);
    // With nothing selected the chooser is not opened at all, so the request count stays 3.
    EXPECT_EQ(answer->asked.size(), 3u) << "no selection: no chooser";
    EXPECT_EQ(app->modified_broadcasts, 2);
}

TEST_F(info_page_window, width_menu_and_name_edit)
{
    auto a = add('l', L"a", r);
    auto b = add('l', L"b", r);
    a->set_line_width(0, 2.5);
    notify(c);
    int tracked = 0;
    // The items: "Default", then 1 to 10; three steps down reach "2".
    vemi::testing::soon([&] {
        vemi::testing::pump_until([] { return platform::menu_tracking(); }, 2s);
        if (platform::menu_tracking())
            ++tracked;
        for (int i = 0; i < 3; ++i)
            platform::simulate::key_press(platform::input::vk::down);
        platform::simulate::key_press(platform::input::vk::return_);
    });
    click(odial_annotation_info_box_basic::width_selector_id);
    EXPECT_EQ(tracked, 1);
    for (const auto& x : {a, b}) {
        EXPECT_EQ(x->use_default_line_width, 0);
        EXPECT_DOUBLE_EQ(x->line_width, 2.0);
    }
    // One menu choice for two annotations gives a single announcement.
    EXPECT_EQ(app->modified_broadcasts, 1);

    vemi::testing::soon([&] {
        vemi::testing::pump_until([] { return platform::menu_tracking(); }, 2s);
        platform::simulate::key_press(platform::input::vk::down);
        platform::simulate::key_press(platform::input::vk::return_);
    });
    click(odial_annotation_info_box_basic::width_selector_id);
    EXPECT_EQ(a->use_default_line_width, 1) << "Default";
    std::wstring width;
    basic_dialog().width_selector().get_text(width);
    EXPECT_EQ(width, L"Default");

    // Several selected: the edit is disabled; with one, Enter names it.
    deselect_all();
    // With only a selected, the name edit is enabled.
    a->set_selected(1, r);
    notify(c);
    basic_dialog().name_edit().set_text(L"renamed");
    // The cancel command leaves the dialog in place and does not apply the typed text.
    platform::send_message(basic_dialog().handle(), platform::wm::command,
                           platform::make_wparam(platform::id_cancel, 0), 0);
    EXPECT_TRUE(basic_dialog().is_window()) << "Escape never closes the page";
    EXPECT_EQ(a->get_name(), L"a");
    // The edit's kill-focus notification is what applies the text.
    platform::send_message(basic_dialog().handle(), platform::wm::command,
                           platform::make_wparam(odial_annotation_info_box_basic::name_edit_id, platform::en::kill_focus),
                           0);
    EXPECT_EQ(a->get_name(), L"renamed") << "leaving the edit names the annotation";
    const int after_name = app->modified_broadcasts;
    // on_name_done with an unchanged name sends no announcement. With an empty text, it still sets
    // the empty name.
    basic().on_name_done();
    EXPECT_EQ(app->modified_broadcasts, after_name) << "the same name broadcasts nothing";
    basic_dialog().name_edit().set_text(L"");
    basic().on_name_done();
    EXPECT_EQ(a->get_name(), L"");
    // The dialog's logic window points back to the basic page object.
    EXPECT_EQ(basic_dialog().get_logic_window(), &basic());
}

// The name edit driven by the keyboard: typing names nothing, Enter applies
// the text (announced only when it changed) and selects it all, and moving
// the focus away applies it too.
TEST_F(info_page_window, enter_and_leaving_the_name_edit_apply_the_typed_name)
{
    auto a = add('l', L"a", r);
    notify(c);
    auto& edit = basic_dialog().name_edit();
    ASSERT_TRUE(edit.is_enabled());
    edit.set_focus();
    vemi::testing::pump_until([&] { return platform::get_focus() == edit.handle(); }, 2s);
    ASSERT_EQ(platform::get_focus(), edit.handle());
    // Selecting the whole text (0 to -1) makes the first typed letter replace "a".
    edit.send_message(platform::em::set_sel, 0, -1);
    // Without Shift held, the letters arrive in lower case, hence "zed".
    for (const int letter : {'Z', 'E', 'D'})
        platform::simulate::key_press(letter);
    EXPECT_EQ(edit.get_text(), L"zed");
    EXPECT_EQ(a->get_name(), L"a") << "typing alone names nothing";
    EXPECT_EQ(app->modified_broadcasts, 0);

    platform::simulate::key_press(platform::input::vk::return_);
    EXPECT_EQ(a->get_name(), L"zed");
    EXPECT_EQ(app->modified_broadcasts, 1);
    EXPECT_TRUE(basic_dialog().is_window()) << "Enter never closes the page";
    EXPECT_EQ(platform::get_focus(), edit.handle());
    // The whole text is selected: the next letter replaces it.
    platform::simulate::key_press(platform::input::vk::return_);
    EXPECT_EQ(app->modified_broadcasts, 1) << "the same name again announces nothing";
    // Enter left all text selected, so 'Q' replaces "zed" with "q".
    platform::simulate::key_press('Q');
    EXPECT_EQ(edit.get_text(), L"q");
    platform::simulate::key_press(platform::input::vk::escape);
    EXPECT_TRUE(basic_dialog().is_window()) << "Escape never closes the page";
    EXPECT_EQ(a->get_name(), L"zed") << "Escape applies nothing";
    EXPECT_EQ(app->modified_broadcasts, 1);

    // The focus moves on: the edit's text is applied.
    basic_dialog().check_box().set_focus();
    vemi::testing::pump_until([&] { return platform::get_focus() != edit.handle(); }, 2s);
    EXPECT_EQ(a->get_name(), L"q");
    EXPECT_EQ(app->modified_broadcasts, 2);
    // In and out again without typing: nothing to announce.
    edit.set_focus();
    vemi::testing::pump_until([&] { return platform::get_focus() == edit.handle(); }, 2s);
    basic_dialog().check_box().set_focus();
    vemi::testing::pump_until([&] { return platform::get_focus() != edit.handle(); }, 2s);
    EXPECT_EQ(a->get_name(), L"q");
    EXPECT_EQ(app->modified_broadcasts, 2);
    // Enter while another control has the focus names nothing.
    edit.set_text(L"elsewhere");
    ASSERT_NE(platform::get_focus(), edit.handle());
    platform::simulate::key_press(platform::input::vk::return_);
    EXPECT_TRUE(basic_dialog().is_window());
    EXPECT_EQ(a->get_name(), L"q");
    EXPECT_EQ(app->modified_broadcasts, 2);
}

// Each step changes use_default_colour behind the page, so only a refresh can change the check
// box. Event 102 carries a property map in its second argument: "OTHER" is ignored, while
// "VIEWER_FONTS_COLORS" or a null map refreshes. Event 101 refreshes with no argument.
TEST_F(info_page_window, preference_changes_refresh_the_viewer_colour_group_only)
{
    auto a = add('l', L"a", r);
    notify(c);
    EXPECT_EQ(basic_dialog().check_box().get_check(), 1);
    a->use_default_colour = 0; // changed behind the page's back
    auto other = property_map_base<wchar_t>::create(L"OTHER", false, -1, 0);
    app->broadcast(102, 0, reinterpret_cast<std::intptr_t>(other.get()));
    EXPECT_EQ(basic_dialog().check_box().get_check(), 1) << "another group is ignored";
    auto colours = property_map_base<wchar_t>::create(L"VIEWER_FONTS_COLORS", false, -1, 0);
    app->broadcast(102, 0, reinterpret_cast<std::intptr_t>(colours.get()));
    EXPECT_EQ(basic_dialog().check_box().get_check(), 0);
    a->use_default_colour = 1;
    app->broadcast(102, 0, 0);
    EXPECT_EQ(basic_dialog().check_box().get_check(), 1) << "no group: refreshed";
    a->use_default_colour = 0;
    app->broadcast(101, 0, 0);
    EXPECT_EQ(basic_dialog().check_box().get_check(), 0);
}

TEST_F(info_page_window, basic_page_ends_with_a_dark_bottom_line)
{
    add('l', L"a", r);
    notify(c);
    // Converted to bgr24 so each pixel takes three bytes.
    platform::bitmap shot = basic_dialog().grab_client().converted(platform::pixel_format::bgr24);
    ASSERT_TRUE(shot.lock());
    ASSERT_GT(shot.height(), 2);
    // Reads the blue, green and red bytes and repacks them with red lowest, the layout
    // platform::rgb produces.
    const auto pixel = [&](int x, int y) {
        const std::uint8_t* p = shot.bits() + std::ptrdiff_t(y) * shot.stride() + x * 3;
        return std::uint32_t(p[2]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[0]) << 16;
    };
    // The bottom row is rgb(30, 30, 30) at the left, middle and right. The row above differs at x
    // 1, so the line is one row high there.
    for (int x : {0, shot.width() / 2, shot.width() - 1})
        EXPECT_EQ(pixel(x, shot.height() - 1), platform::rgb(30, 30, 30)) << x;
    EXPECT_NE(pixel(1, shot.height() - 2), platform::rgb(30, 30, 30));
    shot.unlock();
}

} // namespace
} // namespace vemi::graphics::testing
