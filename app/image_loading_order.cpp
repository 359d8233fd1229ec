/*
 * Orders loading-priority records by unsigned priority and runs the pass that merges them per
 * series. Each pass sends only what changed, with changed() comparing against m_remembered and
 * pruning it on the way.
 */
#include "app/image_loading_order.h"

#include "core/application.h"

#include <algorithm>
#include <vector>

namespace vemi {

int compare_loading_priority(const std::shared_ptr<series_loading_priority>& a,
                             const std::shared_ptr<series_loading_priority>& b)
{
    // Example: a priority of -1 reads as 4294967295, so it compares as greater than 5 and sorts
    // after it.
    const auto pa = static_cast<std::uint32_t>(a->priority);
    const auto pb = static_cast<std::uint32_t>(b->priority);
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

void image_loading_order::run_pass(application& app)
{
    series_loading_priority_list candidates;
    app.broadcast(2708, reinterpret_cast<std::intptr_t>(&candidates), 0);

    // `it` moves on only past a first record; the later records of the same series are erased by
    // the inner loop, so each series is handled once per pass.
    for (auto it = candidates.begin(); it != candidates.end();) {
        const std::shared_ptr<series_loading_priority> current = *it;
        const std::shared_ptr<opened_series> series = current ? current->series.lock() : nullptr;
        if (!series) {
            it = candidates.erase(it);
            continue;
        }

        // The later records of the same series join this one and leave the list.
        std::vector<std::shared_ptr<series_loading_priority>> group{current};
        for (auto later = std::next(it); later != candidates.end();) {
            if (*later && (*later)->series.lock() == series) {
                group.push_back(*later);
                later = candidates.erase(later);
            } else {
                ++later;
            }
        }

        // A single record is used as it is, its own priority included.
        std::shared_ptr<series_loading_priority> result = current;
        if (group.size() > 1) {
            result = series_loading_priority::create(series);
            // The stable sort keeps list order among records of equal priority.
            std::stable_sort(group.begin(), group.end(), [](const auto& a, const auto& b) {
                return compare_loading_priority(a, b) < 0;
            });
            // Example: [3, 1] at priority 2 and [1, 4] at priority 1 sort as the second record
            // first, giving 1, 4, 3.
            for (const auto& record : group)
                for (const std::int32_t index : record->image_indexes)
                    if (std::find(result->image_indexes.begin(), result->image_indexes.end(), index) ==
                        result->image_indexes.end())
                        result->image_indexes.push_back(index);
        }

        if (changed(series, *result)) {
            // changed() has already erased the old order of this series, so m_remembered keeps at
            // most one per series.
            m_remembered.push_back(result);
            app.set_image_load_priority(series, result->image_indexes);
        }
        ++it;
    }
}

bool image_loading_order::changed(const std::shared_ptr<opened_series>& series, const series_loading_priority& result)
{
    // Released entries are pruned only up to the entry of this series; entries after it wait for a
    // later call.
    for (auto it = m_remembered.begin(); it != m_remembered.end();) {
        const std::shared_ptr<opened_series> owner = *it ? (*it)->series.lock() : nullptr;
        if (!owner) {
            it = m_remembered.erase(it);
            continue;
        }
        if (owner != series) {
            ++it;
            continue;
        }
        // Vector equality: the same indexes in another order count as a change.
        if ((*it)->image_indexes == result.image_indexes)
            return false;
        m_remembered.erase(it);
        return true;
    }
    return true;
}

} // namespace vemi
