// Opens a CT study in the real program by double-clicking it in the folder
// source's list, and looks at what the viewer pages show.  The study has
// two series of three 128 x 128 images, all pixels 250 in series 1 and 750
// in series 2 (series 2 taken later), both with the window 500/1000, so
// series 1 draws grey 64 and series 2 grey 191.
// - Without preferences the default protocol shows the newest series,
//   series 2, in 2 x 2 boxes.
// - With a user's protocol for CT (written into local_user_preferences.cfg
//   beside the program) that puts the lowest numbered series left and the
//   next one right, series 1 shows left and series 2 right.
// - On two monitors, the same protocol puts that row on the monitor labelled
//   0 and the two series one above the other, without toolbar, on the one
//   labelled 1.
// - The viewer's menus re-tile: View > View Tiling > "2 X 3" makes six
//   views, Image > Image Tiling > "1 X 2" gives the active one two boxes.
// - At 1280 x 800, a protocol of one row of two views each tiled 2 x 2
//   (boxes about 230 pixels wide) over a CT and an MR series: the image
//   texts of the site's layouts stay readable, none drawn over another.
// Each screenshot goes to e2e_output.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// Last: they bring Xlib, whose macros clash with other headers.
#include "viewer_study_folder.h"
#include "journey_screen.h"
#include "x_monitors.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

constexpr int grey_1 = 64, grey_2 = 191;

// Two series of three CT images (see the top of the file).
const std::string ct_study = ct_study_script("PCT", "CT^CHARLIE", "20240105",
                                             "((1, '100000', [250] * 3), (2, '110000', [750] * 3))");

// The grey levels met along a column of the screen.
std::vector<int> grey_column(Display* display, int x, int y0, int y1)
{
    std::vector<int> out;
    for (int y = y0; y < y1; ++y) {
        const auto row = grey_row(display, y, x, x + 1);
        out.push_back(row.empty() ? -1 : row[0]);
    }
    return out;
}

TEST(viewer_hanging_protocol_screen, default_protocol_shows_the_newest_series_in_2_by_2_boxes)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_hp_default", plain_settings, false, ct_study));
    x_display x;
    ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const Window frame = open_the_study(x, program, folder, (out / "viewer_hp_default_stderr.txt").string());
    ASSERT_NE(frame, 0u) << "the study did not show in the list";

    // Three images of series 2 in a 2 x 2 grid: two boxes cross the upper
    // quarter line, one the lower.
    EXPECT_TRUE(poll_until([&] { return runs_of(grey_row(display, 1024 / 4 + 30, 0, 1280), grey_2) == 2; }, 30s));
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_hp_1_default_2x2.png").string()), 0);
    EXPECT_EQ(runs_of(grey_row(display, 3 * 1024 / 4, 0, 1280), grey_2), 1);
    EXPECT_EQ(runs_of(grey_row(display, 1024 / 4 + 30, 0, 1280), grey_1), 0) << "series 1 is not shown";

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
}

TEST(viewer_hanging_protocol_screen, users_protocol_shows_series_1_left_and_series_2_right)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_hp_user", plain_settings, true, ct_study));
    x_display x;
    ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const Window frame = open_the_study(x, program, folder, (out / "viewer_hp_user_stderr.txt").string());
    ASSERT_NE(frame, 0u) << "the study did not show in the list";

    const int middle = 1024 / 2;
    EXPECT_TRUE(poll_until(
        [&] {
            return runs_of(grey_row(display, middle, 0, 640), grey_1) == 1 &&
                   runs_of(grey_row(display, middle, 640, 1280), grey_2) == 1;
        },
        30s));
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_hp_2_user_protocol.png").string()), 0);
    EXPECT_EQ(runs_of(grey_row(display, middle, 0, 640), grey_2), 0);
    EXPECT_EQ(runs_of(grey_row(display, middle, 640, 1280), grey_1), 0);

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
}

