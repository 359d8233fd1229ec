/*
 * Drives container_controller_2d through a controller_world fixture whose fake application records
 * listeners, counts broadcast events by id, keeps a loading queue and lets a test read the image
 * each box shows through shown_images. Each test adds series to the controller, broadcasts
 * numbered events whose arguments are the series and an image, and then checks the renderers, the
 * images shown, the container's current page, the per-series entries and the load progress.
 * Counted events are compared against a count taken before the action, because adding a series may
 * already have broadcast them. The tests cover registration, the listening lifetime, placeholders
 * growing as images arrive, saved orders, start pages, camera setup, progress, removal and
 * window-level presets.
 */
#include "controller_2d_fixture.h"

#include "db/preferences/preference_set_base.h"
#include "graphics/camera.h"
#include "db/preferences/window_level_base.h"

#include <gtest/gtest.h>

namespace vemi::viewer::testing {
namespace {

using images = std::vector<std::shared_ptr<opened_image>>;

TEST(ContainerController2D, TypeIsRegisteredAndMakesControllersOfItself)
{
    // The fixture's world already holds a registered type, a controller made from it and a
    // container, and the controller must hand each of them back.
    controller_world w;
    ASSERT_TRUE(w.type);
    EXPECT_EQ(w.type->get_name(), L"2D CONTROLLER");
    ASSERT_TRUE(w.controller);
    std::shared_ptr<graphics::container_controller_type> t;
    w.controller->get_type(t);
    EXPECT_EQ(t, w.type);
    std::shared_ptr<graphics::container_wnd> c;
    w.controller->get_container(c);
    EXPECT_EQ(c, w.container);
}

TEST(ContainerController2D, ListensFromConstructionToDestruction)
{
    controller_world w;
    // A second controller made straight from the type registers its listeners while it is being
    // constructed, before it is attached to anything.
    auto other = std::dynamic_pointer_cast<container_controller_2d>(w.type->create_controller());
    // The fake application keys listeners by the controller's address, so the raw pointer is kept
    // to query them after the object is gone.
    void* key = other.get();
    // Seven listeners in all, and each id in listened_events is registered exactly once for this
    // key.
    EXPECT_EQ(w.app->listeners_of(key), 7);
    for (const int id : container_controller_2d::listened_events)
        EXPECT_EQ(w.app->listeners.count({id, key}), 1u) << id;
    // Dropping the only shared_ptr destroys the controller, which must unregister every listener,
    // or the application would keep keys to a dead object.
    other.reset();
    EXPECT_EQ(w.app->listeners_of(key), 0);
}

TEST(ContainerController2D, PlaceholderGrowsToTheSeriesAtFirstArrival)
{
    controller_world w;
    auto s = opened_series::create();
    // An empty series still gets one renderer, whose image is a placeholder pointing back at the
    // pending series with source index 0.
    w.controller->add_series(s, 0, nullptr, 0);
    ASSERT_EQ(w.controller->get_renderers()->size(), 1u);
    auto placeholder = w.controller->get_renderers()->front()->get_current_image();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->get_pending_series(), s);
    EXPECT_EQ(placeholder->source_index, 0);

    // The count of event 2822 is taken here, so the checks below see only what the arrival
    // broadcasts.
    const auto before = w.app->count(2822);
    auto third = opened_image::create();
    // The image is set at index 2 of a series announced as holding 5, so its first arrival must
    // grow the single placeholder to five renderers.
    s->set_image(third, 2, 5);
    w.app->broadcast(2704, arg(s.get()), arg(third.get()));
    // The growth is announced with exactly one event 2822.
    EXPECT_EQ(w.app->count(2822) - before, 1);
    ASSERT_EQ(w.controller->get_renderers()->size(), 5u);
    // Only index 2 holds a real image. The other four boxes keep placeholders, and the loop below
    // checks that source indexes run 0 to 4 and that the empty ones still point at the series.
    EXPECT_EQ(w.shown_images(), (std::vector<opened_image*>{nullptr, nullptr, third.get(), nullptr, nullptr}));
    int index = 0;
    for (const auto& r : *w.controller->get_renderers()) {
        const auto i = r->get_current_image();
        EXPECT_EQ(i->source_index, index++);
        if (!i->get_opened_image()) {
            EXPECT_EQ(i->get_pending_series(), s);
        }
    }
    // The entry records the announced total of 5 and that the views have been told once.
    EXPECT_EQ(w.controller->find_series_entry(s)->images_expected, 5);
    EXPECT_EQ(w.controller->find_series_entry(s)->notified, 1);

