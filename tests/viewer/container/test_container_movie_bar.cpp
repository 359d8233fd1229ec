// The movie bar of a multi-frame image in the viewer's container window: the
// pointer coming onto its play button and one click there start the cine,
// and the frames then change on the window's own timers, without a further
// pointer move.

#include "actions/real_container_fixture.h"
#include "host_fixture.h"
#include "support/message_pump.h"

#include "graphics/image.h"
#include "graphics/omovie_toolbar.h"
#include "graphics/renderers/renderer_2d.h"
#include "platform/message.h"
#include "platform/message_queue.h"
#include "viewer/container/actions/container_navigation_actions.h"

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcdeftag.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vemi::viewer::testing {
namespace {

constexpr int frame_count = 40;
constexpr int width = 600, height = 400;

// Frame f of the loop is a flat grey of 20 + 5 f.
void write_loop(const std::string& path)
{
    test::write_dicom_file(path, {{DCM_Columns, "32"}, {DCM_Rows, "32"}, {DCM_Modality, "US"}}, {}, true,
                           [](DcmDataset& d) {
                               std::vector<Uint8> pixels;
                               for (int f = 0; f < frame_count; ++f)
                                   pixels.insert(pixels.end(), 32 * 32, Uint8(20 + 5 * f));
                               d.putAndInsertUint8Array(DCM_PixelData, pixels.data(),
                                                        static_cast<unsigned long>(pixels.size()));
                               d.putAndInsertString(DCM_NumberOfFrames, std::to_string(frame_count).c_str());
                               d.putAndInsertString(DCM_WindowCenter, "128");
                               d.putAndInsertString(DCM_WindowWidth, "256");
                           });
}

// The container of the viewer in a real window, the pointer where the test
// sends its mouse messages (the offscreen window system has no pointer of
// its own).
class pointer_host final : public ocontainer_wnd_mfc
{
public:
    using ocontainer_wnd_mfc::ocontainer_wnd_mfc;
    int get_cursor_in_client(double& x, double& y) const override
    {
        if (!pointer)
            return 0;
        x = pointer->first;
        y = pointer->second;
        return 1;
    }
    std::optional<std::pair<double, double>> pointer;
};

// The loop in the one box of a container window; mouse messages go to the
// window, and its own timers run while the test delivers the messages.
struct loop_in_a_box
{
    real_container world{0, width, height};
    std::shared_ptr<graphics::renderer_2d> loop;
    std::shared_ptr<fake_controller> controller = std::make_shared<fake_controller>();
    std::shared_ptr<top_wnd> parent;
    std::shared_ptr<pointer_host> container;
    double bx = 0, by = 0, bw = 0, bh = 0;
    bool made = false;

    loop_in_a_box()
    {
        write_loop(world.folder.narrow("loop.dcm"));
        loop = world.add_renderer("loop.dcm");
        controller->renderers.push_back(loop);
        parent = std::make_shared<top_wnd>(world.app);
        if (!parent->make(width, height))
            return;
        container = std::make_shared<pointer_host>(world.app, controller, parent);
        container->set_self(container);
        container->create_window(parent, true);
        dial_container* dialog = container->get_container_dialog();
        if (!dialog)
            return;
        dialog->set_position(0, 0, width, height, platform::swp_no_zorder);
        container->set_grid(1, 1, 0);
        container->show_page(0, 0);
        container->get_box_rect(0, bx, by, bw, bh);
        loop->reset_view(bw, bh);
        container->show_page(0, 1);
        // What showing the window asked is drawn before the gestures.
        vemi::testing::pump_for(std::chrono::milliseconds(100));
        made = true;
    }
    ~loop_in_a_box()
    {
        if (container)
            container->destroy_window();
        if (parent)
            parent->destroy_window();
    }
    loop_in_a_box(const loop_in_a_box&) = delete;
    loop_in_a_box& operator=(const loop_in_a_box&) = delete;

    int frame() const { return loop->get_current_image()->get_current_frame(); }
    void send(std::uint32_t message, double x, double y, platform::wparam buttons = 0) const
    {
        platform::send(container->get_container_dialog()->handle(), message, buttons,
                       platform::make_lparam(int(bx + x), int(by + y)));
    }
    // The pointer moves to (x, y) of the box in one step.
    void move(double x, double y)
    {
        container->pointer = std::pair{bx + x, by + y};
        send(platform::wm::mouse_move, x, y);
    }
    void click(double x, double y) const
    {
        send(platform::wm::left_button_down, x, y, platform::mk_left_button);
        send(platform::wm::left_button_up, x, y);
    }
};

// The centre of the movie bar's play button, in box pixels.
void play_button(const loop_in_a_box& s, double& x, double& y)
{
    using bar = graphics::omovie_toolbar;
    x = s.bw / 2;
    y = s.bh - 1 - bar::bottom_margin - bar::box_height / 2 - 10;
}

struct gesture
{
    const char* name;
    bool hover_first; // the pointer rests over the image before it goes to the button
};

class ContainerMovieBar : public ::testing::TestWithParam<gesture>
{
};

TEST_P(ContainerMovieBar, OneClickOnPlayPlaysWithoutAnotherPointerMove)
{
    loop_in_a_box s;
    ASSERT_TRUE(s.made);
    ASSERT_EQ(s.frame(), 0);
    if (GetParam().hover_first) {
        s.move(s.bw / 2, s.bh / 3);
        vemi::testing::pump_for(std::chrono::milliseconds(300));
    }
    double px = 0, py = 0;
    play_button(s, px, py);
    s.move(px, py);
    vemi::testing::pump_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(s.loop->get_movie_toolbar() && s.loop->get_movie_toolbar()->visible) << "no movie bar shown";
    EXPECT_EQ(s.frame(), 0) << "the image plays before play";
    s.click(px, py);
    EXPECT_EQ(s.loop->is_playing(), 1) << "the click did not reach play";
    // No pointer move from here: the frames change on the window's timers.
    const int before = s.frame();
    EXPECT_TRUE(vemi::testing::pump_until([&] { return s.frame() != before; }, std::chrono::milliseconds(3000)))
        << "one click on play left the image still until the pointer moves";

    // A second click pauses.
    s.click(px, py);
    EXPECT_EQ(s.loop->is_playing(), 0) << "the second click did not pause";
}

INSTANTIATE_TEST_SUITE_P(Gestures, ContainerMovieBar,
                         ::testing::Values(gesture{"OneMoveOntoTheButton", false},
                                           gesture{"HoverThenOntoTheButton", true}),
                         [](const ::testing::TestParamInfo<gesture>& info) { return std::string(info.param.name); });

// Image > Play and its shortcut run the container's play action on the
// selected images: the frames then change on the window's own timers with
// no input at all, and the container announces the change (the toolbar's
// play button follows it); Image > Pause stops them.
TEST(ContainerFramePlay, PlayFromTheMenuPlaysWithoutInput)
{
    loop_in_a_box s;
    ASSERT_TRUE(s.made);
    s.container->select_all(0, 1, nullptr, nullptr);
    vemi::testing::pump_for(std::chrono::milliseconds(100));
    ASSERT_EQ(s.frame(), 0);
    const auto play = create_container_action_multi_frame_play(s.world.app, L"MF_PLAY", L"");
    ASSERT_EQ(play->is_enabled(s.container), 1);
    const int announced = s.world.app->count(2822);
    EXPECT_EQ(play->execute(s.container, 0), 1);
    EXPECT_EQ(s.loop->is_playing(), 1);
    EXPECT_GT(s.world.app->count(2822), announced) << "the play is not announced";
    EXPECT_TRUE(vemi::testing::pump_until([&] { return s.frame() != 0; }, std::chrono::milliseconds(3000)))
        << "Play left the image still until some input came";

    const auto pause = create_container_action_multi_frame_pause(s.world.app, L"MF_PAUSE", L"");
    ASSERT_EQ(pause->is_enabled(s.container), 1);
    EXPECT_EQ(pause->execute(s.container, 0), 1);
    vemi::testing::pump_for(std::chrono::milliseconds(100));
    const int paused = s.frame();
    vemi::testing::pump_for(std::chrono::milliseconds(300));
    EXPECT_EQ(s.frame(), paused) << "the frames go on after pause";
}

} // namespace
} // namespace vemi::viewer::testing
