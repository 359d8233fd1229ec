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

} // namespace vemi
