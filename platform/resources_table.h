#pragma once

// Internal to platform/: the table of resources compiled into the program,
// generated at build time from the files listed in resources/CMakeLists.txt.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vemi::platform::resources_table {

struct entry
{
    const char* type;          // "PNG", "BITMAP", "CURSOR", "ICON"
    int id;
    const std::uint8_t* data;  // the file's bytes
    std::size_t size;
    int hot_x;                 // cursors: the hot spot in image pixels
    int hot_y;
};

std::span<const entry> entries();
const wchar_t* version_text();

} // namespace vemi::platform::resources_table
