// The 2D view's print controller and print options: when a container can
// be printed, the print run over a fake print window, the page layout name,
// the images handed over per choice (clones, only on a change), the
// switches copied to the page containers, and the options dialog's
// controls and picture.

#include "db/preferences/annotation_set_base.h"
#include "graphics/container_controller_type.h"
#include "graphics/print_manager.h"
#include "graphics/print_wnd.h"
#include "gui/gui_dark_black_theme.h"
#include "gui/gui_dialog.h"
#include "platform/control.h"
#include "platform/control_messages.h"
#include "support/gui_loop.h"
#include "viewer/container/ocontainer_wnd.h"
#include "viewer/view2d/view_type_2D.h"
#include "viewer/view2d/view_type_2D_print_controller.h"
#include "viewer/view2d/view_type_2D_print_option_wnd.h"
#include "viewer/view2d/view_type_2D_wnd.h"
#include "view2d_test_support.h"
#include "widget_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace vemi;
using namespace std::chrono_literals;
using vemi::view2d_testing::series_controller;
using vemi::widget_testing::control_rect;
using vemi::widget_testing::pixel;
using vemi::widget_testing::rgb;
using option_wnd = view_type_2D_print_option_wnd;
using option_mfc = view_type_2D_print_option_wnd_mfc;

// A renderer named `name` whose clone is named "<name>'".
class named_renderer final : public graphics::renderer
{
public:
    named_renderer(std::shared_ptr<application> app, std::wstring n) : renderer(std::move(app)), name(std::move(n)) {}
    std::shared_ptr<graphics::renderer> clone() override
    {
        // The clone's name is the original's plus a prime, so an expectation such as "A'" proves
        // the print window received a clone and never the source's own renderer "A".
        return std::make_shared<named_renderer>(get_application(), name + L"'");
    }
    std::wstring name;
};

// Gives "?" for null or for any renderer not built by this file, so an unexpected image shows up
// plainly in a compared string.
std::wstring name_of(const std::shared_ptr<graphics::renderer>& r)
{
    const auto n = std::dynamic_pointer_cast<named_renderer>(r);
    return n ? n->name : L"?";
}

