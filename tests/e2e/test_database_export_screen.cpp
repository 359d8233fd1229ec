// Exports a study from the database page of the real program with "Add VEMI
// Preview" and "Copy my user preferences" into a folder whose SOFTWARES
// folder holds the user's own "local_user_preferences.cfg": the study's row
// is selected, the toolbar's Export opens "Export Options" (its choices come
// from the settings file), Export asks for the folder ("Select a
// directory:"), typed in; "Export images" lists the file in the way as the
// failure, and the user's file keeps its bytes.  The installation's viewer
// files lie in bin/preview.  Screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// Last: they bring Xlib, whose macros clash with other headers.
#include "database_export_session.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

TEST(database_export_screen, an_export_with_the_viewer_keeps_the_users_file_in_softwares)
{
    if (!has_pydicom())
        GTEST_SKIP() << "pydicom is missing";
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_dbexport", database_export_settings(true), false,
                            ct_study_script("PDBX", "EXPORT^DORA", "20240106", "((1, '100000', [250] * 2),)")));
    install_preview_files(folder);
    const fs::path target = folder.root / "exported";
    const fs::path users_file = target / "SOFTWARES" / "local_user_preferences.cfg";
    fs::create_directories(users_file.parent_path());
    std::ofstream(users_file) << "the user's own preferences";

    database_export_session s;
    ASSERT_NO_FATAL_FAILURE(s.start(folder, "database_export"));
    ASSERT_NO_FATAL_FAILURE(s.export_to(target));

    // The images are written, then the viewer copy stops at the user's file.
    ASSERT_TRUE(poll_until([&] { return fs::exists(target / "SOFTWARES" / "vemi_preview.exe"); }, 60s))
        << "the viewer was not copied";
    ASSERT_TRUE(poll_until([&] { return find_window(s.display, "Export images") != 0; }, 30s));
    wait_until_still(s.display, 1000ms);
    s.shot("2_progress");
    std::ifstream in(users_file);
    const std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(kept == "the user's own preferences") << "replaced by " << kept.size() << " bytes";
    EXPECT_TRUE(fs::exists(target / "DICOMIMG"));

    s.program.terminate();
    s.check_no_warnings();
}

} // namespace