    // A later arrival attaches without growing nor telling the views again.
    auto first = opened_image::create();
    s->set_image(first, 0, 5);
    w.app->broadcast(2704, arg(s.get()), arg(first.get()));
    EXPECT_EQ(w.app->count(2822) - before, 1);
    // Index 0 fills the first box, and the count stays one above before.
    EXPECT_EQ(w.shown_images()[0], first.get());
    EXPECT_EQ(w.controller->get_renderers()->size(), 5u);
}

TEST(ContainerController2D, ArrivalOutsideTheSeriesAttachesNothing)
{
    controller_world w;
    images list;
    auto s = series_of_images(2, list);
    w.controller->add_series(s, 0, nullptr, 0);
    // An image outside the series (no index), and one already shown.
    auto stray = opened_image::create();
    // A freshly created image has a negative index in the series, so the controller has no slot to
    // put it in.
    ASSERT_LT(stray->get_index_in_series(), 0);
    const auto before = w.app->count(2822);
    w.app->broadcast(2704, arg(s.get()), arg(stray.get()));
    // list[0] is already shown, so attaching it a second time must leave both boxes as they were.
    w.app->broadcast(2704, arg(s.get()), arg(list[0].get()));
    EXPECT_EQ(w.shown_images(), (std::vector<opened_image*>{list[0].get(), list[1].get()}));
    // The first arrival still tells the views once.
    EXPECT_EQ(w.app->count(2822) - before, 1);
}

// One saved-order case, run against a series of five images.
struct order_case
{
    std::vector<int> saved;    // 1-based image numbers the view saved
    std::vector<int> expected; // 1-based image numbers in display order
};

class SavedOrder : public ::testing::TestWithParam<order_case>
{
};

// Each saved image is swapped into the next leading slot instead of being inserted. With {3, 1}, 3
// swaps with 1 to give 3 2 1 4 5, then 1 swaps with 2 to give 3 1 2 4 5. With {5}, 5 and 1 trade
// places.
TEST_P(SavedOrder, SwapsIntoPlaceNeverInserts)
{
    controller_world w;
    images list;
    auto s = series_of_images(5, list);
    images saved;
    for (const int n : GetParam().saved)
        saved.push_back(list[std::size_t(n - 1)]);
    auto state = std::make_shared<saved_order>(s, saved);
    // The lambda captures nothing, so it reaches the state through this static. The static is
    // reset at the end so the state doesn't outlive the test.
    static std::shared_ptr<series_state> handed;
    handed = state;
    w.controller->set_series_state_callback(
        [](graphics::container_controller&, const container_controller_2d::series_ptr&,
           const std::shared_ptr<object>&) { return handed; },
        {});
    // add_series asks the callback for the series state and applies its saved order while it
    // builds the renderers.
    w.controller->add_series(s, 0, nullptr, 0);
    std::vector<opened_image*> expected;
    for (const int n : GetParam().expected)
        expected.push_back(list[std::size_t(n - 1)].get());
    EXPECT_EQ(w.shown_images(), expected);
    handed.reset();
}

// Two saved images, one saved image, and none, where the series order stays as it is.
INSTANTIATE_TEST_SUITE_P(Orders, SavedOrder,
                         ::testing::Values(order_case{{3, 1}, {3, 1, 2, 4, 5}}, order_case{{5}, {5, 2, 3, 4, 1}},
                                           order_case{{}, {1, 2, 3, 4, 5}}));

TEST(ContainerController2D, StartModeEightWithMinusOneShowsTheLastPageOnce)
{
    controller_world w;
    images a, b;
    auto first = series_of_images(3, a);
    w.controller->add_series(first, 0, nullptr, 0);
    // With the default start mode, the first series leaves the container on page 0.
    EXPECT_EQ(w.container->get_current_page(), 0);
    auto& context = w.controller->get_load_context();
    // Mode 8 with index -1 is set only after the first series, so it applies to the second series
    // alone.
    context.initial_image_mode = 8;
    context.initial_image_index = -1;
    auto second = series_of_images(2, b);
    w.controller->add_series(second, 0, nullptr, 0);
    // The first renderer of the second series was the fourth: the last page
    // at that moment (1 x 1 grid).
    EXPECT_EQ(w.container->get_current_page(), 3);
    // The mode drops back to 0 once used, so a later series won't move the page again.
    EXPECT_EQ(context.initial_image_mode, 0);
}

TEST(ContainerController2D, StartModeEightBeyondThePagesWaitsForALaterRenderer)
{
    controller_world w;
    auto& context = w.controller->get_load_context();
    context.initial_image_mode = 8;
    // Index 2 is past the single page that exists when the first renderer of this series is made
    // in a 1 x 1 grid. The controller waits until the third renderer exists, turns to page 2, and
    // then clears the mode.
    context.initial_image_index = 2;
    images a;
    auto s = series_of_images(4, a);
    w.controller->add_series(s, 0, nullptr, 0);
    EXPECT_EQ(w.container->get_current_page(), 2);
    EXPECT_EQ(context.initial_image_mode, 0);
}

TEST(ContainerController2D, ConfigureAppliesFlipsAndRotationAndNeedsAContainer)
{
    controller_world w;
    auto& context = w.controller->get_load_context();
    context.flip_horizontal = 1;
    context.rotation_angle = 90;
    images a;
    auto s = series_of_images(1, a);
    w.controller->add_series(s, 0, nullptr, 0);
    const auto cam = w.controller->get_renderers()->front()->get_camera();
    ASSERT_TRUE(cam);
    // flip_horizontal shows as a negative x scale on the camera, and rotation_angle as its z
    // rotation of 90.
    EXPECT_EQ(cam->scale.x, -1.0);
    EXPECT_EQ(cam->scale.y, 1.0);
    EXPECT_EQ(cam->rotation.z, 90.0);

    auto alone = std::dynamic_pointer_cast<container_controller_2d>(w.type->create_controller());
    // A controller made straight from the type has no container, so configure_renderer returns -1.
    EXPECT_EQ(alone->configure_renderer(w.controller->get_renderers()->front()), -1);
    // Without a container the series still gets its renderers.
    images b;
    auto t = series_of_images(3, b);
    alone->add_series(t, 1, nullptr, 0);
    // All three images still get renderers, one each.
    EXPECT_EQ(alone->get_renderers()->size(), 3u);
}

TEST(ContainerController2D, ImageShownAnswersOnlyForABox)
{
    controller_world w; // 1 x 1
    images a;
    auto s = series_of_images(2, a);
    w.controller->add_series(s, 0, nullptr, 0);
    // In a 1 x 1 grid only the first image sits in a box, so event 2706 answers 1 for it and 0 for
    // the second.
    EXPECT_EQ(w.app->broadcast(2706, arg(s.get()), arg(a[0].get())), 1);
    EXPECT_EQ(w.app->broadcast(2706, arg(s.get()), arg(a[1].get())), 0);
    auto foreign = opened_series::create();
    // A series this controller doesn't hold also gets 0, even with an image it shows.
    EXPECT_EQ(w.app->broadcast(2706, arg(foreign.get()), arg(a[0].get())), 0);
}

TEST(ContainerController2D, ImageLandingOnTheCurrentPageIsDrawnAtOnce)
{
    controller_world w;
    auto s = opened_series::create();
    w.controller->add_series(s, 0, nullptr, 0);
    auto image = opened_image::create();
    s->set_image(image, 0, 1);
    // The placeholder's box is on the current page, so the image must be in box 0 right after the
    // broadcast, with no page change.
    w.app->broadcast(2704, arg(s.get()), arg(image.get()));
    std::shared_ptr<graphics::renderer> in_box;
    w.container->get_box_renderer(in_box, 0);
    ASSERT_TRUE(in_box);
    EXPECT_EQ(in_box->get_current_image()->get_opened_image(), image);
}

TEST(ContainerController2D, SeriesLoadedPreparesPlaceholdersAndEndsProgress)
{
    controller_world w;
    images a;
    auto s = opened_series::create();
    a.push_back(opened_image::create());
    s->set_image(a[0], 0, 4);
    // One image is set out of four announced, so add_series makes four renderers, and with none
    // ready yet progress starts at 0.
    w.controller->add_series(s, 0, nullptr, 0);
    ASSERT_EQ(w.controller->get_renderers()->size(), 4u);
    EXPECT_EQ(w.controller->get_load_progress(), 0.0);
    // Event 2705 counts the three images still missing as received, so progress becomes 3 / 4 =
    // 0.75.
    w.app->broadcast(2705, arg(s.get()), 0);
    EXPECT_EQ(w.controller->find_series_entry(s)->images_received, 3);
    EXPECT_DOUBLE_EQ(w.controller->get_load_progress(), 0.75);
    // Counted once only.
    w.app->broadcast(2705, arg(s.get()), 0);
    EXPECT_EQ(w.controller->find_series_entry(s)->images_received, 3);
    // Marking the real image's renderer ready returns 1 and brings progress to 4 / 4.
    EXPECT_EQ(w.controller->on_renderer_ready(w.controller->get_renderers()->front(), nullptr), 1);
    EXPECT_DOUBLE_EQ(w.controller->get_load_progress(), 1.0);
}

TEST(ContainerController2D, ProgressOfTwoSeriesAndOfRenderersWithoutEntry)
{
    controller_world w;
    images a;
    auto s = series_of_images(4, a);
    auto empty = opened_series::create();
    w.controller->add_series(s, 0, nullptr, 0);
    w.controller->add_series(empty, 0, nullptr, 0);
    auto it = w.controller->get_renderers()->begin();
    w.controller->on_renderer_ready(*it++, nullptr);
    // Only the first two of the four-image series are marked ready.
    w.controller->on_renderer_ready(*it, nullptr);
    // 2 of 4, and the empty series' placeholder not ready: (0.5 + 0) / 2.
    EXPECT_DOUBLE_EQ(w.controller->get_load_progress(), 0.25);

    // The series go, their renderers stay: no entry to divide by.
    w.app->queued.clear();
    s.reset();
    empty.reset();
    container_controller_2d::series_list live;
    w.controller->get_series_list(live);
    EXPECT_TRUE(live.empty());
    EXPECT_FALSE(w.controller->get_renderers()->empty());
    // The renderers remain but no series entry is alive, so there is nothing to divide by and
    // progress is -1.
    EXPECT_EQ(w.controller->get_load_progress(), -1.0);
}

TEST(ContainerController2D, UpdatedImageOffThePageDropsItsFirstFrame)
{
    controller_world w; // 1 x 1: the second image is not in a box
    images a;
    auto s = series_of_images(2, a);
    w.controller->add_series(s, 0, nullptr, 0);
    const auto second = w.controller->get_renderers()->back()->get_current_image();
    // Frame 0 starts with state 0, no data and no redraw flag.
    second->set_frame_count(1);
    second->set_frame_data(0, 0, nullptr);
    second->set_needs_redraw(0);
    w.app->broadcast(2707, arg(s.get()), arg(a[1].get()));
    std::shared_ptr<dicom_image> data;
    int state = -1;
    second->get_frame_data(0, data, &state);
    // After event 2707, the image that isn't in a box reads state 1 for frame 0 and is flagged for
    // redraw.
    EXPECT_EQ(state, 1);
    EXPECT_TRUE(second->needs_redraw(0));
}

TEST(ContainerController2D, SeriesStillToReceiveJoinsTheLoadingQueue)
{
    controller_world w;
    auto waiting = opened_series::create();
    // A status whose first value is 5 makes the series wait, while 0 makes it count as done.
    waiting->set_status({5, 0, L""});
    auto done = opened_series::create();
    done->set_status({0, 0, L""});
    w.controller->add_series(waiting, 0, nullptr, 0);
    w.controller->add_series(done, 0, nullptr, 0);
    // Only the waiting series is queued, with second value 1.
    ASSERT_EQ(w.app->queued.size(), 1u);
    EXPECT_EQ(w.app->queued[0].first, waiting);
    EXPECT_EQ(w.app->queued[0].second, 1);
    EXPECT_EQ(w.controller->has_series_in_state(), 1);
}

TEST(ContainerController2D, AddingTwiceChangesNothingAndReleaseRemoves)
{
    controller_world w;
    images a, b;
    auto s = series_of_images(2, a);
    auto t = series_of_images(3, b);
    int removed = 0;
    // The lambda captures nothing, so it counts through this static pointer to the local.
    static int* counter;
    counter = &removed;
    w.controller->set_series_removed_callback(
        [](graphics::container_controller&, const container_controller_2d::series_ptr&,
           const std::shared_ptr<object>&) { ++*counter; },
        {});
    w.controller->add_series(s, 1, nullptr, 0);
    w.controller->add_series(t, 1, nullptr, 0);
    // The second add of s changes nothing: 2 + 3 renderers and two entries.
    w.controller->add_series(s, 1, nullptr, 0);
    EXPECT_EQ(w.controller->get_renderers()->size(), 5u);
    EXPECT_EQ(w.controller->get_series_entries().size(), 2u);
    // Event 2703 with s removes it, calls the removed callback once, and leaves only t's three
    // images in order.
    w.app->broadcast(2703, arg(s.get()), 0);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(w.controller->contains_series(s), 0);
    EXPECT_EQ(w.shown_images(), (std::vector<opened_image*>{b[0].get(), b[1].get(), b[2].get()}));
    // clear removes t through the same callback, leaves no renderers, and progress falls back to
    // -1.
    w.controller->clear(1, 1, nullptr);
    EXPECT_EQ(removed, 2);
    EXPECT_TRUE(w.controller->get_renderers()->empty());
    EXPECT_EQ(w.controller->get_load_progress(), -1.0);
}

using wl = db::owindow_level_base_1_0_0_0<wchar_t>;

std::shared_ptr<wl> make_preset(const wchar_t* id)
{
    // Passes id for both of the last two arguments, so each preset is told apart by its id alone.
    return wl::create(L"WL", L"1.0.0.0", id, id);
}

TEST(ContainerController2D, PresetChangeReachesImagesOnlyFromTheUserOrSiteSet)
{
    controller_world w;
    w.app->user_set = application::preference_set::create();
    auto preset = make_preset(L"soft");
    w.app->user_set->groups[L"WL"].push_back(preset);
    images a;
    auto s = series_of_images(2, a);
    w.controller->add_series(s, 0, nullptr, 0);
    const auto image = w.controller->get_renderers()->front()->get_current_image();
    // The image uses the preset, and its centre only changes once the new value reaches it through
    // an event.
    image->set_window_level(preset, 0);
    preset->set_center(40);

    auto other = application::preference_set::create();
    // Event 2152 carries the preset and the set it came from. From a set the application doesn't
    // hold, the image keeps its centre of 128.
    w.app->broadcast(2152, arg(preset.get()), arg(other.get()));
    EXPECT_EQ(image->window_center, 128.0);
    // From the user set, the new centre 40 is applied.
    w.app->broadcast(2152, arg(preset.get()), arg(w.app->user_set.get()));
    EXPECT_EQ(image->window_center, 40.0);
    preset->set_center(60);
    // With no set given, the change is applied too.
    w.app->broadcast(2152, arg(preset.get()), 0);
    EXPECT_EQ(image->window_center, 60.0);
}

TEST(ContainerController2D, ReloadedSetsDropOnlyPresetsListedInNeither)
{
    controller_world w;
    w.app->user_set = application::preference_set::create();
    auto mine = make_preset(L"mine");
    auto gone = make_preset(L"gone");
    w.app->user_set->groups[L"WL"].push_back(mine);
    images a;
    auto s = series_of_images(2, a);
    w.controller->add_series(s, 0, nullptr, 0);
    const auto first = w.controller->get_renderers()->front()->get_current_image();
    const auto second = w.controller->get_renderers()->back()->get_current_image();
    first->set_window_level(mine, 0);
    second->set_window_level(gone, 0);
    // No site set: the user's own preset stays all the same.
    w.app->broadcast(2900, 0, 0);
    EXPECT_EQ(first->get_window_level(), mine);
    EXPECT_EQ(second->get_window_level(), nullptr);
}

TEST(ContainerController2D, SyncStateWithoutContainer)
{
    controller_world w;
    auto alone = std::dynamic_pointer_cast<container_controller_2d>(w.type->create_controller());
    int unset = 7, mode = 0;
    // Without a container it returns 0, writes 0 into the first output and 4 into the second.
    EXPECT_EQ(alone->get_synchronization_state(unset, mode), 0);
    EXPECT_EQ(unset, 0);
    EXPECT_EQ(mode, 4);
}

} // namespace
} // namespace vemi::viewer::testing