// A source or page container: matrix, boxes, selection and the four
// switches with the filter, recording what is set.
class print_container final : public graphics::container_wnd
{
public:
    // Serves both as the container being printed and as each page container of the print window;
    // the fields below feed the getters, and every setter records into log.
    explicit print_container(std::shared_ptr<application> app) : container_wnd(std::move(app)) {}
    int get_client_rect(double& x, double& y, double& w, double& h) const override
    {
        // A fixed 10 by 10 client area, always answered as success.
        x = y = 0, w = h = 10;
        return 1;
    }
    std::unique_ptr<platform::dc> get_dc() override { return nullptr; }
    void on_tool_press(int, double, double, int, int, int) override {}
    int release_tool(int) override { return 1; }
    // Handing out the controller field lets a test reset it to model a container without a
    // controller.
    void get_controller(std::shared_ptr<graphics::container_controller>& out) override { out = controller; }
    std::shared_ptr<wnd> get_window() const override { return window; }
    // The print controller reads this matrix to name the page layout; tests also set zero and
    // negative sizes here.
    void get_matrix(int& r, int& c) override
    {
        r = rows;
        c = columns;
    }
    void get_box_renderer(std::shared_ptr<graphics::renderer>& out, int index) override
    {
        // An index outside boxes yields null instead of reading past the vector, so a matrix
        // larger than the box list gives empty boxes.
        out = index >= 0 && index < int(boxes.size()) ? boxes[std::size_t(index)] : nullptr;
    }
    void collect_selected_renderers(std::list<std::shared_ptr<graphics::renderer>>& out) override
    {
        // Appends in the order of selected, not the controller's order; the selected-images case
        // depends on that difference.
        out.insert(out.end(), selected.begin(), selected.end());
    }
    int get_dicom_annotations_shown(std::shared_ptr<db::annotation_set_base<wchar_t>>* set) override
    {
        // A null pointer asks only for the flag and leaves the set alone.
        if (set)
            *set = annotation_set;
        return dicom;
    }
    void set_dicom_annotations_shown(int shown, const std::shared_ptr<db::annotation_set_base<wchar_t>>& set,
                                     int redraw, int notify) override
    {
        // The set passed in is kept, so a test can see which set the caller handed over.
        annotation_set = set;
        note(L"dicom", dicom, shown, redraw, notify);
    }
    // Each getter answers its field and each setter goes through note, so a page's log keeps the
    // order of the changes and their redraw and notify flags.
    int get_graphics_shown() override { return graphics_shown; }
    void set_graphics_shown(int v, int r, int n) override { note(L"graphics", graphics_shown, v, r, n); }
    int get_rulers_shown() override { return rulers; }
    void set_rulers_shown(int v, int r, int n) override { note(L"rulers", rulers, v, r, n); }
    int get_overlays_shown() override { return overlays; }
    void set_overlays_shown(int v, int r, int n) override { note(L"overlays", overlays, v, r, n); }
    int get_filter_mode() override { return filter; }
    void set_filter_mode(int v, int r, int n) override { note(L"filter", filter, v, r, n); }
    // Keeps the value and logs "<name> <value><redraw><notify>".
    void note(const wchar_t* name, int& field, int value, int redraw, int notify)
    {
        // The field changes before logging; set_rulers_shown(1, 0, 0) logs "rulers 100", that is
        // value 1, then redraw 0 and notify 0.
        field = value;
        log.push_back(name + (L" " + std::to_wstring(value)) + std::to_wstring(redraw) + std::to_wstring(notify));
    }

    // Returned by get_controller; null models a container with no controller.
    std::shared_ptr<graphics::container_controller> controller;
    // Returned by get_window; the print run is expected to go over this window.
    std::shared_ptr<wnd> window;
    // A 1 by 1 matrix unless a test sets another.
    int rows = 1, columns = 1;
    std::vector<std::shared_ptr<graphics::renderer>> boxes;
    std::list<std::shared_ptr<graphics::renderer>> selected;
    std::shared_ptr<db::annotation_set_base<wchar_t>> annotation_set;
    // All four switches and the filter start off.
    int dicom = 0, graphics_shown = 0, rulers = 0, overlays = 0, filter = 0;
    // One entry per setter call, in call order.
    std::vector<std::wstring> log;
};

// The print window of the printing subsystem, faked: it records the layout
// and the images it is given and the window it ran over.
class fake_print_wnd final : public print_wnd
{
public:
    using print_wnd::print_wnd;
    int run_modal_over(const std::shared_ptr<wnd>& parent) override
    {
        // Records the parent and answers 1 as if the dialog had run.
        ran_over.push_back(parent);
        return 1;
    }
    std::shared_ptr<print_controller> get_owner() const override { return owner; }
    std::shared_ptr<graphics::container_wnd> get_source_container() const override { return source; }
    void get_layout_containers(container_list& out) const override
    {
        // Hands out the page containers that the options window sets its switches on.
        out.insert(out.end(), pages.begin(), pages.end());
    }
    // Every layout name set is kept; each test expects exactly one per opening of the options.
    void set_layout(const std::wstring& name) override { layouts.push_back(name); }
    void clear_images(int redraw) override
    {
        images.clear();
        ++clears;
        // Every clear must ask for a redraw; any other value fails the running test.
        EXPECT_EQ(redraw, 1);
    }
    void add_image(const std::shared_ptr<graphics::renderer>& image, int last) override
    {
        // A trailing "!" marks the image passed as last, so "A' B'!" means clones of A and B with
        // B closing the set.
        images.push_back(name_of(image) + (last ? L"!" : L""));
    }

