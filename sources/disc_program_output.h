#pragma once

#include <string>
#include <string_view>

namespace vemi {

// What the burning program (xorriso) writes on its output, read.  Its
// messages are lines "<origin> : <SEVERITY> : <text>" ("libburn : SORRY :
// ...", "xorriso : FAILURE : ..."); its disc report holds lines
// "Media status : ...".  The output is outside input: any bytes are read
// without fault.

// The disc's state in the program's answer to "-toc".
struct disc_media_state
{
    bool readable = false; // the answer names the disc's status
    bool blank = false;    // ... and that status is blank
};
disc_media_state read_media_state(std::string_view output);

// The last message the program wrote at an error's severity (SORRY, MISHAP,
// FAILURE, FATAL or ABORT), as written, without control characters and
// surrounding spaces, at most `max_error_line` bytes of whole UTF-8
// characters; empty when it wrote none.
inline constexpr std::size_t max_error_line = 300;
std::string last_error_line(std::string_view output);

} // namespace vemi
