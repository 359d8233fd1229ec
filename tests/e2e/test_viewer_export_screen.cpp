// Exports the images a 2D view shows from the real program: a CT study
// (two series of three 128 x 128 images, written by pydicom) is opened by a
// double click; File > "Export..." opens "Export Options", where the format
// choice's pop-up gives PNG; Export asks for the folder ("Select a
// directory:"), typed in; "Export Images" reports the end, and ImageMagick's
// identify reads Export0000/SR0000/IMG0001.png and its siblings.  A second
// run as DICOM with "Add a DICOMDIR" and the rulers drawn in writes
// Export0001, whose DICOMDIR dcmdump and pydicom read with its three
// captures; the study's own files say Burned In Annotation "YES", and so do
// the captures rendered from them.  A third run as DICOM with the rulers
// taken off again writes Export0002, whose captures hold their sources'
// stored pixels (16-bit grey 750), listed in its DICOMDIR.  The settings
// file, kept at 0600, is written by the exports (the folder is remembered)
// and keeps its mode.  Screenshots of the windows go to e2e_output.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "support/run_command.h"

// Last: they bring Xlib, whose macros clash with other headers.
#include "journey_screen.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

// The study's own files say their pixels carry text.
std::string burnt_in(std::string script)
{
    const std::string save = "        ds.save_as(";
    script.insert(script.find(save), "        ds.BurnedInAnnotation = 'YES'\n");
    return script;
}

// What the Python `lines` print for each image the DICOMDIR in `root` lists,
// the image's file read by pydicom as `f`.
std::string for_each_listed_image(const fs::path& root, const std::string& lines)
{
    return vemi::test::run_command("/usr/bin/python3 -c \"import os, struct, sys, pydicom\n"
                                   "root = sys.argv[1]\n"
                                   "d = pydicom.dcmread(os.path.join(root, 'DICOMDIR'))\n"
                                   "for r in d.DirectoryRecordSequence:\n"
                                   "    if r.DirectoryRecordType == 'IMAGE':\n"
                                   "        f = pydicom.dcmread(os.path.join(root, *r.ReferencedFileID))\n" +
                                   lines + "\" '" + root.string() + "' 2>&1");
}

const std::string export_study = burnt_in(ct_study_script("PEXP", "EXPORT^ERIN", "20240105",
                                                          "((1, '100000', [250] * 3), (2, '110000', [750] * 3))"));

// Positions at display scale 1: the viewer page's File menu and its
// "Export..." item; in "Export Options" (window coordinates) the format
// choice, "Add a DICOMDIR", "Rulers" and Export; the pop-up's entries lie 23 pixels
// apart, centred on the choice; "Close" of "Export Images".
constexpr int file_menu_x = 53, export_item_x = 86, export_item_y = 84;
constexpr int format_x = 231, format_y = 30, popup_step = 23;
constexpr int dicomdir_x = 156, dicomdir_y = 75;
constexpr int rulers_x = 156, rulers_y = 437;
constexpr int export_button_x = 479, export_button_y = 564;
constexpr int close_button_x = 499, close_button_y = 145;

struct export_journey
{
    const x_display& x;
    Display* display;
    fs::path out;
    std::string xdo = "DISPLAY=" + x.name + " xdotool ";

    void click_screen(int sx, int sy) const
    {
        run_shell(xdo + "mousemove " + std::to_string(sx) + " " + std::to_string(sy) + " click 1");
    }
    void click_in(Window w, int wx, int wy) const
    {
        int left = 0, top = 0;
        Window child = 0;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &left, &top, &child);
        click_screen(left + wx, top + wy);
    }
    void shot(const std::string& name) const
    {
        wait_until_still(display);
        EXPECT_EQ(screenshot(x.name, (out / ("viewer_export_" + name + ".png")).string()), 0);
    }
    std::pair<int, int> screen_of(Window w, int wx, int wy) const
    {
        int sx = 0, sy = 0;
        Window child = 0;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), wx, wy, &sx, &sy, &child);
        return {sx, sy};
    }

    // File > "Export...", the format's entry `format` (0 DICOM .. 3 PNG),
    // optionally "Add a DICOMDIR" and "Rulers" (or, `untick_rulers`, the
    // rulers an earlier run chose taken off), Export, the folder typed;
    // waits for the export's end and closes "Export Images".
    void run(int format, bool add_dicomdir, bool rulers, const fs::path& target, const std::string& name,
             bool untick_rulers = false) const
    {
        ASSERT_TRUE(choose_from_popup(x, file_menu_x, 8, {{export_item_x, export_item_y}})) << "File > Export...";
        Window options = 0;
        ASSERT_TRUE(poll_until([&] { return (options = find_window(display, "Export Options")) != 0; }, 20s))
            << "no Export Options";
        wait_for_keyboard(display, options);
        wait_until_still(display);
        const auto [choice_x, choice_y] = screen_of(options, format_x, format_y);
        const Window popup = open_popup_at(x, choice_x, choice_y);
        ASSERT_NE(popup, 0u) << "no pop-up of the formats";
        shot(name + "_1_format_popup");
        click_at(x, choice_x + 2, choice_y + (2 * format - 3) * popup_step / 2);
        EXPECT_TRUE(poll_until([&] { return !window_is_mapped(display, popup); }, 10s))
            << "the formats' pop-up stayed";
        wait_until_still(display);
        if (add_dicomdir) {
            EXPECT_TRUE(tick_box(x, options, dicomdir_x, dicomdir_y)) << "Add a DICOMDIR";
        }
        if (rulers || untick_rulers) {
            EXPECT_TRUE(tick_box(x, options, rulers_x, rulers_y, rulers)) << "Rulers";
        }
        shot(name + "_2_export_options");
        click_in(options, export_button_x, export_button_y);
        ASSERT_TRUE(poll_until([&] { return find_window(display, "Select a directory:") != 0; }, 20s))
            << "no folder dialog";
        wait_for_keyboard(display, find_window(display, "Select a directory:"));
        ASSERT_EQ(run_shell(xdo + "type --delay 20 '" + target.string() + "'"), 0);
        // The name field's completion may take the first Return.
        for (int attempt = 0; attempt < 3 && find_window(display, "Select a directory:") != 0; ++attempt) {
            ASSERT_EQ(run_shell(xdo + "key Return"), 0);
            poll_until([&] { return find_window(display, "Select a directory:") == 0; }, 3s);
        }
        Window progress = 0;
        ASSERT_TRUE(poll_until([&] { return (progress = find_window(display, "Export Images")) != 0; }, 30s))
            << "no Export Images";
        EXPECT_TRUE(close_once_ended(x, progress, close_button_x, close_button_y,
                                     (out / ("viewer_export_" + name + "_3_export_images.png")).string()))
            << "Export Images did not end, or Close left it open";
    }
};

