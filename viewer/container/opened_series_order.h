#pragma once

#include <memory>

namespace vemi {
class application;
class opened_series;
}

namespace vemi::viewer {

// The orders in which a dropped study's series are added to a container.
// Both read the series' records: -1, 0 or 1.

// Newest series date and time first; a series without date and time, then
// one without record, last.
int compare_series_by_date(const std::shared_ptr<opened_series>& a, const std::shared_ptr<opened_series>& b);
// Ascending decimal series numbers (leading digits, saturating; text
// without digits is 0); a series without record first.
int compare_series_by_number(const std::shared_ptr<opened_series>& a, const std::shared_ptr<opened_series>& b);

// 1 when the user orders series by number: "SORTSR" of group "VIEWER" of
// "PS_GENERAL" is 1, in the user's preference set or, when the user has
// none, the site's.  Any other value, a missing property or a read error:
// 0 (by date and time).
int series_ordered_by_number(const std::shared_ptr<application>& app);

} // namespace vemi::viewer
