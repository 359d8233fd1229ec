// The 2D view hosted as a viewer page hosts it (one cell of a view layout),
// on a private X server, driven with xdotool: CT and MR images shown side by
// side; a key image, a calibration and a linked annotation made; the series
// saved through the view's saved state and unloaded; opened again, the
// three come back.  Screenshots of each step are saved beside the test
// output.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace {

using namespace vemi::testing::e2e;

struct host_session
{
    x_display x;
    std::filesystem::path dir = std::filesystem::path(VEMI_BINARY_DIR) / "e2e_output";
    std::string output = (dir / "view2d_host.txt").string();
    Window window = 0;

    void key(const char* name)
    {
        run_shell("DISPLAY=" + x.name + " xdotool windowfocus --sync " + std::to_string(window) + " key " + name);
    }
    bool said(const std::string& line, std::chrono::milliseconds limit = 10s)
    {
        return poll_until([&] { return read_file(output).find(line) != std::string::npos; }, limit);
    }
    void shoot(const std::string& name)
    {
        wait_until_still(x.display.get());
        run_shell("DISPLAY=" + x.name + " import -window " + std::to_string(window) + " '" + (dir / name).string() +
                  "'");
    }
    // The brightness down the column of the first box's vertical ruler,
    // where its ticks cross: the ruler's scale follows the calibration.
    std::vector<int> ruler_column()
    {
        XSync(x.display.get(), False);
        std::vector<int> out;
        for (int py = 120; py < 300; ++py) {
            const unsigned long p = pixel_at(x.display.get(), window, 16, py);
            out.push_back(int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF));
        }
        return out;
    }
    // The brightest red + green + blue among pixels sampled every 4 pixels
    // within 40 pixels of (px, py).
    int brightest_around(int px, int py)
    {
        XSync(x.display.get(), False);
        int best = 0;
        for (int dy = -40; dy <= 40; dy += 4)
            for (int dx = -40; dx <= 40; dx += 4) {
                const unsigned long p = pixel_at(x.display.get(), window, px + dx, py + dy);
                best = std::max(best, int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF));
            }
        return best;
    }
};

TEST(view2d_host, a_saved_key_image_calibration_and_annotation_come_back_when_the_series_opens_again)
{
    host_session s;
    ASSERT_TRUE(s.x.open()) << "Xvfb did not start";
    std::filesystem::create_directories(s.dir);
    std::filesystem::remove(s.output);
    child_process program(start_on_display(VEMI_VIEW2D_HOST_PROGRAM, s.x.name, s.output.c_str()));
    ASSERT_GT(program.pid(), 0);
    int ox = 0, oy = 0;
    s.window = wait_for_program_window(s.x, s.output, "shown 2", "VEMI 2D view", ox, oy);
    ASSERT_NE(s.window, 0u) << read_file(s.output);
    s.shoot("view2d_host_shown.png");
    const std::vector<int> ruler_shown = s.ruler_column();
    // Both boxes show their image around their centres.
    EXPECT_GT(s.brightest_around(160, 180), 150);
    EXPECT_GT(s.brightest_around(480, 180), 150);

    s.key("e");
    ASSERT_TRUE(s.said("edited key=1")) << read_file(s.output);
    s.shoot("view2d_host_edited.png");
    const std::vector<int> ruler_edited = s.ruler_column();
    EXPECT_NE(ruler_edited, ruler_shown) << "the calibration changed the ruler";

    s.key("s");
    ASSERT_TRUE(s.said("saved ")) << read_file(s.output);
    s.shoot("view2d_host_closed.png");
    EXPECT_LT(s.brightest_around(160, 180), 10) << "the series left the view";

    s.key("o");
    ASSERT_TRUE(s.said("reopened ")) << read_file(s.output);
    s.shoot("view2d_host_reopened.png");
    EXPECT_GT(s.brightest_around(160, 180), 150);
    EXPECT_EQ(s.ruler_column(), ruler_edited) << "the calibration came back";

    // What the edit made is what came back.
    const std::string text = read_file(s.output);
    const auto edited = text.find("edited ");
    const auto reopened = text.find("reopened ");
    ASSERT_NE(edited, std::string::npos);
    ASSERT_NE(reopened, std::string::npos);
    const std::string made = text.substr(edited + 7, text.find('\n', edited) - edited - 7);
    const std::string back = text.substr(reopened + 9, text.find('\n', reopened) - reopened - 9);
    EXPECT_EQ(back, made);
    EXPECT_NE(made.find("children=1"), std::string::npos) << made;
    EXPECT_NE(made.find("annotations=1"), std::string::npos) << made;
    EXPECT_EQ(made.find("delta=0.000000"), std::string::npos) << "CT_small has a calibrated region: " << made;

    s.key("q");
    const std::optional<int> status = program.wait_for(20s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

} // namespace