TEST(viewer_export_screen, exports_png_then_dicom_with_a_dicomdir_from_the_file_menu)
{
    if (const std::string missing = missing_study_writer_or_reader(); !missing.empty())
        GTEST_SKIP() << missing;
    const fs::path out = output_folder();
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_export", plain_settings, false, export_study));
    // Kept from other users, as for a command-file password.
    const fs::path settings_file = folder.bin / "vemi_settings.xml";
    ASSERT_EQ(::chmod(settings_file.c_str(), 0600), 0);
    const fs::path target = folder.root / "exported";
    fs::create_directories(target);
    x_display x;
    ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
    Display* display = x.display.get();
    child_process program;
    const std::string errors = (out / "viewer_export_stderr.txt").string();
    const Window frame = open_the_study(x, program, folder, errors);
    ASSERT_NE(frame, 0u) << "the study did not show in the list";
    // Series 2 (grey 191) fills three boxes of the view.
    ASSERT_TRUE(poll_until([&] { return runs_of(grey_row(display, 1024 / 4 + 30, 0, 1280), 191) == 2; }, 30s));
    const export_journey journey{x, display, out};

    journey.run(3, false, false, target, "png");
    const fs::path series = target / "Export0000" / "SR0000";
    for (const char* name : {"IMG0001.png", "IMG0002.png", "IMG0003.png"})
        EXPECT_EQ(vemi::test::run_command("identify -format '%m %w %h' '" + (series / name).string() + "' 2>&1"),
                  "PNG 128 128")
            << name;

    journey.run(0, true, true, target, "dicom");
    const fs::path root = target / "Export0001";
    const std::string dump = vemi::test::run_command("dcmdump '" + (root / "DICOMDIR").string() + "' 2>&1");
    std::size_t references = 0;
    for (std::size_t at = dump.find("ReferencedFileID"); at != std::string::npos;
         at = dump.find("ReferencedFileID", at + 1))
        ++references;
    EXPECT_EQ(references, 3u) << dump.substr(0, 2000);
    const std::string read = for_each_listed_image(root, "        print(f.SOPClassUID, f.Rows, f.Columns)\n");
    const std::string capture = "1.2.840.10008.5.1.4.1.1.7 128 128";
    EXPECT_EQ(read, capture + "\n" + capture + "\n" + capture);
    // Rendered with the rulers and without the image's texts, the captures
    // still carry the text of their source's pixels.
    for (const char* name : {"IMG0001", "IMG0002", "IMG0003"}) {
        const fs::path file = root / "SR0000" / name;
        EXPECT_EQ(vemi::test::run_command("dcmdump -q +P 0028,0301 '" + file.string() + "' 2>&1 | cut -c1-20"),
                  "(0028,0301) CS [YES]")
            << file;
    }
    // The first capture as a picture beside the screenshots (at 128 x 128
    // the rulers leave no mark; their choice made the capture a rendered
    // one).
    vemi::test::run_command("dcm2pnm --write-png '" + (root / "SR0000" / "IMG0001").string() + "' '" +
                            (out / "viewer_export_dicom_4_capture.png").string() + "'");
    // Nothing drawn over them and at their own size, the images' stored
    // pixels are copied into the captures.
    journey.run(0, true, false, target, "dicom_copied", true);
    const fs::path copied = target / "Export0002";
    const std::string copied_read = for_each_listed_image(
        copied,
        "        v = struct.unpack('<%dH' % (len(f.PixelData) // 2), f.PixelData)\n"
        "        print(f.SOPClassUID, f.file_meta.TransferSyntaxUID, f.PhotometricInterpretation, f.BitsAllocated,\n"
        "              f.Rows, f.Columns, len(v), min(v), max(v), f.BurnedInAnnotation)\n");
    const std::string stored = "1.2.840.10008.5.1.4.1.1.7 1.2.840.10008.1.2.1 MONOCHROME2 16 128 128 16384 750 750 YES";
    EXPECT_EQ(copied_read, stored + "\n" + stored + "\n" + stored);
    // The exports remembered the folder in the settings file, which kept
    // its mode.
    EXPECT_NE(read_file(settings_file.string()).find(target.string()), std::string::npos)
        << read_file(settings_file.string());
    struct stat settings_info{};
    ASSERT_EQ(::stat(settings_file.c_str(), &settings_info), 0);
    EXPECT_EQ(settings_info.st_mode & 07777, 0600u);

    const std::optional<int> status = quit_through_question(x, frame, program);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    const std::string text = read_file(errors);
    for (const char* warning : {"QPainter", "QWidget", "qt.", "QObject"})
        EXPECT_EQ(text.find(warning), std::string::npos) << text.substr(0, 2000);
}

} // namespace
