// Where the pointer goes beyond the container: its coming and going reach the
// history bar of the viewer page window above it, and the sound of videos
// follows it over the viewer pages of the active monitors.
#include "dispatch_fixture.h"

#include "core/pages/monitor_config.h"
#include "core/pages/page.h"
#include "core/pages/viewer_page_frame.h"
#include "dicom/data/dicom_file.h"
#include "dicom/dicom_manager.h"
#include "entities/entities_test_support.h"
#include "entities/opened_image.h"
#include "graphics/image.h"
#include "graphics/mpeg_decoder.h"
#include "graphics/ographic_manager.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/view_wnd.h"
#include "support/temp_folder.h"
#include "viewer/page/viewer_history_bar_wnd.h"
#include "viewer/page/viewer_page_wnd.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vemi::viewer::testing {
namespace {

using text_log = std::vector<std::string>;

// ---- the history bar ----

// A history bar that notes the containers the pointer enters and leaves.
class recording_bar final : public viewer_history_bar_wnd
{
public:
    // The bar is built with no window of its own; it keeps the log by reference, so the log must
    // outlive it, as it does in the test, where the log is declared before the bars and the
    // windows holding them.
    recording_bar(std::string name, text_log& log) : viewer_history_bar_wnd(nullptr), m_name(std::move(name)), m_log(log)
    {
    }
    // Each hover notification becomes one log line of the bar's name and the event, such as "a
    // enter".
    void on_container_enter(const std::shared_ptr<graphics::container_wnd>& c) override { note("enter", c); }
    void on_container_leave(const std::shared_ptr<graphics::container_wnd>& c) override { note("leave", c); }
    // Holds the container passed with the latest notification, so the test can check that the bar
    // was handed the container under test itself.
    std::shared_ptr<graphics::container_wnd> last;

private:
    // Both notifications share this path, so `last` always ends up as the container of whichever
    // event came last.
    void note(const char* what, const std::shared_ptr<graphics::container_wnd>& c)
    {
        last = c;
        m_log.push_back(m_name + " " + what);
    }
    std::string m_name;
    text_log& m_log;
};

// A window whose parent the test chooses.
class plain_window final : public wnd
{
public:
    // The parent is fixed at construction and returned as is, so a chain of these windows can be
    // built from the far end inwards.
    explicit plain_window(std::shared_ptr<base_wnd> parent) : wnd(nullptr), parent(std::move(parent)) {}
    std::shared_ptr<base_wnd> get_parent() const override { return parent; }
    std::shared_ptr<base_wnd> parent;
};

// A viewer page window with or without a history bar.
class bar_page_window final : public wnd, public viewer_page_wnd
{
public:
    // `bar` may be null; that is how the test builds a page window without a history bar (the 'p'
    // of a chain).
    bar_page_window(std::shared_ptr<base_wnd> parent, std::shared_ptr<viewer_history_bar_wnd> bar)
        : wnd(nullptr), parent(std::move(parent)), bar(std::move(bar))
    {
    }
    // Reports success without making any real window.
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 1; }
    void destroy_window() override {}
    std::shared_ptr<base_wnd> get_parent() const override { return parent; }
    // Returns the bar given at construction, null for a 'p' page.
    std::shared_ptr<viewer_history_bar_wnd> get_history_bar() override { return bar; }
    std::shared_ptr<base_wnd> parent;
    std::shared_ptr<viewer_history_bar_wnd> bar;
};

// A container lying in a window the test chooses.
class placed_container final : public ocontainer_wnd
{
public:
    using ocontainer_wnd::ocontainer_wnd;
    // The window the container reports as its parent is simply the `parent` field, which starts
    // the walk up through the test's chain.
    std::shared_ptr<base_wnd> get_parent_window() const override { return parent; }
    std::shared_ptr<base_wnd> parent;
};

