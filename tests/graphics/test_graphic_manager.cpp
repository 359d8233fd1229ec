// The graphic manager: its registries and their events, the annotation
// clipboard, merged redraws, the decoder pool's size and the relay of
// decoded images to the GUI thread.

#include "fake_container.h"
#include "graphics_app.h"
#include "named_view_type.h"
#include "support/message_pump.h"

#include "db/xml/xml_pdoc.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/annotation.h"
#include "graphics/container_controller_type.h"
#include "graphics/container_support_set.h"
#include "graphics/drivers/odriver_gdi.h"
#include "graphics/drivers/register_graphics_drivers.h"
#include "graphics/image.h"
#include "graphics/ographic_manager.h"
#include "graphics/ographic_thread_wnd.h"
#include "graphics/renderer.h"
#include "graphics/renderer_type.h"
#include "graphics/view_type.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace vemi::graphics {
namespace {

using namespace std::chrono_literals;
using testing::recording_application;
using testing::named_view_type;
using testing::ptr;

// A support set known only by its name, with no tools or actions and lookups that find nothing, so
// registration and paste checks turn on the name alone.
class named_support_set final : public container_support_set
{
public:
    explicit named_support_set(std::wstring n) : m_name(std::move(n)) {}
    std::wstring get_name() const override { return m_name; }
    std::list<std::shared_ptr<container_tool>> get_tools() const override { return {}; }
    std::list<std::shared_ptr<container_action>> get_actions() const override { return {}; }
    std::list<std::shared_ptr<annotation_action>> get_annotation_actions() const override { return {}; }
    std::shared_ptr<container_tool> find_tool(const std::wstring&) const override { return nullptr; }
    std::shared_ptr<container_action> find_action(const std::wstring&) const override { return nullptr; }
    std::shared_ptr<annotation_action> find_annotation_action(const std::wstring&) const override
    {
        return nullptr;
    }

private:
    std::wstring m_name;
};

// Like named_support_set, this type and the renderer type below carry nothing but a name for the
// registries to match.
class named_controller_type final : public container_controller_type
{
public:
    explicit named_controller_type(std::wstring n) : m_name(std::move(n)) {}
    std::wstring get_name() const override { return m_name; }

private:
    std::wstring m_name;
};

class named_renderer_type final : public renderer_type
{
public:
    explicit named_renderer_type(std::wstring n) : m_name(std::move(n)) {}
    std::wstring get_name() const override { return m_name; }

private:
    std::wstring m_name;
};

// An annotation of the "2D" support set (or another) that clones itself.
class marker final : public annotation
{
public:
    explicit marker(const std::wstring& n, std::wstring set = L"2D") : annotation(n), m_set(std::move(set)) {}
    // Makes a new marker with the same name and set, then copies the rest of the state from this
    // one; the clipboard tests rely on getting a distinct object.
    std::shared_ptr<item> clone() override
    {
        auto copy = std::make_shared<marker>(name, m_set);
        copy->copy_from(shared_from_this());
        return copy;
    }
    // Paste compatibility is decided on this name, which defaults to 2D.
    std::wstring get_support_set_name() override { return m_set; }

private:
    std::wstring m_set;
};

struct manager_fixture : ::testing::Test
{
    // Each test gets a fresh recording application, so events and settings never carry over
    // between tests.
    void SetUp() override
    {
        app = std::make_shared<recording_application>();
    }
    // Builds the manager from the fixture's factories as they are at that moment, so a test must
    // fill factories before calling make.
    std::shared_ptr<ographic_manager> make()
    {
        auto m = std::make_shared<ographic_manager>(app, factories);
        app->manager = m;
        return m;
    }
    // Drops the application's link to the manager when the test ends.
    void TearDown() override { app->manager.reset(); }

