/*
 * Goes through a fixed table of cursors, each a system shape or a numbered resource, hands each
 * one to the application to keep, and registers it by name with the cursor manager.
 */
#include "app/default_cursors.h"

#include "app/oapplication.h"
#include "core/managers/cursor_manager.h"
#include "platform/cursor.h"

#include <array>
#include <optional>

namespace vemi {

namespace {

struct cursor_row
{
    const wchar_t* id;
    std::optional<platform::standard_cursor> shape; // else the resource
    int resource;
};

// Registration follows the row order.
constexpr std::array<cursor_row, 14> cursor_table = {{
    {L"DEFAULT", platform::standard_cursor::arrow, 0},
    {L"MOVE", platform::standard_cursor::size_all, 0},
    {L"MOVE_WE", platform::standard_cursor::size_we, 0},
    {L"MOVE_NS", platform::standard_cursor::size_ns, 0},
    {L"CROSS", std::nullopt, 1251},
    {L"POINT", std::nullopt, 1252},
    {L"LUT", std::nullopt, 1350},
    {L"ROTATE", std::nullopt, 1351},
    {L"ZOOM", std::nullopt, 1352},
    {L"VSLIDER", std::nullopt, 1383},
    {L"NONE", std::nullopt, 1353},
    {L"TREE_COLLAPSE", std::nullopt, 1384},
    {L"TREE_EXPAND", std::nullopt, 1410},
    {L"TREE_ITEM_OVER", std::nullopt, 1409},
}};

} // namespace

void load_cursors(oapplication& app)
{
    const auto manager = app.get_cursor_manager();
    // Without a cursor manager, no cursor is loaded or kept.
    if (!manager)
        return;
    for (const auto& row : cursor_table) {
        // Rows without a shape load their resource by number; a failed load gives a null handle,
        // but the name is still registered.
        platform::cursor shape = row.shape ? platform::cursor::standard(*row.shape)
                                           : platform::cursor::from_resource(row.resource);
        cursor_handle handle = nullptr;
        if (!shape.is_null())
            handle = app.keep_cursor(std::make_unique<platform::cursor>(shape));
        manager->set(manager->create_cursor(row.id, handle, 0), 1);
    }
}

} // namespace vemi