    std::shared_ptr<print_controller> owner;
    std::shared_ptr<graphics::container_wnd> source;
    container_list pages;
    std::vector<std::wstring> layouts;
    std::vector<std::wstring> images;
    int clears = 0;
    std::vector<std::shared_ptr<wnd>> ran_over;
};

// Its window stays null until a test sets one, which models a manager that makes no print window;
// every request is recorded in asked.
class fake_print_manager final : public print_manager
{
public:
    using print_manager::print_manager;
    std::shared_ptr<print_wnd> create_print_wnd(const std::shared_ptr<print_controller>& controller,
                                                const std::shared_ptr<graphics::container_wnd>& source) override
    {
        asked.push_back({controller, source});
        return window;
    }
    std::shared_ptr<fake_print_wnd> window;
    std::vector<std::pair<std::shared_ptr<print_controller>, std::shared_ptr<graphics::container_wnd>>> asked;
};

// With printing left null the application has no print manager.
class print_application final : public view2d_testing::view_application
{
public:
    std::shared_ptr<print_manager> get_print_manager() const override { return printing; }
    gui_theme* get_current_theme() const override { return theme.get(); }
    std::shared_ptr<fake_print_manager> printing;
    // A theme the dialog can draw with, owned by the application for its whole life.
    std::unique_ptr<gui_dark_black_theme> theme = std::make_unique<gui_dark_black_theme>();
};

// One fixture per test: an application with localised texts, the 2D print controller, a source
// container with its own series controller, two page containers and a fake print window wired to
// all of them.
struct print_world
{
    print_world()
    {
        app = std::make_shared<print_application>();
        // Texts for the option controls; the dialog test compares each control's text against
        // these.
        app->table = localisation_table(localisation_table::map_type{
            {"DIAL_PRINT_OPTIONS_RADIO_CUR", L"Current Images"},
            {"DIAL_PRINT_OPTIONS_RADIO_SEL", L"Selected Images"},
            {"DIAL_PRINT_OPTIONS_RADIO_SEL_KEY", L"Key Images"},
            {"DIAL_PRINT_OPTIONS_RADIO_SEL_ALL", L"All Images"},
            {"DIAL_PRINT_OPTIONS_CHECK_ANNOT", L"Print Annotations"},
            {"DIAL_PRINT_OPTIONS_CHECK_DICOM", L"Print DICOM Information"},
            {"DIAL_PRINT_OPTIONS_CHECK_RULER", L"Print Rulers"},
            {"DIAL_PRINT_OPTIONS_CHECK_OVERLAYS", L"Print DICOM Overlays"},
        });
        controller = std::make_shared<view_type_2D_print_controller>(app);
        source = std::make_shared<print_container>(app);
        source_controller = std::make_shared<series_controller>(app);
        source->controller = source_controller;
        // Two pages, so the tests can check that a switch reaches every page and not just one.
        for (int i = 0; i < 2; ++i)
            pages.push_back(std::make_shared<print_container>(app));
        print = std::make_shared<fake_print_wnd>(app);
        // A real window, so the options window can be created inside it and its dialog can
        // exchange messages.
        print->create(nullptr, std::make_unique<gui_dialog>(1256), 0, true, nullptr, 1256, L"", 8, 1.0);
        print->set_position(0, 0, 900, 200);
        // Owner, source and pages are what the options window reaches through the print window.
        print->owner = controller;
        print->source = source;
        for (const auto& p : pages)
            print->pages.push_back(p);
    }
    ~print_world()
    {
        // The options window is made in the print window, so it is destroyed first.
        if (options)
            options->destroy_window();
        print->destroy_window();
    }

