// A fresh installation in the real program: the program folder holds what
// the build writes beside vemi (the site preferences) and nothing of a
// user's.  A CT opened from the database page shows the image texts in the
// corners of its view (on black beside the picture), and the lung preset,
// picked in Image > Window Levels after a click on the picture, turns the
// picture's grey to the lung window's and changes the window text.  The
// screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Last: they bring Xlib, whose macros clash with other headers.
#include "journey_screen.h"
#include "x_monitors.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

constexpr int site_screen_width = 1920, site_screen_height = 1080;

// One CT slice of 256 x 256 pixels, all -600 HU (stored 424, intercept
// -1024), stored window -300 / 1000: grey 51; the lung window -600 / 1500
// shows it mid-grey.
constexpr int site_stored_grey = 51, site_lung_grey = 128;

const std::string site_lung_study =
    "import sys, struct, pydicom\n"
    "from pydicom.uid import generate_uid\n"
    "ds = pydicom.dcmread('/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm')\n"
    "ds.PatientID = 'PSITE1'\n"
    "ds.PatientName = 'SITE^SARAH'\n"
    "ds.PatientBirthDate = '19700101'\n"
    "ds.StudyInstanceUID = generate_uid()\n"
    "ds.StudyDate = '20240107'\n"
    "ds.StudyDescription = 'CHEST CT'\n"
    "ds.Modality = 'CT'\n"
    "ds.SeriesInstanceUID = generate_uid()\n"
    "ds.SeriesNumber = 3\n"
    "ds.InstanceNumber = 1\n"
    "ds.SOPInstanceUID = generate_uid()\n"
    "ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID\n"
    "ds.Rows = 256\n"
    "ds.Columns = 256\n"
    "ds.BitsAllocated = 16\n"
    "ds.BitsStored = 16\n"
    "ds.HighBit = 15\n"
    "ds.PixelRepresentation = 0\n"
    "ds.RescaleSlope = 1\n"
    "ds.RescaleIntercept = -1024\n"
    "ds.WindowCenter = -300\n"
    "ds.WindowWidth = 1000\n"
    "ds.PixelData = struct.pack('<%dH' % (256 * 256), *([424] * (256 * 256)))\n"
    "ds.save_as('%s/ct_lung.dcm' % sys.argv[1])\n";

struct site_rect
{
    int left = -1, top = -1, right = -1, bottom = -1;
};

// The picture: the extent of the grey `level` (within 4) through the middle
// of the view, along its middle row and then its middle column.
site_rect site_find_picture(Display* display, int level)
{
    site_rect r;
    const int row = site_screen_height / 2;
    const std::vector<int> line = grey_row(display, row, 0, site_screen_width);
    for (int x = 0; x < site_screen_width; ++x)
        if (line[std::size_t(x)] >= 0 && std::abs(line[std::size_t(x)] - level) <= 4) {
            if (r.left < 0)
                r.left = x;
            r.right = x;
        }
    if (r.left < 0 || r.right - r.left < 200)
        return {};
    const int column = (r.left + r.right) / 2;
    for (int y = 0; y < site_screen_height; ++y) {
        const int g = grey_row(display, y, column, column + 1).front();
        if (g >= 0 && std::abs(g - level) <= 4) {
            if (r.top < 0)
                r.top = y;
            r.bottom = y;
        }
    }
    return r;
}

// Text pixels: near white, drawn over the black beside the picture.
int site_bright_pixels(Display* display, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int g : grey_row(display, y, x0, x1))
            count += g >= 200 ? 1 : 0;
    return count;
}

std::uint64_t site_digest(Display* display, int x0, int y0, int x1, int y1)
{
    std::uint64_t d = 1469598103934665603ull;
    for (int y = y0; y < y1; ++y)
        for (int g : grey_row(display, y, x0, x1)) {
            d ^= std::uint64_t(g + 2);
            d *= 1099511628211ull;
        }
    return d;
}