TEST(viewer_hanging_protocol_screen, view_and_image_tiling_from_the_menus)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_tiling", plain_settings, false, ct_study));
    x_display x;
    ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const Window frame = open_the_study(x, program, folder, (out / "viewer_tiling_stderr.txt").string());
    ASSERT_NE(frame, 0u) << "the study did not show in the list";
    ASSERT_TRUE(poll_until([&] { return runs_of(grey_row(display, 1024 / 4 + 30, 0, 1280), grey_2) == 2; }, 30s));
    // Menu bar, item and sub-menu positions of the frame at display scale 1;
    // the pointer moves sideways into a sub-menu so that it stays open.
    const auto choose = [&](int menu_x, int item_x, int item_y, int sub_x, int sub_y) {
        EXPECT_TRUE(choose_from_popup(x, menu_x, 8, {{item_x, item_y}, {sub_x, item_y + 2}, {sub_x, sub_y}}))
            << "the menu at " << menu_x;
    };

    // Six views: the study stays in the first, top left; the others are empty.
    choose(120, 160, 102, 381, 247);
    const int upper = 146, lower = 750;
    EXPECT_TRUE(poll_until([&] { return runs_of(grey_row(display, 700, 140, 460), grey_2, 100) == 0; }, 20s))
        << "the first view still fills the page";
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_tiling_1_views_2x3.png").string()), 0);
    EXPECT_EQ(runs_of(grey_row(display, upper, 140, 460), grey_2, 100), 2) << "the first view keeps its 2 x 2 boxes";
    EXPECT_EQ(runs_of(grey_row(display, 381, 140, 460), grey_2, 100), 1) << "and its third image";
    EXPECT_EQ(runs_of(grey_row(display, upper, 460, 1280), grey_2, 20), 0);
    EXPECT_EQ(runs_of(grey_row(display, lower, 140, 1280), grey_2, 20), 0);

    // Two boxes side by side in the active view.
    choose(201, 237, 61, 436, 86);
    EXPECT_TRUE(poll_until([&] { return runs_of(grey_row(display, 420, 140, 460), grey_2, 100) == 0; }, 20s))
        << "the view keeps its second row of boxes";
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_tiling_2_image_1x2.png").string()), 0);
    EXPECT_EQ(runs_of(grey_row(display, 261, 140, 460), grey_2, 100), 2) << "two boxes side by side";
    EXPECT_EQ(runs_of(grey_row(display, 261, 460, 1280), grey_2, 20), 0);

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
}

// A CT series (1) and an MR series (2) of four images each, of one patient
// and study, with the texts the site's layouts show: patient, ID, study
// description, slice thickness, window, KVP, repetition and echo times.
const std::string texts_study =
    "import sys, struct, pydicom\n"
    "from pydicom.uid import generate_uid\n"
    "data = '/usr/lib/python3/dist-packages/pydicom/data/test_files/'\n"
    "study = generate_uid()\n"
    "for number, modality, src in ((1, 'CT', 'CT_small.dcm'), (2, 'MR', 'MR_small.dcm')):\n"
    "    series = generate_uid()\n"
    "    for index in range(4):\n"
    "        ds = pydicom.dcmread(data + src)\n"
    "        ds.PatientID = 'P001'\n"
    "        ds.PatientName = 'DOE^JOHN'\n"
    "        ds.PatientBirthDate = '19600101'\n"
    "        ds.StudyInstanceUID = study\n"
    "        ds.StudyDate = '20240102'\n"
    "        ds.StudyDescription = 'CT THORAX ABDOMEN'\n"
    "        ds.Modality = modality\n"
    "        ds.SeriesInstanceUID = series\n"
    "        ds.SeriesNumber = number\n"
    "        ds.SeriesTime = '10%d000' % number\n"
    "        ds.InstanceNumber = index + 1\n"
    "        ds.SOPInstanceUID = generate_uid()\n"
    "        ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID\n"
    "        ds.SliceThickness = 2.5 if modality == 'CT' else 5\n"
    "        ds.ImagePositionPatient = [0, 0, index * 5]\n"
    "        if modality == 'CT':\n"
    "            ds.KVP = 120\n"
    "            ds.WindowCenter = 40\n"
    "            ds.WindowWidth = 400\n"
    "        else:\n"
    "            ds.RepetitionTime = 3000\n"
    "            ds.EchoTime = 100\n"
    "        ds.save_as('%s/s%d_%d.dcm' % (sys.argv[1], number, index))\n";

