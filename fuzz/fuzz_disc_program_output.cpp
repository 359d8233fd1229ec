// What the burning program writes on its output, as the optical drive reads
// it: the disc's state of a "-toc" answer, and the last error line a failed
// burn shows the user.  The line is at most its limit of bytes, holds no
// control character, is one of the output's lines, and turns into wide text.

#include "fuzz_support.h"

#include "core/text/text_utils.h"
#include "sources/disc_program_output.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view output(reinterpret_cast<const char*>(data), size);
    const vemi::disc_media_state state = vemi::read_media_state(output);
    if (state.blank && !state.readable)
        std::abort();
    const std::string line = vemi::last_error_line(output);
    if (line.size() > vemi::max_error_line)
        std::abort();
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            std::abort();
    }
    if (!line.empty() && (line.front() == ' ' || line.back() == ' ' || line.find(':') == std::string::npos))
        std::abort();
    (void)vemi::from_utf8(line);
    return 0;
}
