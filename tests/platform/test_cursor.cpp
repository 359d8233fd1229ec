/*
 * Checks that each listed standard cursor shape gives a non-null cursor with its hot spot at the
 * origin, and that a default-constructed cursor is null. Also checks that a cursor loaded by
 * resource id carries the same hot spot that the resource table reports, that a copy keeps it, and
 * that an unknown id gives a null cursor.
 */
#include "platform/cursor.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <array>

namespace vemi::platform {
namespace {

TEST(cursor, standard_shapes)
{
    constexpr std::array shapes{standard_cursor::arrow, standard_cursor::size_all, standard_cursor::size_we,
                                standard_cursor::size_ns, standard_cursor::hand, standard_cursor::ibeam,
                                standard_cursor::wait, standard_cursor::cross};
    for (const standard_cursor shape : shapes) {
        const cursor c = cursor::standard(shape);
        EXPECT_FALSE(c.is_null()) << int(shape);
        EXPECT_EQ(c.hotspot(), (point{0, 0})) << int(shape);
    }
    EXPECT_TRUE(cursor().is_null());
}

TEST(cursor, resource_cursors_carry_their_hot_spot)
{
    const cursor cross = cursor::from_resource(1251);
    ASSERT_FALSE(cross.is_null());
    EXPECT_EQ(cross.hotspot(), (point{15, 15}));
    EXPECT_EQ(resources::cursor_hotspot(1251), (point{15, 15}));
    // A copy must carry the hot spot as well as the cursor itself.
    const cursor copy = cross;
    EXPECT_EQ(copy.hotspot(), (point{15, 15}));

    // A cursor id the program does not have gives a null cursor.
    EXPECT_TRUE(cursor::from_resource(4242).is_null());
}

} // namespace
} // namespace vemi::platform