TEST(viewer_hanging_protocol_screen, image_texts_stay_readable_in_small_boxes)
{
    if (const std::string missing = missing_study_writer_or_reader(); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_small_texts", plain_settings, false, texts_study));
    ASSERT_EQ(run_shell(std::string("'") + VEMI_WRITE_HP_PREFERENCES_PROGRAM + "' '" + folder.bin.string() + "' 2 2"),
              0);
    x_display x;
    ASSERT_TRUE(x.open("1280x800x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const std::string errors = (out / "viewer_small_texts_stderr.txt").string();
    const Window frame = open_the_study(x, program, folder, errors);
    ASSERT_NE(frame, 0u) << "the study did not show in the list";
    // The eight boxes (left, top, right, bottom): the CT series in the left
    // view, the MR series in the right one.
    struct text_box
    {
        int left, top, right, bottom;
        bool ct;
    };
    const text_box boxes[] = {{145, 95, 374, 427, true},   {376, 95, 606, 427, true},
                              {145, 429, 374, 760, true},  {376, 429, 606, 760, true},
                              {614, 95, 844, 427, false},  {846, 95, 1075, 427, false},
                              {614, 429, 844, 760, false}, {846, 429, 1075, 760, false}};
    // Both series show: their pictures are not black in the middle of the
    // first box of each view.
    ASSERT_TRUE(poll_until(
        [&] { return grey_at(display, 260, 250) > 40 && grey_at(display, 730, 250) > 40; }, 30s))
        << "the protocol's two views did not show";
    // The texts are drawn with the pictures; a second look after a pause
    // shows the same screen once everything has come.
    std::vector<int> before;
    EXPECT_TRUE(poll_until(
        [&] {
            std::vector<int> now;
            for (const auto& b : boxes)
                for (int y = b.top + 20; y < b.top + 100; y += 3) {
                    const auto row = grey_row(display, y, b.left, b.right);
                    now.insert(now.end(), row.begin(), row.end());
                }
            const bool same = now == before;
            before = std::move(now);
            if (!same)
                std::this_thread::sleep_for(500ms);
            return same;
        },
        30s));
    // The texts read back where the site's layouts put them: in both the
    // patient (shortened) and the study date share the first row, the CT's
    // ID is readable beside its study description, its window above the KVP
    // and the zoom; the MR's repetition time beside its zoom.  Texts drawn
    // over each other read as neither.  The screen is read again while a
    // busy machine has not drawn (or the reader not read) every text yet.
    const std::string shot = (out / "viewer_small_texts.png").string();
    std::vector<std::string> unread;
    const auto read_every_box = [&] {
        unread.clear();
        if (screenshot(x.name, shot) != 0)
            return false;
        for (const auto& b : boxes) {
            const std::string where = std::to_string(b.left) + ", " + std::to_string(b.top);
            const std::string top = read_screen_text(shot, b.left, b.top + 15, b.right - b.left, 90, 6);
            const std::string bottom = read_screen_text(shot, b.left, b.bottom - 75, b.right - b.left, 55, 6);
            std::vector<std::string> top_texts{"DOE", "01/02/24"}, bottom_texts{"TR:", "Zoo"};
            if (b.ct) {
                top_texts.push_back("ID: P");
                bottom_texts = {"WL: 40 WW: 400", "Zoo"};
            }
            for (const auto& t : top_texts)
                if (top.find(t) == std::string::npos)
                    unread.push_back(where + ": \"" + t + "\" not read in the top texts:\n" + top);
            for (const auto& t : bottom_texts)
                if (bottom.find(t) == std::string::npos)
                    unread.push_back(where + ": \"" + t + "\" not read in the bottom texts:\n" + bottom);
        }
        return unread.empty();
    };
    EXPECT_TRUE(poll_until(read_every_box, 90s));
    for (const std::string& miss : unread)
        ADD_FAILURE() << miss;
    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    const std::string text = read_file(errors);
    EXPECT_EQ(text.find("QPainter"), std::string::npos) << text.substr(0, 2000);
    EXPECT_EQ(text.find("QWidget"), std::string::npos) << text.substr(0, 2000);
}

TEST(viewer_hanging_protocol_screen, users_protocol_fills_both_monitors)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out = output_folder();
    const std::string settings =
        "<?xml version='1.0' encoding='UTF-8'?>\n<root><key>Monitors</key><dict><key>Real</key><array>"
        "<dict><key>Active</key><integer>1</integer><key>Pages</key><array><string>DATABASE</string>"
        "<string>VIEWER</string></array><key>LabelIndex</key><integer>0</integer></dict>"
        "<dict><key>Active</key><integer>1</integer><key>Pages</key><array><string>VIEWER</string></array>"
        "<key>LabelIndex</key><integer>1</integer></dict></array></dict></root>\n";
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_hp_monitors", settings, true, ct_study));
    x_display x;
    ASSERT_TRUE(x.open("2048x768x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    ASSERT_TRUE(split_into_two_monitors(display, 1024, 768)) << "the server took no RandR monitors";
    child_process program;
    const Window frame = open_the_study(x, program, folder, (out / "viewer_hp_monitors_stderr.txt").string());
    ASSERT_NE(frame, 0u) << "the study did not show in the list";

    // Monitor 0: series 1 left, series 2 right.  Monitor 1: series 1 above
    // series 2, no toolbar.
    const int middle = 768 / 2;
    const auto both_filled = [&] {
        if (runs_of(grey_row(display, middle, 0, 512), grey_1) != 1 ||
            runs_of(grey_row(display, middle, 512, 1024), grey_2) != 1)
            return false;
        const auto column = grey_column(display, 1500, 0, 768);
        std::vector<int> upper(column.begin(), column.begin() + 384), lower(column.begin() + 384, column.end());
        return runs_of(upper, grey_1) == 1 && runs_of(lower, grey_2) == 1;
    };
    EXPECT_TRUE(poll_until(both_filled, 30s));
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out / "viewer_hp_3_two_monitors.png").string()), 0);

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
}

} // namespace