// A container notifies the history bar of the first page window above it that has one, skipping
// plain windows and page windows without a bar.
TEST(ContainerPointer, EnterAndLeaveReachTheBarOfTheNearestPageWindowThatHasOne)
{
    // The windows above the container, nearest first: 'w' a plain window,
    // 'p' a page window without a history bar, 'a' and 'b' page windows
    // with bars named so.
    struct hover_case
    {
        // Letters are read nearest first.
        const char* chain;
        const char* hearer; // the bar that hears, "" when none does
    };
    // Example "pwa": 'a' is built first with its bar, then 'w' above it, then the bar-less 'p'
    // nearest; the walk passes 'p' and 'w' and reaches 'a'. In "ab" only 'a' hears, because it is
    // nearer than 'b'; "wwp" and "" have no bar at all.
    const hover_case cases[] = {
        {"wa", "a"},  {"a", "a"},  {"pwa", "a"}, {"ab", "a"},
        {"pb", "b"},  {"wpb", "b"}, {"wwp", ""}, {"", ""},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh log, so only that case's notifications are compared.
        text_log log;
        std::shared_ptr<base_wnd> outer;
        // The bars are kept by letter so that after the moves the hearing bar's `last` can be
        // checked.
        std::map<char, std::shared_ptr<recording_bar>> bars;
        const std::string chain = c.chain;
        // Building from the far end means each new window's parent is the one built just before;
        // when the loop ends, `outer` is the nearest window.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if (*it == 'w') {
                outer = std::make_shared<plain_window>(outer);
                continue;
            }
            std::shared_ptr<recording_bar> bar;
            // Any letter other than 'p' gets a bar named after it, shared between the map and the
            // page window; 'p' leaves `bar` null.
            if (*it != 'p')
                bars[*it] = bar = std::make_shared<recording_bar>(std::string(1, *it), log);
            outer = std::make_shared<bar_page_window>(outer, bar);
        }
        const auto container = std::make_shared<placed_container>(nullptr, nullptr, std::weak_ptr<object>());
        // This is done before any notification, as the bar is later expected to have received this
        // very pointer.
        container->set_self(container);
        // With an empty chain `outer` stays null and the container has no window above it.
        container->parent = outer;
        // Enter is sent before leave, so a hearing bar logs exactly "enter" then "leave".
        container->notify_mouse_enter();
        container->notify_mouse_leave();
        const std::string hearer = c.hearer;
        // No hearer means the log must stay empty.
        const text_log expected =
            hearer.empty() ? text_log{} : text_log{hearer + " enter", hearer + " leave"};
        // The chain is streamed so a failure names its case.
        EXPECT_EQ(log, expected) << c.chain;
        if (!hearer.empty()) {
            // The hearer's letter indexes the map of bars.
            EXPECT_EQ(bars[hearer[0]]->last, container) << c.chain;
        }
    }
}

// A plain history bar, with no recording overrides, takes the pointer notifications without effect
// on the test.
TEST(ContainerPointer, TheDefaultHistoryBarIgnoresThePointer)
{
    // An instance of the base class itself, whose hover handlers are left as they are.
    auto bar = std::make_shared<viewer_history_bar_wnd>(nullptr);
    const auto page = std::make_shared<bar_page_window>(nullptr, bar);
    const auto container = std::make_shared<placed_container>(nullptr, nullptr, std::weak_ptr<object>());
    container->set_self(container);
    container->parent = page;
    container->notify_mouse_enter();
    container->notify_mouse_leave();
    // The page window's hover listener is its history bar.
    EXPECT_EQ(page->get_container_hover_listener(), bar);
}

// ---- the sound of videos ----

