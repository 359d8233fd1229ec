// The real program burning a disc through a stand-in for the burning
// program ("xorriso" first on PATH, the recorder named by VEMI_OPTICAL_DRIVE)
// whose disc is always blank.  A user reaches the burn by the studies list's
// menu, "Create CD" and the export options window's Export.
//
// - A drive that never answers: quitting while it burns asks whether to stop
//   the burn; Quit ends the burning program and the program within seconds,
//   and the staged files stay for the next Create CD.
// - A burn that fails says the burning program's own reason; then "Try
//   Again" when the burning program has gone: the message says why no burn
//   started, where the staged files stay and that the next Create CD asks
//   to delete them.
// - "Create CD" without the burning program, or with a staging folder that
//   is a link: the message names that cause (the folder with its place).
//
// The questions are read off the screen with Tesseract; each step's
// screenshot goes to e2e_output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Last: they bring Xlib, whose macros clash with other headers.
#include "database_view_session.h"
#include "disc_screen_steps.h"

namespace {

// The list's menu opens at the pointer; "Create CD" is its row 90 pixels
// below the pointer.
constexpr int disc_create_cd_row = 90;
constexpr int disc_menu_x = 450, disc_menu_y = first_row_top + 10;

// The program's place: the stand-in's folder (first on PATH), the disc
// image the recorder names and the data folder holding the staging folder.
struct burn_place
{
    fs::path root;
    fs::path bin() const { return root / "bin"; }
    fs::path staging() const { return root / "data" / "vemi" / "burn"; }
    fs::path burn_pid() const { return root / "burn_pid"; }

