/*
 * Keeps each global in a function-local static made on first call; load_size_we_cursor overwrites
 * the default cursor that size_we_cursor hands out by reference.
 */
#include "gui/toolkit_globals.h"

#include "platform/cursor.h"

namespace vemi::toolkit_globals {

namespace {

platform::cursor& cursor_slot()
{
    static platform::cursor c;
    return c;
}

} // namespace

std::wstring& popup_class_name()
{
    static std::wstring name;
    return name;
}

const platform::cursor& size_we_cursor()
{
    return cursor_slot();
}

void load_size_we_cursor()
{
    cursor_slot() = platform::cursor::standard(platform::standard_cursor::size_we);
}

} // namespace vemi::toolkit_globals