// A video decoder whose sound the test watches; every open and close goes
// to the shared log under the decoder's name.
class sound_decoder final : public graphics::mpeg_decoder
{
public:
    // The name labels this decoder's log lines, and the log is shared by every decoder of a world.
    sound_decoder(std::string name, text_log& log) : name(std::move(name)), m_log(log) {}
    int open(const std::shared_ptr<dicom_file>&) override { return 0; }
    void close() override {}
    std::wstring get_file_path() override { return {}; }
    void play() override {}
    void pause() override {}
    void step_frame() override {}
    void flip_pause() override {}
    void refresh() override {}
    void set_loop_playback(int) override {}
    void seek_fraction(double) override {}
    void seek_relative(double) override {}
    void set_frame_callback(frame_callback, void*) override {}
    void set_state_callback(state_callback, void*) override {}
    void set_open_callback(open_callback, void*) override {}
    void refresh_display(double*) override {}
    std::shared_ptr<platform::bitmap> get_first_picture(int) override { return nullptr; }
    // The numbered members have inert bodies that return fixed values.
    void nothing_17(int) override {}
    void nothing_18(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t) override
    {
    }
    double get_value_19() override { return -1; }
    double get_value_20() override { return -1; }
    int get_value_21() override { return -1; }
    void nothing_22() override {}
    void get_values_23(int*, double*, double*, double*, int*) override {}
    // The decoder always claims to be open and paused.
    bool is_open() override { return true; }
    int is_paused() override { return 1; }
    int get_buffering_state(double*) override { return 0; }
    int get_force_refresh() override { return 0; }
    int get_loop_playback() override { return 1; }
    double get_position() override { return 0; }
    double get_duration() override { return 0; }
    int get_download_progress(std::int64_t*, std::int64_t*) override { return 0; }
    int get_video_bit_rate() override { return 0; }
    void nothing_33(int) override {}
    int get_value_34() override { return -1; }
    void nothing_35(int) override {}
    int get_value_36() override { return 0; }
    // Whether the decoder is heard is exactly the `audio` flag, which `stop_audio` and
    // `start_audio` flip.
    bool has_audio() override { return audio; }
    // Logs "close" and mutes even when the decoder was already silent, so a close of a silent
    // decoder still shows in the log.
    void stop_audio() override
    {
        m_log.push_back("close " + name);
        audio = false;
    }
    // Logs "open" followed by the decoder's name; the tests look for this line as the last one
    // after a move.
    void start_audio() override
    {
        m_log.push_back("open " + name);
        audio = true;
    }

    std::string name;
    // Starts false; the world sets the flag directly for the videos heard at the start, which logs
    // nothing.
    bool audio = false;

private:
    text_log& m_log;
};

// A renderer that shows its first image (a video when `video` is set).
class video_renderer final : public graphics::renderer
{
public:
    // No application is passed to the base renderer.
    video_renderer() : graphics::renderer(nullptr) {}
    // Returns a copy of the list, so callers cannot change `images` through it.
    image_list get_images() override { return images; }
    // The first image is the current one; with no images this gives null, as in the "renderer has
    // no image" case.
    std::shared_ptr<graphics::image> get_current_image() override
    {
        return images.empty() ? nullptr : images.front();
    }
    // A case sets `video` to 0 to make the box show no video.
    int is_video() override { return video; }
    image_list images;
    int video = 1;
};

class sound_application final : public application
{
public:
    // The table is built from an empty map.
    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    int broadcast(int, std::intptr_t, std::intptr_t) override { return 0; }
    // The manager, DICOM manager and monitors come from the public fields, which the sound world
    // fills in and clears again.
    std::shared_ptr<graphic_manager> get_graphic_manager() const override { return manager; }
    std::shared_ptr<dicom_manager> get_dicom_manager() const override { return dicom; }
    std::shared_ptr<monitor_config> get_monitor_config() override { return monitors; }

    std::shared_ptr<graphic_manager> manager;
    std::shared_ptr<dicom_manager> dicom;
    std::shared_ptr<monitor_config> monitors;

private:
    localisation_table m_table{localisation_table::map_type{}};
};

// Any container over a controller of the test's renderers.
class held_container final : public graphics::container_wnd
{
public:
    // The container has no window of its own; all that matters is the controller, whose renderers
    // hold the decoders of D, E and F.
    explicit held_container(std::shared_ptr<graphics::container_controller> c)
        : graphics::container_wnd(nullptr), controller(std::move(c))
    {
    }
    // Reports an empty rectangle at the origin, yet returns 1.
    int get_client_rect(double& x, double& y, double& w, double& h) const override
    {
        x = y = w = h = 0;
        return 1;
    }
    std::unique_ptr<platform::dc> get_dc() override { return nullptr; }
    void on_tool_press(int, double, double, int, int, int) override {}
    int release_tool(int) override { return 0; }
    // Hands out the controller given at construction.
    void get_controller(std::shared_ptr<graphics::container_controller>& out) override { out = controller; }
    std::shared_ptr<graphics::container_controller> controller;
};