    std::shared_ptr<recording_application> app;
    graphic_manager_factories factories;
};

TEST_F(manager_fixture, drivers_register_once_by_name_and_leave_by_identity)
{
    auto m = make();
    // Registers the built-in drivers, after which GDIPLUS is found by its exact name.
    EXPECT_EQ(register_graphics_drivers(app), 1);
    const auto first = m->find_driver(L"GDIPLUS");
    ASSERT_TRUE(first);
    auto second = std::make_shared<odriver_gdi>(app);
    // A second driver with the same name is refused, and the first stays registered.
    EXPECT_EQ(m->register_driver(second, 1), 0);
    EXPECT_EQ(m->find_driver(L"GDIPLUS"), first);
    // Lookup uses the whole name, so a prefix finds nothing.
    EXPECT_FALSE(m->find_driver(L"GDIPLU"));
    EXPECT_FALSE(m->find_driver(L"OPENGL1"));
    // Never registered: still 1, nothing removed.
    EXPECT_EQ(m->register_driver(second, 0), 1);
    EXPECT_EQ(m->find_driver(L"GDIPLUS"), first);
    // Removal matches by identity: only the registered object itself removes the entry.
    EXPECT_EQ(m->register_driver(first, 0), 1);
    EXPECT_FALSE(m->find_driver(L"GDIPLUS"));
}

TEST_F(manager_fixture, support_sets_announce_every_removal_view_types_only_real_ones)
{
    auto m = make();
    auto a = std::make_shared<named_support_set>(L"2D");
    auto twin = std::make_shared<named_support_set>(L"2D");
    // A set whose name is already registered is refused with 0. Each add emits 2750 and every
    // removal emits 2751, even for a set that was never in the registry, as the event list shows.
    EXPECT_EQ(m->register_container_support_set(a, 1), 1);
    EXPECT_EQ(m->register_container_support_set(twin, 1), 0);
    EXPECT_EQ(m->find_container_support_set(L"2D"), a);
    EXPECT_EQ(m->register_container_support_set(twin, 0), 1); // absent: 2751 all the same
    EXPECT_EQ(m->register_container_support_set(a, 0), 1);
    EXPECT_TRUE(m->get_container_support_sets().empty());
    EXPECT_EQ(app->events, (std::vector<recording_application::event>{
                               {2750, ptr(a.get()), 0}, {2751, ptr(twin.get()), 0}, {2751, ptr(a.get()), 0}}));

    app->events.clear();
    auto v = std::make_shared<named_view_type>(L"VIEWTYPE_2D");
    auto other = std::make_shared<named_view_type>(L"VIEWTYPE_3D");
    // View types behave differently. A duplicate name is refused without an event, and removing an
    // unregistered type returns 1 with no event, so only real adds (2610) and removals (2611) are
    // announced.
    EXPECT_EQ(m->register_view_type(v, 1), 1);
    EXPECT_EQ(m->register_view_type(std::make_shared<named_view_type>(L"VIEWTYPE_2D"), 1), 0);
    EXPECT_EQ(m->register_view_type(other, 0), 1); // not registered: no event
    EXPECT_EQ(m->find_view_type(L"VIEWTYPE_2D"), v);
    EXPECT_EQ(m->register_view_type(other, 1), 1);
    ASSERT_EQ(m->get_view_types().size(), 2u);
    // get_view_types keeps registration order.
    EXPECT_EQ(m->get_view_types().front(), v);
    EXPECT_EQ(m->register_view_type(v, 0), 1);
    EXPECT_EQ(app->events, (std::vector<recording_application::event>{
                               {2610, ptr(v.get()), 0}, {2610, ptr(other.get()), 0}, {2611, ptr(v.get()), 0}}));
}

TEST_F(manager_fixture, controller_and_renderer_types_are_silent_registries)
{
    auto m = make();
    auto c = std::make_shared<named_controller_type>(L"2D CONTROLLER");
    auto r = std::make_shared<named_renderer_type>(L"2D RENDERER");
    auto mammo = std::make_shared<named_renderer_type>(L"MAMMO RENDERER");
    EXPECT_EQ(m->register_container_controller_type(c, 1), 1);
    EXPECT_EQ(m->register_container_controller_type(std::make_shared<named_controller_type>(L"2D CONTROLLER"), 1),
              0);
    EXPECT_EQ(m->register_renderer_type(r, 1), 1);
    EXPECT_EQ(m->register_renderer_type(mammo, 1), 1);
    EXPECT_EQ(m->find_container_controller_type(L"2D CONTROLLER"), c);
    EXPECT_EQ(m->find_renderer_type(L"MAMMO RENDERER"), mammo);
    // Renderer types are listed in registration order, and neither of these two registries emits
    // any event.
    EXPECT_EQ(m->get_renderer_types(), (graphic_manager::renderer_type_list{r, mammo}));
    EXPECT_EQ(m->register_renderer_type(r, 0), 1);
    EXPECT_FALSE(m->find_renderer_type(L"2D RENDERER"));
    EXPECT_TRUE(app->events.empty());
}

TEST_F(manager_fixture, redraws_merge_per_container_and_minus_1_keeps_the_position)
{
    auto m = make();
    auto one = std::make_shared<testing::fake_container>(app, 10, 10);
    auto two = std::make_shared<testing::fake_container>(app, 10, 10);
    // one is requested twice: first at position 5 with flag 1, then at -1 with flag 0. The merged
    // record keeps 5, since -1 leaves the position alone, and ends with flag 0.
    m->request_container_redraw(one, 5, 1);
    m->request_container_redraw(two, -1, 0);
    m->request_container_redraw(one, -1, 0);
    graphic_manager::redraw_list taken;
    m->take_container_redraws(taken);
    // There is one record per container, in the order each container was first requested.
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken.front()->get_container(), one);
    EXPECT_EQ(taken.front()->position, 5);
    EXPECT_EQ(taken.front()->flag, 0);
    EXPECT_EQ(taken.back()->position, -1);
    graphic_manager::redraw_list again;
    // Taking drains the queue, so a second take finds nothing.
    m->take_container_redraws(again);
    EXPECT_TRUE(again.empty());
    // A gone container leaves its record with an empty link.
    two.reset();
    // The record holds its container without keeping it alive.
    EXPECT_FALSE(taken.back()->get_container());
}

