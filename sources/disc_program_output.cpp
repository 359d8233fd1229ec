/*
 * Reads the burning program's output with plain searches. The disc report is read by two substring
 * tests. For errors, the output is split into lines on CR or LF, and the last line whose second
 * colon-separated field is a known severity is kept. That line is then trimmed, stripped of
 * control bytes and cut to whole UTF-8 characters.
 */
#include "sources/disc_program_output.h"

#include <array>

namespace vemi {

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Whether `line` is a message at an error's severity: its second
// colon-separated field names one.
bool is_error_message(std::string_view line)
{
    // The severity must match exactly, case included. In "libburn : SORRY : x" the colons sit at 8
    // and 16, and the field between them, " SORRY ", trims to "SORRY".
    static constexpr std::array<std::string_view, 5> severities{"SORRY", "MISHAP", "FAILURE", "FATAL", "ABORT"};
    const auto first = line.find(':');
    if (first == std::string_view::npos)
        return false;
    const auto second = line.find(':', first + 1);
    if (second == std::string_view::npos)
        return false;
    const std::string_view severity = trimmed(line.substr(first + 1, second - first - 1));
    for (const std::string_view known : severities)
        if (severity == known)
            return true;
    return false;
}

// `line` without control characters, cut to `max_error_line` bytes at a
// character's start (a cut never leaves half a UTF-8 sequence).
std::string cleaned(std::string_view line)
{
    std::string out;
    for (const char c : trimmed(line)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            continue;
        out.push_back(c);
    }
    if (out.size() > max_error_line) {
        std::size_t cut = max_error_line;
        // out[cut] exists because the size exceeds the limit. Stepping back over continuation
        // bytes (10xxxxxx) lands on a lead byte, which resize drops. So a two-byte character at
        // bytes 299 and 300 leaves 299 bytes.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace

disc_media_state read_media_state(std::string_view output)
{
    disc_media_state state;
    state.readable = output.find("Media status :") != std::string_view::npos;
    // Blank is only ever set together with readable. Both tests look anywhere in the output, not
    // only at line starts.
    state.blank = state.readable && output.find("Media status : is blank") != std::string_view::npos;
    return state;
}

std::string last_error_line(std::string_view output)
{
    std::string_view found;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = output.size();
        const std::string_view line = output.substr(start, end - start);
        // A later match replaces an earlier one. A CR LF pair gives an empty line between, which
        // never matches.
        if (is_error_message(line))
            found = line;
        start = end + 1;
    }
    return cleaned(found);
}

} // namespace vemi