// A view showing the test's containers.
class container_view final : public graphics::view_wnd
{
public:
    container_view() : graphics::view_wnd(nullptr) {}
    void get_view_type(std::shared_ptr<graphics::view_type>& out, int) override { out.reset(); }
    // Appends to `out` rather than replacing it, so a caller can gather containers across views.
    void get_containers(container_list& out) override { out.insert(out.end(), containers.begin(), containers.end()); }
    void activate() override {}
    void notify_shown(int) override {}
    void release_content() override {}
    int has_content() override { return 0; }
    void get_content(content_list&) override {}
    void set_content(content_list&) override {}
    void clear_content() override {}
    void set_current(int) override {}
    container_list containers;
};

// A layout cell holding the test's views (the first is the current one).
class view_cell final : public graphics::view_layout_node_wnd
{
public:
    view_cell() : graphics::view_layout_node_wnd(nullptr) {}
    void show(bool, bool) override {}
    void set_position(double, double, double, double) override {}
    void destroy_window() override {}
    void set_view_type(const std::shared_ptr<graphics::view_type>&, int) override {}
    void get_view_type(std::shared_ptr<graphics::view_type>& out, int) override { out.reset(); }
    // The first view is the cell's current one, null when the cell has none.
    void get_view(std::shared_ptr<graphics::view_wnd>& out) override
    {
        out = views.empty() ? nullptr : views.front();
    }
    // Returns every view, including those not current, such as the one with container D behind the
    // view under test.
    view_list& get_views() override { return views; }
    void release_views_content() override {}
    int has_content() override { return 0; }
    void activate_node() override {}
    view_list views;
};

// The main window of a viewer page as the containers see it.
class page_frame final : public page_window, public viewer_page_frame
{
public:
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 1; }
    void destroy_window() override {}
    // The frame reports no page of its own; only its layout is used.
    std::shared_ptr<page> get_frame_page() override { return nullptr; }
    // The layout set by `add_viewer_page`, null for the database page.
    std::shared_ptr<graphics::view_layout> get_frame_view_layout() override { return layout; }
    std::shared_ptr<graphics::view_layout> layout;
};

class framed_page final : public page
{
public:
    framed_page(std::shared_ptr<application> app, std::shared_ptr<page_window> frame)
        : page(std::move(app), {}, {}), frame(std::move(frame))
    {
    }
    // Returns the frame given at construction.
    std::shared_ptr<page_window> get_main_window() override { return frame; }
    std::shared_ptr<page_window> frame;
};

class screen_window final : public monitor_wnd
{
public:
    int create_modeless(const std::shared_ptr<page_window>&, int, int) override { return 1; }
    void destroy_window() override {}
    std::shared_ptr<page_window> get_side_area() override { return nullptr; }
    // Returns null for a type the window does not show; monitor C has a "DATABASE" page and no
    // "VIEWER" page.
    std::shared_ptr<page> find_page(const std::wstring& type_id) override
    {
        const auto found = pages.find(type_id);
        return found == pages.end() ? nullptr : found->second;
    }
    std::map<std::wstring, std::shared_ptr<page>> pages;
};

class screen final : public monitor
{
public:
    std::shared_ptr<monitor_wnd> get_window() override { return window; }
    // Monitor B is built with `active` 0.
    int is_active() const override { return active; }
    // Each screen owns its own window and map of pages.
    std::shared_ptr<screen_window> window = std::make_shared<screen_window>();
    int active = 1;
};

class screens final : public monitor_config
{
public:
    // Copies the screens into a list of the base type.
    std::vector<std::shared_ptr<monitor>> get_monitors() override { return {list.begin(), list.end()}; }
    void assign_page_types() override {}
    std::vector<std::shared_ptr<screen>> list;
};