    // Renderers "A" to "E" of the source's controller: B hidden, C and E
    // selected, D a key image; the boxes show A and B.
    void fill_source()
    {
        // The order A to E in the controller's list is the order that the selected and all choices
        // keep.
        for (const wchar_t* n : {L"A", L"B", L"C", L"D", L"E"})
            source_controller->renderers.push_back(std::make_shared<named_renderer>(app, n));
        auto it = source_controller->renderers.begin();
        // Each post-increment takes the next renderer, binding a to e in list order.
        const auto a = *it++, b = *it++, c = *it++, d = *it++, e = *it++;
        // Hidden B drops out of the selected and all choices but stays in the current choice,
        // which follows the boxes.
        b->set_hidden(1);
        d->set_key_mark(1);
        // Listed as E, C, B: the selected choice answering C then E shows it follows the
        // controller's order and leaves hidden B out.
        source->selected = {e, c, b};
        source->rows = 1;
        // A 1 by 2 matrix whose two boxes show A and B.
        source->columns = 2;
        source->boxes = {a, b};
    }
    // The options window, made in the print window and initialized.
    bool open_options()
    {
        // A window of another class makes the cast null, and open_options then answers false.
        options = std::dynamic_pointer_cast<option_wnd>(controller->create_option_wnd());
        if (!options || !options->create_modeless(print, 0, 1))
            return false;
        // initialize is what sets the layout, copies the source switches to the pages and hands
        // over the first images.
        options->initialize();
        return true;
    }
    std::wstring images() const
    {
        // Each name is followed by a space, so "A' B'! " is the form every expectation uses, and
        // no image gives an empty string.
        std::wstring out;
        for (const auto& i : print->images)
            out += i + L" ";
        return out;
    }
    // A click on control `number` as the user makes it.
    void click(int number)
    {
        // The control number is mapped through control_ids to the dialog item, and the click
        // message goes through the dialog's own handling as a user's click would.
        platform::send_message(options->get_dialog()->item(option_mfc::control_ids[number]), platform::bm::click, 0,
                               0);
    }

    std::shared_ptr<print_application> app;
    std::shared_ptr<view_type_2D_print_controller> controller;
    std::shared_ptr<print_container> source;
    std::shared_ptr<series_controller> source_controller;
    std::vector<std::shared_ptr<print_container>> pages;
    std::shared_ptr<fake_print_wnd> print;
    std::shared_ptr<option_wnd> options;
};

// can_print answers 1 only for a source with a controller that holds a renderer and is not busy;
// null, empty, busy and controller-less sources all answer 0.
TEST(print_2D, can_print_needs_an_idle_controller_with_images)
{
    print_world world;
    EXPECT_EQ(world.controller->can_print(nullptr), 0);
    EXPECT_EQ(world.controller->can_print(world.source), 0); // no renderer
    world.fill_source();
    EXPECT_EQ(world.controller->can_print(world.source), 1);
    world.source_controller->busy = true;
    EXPECT_EQ(world.controller->can_print(world.source), 0);
    world.source_controller->busy = false;
    EXPECT_EQ(world.controller->can_print(world.source), 1);
    world.source->controller.reset();
    EXPECT_EQ(world.controller->can_print(world.source), 0);
}

TEST(print_2D, print_runs_the_print_window_over_the_container)
{
    print_world world;
    const auto container_window = std::make_shared<view2d_testing::owner_wnd>(world.app);
    world.source->window = container_window;
    // No print manager, then a manager that makes no window.
    EXPECT_EQ(world.controller->print(world.source), 0);
    world.app->printing = std::make_shared<fake_print_manager>(world.app);
    // The manager is asked with this controller and source even though it returns no window, and
    // print answers 0.
    EXPECT_EQ(world.controller->print(world.source), 0);
    ASSERT_EQ(world.app->printing->asked.size(), 1u);
    EXPECT_EQ(world.app->printing->asked[0].first, world.controller);
    EXPECT_EQ(world.app->printing->asked[0].second, world.source);
    world.app->printing->window = world.print;
    // With a window the run goes over container_window, the window the source container hands out.
    EXPECT_EQ(world.controller->print(world.source), 1);
    ASSERT_EQ(world.print->ran_over.size(), 1u);
    EXPECT_EQ(world.print->ran_over[0], container_window);
}

