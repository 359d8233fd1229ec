// Exports a study from the database page of the real program with "Add VEMI
// Preview" into a folder whose SOFTWARES folder holds a FIFO under the name
// of one of the viewer's files.  The copy of the viewer never opens it (an
// open would wait for a writer forever, on the thread that draws every
// window): "Export images" lists that path as a file that could not be
// written, the copy stops there, the FIFO stays as it was, and the program
// answers at once when the window is closed.  Screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Last: they bring Xlib, whose macros clash with other headers.
#include "database_export_session.h"
#include "journey_screen.h"

namespace {

using namespace vemi::testing::e2e;
namespace fs = std::filesystem;

// Opening the FIFO for writing without waiting releases a reader blocked in
// its open (the program before this was mended), so that it can end.
void release_readers(const fs::path& fifo)
{
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
}

TEST(export_viewer_fifo_screen, a_fifo_in_softwares_is_named_as_a_failure_and_the_program_stays_responsive)
{
    if (const std::string missing = missing_study_writer_or_reader(); !missing.empty())
        GTEST_SKIP() << missing;
    program_folder folder;
    ASSERT_TRUE(folder.make("vemi_e2e_fifo_export", database_export_settings(false), false,
                            ct_study_script("PFIFO", "EXPORT^FIFO", "20240107", "((1, '100000', [250] * 2),)")));
    install_preview_files(folder);
    const fs::path target = folder.root / "exported";
    const fs::path fifo = target / "SOFTWARES" / "avcodec-56.dll";
    fs::create_directories(fifo.parent_path());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

    database_export_session s;
    ASSERT_NO_FATAL_FAILURE(s.start(folder, "export_viewer_fifo"));
    Display* display = s.display;
    ASSERT_NO_FATAL_FAILURE(s.export_to(target));

    // The images are written, then the viewer's first file is copied and the
    // copy stops at the FIFO.
    ASSERT_TRUE(poll_until([&] { return fs::exists(target / "SOFTWARES" / "vemi_preview.exe"); }, 60s))
        << "the viewer was not copied";
    Window progress = 0;
    ASSERT_TRUE(poll_until([&] { return (progress = find_window(display, "Export images")) != 0; }, 30s));
    // The failure opens the window's details: it grows.
    XWindowAttributes first{};
    XGetWindowAttributes(display, progress, &first);
    const bool grew = poll_until(
        [&] {
            XWindowAttributes now{};
            XGetWindowAttributes(display, progress, &now);
            return now.height > first.height;
        },
        20s);
    EXPECT_TRUE(grew || first.height > 200) << "the details with the failure did not open";
    // The window says what the user must know: one file failed, which one
    // and why.
    std::string said;
    const bool named = poll_until(
        [&] {
            s.shot("2_failure");
            said = window_text(display, progress, (s.out / (s.shots + "_2_failure.png")).string());
            return said.find("failed: 1") != std::string::npos && said.find("failed to write") != std::string::npos;
        },
        30s);
    EXPECT_TRUE(named) << "the failure is not named: " << said;

    // The program answers: the window closes when asked.
    ask_to_close(display, progress);
    const bool closed = poll_until([&] { return find_window(display, "Export images") == 0; }, 30s);
    if (!closed)
        release_readers(fifo);
    EXPECT_TRUE(closed) << "the program did not answer: is it waiting on the FIFO?";
    s.shot("3_closed");

    struct stat info{};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
    EXPECT_FALSE(fs::exists(target / "SOFTWARES" / "avfilter-5.dll")) << "the copy went on past the failure";
    EXPECT_TRUE(fs::exists(target / "DICOMIMG"));

    s.program.terminate();
    release_readers(fifo);
    s.check_no_warnings();
}

} // namespace