TEST_F(manager_fixture, the_pool_size_follows_the_system_setting)
{
    struct case_t
    {
        std::optional<int> value;
        int threads;
    };
    // Missing or 0 gives 2, 7 is cut to 4, -3 is raised to 1, and 1 and 4 pass unchanged; null
    // settings also give 2.
    for (const case_t& c : {case_t{std::nullopt, 2}, case_t{0, 2}, case_t{7, 4}, case_t{-3, 1}, case_t{1, 1},
                            case_t{4, 4}}) {
        // Each case gets a fresh default document, with the System dictionary added only when the
        // case has a value.
        app->settings = xml::create_pdoc(nullptr);
        ASSERT_TRUE(app->settings->create_default());
        if (c.value) {
            auto system = app->settings->new_dictionary();
            system->set_integer(L"Stream Decoder Threads", *c.value);
            app->settings->set_dictionary(L"System", system);
        }
        EXPECT_EQ(stream_decoder_thread_count(app->settings), c.threads);
        auto m = make();
        // The manager reads the same setting when it is made; 999 only labels the missing case in
        // a failure message.
        EXPECT_EQ(m->get_decoder_thread_count(), c.threads) << (c.value ? *c.value : 999);
        // Both owners are dropped before the next case replaces the settings, so each manager is
        // built from its own case.
        app->manager.reset();
        m.reset();
    }
    EXPECT_EQ(stream_decoder_thread_count(nullptr), 2);
}

TEST_F(manager_fixture, a_job_without_parts_is_taken_and_answers_1)
{
    auto m = make();
    auto image = opened_image::create();
    auto owner = opened_series::create();
    // An image with no parts to decode is still accepted with 1, at either priority and when
    // queued again.
    for (int priority : {0, 1, 0})
        EXPECT_EQ(m->queue_stream_decode(owner, image, priority), 1);
}

TEST_F(manager_fixture, the_tolerance_starts_at_1_and_video_needs_its_layer)
{
    auto m = make();
    // The sync orientation tolerance starts at 1.0, and the setter stores the value as given.
    EXPECT_EQ(m->get_sync_orientation_tolerance(), 1.0);
    m->set_sync_orientation_tolerance(0.75);
    EXPECT_EQ(m->get_sync_orientation_tolerance(), 0.75);
    // With default-constructed factories, no video decoder, page type or container window is made,
    // while the thread window is present.
    EXPECT_FALSE(m->create_video_decoder());
    EXPECT_TRUE(m->get_thread_window());
    EXPECT_FALSE(m->get_annotation_info_box_page_type());
    EXPECT_FALSE(m->make_container_window(nullptr, 0));
}

TEST_F(manager_fixture, the_page_type_is_made_once_and_containers_need_a_parent)
{
    int pages = 0;
    // Counts calls, so the test can show the page type is built once and then reused.
    factories.info_box_page_type = [&](const std::shared_ptr<application>&) {
        ++pages;
        return std::make_shared<object>();
    };
    factories.container_window = [](const std::shared_ptr<application>& a, const std::shared_ptr<base_wnd>&, int) {
        return std::make_shared<testing::fake_container>(a, 10, 10);
    };
    auto m = make();
    const auto page = m->get_annotation_info_box_page_type();
    ASSERT_TRUE(page);
    EXPECT_EQ(m->get_annotation_info_box_page_type(), page);
    EXPECT_EQ(pages, 1);
    // Even with a factory, a null parent gives no window; a thread window is enough as a parent.
    EXPECT_FALSE(m->make_container_window(nullptr, 0));
    auto parent = std::make_shared<ographic_thread_wnd>(app);
    EXPECT_TRUE(m->make_container_window(parent, 0));
}

