// The real program ends when the session asks it to: SIGTERM or SIGINT, sent
// as a desktop session, a service manager or a user's kill sends them, takes
// it down the ordinary way without asking anyone (the local user
// preferences saved beside the binary) and it exits with 0 within five
// seconds, also while its quit question, a modal run, is open.  A plain start
// names no missing picture on standard error.  Screenshots go to
// e2e_output.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// Last: it brings Xlib, whose macros clash with other headers.
#include "viewer_study_folder.h"

namespace {

using namespace vemi::testing::e2e;

struct termination_screen_case
{
    const char* name;
    int signal_number;
    bool with_quit_question; // the frame's quit question (a modal run) is open
};

constexpr termination_screen_case termination_screen_cases[] = {
    {"sigterm", SIGTERM, false},
    {"sigterm_with_question", SIGTERM, true},
    {"sigint_with_question", SIGINT, true},
};

// The lines of standard error that name a missing resource.
std::vector<std::string> termination_missing_lines(const std::string& errors)
{
    std::vector<std::string> out;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);)
        if (line.find("missing") != std::string::npos)
            out.push_back(line);
    return out;
}

TEST(termination_screen, a_termination_signal_saves_the_preferences_and_exits_with_0_also_from_a_modal_run)
{
    for (const termination_screen_case& c : termination_screen_cases) {
        SCOPED_TRACE(c.name);
        program_folder folder;
        // No study: the folder only holds the program and its settings.
        ASSERT_TRUE(folder.make("vemi_e2e_termination", plain_settings, false, "pass\n"));
        const fs::path preferences = folder.bin / "local_user_preferences.cfg";
        const fs::path errors = output_folder() / (std::string("termination_") + c.name + "_stderr.txt");
        const fs::path picture = output_folder() / (std::string("termination_") + c.name + ".png");
        fs::remove(picture);

        x_display x;
        ASSERT_TRUE(x.open()) << "Xvfb did not start";
        Display* display = x.display.get();
        child_process program(start_with_errors((folder.bin / "vemi").string(), x.name, errors.string()));
        ASSERT_GT(program.pid(), 0);
        // The frame shows once start-up has ended.
        Window frame = 0;
        ASSERT_TRUE(poll_until([&] { return (frame = find_window(display, "VEMI")) != 0; }, 30s))
            << "no window named VEMI appeared";
        if (c.with_quit_question) {
            ask_to_close(display, frame);
            ASSERT_TRUE(poll_until([&] { return other_window_named(display, "VEMI", frame) != 0; }, 20s))
                << "no quit question appeared";
        }
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(screenshot(x.name, picture.string()), 0);
        ASSERT_FALSE(fs::exists(preferences)) << "nothing saved before the signal";

        ASSERT_EQ(::kill(program.pid(), c.signal_number), 0);
        const std::optional<int> status = program.wait_for(5s);
        ASSERT_TRUE(status.has_value()) << "still running five seconds after the signal";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << (WIFSIGNALED(*status) ? WTERMSIG(*status) : 0);
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        EXPECT_TRUE(fs::exists(preferences)) << "the local user preferences were not saved";
        EXPECT_GT(fs::file_size(preferences), 0u);

        const std::string error_text = read_file(errors.string());
        EXPECT_EQ(termination_missing_lines(error_text), std::vector<std::string>{}) << error_text;
    }
}

} // namespace
