#include "database/page/database_progress_wnd.h"

namespace vemi {

database_progress_wnd::~database_progress_wnd() = default;

database_progress_factories& progress_factories()
{
    static database_progress_factories factories;
    return factories;
}

} // namespace vemi