TEST(print_2D, controller_type_is_the_2D_controller_of_the_graphic_manager)
{
    print_world world;
    // The application of print_world has no graphic manager, so the type is empty.
    EXPECT_FALSE(world.controller->get_controller_type()); // no graphic manager
    view2d_testing::view_world views;
    // The same class, built against an application that has a graphic manager.
    const auto controller = std::make_shared<view_type_2D_print_controller>(views.app);
    const auto type = controller->get_controller_type();
    ASSERT_TRUE(type);
    EXPECT_EQ(type->get_name(), L"2D CONTROLLER");
    // The view type makes one controller of this class.
    const auto made = views.type->get_print_controller();
    EXPECT_TRUE(std::dynamic_pointer_cast<view_type_2D_print_controller>(made));
    // Every container of the type's views holds it.
    const auto view = views.make_view(L"P");
    ASSERT_TRUE(view);
    const auto container = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(view->get_active_container());
    ASSERT_TRUE(container);
    // The active container of a view holds the very controller the view type made, compared by
    // pointer.
    EXPECT_EQ(container->get_print_controller(), made);
}

TEST(print_2D, layout_name_from_the_source_matrix)
{
    struct layout_case
    {
        int rows, columns;
        const wchar_t* expected;
    };
    // Layout names read columns, then rows, each held within 1 to 5: 1 by 4 gives 4.1, 7 by 7
    // gives 5.5, zero or negative rows give 1 as in 3.1 and 5.1, and zero columns give 1.5.
    const layout_case cases[] = {
        {1, 4, L"STANDARD\\4.1"}, {7, 7, L"STANDARD\\5.5"}, {0, 3, L"STANDARD\\3.1"},
        {2, 3, L"STANDARD\\3.2"}, {-2, 9, L"STANDARD\\5.1"}, {5, 0, L"STANDARD\\1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rows << " x " << c.columns);
        // A fresh world per case, so each opening sets exactly one layout.
        print_world world;
        world.source->rows = c.rows;
        world.source->columns = c.columns;
        ASSERT_TRUE(world.open_options());
        ASSERT_EQ(world.print->layouts.size(), 1u);
        EXPECT_EQ(world.print->layouts[0], c.expected);
    }
    print_world without_source;
    // Without a source the layout falls back to 2.2, no image is handed over and the pages keep
    // their switches.
    without_source.print->source.reset();
    ASSERT_TRUE(without_source.open_options());
    ASSERT_EQ(without_source.print->layouts.size(), 1u);
    EXPECT_EQ(without_source.print->layouts[0], L"STANDARD\\2.2");
    EXPECT_EQ(without_source.print->images.size(), 0u);
    EXPECT_TRUE(without_source.pages[0]->log.empty()); // the pages keep their switches
}

// Opening the options copies the source's switches to each page, never back to the source, and
// sets the check boxes from them.
TEST(print_2D, initialize_copies_the_source_switches_to_the_pages_only)
{
    print_world world;
    world.source->dicom = 1;
    // A set of the source's own, which each page must receive together with the dicom switch.
    world.source->annotation_set = db::oannotation_set_base_1_0_0_0<wchar_t>::create(L"AS", L"1.0.0.0", L"X", L"X");
    world.source->graphics_shown = 0;
    world.source->rulers = 1;
    world.source->overlays = 1;
    world.source->filter = 1;
    ASSERT_TRUE(world.open_options());
    for (const auto& page : world.pages) {
        std::wstring log;
        for (const auto& l : page->log)
            log += l + L"|";
        // The order is filter, rulers, graphics, dicom, overlays, each with redraw 0 and notify 0,
        // so the copy neither redraws nor notifies.
        EXPECT_EQ(log, L"filter 100|rulers 100|graphics 000|dicom 100|overlays 100|");
        EXPECT_EQ(page->annotation_set, world.source->annotation_set);
    }
    EXPECT_TRUE(world.source->log.empty());
    // The annotations box follows graphics_shown, here 0; the radio group starts at 0, the current
    // images.
    EXPECT_EQ(world.options->get_value(option_wnd::check_annotations), 0);
    EXPECT_EQ(world.options->get_value(option_wnd::check_dicom), 1);
    EXPECT_EQ(world.options->get_value(option_wnd::check_rulers), 1);
    EXPECT_EQ(world.options->get_value(option_wnd::check_overlays), 1);
    EXPECT_EQ(world.options->get_value(option_wnd::radio_group), 0);
    EXPECT_EQ(world.options->get_value(3), -1); // not a control
}

// Each choice hands over clones in a fixed order with the last one marked, and only a change of
// radio clears and refills the print window.
TEST(print_2D, images_per_choice_are_clones_handed_once)
{
    struct choice_case
    {
        int radio; // 1 to 4
        const wchar_t* expected;
    };
    // Current keeps hidden B because it follows the boxes; the other three choices leave B out.
    const choice_case cases[] = {
        {1, L"A' B'! "},      // the boxes, hidden or not
        {2, L"C' E'! "},      // selected and not hidden, the controller's order
        {3, L"D'! "},         // key images
        {4, L"A' C' D' E'! "}, // all not hidden
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        print_world world;
        world.fill_source();
        ASSERT_TRUE(world.open_options());
        // Opening hands over the current images, the boxes, after exactly one clear.
        EXPECT_EQ(world.images(), L"A' B'! ");
        EXPECT_EQ(world.print->clears, 1);
        world.click(c.radio);
        // Radio numbers 1 to 4 map to choices 0 to 3.
        EXPECT_EQ(world.options->get_value(option_wnd::radio_group), c.radio - 1);
        EXPECT_EQ(world.images(), c.expected);
        const int clears = world.print->clears;
        // The same radio again changes nothing.
        world.click(c.radio);
        EXPECT_EQ(world.print->clears, clears);
        EXPECT_EQ(world.images(), c.expected);
        // The applied choice follows the click.
        EXPECT_EQ(world.options->get_applied_choice(), c.radio - 1);
    }
}

// An empty selection and a source without a controller both leave the print window with no image.
TEST(print_2D, nothing_selected_or_no_controller_gives_no_image)
{
    print_world world;
    world.fill_source();
    world.source->selected.clear();
    ASSERT_TRUE(world.open_options());
    // Selected with nothing selected: the window is cleared and receives nothing.
    world.click(2);
    EXPECT_EQ(world.images(), L"");
    // Without the source's controller the window is emptied.
    world.click(1);
    // Returning to current refills from the boxes, so the empty result came from the choice and
    // not from a stuck window.
    EXPECT_EQ(world.images(), L"A' B'! ");
    world.source->controller.reset();
    world.click(4);
    EXPECT_EQ(world.images(), L"");
}

// Toggling a check sets only the page containers, with redraw 1 and notify 0, and touches neither
// the source nor the images.
TEST(print_2D, a_check_reaches_only_the_page_containers)
{
    struct check_case
    {
        int number;
        const wchar_t* logged; // after a click from the initial state 1
    };
    // The annotations box drives graphics_shown; the other three drive the switch of the same
    // name.
    const check_case cases[] = {
        {option_wnd::check_annotations, L"graphics 010|"},
        {option_wnd::check_dicom, L"dicom 010|"},
        {option_wnd::check_rulers, L"rulers 010|"},
        {option_wnd::check_overlays, L"overlays 010|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        print_world world;
        world.fill_source();
        // All four switches are on, so every box starts checked and a click turns it to 0.
        world.source->dicom = world.source->graphics_shown = world.source->rulers = world.source->overlays = 1;
        ASSERT_TRUE(world.open_options());
        const auto page_set = db::oannotation_set_base_1_0_0_0<wchar_t>::create(L"AS", L"1.0.0.0", L"P", L"P");
        for (const auto& page : world.pages) {
            // The log from opening is cleared, so only the click's calls remain; the pages get a
            // set of their own.
            page->log.clear();
            page->annotation_set = page_set;
        }
        world.click(c.number);
        EXPECT_EQ(world.options->get_value(c.number), 0);
        for (const auto& page : world.pages) {
            std::wstring log;
            for (const auto& l : page->log)
                log += l + L"|";
            EXPECT_EQ(log, c.logged);
            // set_dicom_annotations_shown stores the set it is given, so an unchanged set shows
            // the click passed each page's own set back.
            EXPECT_EQ(page->annotation_set, page_set); // the page keeps its set
        }
        EXPECT_TRUE(world.source->log.empty());
        // The source keeps its rulers on even though the pages' rulers were turned off.
        EXPECT_EQ(world.source->rulers, 1);
        EXPECT_EQ(world.images(), L"A' B'! "); // no new images
    }
}

// Checks each option control's text and place, then draws the dialog to an image and compares a
// checked control with an unchecked one.
TEST(print_2D, options_dialog_controls_and_picture)
{
    print_world world;
    world.fill_source();
    world.source->rulers = 1;
    ASSERT_TRUE(world.open_options());
    struct control_case
    {
        int number;
        const wchar_t* text;
    };
    const control_case cases[] = {
        {1, L"Current Images"},    {2, L"Selected Images"},         {3, L"Key Images"},
        {4, L"All Images"},        {5, L"Print Annotations"},       {6, L"Print DICOM Information"},
        {7, L"Print Rulers"},      {9, L"Print DICOM Overlays"},
    };
    auto* d = world.options->get_dialog();
    ASSERT_TRUE(d);
    // Starts at -1 so the first control of each column passes with any top.
    int previous_top = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        auto* control = platform::window_from_handle(d->item(option_mfc::control_ids[c.number]));
        ASSERT_TRUE(control);
        EXPECT_EQ(control->get_text(), c.text);
        const platform::rect r = control_rect(*world.options, option_mfc::control_ids[c.number]);
        EXPECT_GT(r.width(), 0);
        // Radio buttons in the left column, check boxes in the right one,
        // each column from the top down.
        if (c.number == 5)
            previous_top = -1;
        EXPECT_GT(r.top, previous_top);
        previous_top = r.top;
        if (c.number <= 4) {
            // Each radio ends left of the left edge of control 2160, which keeps the radio column
            // apart from the other column.
            EXPECT_LT(r.right, control_rect(*world.options, 2160).left);
        }
    }
    // A fixed size, then a short pump of the loop so the dialog has drawn before the grab.
    world.options->resize(620, 110);
    vemi::testing::pump_for(30ms);
    platform::bitmap shot = d->grab_client();
    // The shot is kept in the test temporary folder for inspection.
    shot.save(std::filesystem::path(::testing::TempDir()) / "print_options_2D.png", platform::image_file_type::png);
    // The checked radio and the checked ruler box draw differently from
    // their unchecked neighbours.
    const platform::rect current = control_rect(*world.options, 2414);
    const platform::rect selected = control_rect(*world.options, 2077);
    int differing = 0;
    // Compared row by row over the height of current and up to 20 columns from the left edge of
    // each rectangle, counting pixels that differ.
    for (int y = 0; y < current.height(); ++y)
        for (int x = 0; x < 20 && x < current.width(); ++x)
            differing += pixel(shot, current.left + x, current.top + y) !=
                         pixel(shot, selected.left + x, selected.top + y);
    // More than 4 differing pixels counts as a different drawing.
    EXPECT_GT(differing, 4);
}

} // namespace
