// The shared cursors: registered in order, none owned, every resource found.

#include "app_test_support.h"

#include "app/default_cursors.h"
#include "core/managers/cursor_manager.h"
#include "platform/cursor.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace vemi::test {
namespace {

// After load_cursors the manager's items are read in registration order; each must carry a
// non-null handle pointing to a platform::cursor that is not null.
TEST(default_cursors, fourteen_cursors_in_order)
{
    temp_folder folder;
    auto app = make_app(folder.path());
    load_cursors(*app);
    const auto manager = app->get_cursor_manager();
    ASSERT_TRUE(manager);
    std::vector<std::wstring> ids;
    for (const auto& c : manager->get_items()) {
        ids.push_back(c->get_id());
        // The wide id is narrowed by converting each character, which is enough to print the id in
        // the failure message.
        ASSERT_NE(c->get_handle(), nullptr) << std::string(c->get_id().begin(), c->get_id().end());
        const auto* shape = static_cast<const platform::cursor*>(c->get_handle());
        EXPECT_FALSE(shape->is_null());
    }
    const std::vector<std::wstring> expected = {
        L"DEFAULT", L"MOVE", L"MOVE_WE", L"MOVE_NS", L"CROSS", L"POINT", L"LUT",
        L"ROTATE", L"ZOOM", L"VSLIDER", L"NONE", L"TREE_COLLAPSE", L"TREE_EXPAND", L"TREE_ITEM_OVER",
    };
    EXPECT_EQ(ids, expected);
    // Our own artwork, with the hot spot of the resource table.
    const auto* zoom = static_cast<const platform::cursor*>(manager->find_by_id(L"ZOOM")->get_handle());
    // The ZOOM cursor's hot spot must be (12, 12), as the resource table gives it.
    EXPECT_EQ(zoom->hotspot().x, 12);
    EXPECT_EQ(zoom->hotspot().y, 12);
    app->shutdown();
}

} // namespace
} // namespace vemi::test