void site_xdotool(const x_display& x, const std::string& arguments)
{
    run_shell("DISPLAY=" + x.name + " xdotool " + arguments);
}

TEST(site_preferences_screen, a_fresh_install_shows_image_texts_and_offers_the_lung_preset)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_site_prefs", plain_settings, false, site_lung_study));
    ASSERT_TRUE(fs::exists(folder.bin / "site_user_preferences.cfg"));
    ASSERT_FALSE(fs::exists(folder.bin / "local_user_preferences.cfg"));
    x_display x;
    ASSERT_TRUE(x.open("1920x1080x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const Window frame = open_the_study(x, program, folder, (out / "site_preferences_stderr.txt").string());
    ASSERT_NE(frame, 0u) << "the study did not show in the list";

    site_rect picture;
    ASSERT_TRUE(poll_until([&] { return (picture = site_find_picture(display, site_stored_grey)).left >= 0; }, 30s))
        << "the CT did not show at its stored window";
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "site_preferences_1_opened.png").string()), 0);
    // The picture fills the view's height; the view is wider, so its top
    // corners lie on black left and right of the picture, where the
    // patient's texts (top left) and the study's (top right) are drawn,
    // and the window and zoom bottom right.
    const int band = 110;
    const int top_left = site_bright_pixels(display, std::max(0, picture.left - 300), picture.top, picture.left - 5,
                                       picture.top + band);
    const int top_right = site_bright_pixels(display, picture.right + 5, picture.top,
                                        std::min(site_screen_width, picture.right + 300), picture.top + band);
    const site_rect window_text{picture.right + 5, picture.bottom - band, std::min(site_screen_width, picture.right + 300),
                           picture.bottom};
    const int bottom_right =
        site_bright_pixels(display, window_text.left, window_text.top, window_text.right, window_text.bottom);
    EXPECT_GT(top_left, 150) << "no patient texts top left";
    EXPECT_GT(top_right, 80) << "no study texts top right";
    EXPECT_GT(bottom_right, 80) << "no window and zoom texts bottom right";
    const std::uint64_t stored_window_text =
        site_digest(display, window_text.left, window_text.top, window_text.right, window_text.bottom);

    // A click on the picture makes its box the current one; then Image >
    // Window Levels: Right opens the sub-menu with no row chosen, the first
    // Down chooses "Original", and the site's presets follow under their
    // heading (which Down skips) in the file's order: Brain, Subdural,
    // Stroke, Lung.
    const int cx = (picture.left + picture.right) / 2, cy = (picture.top + picture.bottom) / 2;
    site_xdotool(x, "mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " click 1");
    wait_until_still(display);
    int rx = 0, ry = 0;
    Window child = 0;
    // "Image", the sixth title of the frame's menu bar.
    XTranslateCoordinates(display, frame, DefaultRootWindow(display), 200, 8, &rx, &ry, &child);
    ASSERT_NE(open_popup_at(x, rx, ry), 0u) << "the Image menu did not open";
    const std::vector<Window> with_menu = mapped_windows(display);
    site_xdotool(x, "key --delay 200 Down Down Down Right");
    ASSERT_NE(wait_for_new_window(display, with_menu), 0u) << "the Window Levels sub-menu did not open";
    wait_until_still(display);
    site_xdotool(x, "key --delay 200 Down Down Down Down Down");
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "site_preferences_2_window_levels.png").string()), 0);
    site_xdotool(x, "key Return");

    EXPECT_TRUE(poll_until([&] { return site_find_picture(display, site_lung_grey).left >= 0; }, 10s))
        << "the lung preset did not show the picture at the lung window";
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "site_preferences_3_lung.png").string()), 0);
    EXPECT_NE(site_digest(display, window_text.left, window_text.top, window_text.right, window_text.bottom),
              stored_window_text)
        << "the window text did not change";

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
    const std::string errors = read_file((out / "site_preferences_stderr.txt").string());
    EXPECT_EQ(errors.find("preference file"), std::string::npos) << errors.substr(0, 2000);
}

} // namespace