// Three monitors: "A" (active) shows a viewer page of two cells, the first
// with the container under test in its current view and a container "D" in
// a view kept for another type, the second with a container "E"; "B" is not
// active and shows a viewer page with a container "F"; "C" (active) shows
// only a database page.  The container under test shows, in a 1 x 2 grid,
// videos "c0" (box 0) and "c1" (box 1, heard); D's renderer holds two videos
// "d0" and "d1" (heard), E's "e0" (heard), F's "f0" (heard).
struct sound_world
{
    // The DICOM manager is made first, since the file below is loaded through it.
    sound_world()
    {
        app->dicom = create_dicom_manager(app);
        graphic_manager_factories factories;
        // The factory hands out whatever `next_decoder` holds when an image asks for one, which is
        // how `video_image` plants a named decoder.
        factories.video_decoder = [this](const std::shared_ptr<application>&) -> std::shared_ptr<graphics::mpeg_decoder> {
            return next_decoder;
        };
        app->manager = std::make_shared<ographic_manager>(nullptr, factories);
        // A small DICOM file is written into the temporary folder; it is loaded once and shared by
        // every video image.
        test::write_dicom_file(folder.narrow("video.dcm"), {{DCM_Columns, "4"}, {DCM_Rows, "3"}},
                               "1.2.840.10008.1.2.4.102", false);
        const auto file = app->dicom->create_file();
        // A failed load is reported but construction goes on.
        if (!file || !file->load(folder.wide("video.dcm"), 0, 0))
            ADD_FAILURE() << "cannot load the video file";
        video = opened_image::create();
        video->set_file(file, 1, -1, -1, 0);
        video->set_status(operation_result{0, 0, {}});

        // The container under test shares the world's controller, so the renderers added below are
        // its boxes.
        container = std::make_shared<test_container>(app, controller, std::weak_ptr<object>());
        container->set_self(container);
        // The host is a 200 by 100 window.
        container->set_host(window.get());
        container->on_init();
        container->set_grid(1, 2, 0);
        // Renderers are added in box order: c0 for box 0, c1 for box 1.
        c0 = add_renderer(*controller, {"c0"});
        c1 = add_renderer(*controller, {"c1"});
        container->show_page(0, 0);

        // A and C are active, B is not.
        monitors->list = {make_screen(1), make_screen(0), make_screen(1)};
        app->monitors = monitors;
        auto a_cells = add_viewer_page(*monitors->list[0], 2);
        // The container under test is pushed first, making its view the cell's current one; D's
        // view comes second.
        a_cells[0]->views.push_back(view_of(container));
        a_cells[0]->views.push_back(view_of(held({"d0", "d1"})));
        a_cells[1]->views.push_back(view_of(held({"e0"})));
        // Monitor B's viewer page has one cell, holding F.
        add_viewer_page(*monitors->list[1], 1)[0]->views.push_back(view_of(held({"f0"})));
        monitors->list[2]->window->pages[L"DATABASE"] =
            std::make_shared<framed_page>(app, std::make_shared<page_frame>());
        // The flags are set directly, so the starting sound is not logged.
        for (const char* heard : {"c1", "d1", "e0", "f0"})
            decoders[heard]->audio = true;
        // Clearing the log leaves each test only the lines caused by its own calls.
        log.clear();
    }
    ~sound_world()
    {
        // The container is torn down first, then the application's members are reset: the pages
        // under the monitors were given the application, and the manager's factory captures this
        // world.
        container->on_destroy();
        app->monitors.reset();
        app->manager.reset();
        app->dicom.reset();
    }

