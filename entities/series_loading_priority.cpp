/*
 * Makes a record whose series link is weak, so a queued priority never keeps its series alive.
 */
#include "entities/series_loading_priority.h"

#include "entities/opened_series.h"

namespace vemi {

std::shared_ptr<series_loading_priority> series_loading_priority::create(const std::shared_ptr<opened_series>& series)
{
    auto record = std::make_shared<series_loading_priority>();
    record->series = series;
    return record;
}

} // namespace vemi
