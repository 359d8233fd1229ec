#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vemi {

namespace xml {
class pdoc;
}

// The fields of one command file (see docs/command-files.md), read from its
// property document before anything is done with them.  The document is
// outside input: any content reads without fault, and a field that breaks a
// limit gives the reason the command is dropped.
struct xml_command_fields
{
    static constexpr std::size_t max_text = 4096;      // characters of one value
    static constexpr std::size_t max_target_names = 32;

    std::wstring operation; // "Operation" as written
    // "Options" / "Window" when it is "Maximize", "Normal" or "Minimize";
    // empty otherwise.
    std::wstring window;
    // "Options" / "Sorting": 1 for "Accession number" (else 0, the date),
    // and "Ascending" (1 or 0).
    int sort_field = 0;
    int ascending = 0;
    // The source's node names from the root ("Target", split at "|"), and
    // whether a target was named at all (a "Disconnect" naming none closes
    // every connected gateway).
    std::vector<std::wstring> target;
    bool named_target = false;
    std::wstring user;
    // "Password", or else "Encrypted Password" deciphered with an 8-character
    // control password.  Secret: wiped by the holder.
    std::wstring login_password;
    // The study's search criteria: (request parameter, value) pairs, and
    // the dates (request parameter, eight digits first) searched on one day.
    std::vector<std::pair<std::wstring, std::wstring>> criteria;
    std::vector<std::pair<std::wstring, std::wstring>> dates;
    // "Hanging Protocol": "Target", "Name", "Layout".
    std::wstring protocol_where, protocol_name, layout_name;
    // Why the command is dropped (empty: it runs).
    std::wstring refusal;
};

// Reads the fields of `document` for its operation ("Open exam" or
// "Disconnect"; the others give only `operation`).  `control_password` is
// the control's own password (deciphers "Encrypted Password").
xml_command_fields read_xml_command_fields(const xml::pdoc& document, const std::wstring& control_password);

} // namespace vemi
