#include "viewer/container/opened_series_order.h"

#include "core/runtime/status_messages.h"
#include "core/text/text_utils.h"
#include "db/items/records.h"
#include "entities/opened_series.h"
#include "viewer/container/viewer_flags.h"

namespace vemi::viewer {

int compare_series_by_date(const std::shared_ptr<opened_series>& a, const std::shared_ptr<opened_series>& b)
{
    const auto ra = a ? a->get_record() : nullptr;
    const auto rb = b ? b->get_record() : nullptr;
    if (!ra || !rb)
        return !ra && !rb ? 0 : (!ra ? 1 : -1);
    // Newest first; a series without date and time after every dated one.
    const bool dated_a = ra->series_date.valid_flag() != 0;
    const bool dated_b = rb->series_date.valid_flag() != 0;
    if (!dated_a || !dated_b)
        return dated_a == dated_b ? 0 : (dated_a ? -1 : 1);
    return -compare_date_times(ra->series_date, rb->series_date);
}

int compare_series_by_number(const std::shared_ptr<opened_series>& a, const std::shared_ptr<opened_series>& b)
{
    const auto ra = a ? a->get_record() : nullptr;
    const auto rb = b ? b->get_record() : nullptr;
    if (!ra || !rb)
        return !ra && !rb ? 0 : (!ra ? -1 : 1);
    // Saturates: a long run of digits must not wrap round to a small or
    // negative number.
    const int na = wstring_to_int(ra->series_number);
    const int nb = wstring_to_int(rb->series_number);
    return na == nb ? 0 : (na > nb ? 1 : -1);
}

int series_ordered_by_number(const std::shared_ptr<application>& app)
{
    return viewer_flag_is_one(app, L"SORTSR", true);
}

} // namespace vemi::viewer
