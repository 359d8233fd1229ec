// Runs the attach wizard of the started application on a private X server
// over a folder source holding two patients, A and B (files written by
// pydicom from its CT_small.dcm into a folder of the test's own), for B's
// study, as the database page's attach command runs it.  The wizard opens
// on "Create a new patient"; the test picks "Attach to an existing patient",
// types A's ID into the list's filter band and presses Return (a real "get
// study" to the folder source); Next shows "Ready to re-attach the study";
// Attach asks the folder source, which refuses ("attach entity" is not one
// of its commands): "Failed to re-attach the study." with its message.  The
// files are unchanged.  Screenshots of each step go to e2e_output.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

// Last: it brings Xlib, whose macros clash with other headers.
#include "x_session.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

// Two copies of pydicom's CT_small.dcm: patient A and patient B, each with
// a study, series and image of its own.
bool write_patients(const fs::path& folder)
{
    const std::string script = R"(
import sys, pydicom
from pydicom.uid import generate_uid
src = '/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm'
for pid, name in (('A', 'ALPHA^ANNE'), ('B', 'BRAVO^BEN')):
    ds = pydicom.dcmread(src)
    ds.PatientID = pid
    ds.PatientName = name
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.SOPInstanceUID = generate_uid()
    ds.save_as(sys.argv[1] + '/' + pid + '.dcm')
)";
    return run_python(script, folder.string(), folder.string());
}

TEST(attach_wizard_screen, attaches_a_study_to_an_existing_patient_of_a_folder_source)
{
    if (std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pydicom is missing";
    const fs::path out_dir = fs::path(VEMI_BINARY_DIR) / "e2e_output";
    fs::create_directories(out_dir);
    char pattern[] = "/tmp/vemi_e2e_attach_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder(pattern);
    const fs::path media = folder / "DICOMIMG";
    fs::create_directories(media);
    ASSERT_TRUE(write_patients(media));
    const std::string before_a = read_file((media / "A.dcm").string());
    const std::string before_b = read_file((media / "B.dcm").string());
    ASSERT_FALSE(before_b.empty());

    x_display x;
    ASSERT_TRUE(x.open()) << "Xvfb did not start";
    Display* display = x.display.get();
    const fs::path output = out_dir / "attach_wizard.txt";
    fs::remove(output);
    ::setenv("VEMI_ATTACH_FOLDER", folder.c_str(), 1);
    ::setenv("VEMI_ATTACH_PATIENT", "B", 1);
    child_process program(start_on_display(VEMI_ATTACH_WIZARD_PROGRAM, x.name, output.c_str()));
    ASSERT_GT(program.pid(), 0);

    int left = 0, top = 0;
    const Window wizard = wait_for_program_window(x, output.string(), "wizard opening", "Attach", left, top);
    ASSERT_NE(wizard, 0u) << read_file(output.string());
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display, wizard, &a));
    // Dialog units to pixels, from the client area of 483 by 276 units.
    const double fx = a.width / 483.0, fy = a.height / 276.0;
    const auto click = [&](double ux, double uy) {
        return run_shell("DISPLAY=" + x.name + " xdotool mousemove " + std::to_string(left + int(ux * fx)) + " " +
                         std::to_string(top + int(uy * fy)) + " click 1");
    };
    wait_until_still(display, 1000ms);
    EXPECT_EQ(screenshot(x.name, (out_dir / "attach_wizard_1_start.png").string()), 0);

    // "Attach to an existing patient" (47, 39, 280 x 10): the list shows with
    // its ID filter open; A's ID and Return search the folder source.
    ASSERT_EQ(click(60, 44), 0);
    wait_until_still(display);
    ASSERT_EQ(run_shell("DISPLAY=" + x.name + " xdotool type A"), 0);
    ASSERT_EQ(run_shell("DISPLAY=" + x.name + " xdotool key Return"), 0);
    wait_until_still(display, 1000ms);
    EXPECT_EQ(screenshot(x.name, (out_dir / "attach_wizard_2_patient_a.png").string()), 0);

    // Next (bottom right, 79 x 19 units, 10 pixels from the corner).
    const auto next = [&] {
        return run_shell("DISPLAY=" + x.name + " xdotool mousemove " +
                         std::to_string(left + a.width - 10 - int(79 * fx / 2)) + " " +
                         std::to_string(top + a.height - 10 - int(19 * fy / 2)) + " click 1");
    };
    ASSERT_EQ(next(), 0);
    wait_until_still(display, 1000ms);
    EXPECT_EQ(screenshot(x.name, (out_dir / "attach_wizard_3_final.png").string()), 0);

    // Attach: the folder source refuses the request.
    ASSERT_EQ(next(), 0);
    wait_until_still(display, 1000ms);
    EXPECT_EQ(screenshot(x.name, (out_dir / "attach_wizard_4_failed.png").string()), 0);
    EXPECT_NE(find_window(display, "Attach"), 0u) << "the wizard stays open after a failure";

    // OK, centred below the message over the wizard, closes the message;
    // closing the wizard as a window manager would ends its run.
    ASSERT_EQ(run_shell("DISPLAY=" + x.name + " xdotool mousemove " + std::to_string(left + a.width / 2) + " " +
                        std::to_string(top + int(a.height * 0.615)) + " click 1"),
              0);
    wait_until_still(display);
    EXPECT_EQ(screenshot(x.name, (out_dir / "attach_wizard_5_message_closed.png").string()), 0);
    ask_to_close(display, wizard);
    const std::optional<int> status = program.wait_for(30s);
    ASSERT_TRUE(status.has_value()) << "the program did not end: " << read_file(output.string());
    EXPECT_NE(read_file(output.string()).find("wizard closed 2"), std::string::npos) << read_file(output.string());
    EXPECT_EQ(read_file((media / "A.dcm").string()), before_a);
    EXPECT_EQ(read_file((media / "B.dcm").string()), before_b);
    std::error_code error;
    fs::remove_all(folder, error);
}

} // namespace
