#pragma once

// Steps the disc burn journeys share: a message box told by its text, and
// the process id the stand-in burning program wrote.

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/types.h>

// Last: it brings Xlib, whose macros clash with other headers.
#include "journey_screen.h"

namespace vemi::testing::e2e {

// The window named `name` (not `except`) whose text, as window_text reads
// it, holds `wanted`, once it takes the keyboard; 0 when none came within
// `limit`.  A box may still be laid out when first seen, and the next box
// may take an earlier one's window id: it is told by its text.  The last
// screenshot stays in `shot`, the last text read in `text`.
inline Window wait_for_window_text(const x_display& x, const char* name, Window except, const std::string& wanted,
                                   const std::string& shot, std::string& text,
                                   std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    Display* display = x.display.get();
    Window found = 0;
    const bool shown = poll_until(
        [&] {
            found = other_window_named(display, name, except);
            if (found == 0 || !wait_for_keyboard(display, found, std::chrono::seconds(2)) ||
                screenshot(x.name, shot) != 0)
                return false;
            text = window_text(display, found, shot);
            return text.find(wanted) != std::string::npos;
        },
        limit);
    return shown ? found : 0;
}

// The process id a stand-in wrote into `file` as one line (0 while it has
// not).
inline pid_t stand_in_pid(const std::filesystem::path& file)
{
    std::ifstream in(file);
    long pid = 0;
    return (in >> pid) && in.peek() == '\n' ? pid_t(pid) : 0;
}

} // namespace vemi::testing::e2e
