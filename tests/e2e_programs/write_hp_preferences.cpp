// A test program: writes <folder>/local_user_preferences.cfg holding one
// active hanging protocol for CT studies, as a user would have made it with
// the protocol editor.  Its one layout shows, on one monitor, the lowest
// numbered series left and the second lowest right, each in one fixed
// 1 x 1 box; on two monitors, that same row on the monitor labelled 0 and
// the two series one above the other, without toolbar, on the monitor
// labelled 1.  With a tiling after the folder, each series shows in that
// many fixed boxes instead.  Exit 0 when the file was written.
//
// Usage: vemi_e2e_write_hp_preferences <folder> [<rows> <columns>]

#include "db/preferences/hanging_protocol_base.h"
#include "db/preferences/hp_layout_base.h"
#include "db/preferences/preference_file.h"
#include "db/preferences/preference_item_factory.h"
#include "db/preferences/preference_set_base.h"
#include "viewer/view2d/view_type_2D_hp_viewport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace vemi;

// The boxes of each series: one unless the command line asks more.
int g_tile_rows = 1, g_tile_columns = 1;

// The lowest (91) or second lowest (92) numbered series, in fixed boxes.
std::shared_ptr<view_type_2D_hp_viewport> series_cell(int selection)
{
    auto cell = create_view_type_2D_hp_viewport(L"VIEWTYPE_2D");
    cell->series_selection = selection;
    cell->tiling_mode = 3;
    cell->tile_rows = g_tile_rows;
    cell->tile_columns = g_tile_columns;
    return cell;
}

// A monitor description of `rows` x `columns` cells holding the series 91
// and 92 in reading order.
void fill(db::hp_monitor_base<wchar_t>& monitor, int rows, int columns, int toolbar)
{
    monitor.set_rows(rows);
    monitor.set_columns(columns);
    monitor.set_show_toolbar(toolbar);
    monitor.set_viewport(0, 0, series_cell(91));
    if (columns > 1)
        monitor.set_viewport(0, 1, series_cell(92));
    else
        monitor.set_viewport(1, 0, series_cell(92));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s <folder> [<rows> <columns>]\n", argv[0]);
        return 2;
    }
    if (argc == 4) {
        g_tile_rows = std::atoi(argv[2]);
        g_tile_columns = std::atoi(argv[3]);
        if (g_tile_rows < 1 || g_tile_rows > 9 || g_tile_columns < 1 || g_tile_columns > 9)
            return 2;
    }
    auto item = db::create_preference_item<wchar_t>(L"HP", L"1.0.0.0");
    auto protocol = std::dynamic_pointer_cast<db::hanging_protocol_base<wchar_t>>(item);
    if (!protocol)
        return 3;
    protocol->header().id = L"E2E_CT";
    protocol->name = L"CT side by side";
    protocol->add_criterion(db::hp_criteria_base<wchar_t>::create(L"MODALITY", L"CT"));
    protocol->set_criteria_mode(1);

    auto layout = protocol->create_layout(L"Side by side");
    layout->set_active(1);
    fill(*layout->get_monitor(1, 0), 1, 2, 1);
    fill(*layout->get_monitor(2, 0), 1, 2, 1);
    fill(*layout->get_monitor(2, 1), 2, 1, 0);
    protocol->add_layout(layout);

    auto set = db::preference_set_base<wchar_t>::create();
    set->groups[L"HP"].push_back(item);
    if (!db::save_preference_set_file(*set, std::filesystem::path(argv[1])))
        return 4;
    return 0;
}
