/*
 * Checks the container's page slider, its redraw timer and its window factory. The slider tests
 * build a container with container_setup, then call get_page_slider before any hit test or mark
 * update, and read the track's length, placement and marks back from the returned slider. The
 * timer test wires an application, a graphic manager, a controller and a host window by hand, and
 * reads the queued redraws back from that manager. The factory test swaps the shared default
 * factory and puts it back afterwards.
 */
#include "container_fixture.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "graphics/graphic_manager.h"
#include "graphics/ographic_manager.h"
#include "viewer/container/container_window_factory.h"
#include "viewer/container/ocontainer_page_slider.h"

#include <gtest/gtest.h>

namespace vemi::viewer::testing {
namespace {

// Gives an empty localisation table and empty status text, and hands out whatever graphic manager
// the test stores in manager, so the test can read redraws back from that same object.
class manager_application final : public application
{
public:
    const localisation_table& get_localisation_table() const override { return m_table; }
    std::wstring get_status_text(int) const override { return {}; }
    std::shared_ptr<graphic_manager> get_graphic_manager() const override { return manager; }
    std::shared_ptr<graphic_manager> manager;

private:
    localisation_table m_table{localisation_table::map_type{}};
};

// Holds annotations for the marks (the base answers from its images).
class marked_renderer final : public graphics::renderer
{
public:
    explicit marked_renderer(int marked) : graphics::renderer(nullptr), m_marked(marked) {}
    // Only mode 2 reports the mark given at construction; every other mode answers 0.
    int has_annotations(int mode) override { return mode == 2 ? m_marked : 0; }

private:
    int m_marked;
};

// The asserted numbers put the track's centre at (287.5, 200) with length 200. So y 100 and 299
// lie on it and 301 is just past its end; x 280, 290 and 295 hit while 270 and 296 miss.
TEST(ContainerSlider, HitTestCoversTheWholeTrack)
{
    // One 300 x 400 box: 302 x 402 with the margins.
    container_setup s(302, 402, 5);
    auto slider = s.container->get_page_slider();
    ASSERT_TRUE(slider);
    struct hit_case
    {
        double x, y;
        bool hit;
    };
    const hit_case cases[] = {{290, 100, true}, {270, 100, false}, {295, 299, true}, {287.5, 301, false},
                              {280, 299, true}, {296, 200, false}};
    for (const auto& c : cases)
        EXPECT_EQ(s.container->hit_page_slider(0, c.x, c.y), c.hit) << c.x << ", " << c.y;
    EXPECT_EQ(slider->length, 200);
    EXPECT_EQ(slider->translation.x, 287.5);
    EXPECT_EQ(slider->translation.y, 200);
    EXPECT_EQ(slider->box_index, 0);
}

// The point (290, 100) that hits in the first test is refused with 1 instead of 5 in the setup,
// and after set_render_mode(1, 1.0).
TEST(ContainerSlider, NoHitWithOnePageOrWhenRenderingForOutput)
{
    {
        container_setup s(302, 402, 1);
        s.container->get_page_slider();
        EXPECT_FALSE(s.container->hit_page_slider(0, 290, 100));
    }
    {
        container_setup s(302, 402, 5);
        s.container->get_page_slider();
        s.container->set_render_mode(1, 1.0);
        s.container->get_page_slider();
        EXPECT_FALSE(s.container->hit_page_slider(0, 290, 100));
    }
}

TEST(ContainerSlider, MarksOncePerPageInPageMode)
{
    struct marks_case
    {
        int page_mode;
        std::vector<double> expected;
    };
    // Images 0, 3 and 4 hold annotations, image 9 is a key image.
    const marks_case cases[] = {{1, {0, 1, 2}}, {0, {0, 3, 4, 9}}};
    for (const auto& c : cases) {
        container_setup s(400, 400, 0);
        for (int i = 0; i < 25; ++i) {
            s.controller->renderers.push_back(std::make_shared<marked_renderer>(i == 0 || i == 3 || i == 4));
            s.controller->renderers.back()->set_key_mark(i == 9 ? 1 : 0);
        }
        // Traced against the cases above: in page mode the marked images 0 and 3 fall on page 0, 4
        // on page 1 and key image 9 on page 2, giving one mark per page {0, 1, 2}. Without page
        // mode each marked image index is kept: {0, 3, 4, 9}.
        s.container->set_grid(2, 2, 0);
        s.container->set_page_mode(c.page_mode);
        s.container->get_page_slider();
        s.container->update_page_slider_marks();
        EXPECT_EQ(s.container->get_page_slider()->marks, c.expected) << c.page_mode;
    }
}

TEST(ContainerTimers, RedrawTicksWhileAMessageWaitsLeaveOneRequest)
{
    auto app = std::make_shared<manager_application>();
    app->manager = std::make_shared<ographic_manager>(nullptr, graphic_manager_factories{});
    auto controller = std::make_shared<fake_controller>();
    controller->fill(3);
    auto container = std::make_shared<test_container>(app, controller, std::weak_ptr<object>());
    container->set_self(container);
    fixed_window window(200, 200);
    container->set_host(&window);
    container->on_init();
    // With a message waiting, ten ticks must still leave exactly one queued request, and that
    // request names this container.
    container->message_waiting = 1;
    for (int i = 0; i < 10; ++i)
        container->on_redraw_timer(4);
    graphic_manager::redraw_list pending;
    app->manager->take_container_redraws(pending);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.front()->get_container(), container);
    container->on_destroy();
}

TEST(ContainerFactory, TheGraphicManagerMakesContainersThroughIt)
{
    auto saved = default_graphic_manager_factories().container_window;
    install_container_window_factory();
    EXPECT_TRUE(default_graphic_manager_factories().container_window);
    auto made = default_graphic_manager_factories().container_window(nullptr, nullptr, 0);
    EXPECT_FALSE(made); // no parent, no container
    // The factory table is shared by every test, so the saved entry goes back in place.
    default_graphic_manager_factories().container_window = saved;
}

} // namespace
} // namespace vemi::viewer::testing