// ---- the clipboard ----

TEST_F(manager_fixture, a_copied_tree_pastes_twice_as_two_independent_trees)
{
    auto m = make();
    auto line = std::make_shared<marker>(L"line");
    auto tick = std::make_shared<marker>(L"tick");
    tick->set_parent(line);
    auto source = image::create(L"source");
    ASSERT_EQ(source->add_annotation(line, nullptr), 1);

    EXPECT_EQ(m->has_copied_annotations(), 0);
    // The clipboard holds a copy: held is not line itself, but it carries its own copy of tick.
    EXPECT_EQ(m->copy_annotations({line}), 1);
    EXPECT_EQ(m->has_copied_annotations(), 1);
    ASSERT_EQ(m->get_clipboard().size(), 1u);
    const auto held = m->get_clipboard().front();
    EXPECT_NE(held, line);
    ASSERT_EQ(held->get_children().size(), 1u);
    EXPECT_EQ(held->get_children().front()->get_name(), L"tick");

    auto target = image::create(L"target");
    // Each paste clones the clipboard again, so two pastes give two separate trees that share no
    // objects with the source, the clipboard or each other.
    EXPECT_EQ(m->paste_annotations(target), 1);
    EXPECT_EQ(m->paste_annotations(target), 1);
    const auto& pasted = target->get_annotations();
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_NE(pasted.front(), pasted.back());
    for (const auto& a : pasted) {
        EXPECT_EQ(a->get_name(), L"line");
        EXPECT_NE(a, line);
        EXPECT_NE(a, held);
        ASSERT_EQ(a->get_children().size(), 1u);
        EXPECT_EQ(a->get_children().front()->get_name(), L"tick");
        EXPECT_NE(a->get_children().front(), tick);
    }
    EXPECT_NE(pasted.front()->get_children().front(), pasted.back()->get_children().front());
    // The clipboard and the source are untouched.
    EXPECT_EQ(m->get_clipboard().size(), 1u);
    EXPECT_EQ(held->get_children().size(), 1u);
    EXPECT_EQ(source->get_annotations().size(), 1u);

    {
        std::list<std::shared_ptr<annotation>> all;
        // With mode 2 the count includes nested annotations: two pasted lines plus their two ticks
        // make 4.
        target->collect_annotations(all, 2, nullptr);
        EXPECT_EQ(all.size(), 4u);
    }
}

TEST_F(manager_fixture, copying_a_child_brings_its_ancestors_but_not_its_siblings)
{
    auto m = make();
    auto line = std::make_shared<marker>(L"line");
    auto tick = std::make_shared<marker>(L"tick");
    auto other = std::make_shared<marker>(L"other");
    tick->set_parent(line);
    other->set_parent(line);
    // Copying tick alone brings its parent line along as the clipboard root, holding tick but not
    // its sibling other.
    m->copy_annotations({tick});
    ASSERT_EQ(m->get_clipboard().size(), 1u);
    const auto top = m->get_clipboard().front();
    EXPECT_EQ(top->get_name(), L"line");
    ASSERT_EQ(top->get_children().size(), 1u);
    EXPECT_EQ(top->get_children().front()->get_name(), L"tick");
}

// A container answering the clipboard's questions as set.
class paste_container final : public testing::quiet_container
{
public:
    explicit paste_container(std::shared_ptr<application> app) : quiet_container(std::move(app)) {}
    int has_selected_renderer() override { return selected.empty() ? 0 : 1; }
    void collect_selected_renderers(std::list<std::shared_ptr<renderer>>& out) override
    {
        out.insert(out.end(), selected.begin(), selected.end());
    }
    void get_support_set(std::shared_ptr<container_support_set>& out) override { out = set; }
    int get_annotation_flag() override { return flag; }
    // Position is fixed at 7, and every set_position call is recorded in shown, so the test can
    // see the paste put the position back.
    int get_position() override { return 7; }
    void set_position(int p) override { shown.push_back(p); }

    std::list<std::shared_ptr<renderer>> selected;
    std::shared_ptr<container_support_set> set;
    int flag = 1;
    std::vector<int> shown;
};

class one_image_renderer final : public renderer
{
public:
    explicit one_image_renderer(std::shared_ptr<application> app) : renderer(std::move(app)) {}
    // Its one image is both the list and the current image; updates counts how often annotation
    // intersections are recomputed.
    image_list get_images() override { return {current}; }
    std::shared_ptr<image> get_current_image() override { return current; }
    void update_annotation_intersections() override { ++updates; }
    std::shared_ptr<image> current = image::create(L"shown");
    int updates = 0;
};

