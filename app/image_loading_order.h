#pragma once

#include "entities/series_loading_priority.h"

namespace vemi {

class application;

// -1, 0 or 1: orders two records by their priority read as an unsigned 32-bit
// number, smaller first (so a negative priority sorts after every positive
// one).  Both records must exist.
int compare_loading_priority(const std::shared_ptr<series_loading_priority>& a,
                             const std::shared_ptr<series_loading_priority>& b);

// The main frame's image-loading order: each pass collects what the containers
// show (event 2708), merges the records of each series and tells the
// application the order of every series whose order changed since it was last
// sent.  GUI thread.
class image_loading_order
{
public:
    // One pass:
    // - broadcasts 2708 with a pointer to an empty series_loading_priority_list
    //   (b: 0); records whose series is gone are dropped;
    // - the records of one series merge into one, in list order of the first:
    //   a single record is kept as it is; several give a new record (priority
    //   1) with their indexes in priority order, each index once, at its first
    //   occurrence;
    // - a series whose merged order equals the one remembered for it sends
    //   nothing; otherwise the order is remembered (replacing the old one) and
    //   passed to `set_image_load_priority`.
    // Remembered orders of released series are dropped as later passes meet
    // them.
    void run_pass(application& app);

    // The orders last sent, at most one per series.
    const series_loading_priority_list& remembered() const { return m_remembered; }

private:
    // Whether `result` must be sent: false when the remembered order of its
    // series is the same; otherwise the old one is forgotten.
    bool changed(const std::shared_ptr<opened_series>& series, const series_loading_priority& result);

    series_loading_priority_list m_remembered;
};

} // namespace vemi