    // A video image whose decoder is named `name`.
    std::shared_ptr<graphics::image> video_image(const std::string& name)
    {
        // The decoder is registered by name before the image is made, so `heard` and the log can
        // refer to it.
        auto d = std::make_shared<sound_decoder>(name, log);
        decoders[name] = d;
        // `next_decoder` is set only while the image takes its opened image, so the factory hands
        // this decoder to this image alone.
        next_decoder = d;
        auto i = graphics::image::create(L"video");
        i->set_application(app);
        i->set_opened_image(video);
        next_decoder.reset();
        // Checks that the image really picked up the planted decoder.
        EXPECT_EQ(i->get_mpeg_decoder(), d) << name;
        return i;
    }
    std::shared_ptr<video_renderer> add_renderer(fake_controller& to, const std::vector<std::string>& names)
    {
        auto r = std::make_shared<video_renderer>();
        for (const auto& name : names)
            r->images.push_back(video_image(name));
        // The renderer goes to the given controller, either the container under test's or that of
        // a held container.
        to.renderers.push_back(r);
        return r;
    }
    std::shared_ptr<graphics::container_wnd> held(const std::vector<std::string>& names)
    {
        auto c = std::make_shared<fake_controller>();
        add_renderer(*c, names);
        auto h = std::make_shared<held_container>(c);
        // Kept in `others` as well as in the view that shows it.
        others.push_back(h);
        return h;
    }
    static std::shared_ptr<container_view> view_of(const std::shared_ptr<graphics::container_wnd>& c)
    {
        auto v = std::make_shared<container_view>();
        v->containers.push_back(c);
        return v;
    }
    static std::shared_ptr<screen> make_screen(int active)
    {
        auto s = std::make_shared<screen>();
        s->active = active;
        return s;
    }
    // A viewer page on `s` whose layout has `cells` cells side by side.
    std::vector<std::shared_ptr<view_cell>> add_viewer_page(screen& s, int cells)
    {
        auto frame = std::make_shared<page_frame>();
        frame->layout = graphics::make_view_layout(
            app, nullptr,
            [](const std::shared_ptr<graphics::view_layout>&, const std::shared_ptr<graphics::view_layout_node>&) {
                return std::make_shared<view_cell>();
            },
            nullptr, nullptr, nullptr);
        frame->layout->set_grid(1, cells);
        s.window->pages[L"VIEWER"] = std::make_shared<framed_page>(app, frame);
        graphics::view_layout::window_list leaves;
        // The leaves come back as base windows and are cast to the cells the factory made; a
        // failed cast would give null.
        frame->layout->get_leaf_windows(leaves);
        std::vector<std::shared_ptr<view_cell>> out;
        for (const auto& leaf : leaves)
            out.push_back(std::dynamic_pointer_cast<view_cell>(leaf));
        // A 1 by `cells` grid must give exactly `cells` leaves.
        EXPECT_EQ(out.size(), std::size_t(cells));
        layouts.push_back(frame->layout);
        return out;
    }
    // The map orders decoders by name, so the expected lists are alphabetical, such as {"c0",
    // "f0"}.
    std::vector<std::string> heard() const
    {
        std::vector<std::string> out;
        for (const auto& [name, d] : decoders)
            if (d->audio)
                out.push_back(name);
        return out;
    }

    // Declared first, so the folder and its file are destroyed last, after everything that uses
    // them.
    test::temp_folder folder;
    std::shared_ptr<sound_application> app = std::make_shared<sound_application>();
    std::shared_ptr<opened_image> video;
    // Empty except during `video_image`.
    std::shared_ptr<graphics::mpeg_decoder> next_decoder;
    std::map<std::string, std::shared_ptr<sound_decoder>> decoders;
    text_log log;
    std::shared_ptr<fake_controller> controller = std::make_shared<fake_controller>();
    std::shared_ptr<fixed_window> window = std::make_shared<fixed_window>(200, 100);
    std::shared_ptr<test_container> container;
    std::shared_ptr<video_renderer> c0, c1;
    std::vector<std::shared_ptr<graphics::container_wnd>> others;
    std::vector<std::shared_ptr<graphics::view_layout>> layouts;
    std::shared_ptr<screens> monitors = std::make_shared<screens>();
    // The events, tool and action are used only by the cases where a tool drags or an annotation
    // action runs.
    event_log events;
    std::shared_ptr<recording_tool> tool;
    std::shared_ptr<recording_action> action;
};

// At the start c1, d1, e0 and f0 are heard, and box 0 shows the silent c0.
TEST(ContainerPointer, AMoveOverASilentVideoSilencesTheViewerPagesOfTheActiveMonitorsAndIsHeard)
{
    sound_world w;
    // The first argument names the box under the pointer, here box 0.
    w.container->dispatch_mouse_move(0, 0, 0, 10, 10);
    ASSERT_FALSE(w.log.empty());
    EXPECT_EQ(w.log.back(), "open c0") << "heard last, after the others fell silent";
    const text_log closes(w.log.begin(), w.log.end() - 1);
    // d0 was already silent, yet its close is still expected: every video of the active monitors'
    // viewer pages is closed, not only those heard.
    for (const char* name : {"c1", "d0", "d1", "e0"})
        EXPECT_NE(std::find(closes.begin(), closes.end(), std::string("close ") + name), closes.end()) << name;
    // Every line before the last must be a close.
    for (const auto& line : closes)
        EXPECT_EQ(line.rfind("close ", 0), 0u) << line;
    EXPECT_EQ(std::find(closes.begin(), closes.end(), "close f0"), closes.end()) << "monitor B is not active";
    EXPECT_EQ(w.heard(), (std::vector<std::string>{"c0", "f0"}));

    // The sound goes along to the other box, and stays while the pointer
    // moves inside it.
    w.log.clear();
    // Moving to box 1, whose c1 is now silent, closes c0 and opens c1.
    w.container->dispatch_mouse_move(1, 0, 0, 10, 10);
    EXPECT_EQ(w.heard(), (std::vector<std::string>{"c1", "f0"}));
    w.log.clear();
    // c1 is heard already, so a move within box 1 logs nothing.
    w.container->dispatch_mouse_move(1, 0, 0, 12, 10);
    // gtest evaluates the streamed message only on failure, so `front` is never called on an empty
    // log.
    EXPECT_TRUE(w.log.empty()) << w.log.front();
}