TEST_F(manager_fixture, pasting_into_a_container_needs_a_matching_set_the_flag_and_a_selection)
{
    auto m = make();
    auto box = std::make_shared<paste_container>(app);
    auto r = std::make_shared<one_image_renderer>(app);
    box->set = std::make_shared<named_support_set>(L"2D");
    box->selected = {r};
    // An empty clipboard fails first, whatever the container.
    EXPECT_EQ(m->can_paste_annotations(box), 0); // empty clipboard
    m->copy_annotations({std::make_shared<marker>(L"a"), std::make_shared<marker>(L"b")});
    EXPECT_EQ(m->can_paste_annotations(nullptr), 0);
    // Pasting needs a container, a nonzero annotation flag, a support set that is present and
    // named like the copied annotations' set, and a selected renderer. The cases below take each
    // of these away in turn.
    EXPECT_EQ(m->can_paste_annotations(box), 1);

    box->flag = 0;
    EXPECT_EQ(m->can_paste_annotations(box), 0);
    box->flag = 1;
    box->set = std::make_shared<named_support_set>(L"MAMMO");
    EXPECT_EQ(m->can_paste_annotations(box), 0);
    box->set.reset();
    EXPECT_EQ(m->can_paste_annotations(box), 0);
    box->set = std::make_shared<named_support_set>(L"2D");
    box->selected.clear();
    EXPECT_EQ(m->can_paste_annotations(box), 0);
    // Without a selected renderer, the paste itself also returns 0.
    EXPECT_EQ(m->paste_annotations_into_container(box, 1), 0);
    box->selected = {r};

    // A successful paste puts both copies on the renderer's current image and recomputes
    // intersections once for the whole paste. It also sets the container's position back to 7
    // once.
    EXPECT_EQ(m->paste_annotations_into_container(box, 1), 1);
    EXPECT_EQ(r->current->get_annotations().size(), 2u);
    EXPECT_EQ(r->updates, 1);
    EXPECT_EQ(box->shown, (std::vector<int>{7}));

    // Annotations of two sets have no common name.
    m->copy_annotations({std::make_shared<marker>(L"a"), std::make_shared<marker>(L"b", L"MAMMO")});
    // The 2D container is refused even though one copied annotation is 2D; every annotation must
    // match.
    EXPECT_EQ(m->can_paste_annotations(box), 0);
}

// ---- the relay of decoded images ----

TEST_F(manager_fixture, two_posts_give_two_2707_in_order_and_none_for_a_released_image)
{
    auto m = make();
    // The thread window collects decoded images posted from any thread and hands each one to the
    // application as event 2707, with owner and image, when its own message is pumped.
    const auto window = m->get_thread_window();
    ASSERT_TRUE(window);
    auto owner = opened_series::create();
    auto first = opened_image::create();
    auto second = opened_image::create();
    auto gone = opened_image::create();
    auto last = opened_image::create();
    // Both posts happen on a worker thread and finish before the join, so the two images wait in
    // the queue until the loop is pumped here for up to 5 seconds.
    std::thread worker([&] {
        window->post_decoded_image(owner, first);
        window->post_decoded_image(owner, second);
    });
    worker.join();
    ASSERT_TRUE(vemi::testing::pump_until([&] { return app->of(2707).size() == 2; }, 5s));
    // Events arrive in post order: first, then second.
    EXPECT_EQ(app->of(2707), (std::vector<recording_application::event>{{2707, ptr(owner.get()), ptr(first.get())},
                                                                        {2707, ptr(owner.get()), ptr(second.get())}}));

    // A message other than 1234 takes nothing.
    window->post_decoded_image(owner, gone);
    // A message number other than the window's own leaves the queue as it was, so gone is still
    // waiting.
    window->on_post(1233, 0);
    EXPECT_EQ(window->get_queued_count(), 1u);
    // gone is released while still queued; the queue does not keep it alive, so its 2707 never
    // comes.
    gone.reset();
    window->post_decoded_image(owner, last);
    ASSERT_TRUE(vemi::testing::pump_until([&] { return window->get_queued_count() == 0; }, 5s));
    // A short extra pump lets any late event arrive before counting, so a stray 2707 for gone
    // would be caught.
    vemi::testing::pump_for(20ms);
    EXPECT_EQ(app->of(2707).size(), 3u);
    // The third and final event is for last.
    EXPECT_EQ(app->of(2707).back(), (recording_application::event{2707, ptr(owner.get()), ptr(last.get())}));
}

} // namespace
} // namespace vemi::graphics