    // `burn` is the stand-in's answer to a burn (its disc check always
    // finds a blank disc).
    bool make(const std::string& burn)
    {
        char pattern[] = "/tmp/vemi_e2e_burn_XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return false;
        root = pattern;
        fs::create_directories(bin());
        const fs::path program = bin() / "xorriso";
        std::ofstream(program) << "#!/bin/sh\ncase \"$*\" in *-toc*) echo 'Media status : is blank'; exit 0;; esac\n"
                               << "echo $$ > '" << burn_pid().string() << "'\n"
                               << burn;
        fs::permissions(program, fs::perms::owner_all);
        return true;
    }
    ~burn_place()
    {
        std::error_code error;
        if (!root.empty())
            fs::remove_all(root, error);
    }
};

// The environment the program inherits while it starts: the stand-in first
// on PATH, the named recorder and the data folder.
struct burn_environment
{
    // `alone`: PATH holds only the stand-in and the X server the session
    // starts (the machine's own burning program may be installed).
    burn_environment(const burn_place& place, bool alone)
        : path(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        std::string own = place.bin().string() + ":" + path;
        if (alone) {
            const fs::path tools = place.root / "tools";
            fs::create_directories(tools);
            std::error_code error;
            fs::create_symlink("/usr/bin/Xvfb", tools / "Xvfb", error);
            own = place.bin().string() + ":" + tools.string();
        }
        ::setenv("PATH", own.c_str(), 1);
        ::setenv("VEMI_OPTICAL_DRIVE", ("stdio:" + (place.root / "disc.iso").string()).c_str(), 1);
        ::setenv("XDG_DATA_HOME", (place.root / "data").c_str(), 1);
    }
    ~burn_environment()
    {
        ::setenv("PATH", path.c_str(), 1);
        ::unsetenv("VEMI_OPTICAL_DRIVE");
        ::unsetenv("XDG_DATA_HOME");
    }
    std::string path;
};

// A selected row is drawn over the theme's selection strip, not a stripe.
bool disc_first_row_selected(Display* display, Window frame)
{
    const unsigned long p = pixel_at(display, frame, name_right + 5, first_row_top + 3);
    return p != even_stripe && p != odd_stripe;
}

// The first study selected, the list's menu by a right click and its
// "Create CD" clicked.  False (with the failure recorded) when a step did
// not come.
bool disc_choose_create_cd(view_session& session)
{
    Display* display = session.display;
    const Window frame = session.frame;
    EXPECT_EQ(session.click(disc_menu_x, disc_menu_y, "1"), 0);
    if (!poll_until([&] { return disc_first_row_selected(display, frame); }, 20s)) {
        ADD_FAILURE() << "the study was not selected";
        return false;
    }
    const unsigned long under_menu = pixel_at(display, frame, 520, first_row_top + 30);
    EXPECT_EQ(session.click(disc_menu_x, disc_menu_y, "3"), 0);
    if (!poll_until([&] { return pixel_at(display, frame, 520, first_row_top + 30) != under_menu; }, 20s)) {
        ADD_FAILURE() << "no menu over the list";
        return false;
    }
    EXPECT_EQ(session.click(disc_menu_x + 60, disc_menu_y + disc_create_cd_row, "1"), 0);
    return true;
}

// "Create CD" for the first study as a user reaches it (see
// disc_choose_create_cd), then the export options window's Export.  False
// (with the failure recorded) when a step did not come.
bool disc_create_cd(view_session& session)
{
    Display* display = session.display;
    if (!disc_choose_create_cd(session))
        return false;
    Window options = 0;
    if (!poll_until([&] { return (options = find_window(display, "Export Options")) != 0; }, 30s)) {
        ADD_FAILURE() << "no export options window (no drive, no blank disc, or files left waiting)";
        return false;
    }
    // Its Export button (the keyboard stays with the frame without a window
    // manager), pressed until the window goes: a click that came before the
    // window could take it is lost.
    constexpr int export_button_x = 296, export_button_y = 286;
    for (int attempt = 0; attempt < 5 && find_window(display, "Export Options") != 0; ++attempt) {
        int left = 0, top = 0;
        Window child = 0;
        XTranslateCoordinates(display, options, DefaultRootWindow(display), export_button_x, export_button_y, &left,
                              &top, &child);
        run_shell(session.xdo + "mousemove " + std::to_string(left) + " " + std::to_string(top) + " click 1");
        poll_until([&] { return find_window(display, "Export Options") == 0; }, 5s);
    }
    if (find_window(display, "Export Options") != 0) {
        ADD_FAILURE() << "the export options window stayed";
        return false;
    }
    return true;
}

// A message box of the program (titled "VEMI", not the frame), or 0.
Window disc_message_box(Display* display, Window frame)
{
    return other_window_named(display, "VEMI", frame);
}

// A burn journey's start: the stand-in answering a burn with `burn`, the
// program started in the burn's environment (`alone`: see burn_environment)
// until its list shows the three studies, and "Create CD" chosen for the
// first study.
void disc_start_burn(burn_place& place, view_session& session, const std::string& burn, bool alone,
                     const char* errors_name)
{
    ASSERT_TRUE(place.make(burn));
    {
        const burn_environment environment(place, alone);
        ASSERT_TRUE(session.start(errors_name));
    }
    ASSERT_TRUE(poll_until([&] { return shown_rows(session.display, session.frame) == 3; }, 30s));
    ASSERT_TRUE(disc_create_cd(session));
}

TEST(disc_burn_screen, quitting_during_a_burn_asks_and_stopping_ends_the_program_within_seconds)
{
    if (const std::string missing = missing_study_writer_or_reader(); !missing.empty())
        GTEST_SKIP() << missing;
    // A drive that never answers: the burn never ends, and the program does
    // not even end when asked to (only a kill ends it).
    burn_place place;
    view_session session;
    ASSERT_NO_FATAL_FAILURE(disc_start_burn(place, session, "trap '' TERM\nwhile :; do sleep 1; done\n", false,
                                            "disc_burn_quit_stderr.txt"));
    const fs::path out_dir = output_folder();
    Display* display = session.display;
    const Window frame = session.frame;
    const std::string shown = session.x.name;
    // The export stages the study, then the burn starts.
    ASSERT_TRUE(poll_until([&] { return stand_in_pid(place.burn_pid()) > 0; }, 120s)) << "no burn started";
    const pid_t burner = stand_in_pid(place.burn_pid());
    const std::vector<fs::path> staged = files_under(place.staging());
    ASSERT_FALSE(staged.empty());
    EXPECT_EQ(screenshot(shown, (out_dir / "disc_burn_quit_1_burning.png").string()), 0);

    // Quit: the question says a disc is being burned.
    ask_to_close(display, frame);
    std::string text;
    ASSERT_NE(wait_for_window_text(session.x, "VEMI", frame, "being burned",
                                   (out_dir / "disc_burn_quit_2_question.png").string(), text),
              0u)
        << "no question: " << text;
    EXPECT_NE(text.find("stop the burn and quit"), std::string::npos) << text;
    EXPECT_NE(text.find("ask whether to delete them"), std::string::npos) << text;

    // Quit (Shift+Tab from the focused Cancel): the burning program and the
    // program end within seconds, not at the burn's limit.
    ASSERT_EQ(run_shell(session.xdo + "key shift+Tab"), 0);
    ASSERT_EQ(run_shell(session.xdo + "key Return"), 0);
    const std::optional<int> status = session.program->wait_for(30s);
    ASSERT_TRUE(status.has_value()) << "the program still runs";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_TRUE(poll_until([&] { return ::kill(-burner, 0) != 0; }, 10s)) << "the burning program still runs";
    // The staged files stay for the next Create CD.
    for (const fs::path& file : staged)
        EXPECT_TRUE(fs::exists(file)) << file;
}

TEST(disc_burn_screen, try_again_when_the_burn_cannot_start_says_why_and_keeps_the_files)
{
    if (const std::string missing = missing_study_writer_or_reader(); !missing.empty())
        GTEST_SKIP() << missing;
    // The burn fails at once, with the burning program's reason.
    burn_place place;
    view_session session;
    ASSERT_NO_FATAL_FAILURE(disc_start_burn(place, session,
                                            "echo 'libburn : SORRY : Drive is not a recorder'\n"
                                            "echo 'xorriso : NOTE : Giving up'\nexit 3\n",
                                            true, "disc_burn_try_again_stderr.txt"));
    Display* display = session.display;
    const Window frame = session.frame;
    std::string failed;
    ASSERT_NE(wait_for_window_text(session.x, "VEMI", frame, "failed to burn",
                                   (output_folder() / "disc_burn_try_again_1_failed.png").string(), failed, 120s),
              0u)
        << "no failure shown: " << failed;
    EXPECT_NE(failed.find("drive is not a recorder"), std::string::npos) << failed;
    const std::vector<fs::path> staged = files_under(place.staging());
    ASSERT_FALSE(staged.empty());

    // The burning program goes (it is the only one the program finds); Try
    // Again (the focused button) cannot
    // start a burn: the message says why, and the files stay.
    fs::remove(place.bin() / "xorriso");
    ASSERT_EQ(run_shell(session.xdo + "key Return"), 0);
    std::string said;
    const std::string why_shot = (output_folder() / "disc_burn_try_again_2_why.png").string();
    // A key a busy machine lost leaves the failure's box as it was: Try Again
    // is pressed once more only then (the box it would reach is that one).
    if (wait_for_window_text(session.x, "VEMI", frame, "installed", why_shot, said, 15s) == 0 &&
        said.find("failed to burn") != std::string::npos && said.find("drive is not a recorder") != std::string::npos) {
        ASSERT_EQ(run_shell(session.xdo + "key Return"), 0);
    }
    ASSERT_NE(wait_for_window_text(session.x, "VEMI", frame, "installed", why_shot, said), 0u)
        << "nothing said why no burn started: " << said;
    EXPECT_NE(said.find("xorriso is not installed"), std::string::npos) << said;
    EXPECT_NE(said.find("files are kept"), std::string::npos) << said;
    EXPECT_NE(said.find("ask whether to delete them"), std::string::npos) << said;
    // The staging folder's path ("data/vemi/burn"; the reader may take its
    // "rn" for an "m").
    EXPECT_NE(said.find("data/vemi/bu"), std::string::npos) << said;
    for (const fs::path& file : staged)
        EXPECT_TRUE(fs::exists(file)) << file;

    ASSERT_EQ(run_shell(session.xdo + "key Return"), 0);
    ASSERT_TRUE(poll_until([&] { return disc_message_box(display, frame) == 0; }, 20s)) << "the message stayed";
    if (const Window progress = find_window(display, "Export images"))
        ask_to_close(display, progress);
    session.quit();
    for (const fs::path& file : staged)
        EXPECT_TRUE(fs::exists(file)) << file;
}

// "Create CD" when no burn can start: the message names the cause.
TEST(disc_burn_screen, create_cd_names_why_no_burn_can_start)
{
    if (const std::string missing = missing_study_writer_or_reader(); !missing.empty())
        GTEST_SKIP() << missing;
    struct disc_cause_case
    {
        const char* name;
        bool program;       // the stand-in stays on PATH
        bool linked_folder; // the staging folder is a link to another folder
        std::vector<const char*> said;
    };
    const disc_cause_case cases[] = {
        {"no_program", false, false, {"xorriso is not installed"}},
        {"linked_folder", true, true, {"folder", "cannot be used", "not a link", "data/vemi/bu"}},
    };
    for (const disc_cause_case& c : cases) {
        SCOPED_TRACE(c.name);
        burn_place place;
        ASSERT_TRUE(place.make("exit 0\n"));
        if (!c.program)
            fs::remove(place.bin() / "xorriso");
        if (c.linked_folder) {
            fs::create_directories(place.root / "elsewhere");
            fs::create_directories(place.staging().parent_path());
            fs::create_directory_symlink(place.root / "elsewhere", place.staging());
        }
        view_session session;
        {
            const burn_environment environment(place, true);
            ASSERT_TRUE(session.start((std::string("disc_burn_cause_") + c.name + "_stderr.txt").c_str()));
        }
        ASSERT_TRUE(poll_until([&] { return shown_rows(session.display, session.frame) == 3; }, 30s));
        ASSERT_TRUE(disc_choose_create_cd(session));
        std::string said;
        ASSERT_NE(wait_for_window_text(session.x, "VEMI", session.frame, c.said.front(),
                                       (output_folder() / (std::string("disc_burn_cause_") + c.name + ".png")).string(),
                                       said),
                  0u)
            << "no message: " << said;
        for (const char* part : c.said)
            EXPECT_NE(said.find(part), std::string::npos) << part << " not in: " << said;
        EXPECT_EQ(said.find("no recordable device"), std::string::npos) << said;
        EXPECT_EQ(find_window(session.display, "Export Options"), 0u) << "the export went on";
        ASSERT_EQ(run_shell(session.xdo + "key Return"), 0);
        ASSERT_TRUE(poll_until([&] { return disc_message_box(session.display, session.frame) == 0; }, 20s));
        session.quit();
        EXPECT_TRUE(!c.linked_folder || fs::is_empty(place.root / "elsewhere")) << "files went through the link";
    }
}

} // namespace
