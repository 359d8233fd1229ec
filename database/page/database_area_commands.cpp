#include "database/page/database_area_commands.h"

namespace vemi {

export_options_runner& export_options_window()
{
    static export_options_runner runner;
    return runner;
}

} // namespace vemi
