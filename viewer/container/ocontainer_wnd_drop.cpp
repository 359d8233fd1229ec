// The container's side of dropping an opened study or series on it.

#include "viewer/container/ocontainer_wnd.h"

#include "core/application.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "graphics/containers/container_controller.h"
#include "viewer/container/container_events.h"
#include "viewer/container/opened_series_order.h"

#include <algorithm>
#include <vector>

namespace vemi::viewer {

// Asks the controller whether it would take the dropped entity. A study is tested by the series
// list that get_series_list(list, 1, true) returns, and a series by a one-item list. It returns 0
// when there is no controller, the entity is null, the kind is unknown or the cast does not match
// that kind.
int ocontainer_wnd::can_drop_opened_entity(const std::shared_ptr<object>& entity, int kind)
{
    if (!m_controller || !entity)
        return 0;
    graphics::container_controller::series_list list;
    if (kind == drop_kind_study) {
        const auto study = std::dynamic_pointer_cast<opened_study>(entity);
        if (!study)
            return 0;
        study->get_series_list(list, 1, true);
    } else if (kind == drop_kind_series) {
        const auto series = std::dynamic_pointer_cast<opened_series>(entity);
        if (!series)
            return 0;
        list.push_back(series);
    } else {
        return 0;
    }
    return m_controller->supports_series(list) ? 1 : 0;
}

// Replaces the container's content with the dropped entity and returns 1. It returns 0 with
// nothing changed when there is no controller, the entity is null, the kind is unknown or the cast
// fails.
int ocontainer_wnd::drop_opened_entity(const std::shared_ptr<object>& entity, int kind)
{
    if (!m_controller || !entity)
        return 0;
    if (kind == drop_kind_study) {
        const auto study = std::dynamic_pointer_cast<opened_study>(entity);
        if (!study)
            return 0;
        graphics::container_controller::series_list list;
        study->get_series_list(list, 1, true);
        // The list is copied into a vector so std::sort can reorder it. Only two or more series
        // are sorted, by number or by date as the application's setting chooses; a negative
        // comparator result puts a before b.
        std::vector<std::shared_ptr<opened_series>> series(list.begin(), list.end());
        if (series.size() > 1) {
            const auto compare =
                series_ordered_by_number(get_application()) ? compare_series_by_number : compare_series_by_date;
            std::sort(series.begin(), series.end(), [compare](const auto& a, const auto& b) { return compare(a, b) < 0; });
        }
        // The container is emptied first, so the series that follow are added to an empty
        // container in sorted order.
        m_controller->clear(0, 0, nullptr);
        for (const auto& s : series)
            m_controller->add_series(s, 0, nullptr, 0);
        // Only a study drop starts the application's series downloads; a single series does not.
        if (const auto& app = get_application())
            app->start_series_downloads();
    } else if (kind == drop_kind_series) {
        const auto series = std::dynamic_pointer_cast<opened_series>(entity);
        if (!series)
            return 0;
        m_controller->clear(0, 0, nullptr);
        m_controller->add_series(series, 1, nullptr, 0);
    } else {
        return 0;
    }
    show_page(get_current_page(), 1);
    // The message is posted, so its work runs later from the window's queue, after this call has
    // returned.
    post_to_window(container_events::post_after_drop);
    return 1;
}

} // namespace vemi::viewer
