// The application events a container follows (annotations, memory, fonts,
// presets, loading order, calibration) and the calibration entry.
#include "viewer/container/ocontainer_wnd.h"

#include "core/application.h"
#include "db/items/item_base.h"
#include "db/preferences/annotation_set_base.h"
#include "db/preferences/preference_item_base.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "entities/series_loading_priority.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "gui/wnd.h"
#include "viewer/container/container_events.h"
#include "viewer/container/container_image_box_info.h"
#include "viewer/container/ocontainer_calibration_wnd.h"

#include <algorithm>
#include <vector>

namespace vemi::viewer {

// Handles application broadcasts. The meaning of a depends on the event: the container whose
// annotations changed, the renderer that ran short of memory, a preference item, a priority list
// to fill, or a series list. It always returns 0 and does nothing when there is no application.
int ocontainer_wnd::on_application_event(int event_id, std::intptr_t a, std::intptr_t /*b*/)
{
    if (!get_application())
        return 0;
    switch (event_id) {
    case container_events::annotations_changed:
        // The sender's pointer is compared with this container's graphics::container_wnd base
        // address, so only the named container redraws.
        if (a == std::intptr_t(static_cast<graphics::container_wnd*>(this)))
            show_page(m_current_page, 1);
        break;
    case container_events::no_memory:
        // On low memory, every renderer of this controller releases its resources except the one
        // whose address is in a.
        if (auto* list = m_controller ? m_controller->get_renderers() : nullptr)
            for (const auto& r : *list)
                if (r && std::intptr_t(r.get()) != a)
                    r->release_resources(1);
        break;
    case container_events::user_changed:
        refresh_fonts();
        break;
    case container_events::preference_changed: {
        if (!a)
            break;
        // a is read as an item_base pointer, and dynamic_cast keeps only preference items; any
        // other item is ignored.
        const auto* base = reinterpret_cast<const db::item_base<wchar_t>*>(a);
        const auto* item = dynamic_cast<const db::preference_item_base<wchar_t>*>(base);
        if (!item)
            break;
        const std::wstring& type = item->type();
        // The WL, CL, OT and CF preset types go to refresh_preset. Only the PS item
        // PS_FONTS_COLORS refreshes fonts, and AS items refresh the annotation set.
        if (type == L"WL" || type == L"CL" || type == L"OT" || type == L"CF")
            refresh_preset(item);
        else if (type == L"PS" && item->id() == L"PS_FONTS_COLORS")
            refresh_fonts();
        else if (type == L"AS")
            refresh_annotation_set(*item);
        break;
    }
    case container_events::loading_order:
        if (a)
            collect_loading_priorities(*reinterpret_cast<series_loading_priority_list*>(a));
        break;
    case container_events::calibration_changed:
        if (a)
            on_calibration_changed(*reinterpret_cast<const graphics::container_controller::series_list*>(a));
        break;
    default:
        break;
    }
    return 0;
}

void ocontainer_wnd::refresh_annotation_set(const db::preference_item_base<wchar_t>& item)
{
    // The set in use, or the application's own copy of the edited one (the
    // preferences window may edit another copy of the same item).
    const auto used = m_annotation_set.lock();
    // Nothing happens when no set is in use or the edited item is neither the same object nor has
    // the same id.
    if (!used || (used.get() != &item && used->id() != item.id()))
        return;
    clear_context_items();
    show_page(m_current_page, 1);
}

void ocontainer_wnd::refresh_fonts()
{
    // When both font names are set, nothing is refreshed.
    if (!m_dicom_font_name.empty() && !m_annotation_font_name.empty())
        return;
    // The drawing contexts here keep no named text settings: the fonts reach
    // the renderers when their boxes are prepared, so the contexts only drop
    // the texts they cached with the old fonts.
    if (m_single_surface) {
        // A single surface has one shared context, bound on its driver before it is cleared.
        // Otherwise each box binds and clears its own context, and a box lacking a context or a
        // driver is skipped.
        if (!m_context || !m_driver)
            return;
        m_driver->bind_context(m_context);
        m_context->clear_text_cache();
    } else {
        for (int i = 0; i < int(m_boxes.size()); ++i) {
            const auto context = m_boxes[std::size_t(i)]->get_context();
            const auto d = get_box_driver(i);
            if (!context || !d)
                continue;
            d->bind_context(context);
            context->clear_text_cache();
        }
    }
    show_page(m_current_page, 1);
}

// Appends one record per distinct series seen in the visible boxes, which are the first
// rows*columns boxes capped at the box count. Records come in order of first appearance and hold
// the image positions shown. For example, boxes showing A:3, B:0 and A:4 give the records A[3,4]
// and B[0]. It does nothing unless the controller has series in state.
void ocontainer_wnd::collect_loading_priorities(series_loading_priority_list& out)
{
    if (!m_controller || !m_controller->has_series_in_state())
        return;
    std::vector<std::pair<std::shared_ptr<opened_series>, int>> noted;
    const int n = std::min(m_rows * m_columns, int(m_boxes.size()));
    for (int i = 0; i < n; ++i) {
        renderer_ptr r;
        get_box_renderer(r, i);
        const auto image = r ? r->get_current_image() : nullptr;
        if (!image)
            continue;
        // A pending series is recorded with the image's source_index; otherwise the opened image's
        // series and index in that series are used.
        if (auto pending = image->get_pending_series()) {
            noted.emplace_back(std::move(pending), image->source_index);
            continue;
        }
        if (const auto source = image->get_opened_image())
            if (auto series = source->get_series())
                noted.emplace_back(std::move(series), source->get_index_in_series());
    }
    std::vector<std::shared_ptr<opened_series>> order;
    for (const auto& [series, position] : noted)
        if (std::find(order.begin(), order.end(), series) == order.end())
            order.push_back(series);
    for (const auto& series : order) {
        auto record = series_loading_priority::create(series);
        for (const auto& [s, position] : noted)
            if (s == series)
                record->image_indexes.push_back(position);
        if (!record->image_indexes.empty())
            out.push_back(std::move(record));
    }
}

// Acts only on the first listed series that this controller contains, then returns, so one event
// updates the container once however many of its series are listed.
void ocontainer_wnd::on_calibration_changed(const graphics::container_controller::series_list& series)
{
    if (!m_controller)
        return;
    for (const auto& s : series) {
        if (!s || !m_controller->contains_series(s))
            continue;
        if (const auto group = m_synchro_item.lock()) {
            group->synchronize(nullptr, 1, nullptr);
            group->update(nullptr, nullptr);
        }
        double x = 0, y = 0, w = 0, h = 0;
        // The size of box 0 is used to fit every renderer.
        get_box_rect(0, x, y, w, h);
        auto* list = m_controller->get_renderers();
        if (list)
            for (const auto& r : *list)
                if (r) {
                    r->deselect_annotations();
                    r->fit_to_view(w, h);
                    r->update_annotation_intersections();
                }
        // Annotation intersections are updated before the redraw, and the annotations are
        // refreshed after it.
        show_page(m_current_page, 1);
        if (list)
            for (const auto& r : *list)
                if (r)
                    r->refresh_annotations();
        broadcast_object(container_events::annotation_selection_changed, static_cast<graphics::container_wnd*>(this));
        return;
    }
}

int ocontainer_wnd::can_calibrate()
{
    // Calibration is offered only when the controller supports it, holds no series in state and a
    // renderer is active.
    return m_controller && m_controller->supports_calibration() && !m_controller->has_series_in_state() &&
                   has_active_renderer()
               ? 1
               : 0;
}

std::shared_ptr<wnd> ocontainer_wnd::create_calibration_window()
{
    return create_container_calibration_wnd(get_application(), m_controller);
}

bool ocontainer_wnd::run_calibration()
{
    if (!m_controller || !m_controller->supports_calibration())
        return false;
    // When the controller's own calibrate returns true, no dialog is shown.
    if (m_controller->calibrate(m_self.lock()))
        return true;
    const auto window = create_calibration_window();
    if (!window)
        return false;
    // On result 1 the controller's series are broadcast, which reaches this container too through
    // on_application_event. The pointer to the local list is valid only during the broadcast. The
    // method returns true even when the dialog is cancelled; it returns false only when
    // calibration is unsupported or no window could be made.
    if (window->do_modal(get_dialog_parent()) == 1) {
        graphics::container_controller::series_list series;
        m_controller->get_series_list(series);
        if (!series.empty())
            if (const auto app = get_application())
                app->broadcast(container_events::calibration_changed, reinterpret_cast<std::intptr_t>(&series), 0);
    }
    return true;
}

} // namespace vemi::viewer