TEST(ContainerPointer, TheSoundStaysWhereItIsUnlessTheMoveFindsASilentVideoAndNothingIsDragged)
{
    struct still_case
    {
        const char* name;
        std::function<void(sound_world&, int& box)> prepare;
    };
    // Each case leaves the starting sound of c1, d1, e0 and f0 untouched.
    const still_case cases[] = {
        {"the box's video is heard already", [](sound_world&, int& box) { box = 1; }},
        {"the box shows no video", [](sound_world& w, int&) { w.c0->video = 0; }},
        {"the renderer has no image", [](sound_world& w, int&) { w.c0->images.clear(); }},
        {"the image has no decoder", [](sound_world& w, int&) { w.c0->images = {graphics::image::create(L"still")}; }},
        {"an empty box",
         [](sound_world& w, int& box) {
             // A 1 by 3 grid gives box 2 no renderer, since only two were added.
             w.container->set_grid(1, 3, 0);
             w.container->show_page(0, 0);
             box = 2;
         }},
        {"outside the boxes", [](sound_world&, int& box) { box = -1; }},
        {"a tool drags",
         [](sound_world& w, int&) {
             w.tool = std::make_shared<recording_tool>(w.app, L"T", w.events);
             w.container->set_active_tool(w.tool);
         }},
        {"an annotation action runs",
         [](sound_world& w, int&) {
             w.action = std::make_shared<recording_action>(L"A", w.events);
             // The action must be active to count as running.
             w.action->active = 1;
             w.container->set_current_annotation_action(w.action);
         }},
    };
    for (const auto& c : cases) {
        // A fresh world for each case, so no case sees another's changes.
        sound_world w;
        int box = 0;
        c.prepare(w, box);
        w.container->dispatch_mouse_move(box, 0, 0, 10, 10);
        EXPECT_TRUE(w.log.empty()) << c.name << ": " << w.log.front();
        // The heard set equals the one the world starts with.
        EXPECT_EQ(w.heard(), (std::vector<std::string>{"c1", "d1", "e0", "f0"})) << c.name;
        // The tool is cleared before the world is destroyed at the end of the iteration.
        w.container->set_active_tool(nullptr);
    }
}

// The wheel turns the page, then the sound goes to the box under the pointer;
// off the window it stays where it is.
TEST(ContainerPointer, TheWheelGivesTheSoundToTheBoxUnderThePointer)
{
    sound_world w;
    // With no cursor set on the container the wheel finds no box, and nothing is logged.
    w.container->on_wheel(120);
    EXPECT_TRUE(w.log.empty()) << "no pointer over the window: " << w.log.front();
    double x = 0, y = 0, width = 0, height = 0;
    w.container->get_box_rect(0, x, y, width, height);
    // The cursor is put at the centre of box 0.
    w.container->cursor = std::make_pair(x + width / 2, y + height / 2);
    double cx = -1, cy = -1;
    // These checks show the cursor is read back in client coordinates and maps to box 0 before the
    // wheel is turned again.
    ASSERT_EQ(w.container->get_cursor_in_client(cx, cy), 1);
    EXPECT_EQ(w.container->find_box_at(cx, cy), 0) << cx << " " << cy;
    ASSERT_EQ(w.container->get_box_at_cursor(), 0) << x << " " << y << " " << width << " " << height;
    // Now the wheel gives the sound to box 0's c0, silencing c1, d1 and e0 on monitor A; f0 on the
    // inactive monitor stays heard.
    w.container->on_wheel(120);
    ASSERT_FALSE(w.log.empty());
    EXPECT_EQ(w.log.back(), "open c0");
    EXPECT_EQ(w.heard(), (std::vector<std::string>{"c0", "f0"}));
}

} // namespace
} // namespace vemi::viewer::testing
