// The real program started in a French session: the page strip's buttons
// and the folder chooser of the folder source speak French, down to the
// type column's word for a folder.  Screenshots go to e2e_output.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

// Last: it brings Xlib, whose macros clash with other headers.
#include "journey_screen.h"

namespace {

using namespace vemi::testing::e2e;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int screen_width = 1280, screen_height = 1024;
// The strip's "+" button at the bottom left, and the item of its menu that
// finds DICOM files from a folder, which opens where the button is.
constexpr int plus_x = 24, plus_y = screen_height - 19;
constexpr int find_files_x = 140;

// The line of `text` that holds `word`, empty when none does.
std::string line_with(const std::string& text, const std::string& word)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(word) != std::string::npos)
            return line;
    return {};
}

TEST(language_screen, a_french_session_names_pages_and_folders_in_french)
{
    if (!has_tesseract())
        GTEST_SKIP() << "tesseract is not installed";
    const fs::path out = fs::path(VEMI_BINARY_DIR) / "e2e_output";
    fs::create_directories(out);
    char pattern[] = "/tmp/vemi_e2e_language_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path folder(pattern);
    std::error_code error;
    fs::create_hard_link(VEMI_EXECUTABLE, folder / "vemi", error);
    if (error)
        fs::copy_file(VEMI_EXECUTABLE, folder / "vemi");
    // A folder the chooser lists where it opens (the working folder), and the session's private
    // runtime folder.
    fs::create_directories(folder / "seriesfolder");
    fs::create_directories(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all, fs::perm_options::replace);

    x_display x;
    ASSERT_TRUE(x.open("1280x1024x24")) << "Xvfb did not start";
    // The child takes the French session from the environment.
    const auto keep = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const std::optional<std::string> lc_all = keep("LC_ALL"), runtime = keep("XDG_RUNTIME_DIR");
    ::setenv("LC_ALL", "fr_FR.UTF-8", 1);
    ::setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    const fs::path errors = out / "language_stderr.txt";
    // The chooser opens in the working folder.
    const fs::path working = fs::current_path();
    fs::current_path(folder);
    child_process program(start_with_errors((folder / "vemi").string(), x.name, errors.string()));
    fs::current_path(working);
    const auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    };
    restore("LC_ALL", lc_all);
    restore("XDG_RUNTIME_DIR", runtime);
    ASSERT_GT(program.pid(), 0);

    Window frame = 0;
    ASSERT_TRUE(poll_until([&] { return (frame = find_window(x.display.get(), "VEMI")) != 0; }, 30s));
    wait_until_still(x.display.get(), 1000ms);
    const std::string strip_shot = (out / "language_page_strip_fr.png").string();
    ASSERT_EQ(screenshot(x.name, strip_shot), 0);
    const std::string strip = read_screen_text(strip_shot, 300, screen_height - 40, screen_width - 600, 40);
    EXPECT_NE(strip.find("Base de donn"), std::string::npos) << strip;
    EXPECT_NE(strip.find("Visionneuse"), std::string::npos) << strip;
    EXPECT_EQ(strip.find("Database"), std::string::npos) << strip;
    EXPECT_EQ(strip.find("Viewer"), std::string::npos) << strip;

    // "+", then the folder search: the folder chooser opens beside the
    // program, its subfolder typed "Dossier".
    click_at(x, plus_x, plus_y);
    wait_until_still(x.display.get());
    const std::vector<Window> before = mapped_windows(x.display.get());
    click_at(x, find_files_x, plus_y);
    const Window chooser_window = wait_for_new_window(x.display.get(), before, 30s);
    EXPECT_NE(chooser_window, 0u) << "no folder chooser";
    wait_until_still(x.display.get(), 1000ms);
    const std::string chooser_shot = (out / "language_folder_chooser_fr.png").string();
    ASSERT_EQ(screenshot(x.name, chooser_shot), 0);
    const std::string chooser = read_screen_text(chooser_shot, 0, 0, screen_width, screen_height, 11);
    const std::string row = line_with(read_screen_text(chooser_shot, 0, 0, screen_width, screen_height), "seriesfolder");
    EXPECT_NE(row.find("Dossier"), std::string::npos) << "row: " << row << "\n" << chooser;
    EXPECT_EQ(row.find("Folder"), std::string::npos) << row;
    run_shell("DISPLAY=" + x.name + " xdotool key Escape");
    EXPECT_TRUE(poll_until([&] { return !window_is_mapped(x.display.get(), chooser_window); }, 20s))
        << "Escape left the chooser open";

    const std::optional<int> status = quit_through_question(x, frame, program);
    EXPECT_TRUE(status.has_value()) << "the program did not end";
    const std::string said = read_file(errors.string());
    EXPECT_EQ(said.find("QWidget"), std::string::npos) << said;
    fs::remove_all(folder, error);
}

} // namespace
