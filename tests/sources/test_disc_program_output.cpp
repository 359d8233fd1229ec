// The burning program's output as the drive reads it: the disc's state in
// its "-toc" answer and the last error line of a failed run.

#include "sources/disc_program_output.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vemi::test {
namespace {

TEST(disc_program_output, the_last_error_line_is_the_last_message_at_an_errors_severity)
{
    // Each row names a case and gives the program's output and the line last_error_line should
    // return, empty when the output has no error line.
    struct row
    {
        const char* name;
        std::string_view output;
        const char* line;
    };
    // In these rows an upper-case ABORT, FATAL, FAILURE, MISHAP or SORRY between colons marks an
    // error line, NOTE and WARNING do not, the last error line wins, and it comes back without
    // surrounding spaces or its line end.
    static const row rows[] = {
        // As the program writes a drive it cannot reach.
        {"failure after a sorry",
         "xorriso 1.5.4 : RockRidge filesystem manipulator, libburnia project.\n\n"
         "libburn : SORRY : Neither stdio-path nor its directory exist\n"
         "xorriso : FAILURE : Cannot acquire drive 'stdio:/gone/x.iso'\n"
         "xorriso : aborting : -abort_on 'FAILURE' encountered 'FAILURE'\n",
         "xorriso : FAILURE : Cannot acquire drive 'stdio:/gone/x.iso'"},
        {"each error severity counts", "a : ABORT : one\nb : FATAL : two\nc : MISHAP : three\n", "c : MISHAP : three"},
        {"a note or a warning does not", "a : SORRY : one\nb : WARNING : two\nc : NOTE : three\n", "a : SORRY : one"},
        {"spaces around the severity", "libisofs:FAILURE:  Image too large  \r\n", "libisofs:FAILURE:  Image too large"},
        {"carriage returns end lines", "a : SORRY : one\rb : FAILURE : two\r", "b : FAILURE : two"},
        {"no line end", "x : FATAL : ends here", "x : FATAL : ends here"},
        {"control characters go", "x : SORRY : a\tb\x1b[0m\x7f", "x : SORRY : ab[0m"},
        {"a lower-case severity is no error", "x : sorry : nothing\n", ""},
        {"no error at all", "Media status : is blank\nWriting.\n", ""},
        {"a severity alone", "SORRY\n: SORRY\n", ""},
        {"an empty output", "", ""},
    };
    for (const row& r : rows)
        EXPECT_EQ(last_error_line(r.output), r.line) << r.name;
}

// A long line is cut at a character's start, never inside a UTF-8 sequence.
TEST(disc_program_output, a_long_error_line_is_cut_between_characters)
{
    // Prefixes of 0, 1 and 2 extra bytes shift the two-byte characters against the length limit,
    // so the cut would fall both on and inside a character.
    for (const std::size_t lead : {0u, 1u, 2u}) {
        std::string output = "x : FAILURE : " + std::string(lead, 'a');
        for (int k = 0; k < 200; ++k)
            output += "\xc3\xa9"; // é
        const std::string line = last_error_line(output);
        // Backing off to a character's start drops at most one byte of a two-byte character, hence
        // max_error_line or one less.
        EXPECT_LE(line.size(), max_error_line) << lead;
        EXPECT_GE(line.size(), max_error_line - 1) << lead;
        EXPECT_EQ(line.compare(0, 14, "x : FAILURE : "), 0) << lead;
        // Whole characters: every é is both of its bytes.
        const std::string tail = line.substr(14 + lead);
        EXPECT_EQ(tail.size() % 2, 0u) << lead;
        for (std::size_t k = 0; k + 1 < tail.size(); k += 2)
            EXPECT_EQ(tail.substr(k, 2), "\xc3\xa9") << lead << " at " << k;
    }
}

TEST(disc_program_output, the_disc_state_is_read_from_the_media_status)
{
    // readable says whether a media status line was found, blank whether it reads "is blank".
    struct row
    {
        const char* name;
        std::string_view output;
        bool readable;
        bool blank;
    };
    // The "no disc" row shows that readable means the status could be read, not that a disc is in
    // the drive.
    static const row rows[] = {
        {"blank", "Drive type   : vendor 'YOYODYNE'\nMedia status : is blank\nMedia blocks : 0 readable\n", true, true},
        {"written", "Media status : is written , is appendable\n", true, false},
        {"no disc", "Media status : is not present\n", true, false},
        {"no status", "libburn : SORRY : Cannot open drive\n", false, false},
        {"nothing", "", false, false},
    };
    for (const row& r : rows) {
        const disc_media_state state = read_media_state(r.output);
        EXPECT_EQ(state.readable, r.readable) << r.name;
        EXPECT_EQ(state.blank, r.blank) << r.name;
    }
}

} // namespace
} // namespace vemi::test
