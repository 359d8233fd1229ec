#pragma once

#include "core/values/grid_column_info.h"

#include <cstdint>
#include <string>

namespace vemi {

// One column of a database list as a view type defines it.  value_kind: 0
// text, 1 integer, 8 an image chosen by the value.  The layout's width is in
// pixels at the display scale the view type was made with; its position is
// the 0-based display order.
struct database_view_column
{
    std::int32_t id = 0;
    std::wstring caption;     // the localised text of caption_key
    std::string caption_key;  // e.g. "DB_VTDEF_STCOL_DATE"
    std::int32_t value_kind = 0;
    std::int32_t editable = 0;
    std::int32_t filter = 0;
    std::int32_t filter_choices = 0;
    std::wstring key;         // e.g. "STUDY_COL_DATE": the name of its preference entry
    std::uint16_t table_width = 50; // the width of the column table, unscaled
    grid_column_info layout;
};

} // namespace vemi
