#pragma once

#include <cstdint>
#include <list>
#include <memory>

namespace vemi {

class opened_series;

// Which images of a series a container wants loaded first.  The main frame's
// loading timer orders these records by priority (lower first) and merges
// the index lists of records naming the same series.  A plain record: no
// lock; GUI thread.
class series_loading_priority
{
public:
    // A new record for `series` (kept weakly), no indexes, priority 1.
    static std::shared_ptr<series_loading_priority> create(const std::shared_ptr<opened_series>& series);

    std::weak_ptr<opened_series> series;
    std::list<std::int32_t> image_indexes;
    std::int32_t priority = 1;
};

// The payload of application event 2708 (argument a, a pointer to it): the
// listeners append their records; the main frame's loading timer reads them.
using series_loading_priority_list = std::list<std::shared_ptr<series_loading_priority>>;

} // namespace vemi
