/*
 * Checks that the popup class name starts empty and the resize cursor stays null until
 * load_size_we_cursor is called, so it needs a fresh process.
 */
#include "gui/toolkit_globals.h"
#include "platform/cursor.h"

#include <gtest/gtest.h>

namespace vemi {
namespace {

TEST(toolkit_globals, the_resize_cursor_is_null_until_loaded_and_the_popup_name_starts_empty)
{
    EXPECT_TRUE(toolkit_globals::popup_class_name().empty());
    EXPECT_TRUE(toolkit_globals::size_we_cursor().is_null());
    toolkit_globals::load_size_we_cursor();
    EXPECT_FALSE(toolkit_globals::size_we_cursor().is_null());
}

} // namespace
} // namespace vemi
