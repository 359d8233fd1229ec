#pragma once

// What the test programs print of a 2D cell of a hanging-protocol layout as
// the preference file reader gives it back:
//   "saved tiling=<t> rows=<r> columns=<c> flip=<h> sync=<type>
//    reference=<flag> offset=<o> mode=<image mode>"
// `number` counts the cells of the layout's first monitor from 1, row by row;
// `sync_number` is the number the layout keeps the cell's synchronization
// under.

#include "db/preferences/hp_layout_base.h"
#include "viewer/view2d/view_type_2D_hp_viewport.h"

#include <cstdio>

namespace vemi::testing {

// Prints the line of cell `number` of `layout`; false where that cell holds
// no 2D viewport that reads back.
inline bool print_2D_cell(db::hp_layout_base<wchar_t>& layout, int number, int sync_number)
{
    const auto monitor = layout.get_monitor(1, 0);
    if (!monitor || number < 1 || monitor->get_columns() < 1)
        return false;
    const int row = (number - 1) / monitor->get_columns(), column = (number - 1) % monitor->get_columns();
    const auto stored = std::dynamic_pointer_cast<db::hp_unknown_viewport_base<wchar_t>>(
        monitor->get_viewport(row, column));
    if (!stored || !stored->payload())
        return false;
    auto cell = create_view_type_2D_hp_viewport(L"VIEWTYPE_2D");
    auto payload = stored->payload()->clone();
    payload->seek_read(0);
    if (!cell || !cell->read(*payload, payload->size(), -1))
        return false;
    const int sync = layout.get_sync_setting(L"VIEWTYPE_2D", sync_number, nullptr);
    std::printf("saved tiling=%d rows=%d columns=%d flip=%d sync=%d reference=%d offset=%g mode=%d\n",
                int(cell->tiling_mode), int(cell->tile_rows), int(cell->tile_columns), int(cell->flip_horizontal),
                sync, int(cell->sync_offset_is_reference), cell->sync_offset, int(cell->image_mode));
    std::fflush(stdout);
    return true;
}

} // namespace vemi::testing
