/*
 * The mammography controller: one box per name in `m_hanging_views`, each box's image item
 * labelled with that name and first showing the view's pending placeholder. `add_series` builds
 * the boxes on its first call and, on later calls, turns absent placeholders back to pending. It
 * then places the series' images and either queues the series for loading or finishes it. Images
 * that arrive later go through `on_image_added` to `place_image`, and the end of loading goes
 * through `on_series_loaded` to `finish_series`, which swaps the remaining pending placeholders
 * for absent ones. The placeholders are recognised by pointer identity only, through
 * `pending_index` and `absent_index`.
 */
#include "viewer/container/controllers/container_controller_mammo.h"
#include "viewer/container/controllers/container_preload_thread.h"

#include "core/application.h"
#include "db/items/records.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/graphic_manager.h"
#include "graphics/group.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "graphics/renderer_type.h"
#include "graphics/renderers/renderer_mammo.h"
#include "viewer/container/ocontainer_wnd.h"

#include <algorithm>
#include <vector>

namespace vemi::viewer {

namespace {

// The image items of the renderer's image group, in child order.
std::vector<std::shared_ptr<graphics::image>> image_items(const std::shared_ptr<graphics::renderer>& r)
{
    std::vector<std::shared_ptr<graphics::image>> out;
    const auto group = r ? r->get_images_group() : nullptr;
    if (!group)
        return out;
    // Only children whose type id is the image type and that cast to `graphics::image` are kept; a
    // missing renderer or group yields an empty list.
    for (const auto& child : group->get_children())
        if (child && child->get_type_id() == graphics::image::type)
            if (auto i = std::dynamic_pointer_cast<graphics::image>(child))
                out.push_back(std::move(i));
    return out;
}

// Splits at every '|' and keeps empty pieces: "RCC|LCC" gives {"RCC","LCC"}, "A|" gives {"A",""}
// and "" gives {""}.
std::vector<std::wstring> split_views(const std::wstring& text)
{
    std::vector<std::wstring> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = text.find(L'|', start);
        out.push_back(text.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
        if (bar == std::wstring::npos)
            return out;
        start = bar + 1;
    }
}

} // namespace

// The index of a name here is also its index into `m_pending` and `m_absent`.
const wchar_t* const container_controller_mammo::view_names[view_count] = {L"RCC", L"LCC", L"RMLO", L"LMLO"};

container_controller_mammo::container_controller_mammo(
    const std::shared_ptr<graphics::container_controller_type>& type, std::shared_ptr<application> app)
    : container_controller_2d(type, std::move(app))
{
    // Each view gets its own pending and absent objects, so identity alone tells view and kind
    // apart; only the absent ones are given a status.
    set_preload_limits(container_preload_thread::max_columns_mammography,
                       container_preload_thread::max_rows_mammography);
    for (int v = 0; v < view_count; ++v) {
        m_pending[std::size_t(v)] = opened_image::create();
        m_absent[std::size_t(v)] = opened_image::create();
        m_absent[std::size_t(v)]->set_status(operation_result{1, -1, {}});
    }
}

container_controller_mammo::~container_controller_mammo() = default;

void container_controller_mammo::create_renderer(renderer_ptr& out)
{
    // Reset first, so `out` is empty when there is no application, no graphic manager or no such
    // renderer type.
    out.reset();
    const auto manager = m_application ? m_application->get_graphic_manager() : nullptr;
    const auto type = manager ? manager->find_renderer_type(L"MAMMO RENDERER") : nullptr;
    if (type)
        out = type->create_renderer();
}

int container_controller_mammo::supports_series(const series_list& series)
{
    // Any single series with the exact modality "MG" is enough; an empty list or null entries give
    // 0.
    for (const auto& s : series) {
        const auto record = s ? s->get_record() : nullptr;
        if (record && record->modality == L"MG")
            return 1;
    }
    return 0;
}

int container_controller_mammo::pending_index(const opened_image_ptr& image) const
{
    // Pointer identity only; a null image never matches and gives -1.
    for (int v = 0; v < view_count; ++v)
        if (image && image == m_pending[std::size_t(v)])
            return v;
    return -1;
}

int container_controller_mammo::absent_index(const opened_image_ptr& image) const
{
    for (int v = 0; v < view_count; ++v)
        if (image && image == m_absent[std::size_t(v)])
            return v;
    return -1;
}

std::wstring container_controller_mammo::derive_view_name(const opened_image_ptr& image)
{
    std::wstring view, laterality;
    // Laterality comes first: laterality "L" with view "MLO" gives "LMLO"; either part missing
    // gives an empty name, which `place_image` rejects.
    graphics::renderer_mammo::read_image_view(image, view, laterality);
    if (view.empty() || laterality.empty())
        return {};
    return laterality + view;
}

void container_controller_mammo::build_view_boxes()
{
    // One renderer per hanging name; when the renderer or its image group cannot be made, that
    // view has no box, so `m_renderers` can end up with fewer than four entries.
    for (const auto& name : split_views(m_hanging_views)) {
        renderer_ptr r;
        create_renderer(r);
        const auto group = r ? r->get_images_group() : nullptr;
        if (!group)
            continue;
        auto i = graphics::image::create(L"");
        i->set_application(m_application);
        i->set_parent(group);
        r->set_main_image(i);
        r->set_current_image(i);
        i->label = name;
        // A name that is not in `view_names` gets no placeholder, so its item shows nothing.
        for (int v = 0; v < view_count; ++v)
            if (name == view_names[v]) {
                i->set_opened_image(m_pending[std::size_t(v)]);
                break;
            }
        m_renderers.push_back(r);
    }
}

void container_controller_mammo::add_series(const series_ptr& series, int notify, const void* view_argument,
                                            int /*option*/)
{
    // Unsupported or already-held series return before the cine stops or anything else changes.
    if (!series || !supports_series({series}) || contains_series(series))
        return;
    stop_container_cine();
    // `entry` is a reference to the back element and stays valid only because nothing else is
    // pushed before it is used below.
    m_entries.push_back({series, 0, 0, 0});
    series_entry& entry = m_entries.back();
    if (m_renderers.empty()) {
        build_view_boxes();
    } else {
        // Boxes a finished series left empty wait again.
        for (const auto& r : m_renderers)
            for (const auto& i : image_items(r))
                if (const int v = absent_index(i->get_opened_image()); v >= 0)
                    i->set_opened_image(m_pending[std::size_t(v)]);
    }
    // The number of boxes is what is expected from the series, not its image count.
    entry.images_expected = int(m_renderers.size());

    int count = 0;
    const auto* slots = series->get_images(&count);
    // A negative count is read as zero images.
    const std::vector<opened_image_ptr> images(slots, slots + std::max(count, 0));
    for (const auto& image : images)
        if (image)
            place_image(series, image, view_argument);

    // State 5 hands the series to the loading queue, and states 5 and 8 wait for
    // `on_series_loaded`. Any other state finishes the series at once, so boxes with no image turn
    // absent.
    const int state = series->get_status().state;
    if (state == 5 && m_application)
        m_application->add_series_loading_queue(series, 1);
    else if (state != 5 && state != 8)
        finish_series(series);

    container_list list;
    note_container(list);
    // The noted list is synchronized first and broadcast only when `notify` is set; preloading and
    // the progress watch follow in every case.
    synchronize_group(0, &list);
    if (notify)
        broadcast_changed(list);
    preload_next();
    if (const auto w = std::dynamic_pointer_cast<ocontainer_wnd>(m_container))
        w->start_progress_watch();
}

int container_controller_mammo::place_image(const series_ptr& series, const opened_image_ptr& image,
                                            const void* view_argument)
{
    // The series must already have an entry, so an image event for a series that was never added
    // is ignored.
    if (!series || !image || !find_series_entry(series))
        return 0;
    const std::wstring name = derive_view_name(image);
    if (name.empty())
        return 0;
    renderer_ptr box;
    for (const auto& r : m_renderers) {
        for (const auto& i : image_items(r)) {
            const auto shown = i->get_opened_image();
            // A box takes the image only when its label equals the name and its item shows nothing
            // or a pending placeholder. A second "LCC" image therefore finds the LCC box holding
            // the first one and is not placed.
            if ((shown && pending_index(shown) < 0) || i->label != name)
                continue;
            i->set_opened_image(image);
            box = r;
            break;
        }
        if (box)
            break;
    }
    if (!box)
        return 0;
    // `configure_renderer` returns the page of the box; it decides below whether to turn the page
    // or to redraw.
    const int page = configure_renderer(box);
    call_image_added(box, view_argument);
    apply_propagated(box);
    // An image landing on the page shown is drawn at once, not at the
    // progress watch's next tick.
    if (m_container && page != current_page())
        show_page(page, 1);
    else
        redraw_if_on_page(box);
    preload_next();
    container_list list;
    note_container(list);
    broadcast_changed(list);
    return 1;
}

void container_controller_mammo::finish_series(const series_ptr& series)
{
    // Nothing happens while any series is still loading, so the placeholders turn absent only
    // after the last series ends.
    if (!m_container || !contains_series(series) || has_series_in_state())
        return;
    for (const auto& r : m_renderers) {
        const auto i = r ? r->get_current_image() : nullptr;
        // Only the current image item of each renderer is checked.
        if (const int v = i ? pending_index(i->get_opened_image()) : -1; v >= 0)
            i->set_opened_image(m_absent[std::size_t(v)]);
    }
    synchronize_group(1, nullptr);
    show_first_filled_page();
}

void container_controller_mammo::show_first_filled_page()
{
    const auto w = std::dynamic_pointer_cast<ocontainer_wnd>(m_container);
    if (!w || has_series_in_state())
        return;
    std::shared_ptr<graphics::container_synchro_item> synchro;
    m_container->get_synchro_item(synchro);
    // When this container is in a synchronization group that another container leads, the page is
    // left to the leader.
    if (synchro && synchro->find_entry(m_container)) {
        std::shared_ptr<graphics::container_wnd> leader;
        synchro->get_reference_container(leader);
        if (leader && leader != m_container)
            return;
    }
    // `box_count` is kept at least 1 so the division cannot be by zero. Nulls and unfilled boxes
    // are counted too: with 2 boxes per page and the first real image at position 2, page 1 is
    // shown.
    const int boxes = std::max(box_count(), 1);
    int k = 0;
    for (const auto& r : m_renderers) {
        const auto i = r ? r->get_current_image() : nullptr;
        const auto shown = i ? i->get_opened_image() : nullptr;
        if (shown && absent_index(shown) < 0 && pending_index(shown) < 0) {
            const int page = k / boxes;
            if (page != 0)
                show_page(page, 0);
            return;
        }
        ++k;
    }
}

double container_controller_mammo::get_load_progress()
{
    // When no series is loading, the progress is complete regardless of the base count.
    if (!has_series_in_state())
        return 1.0;
    return container_controller_2d::get_load_progress();
}

void container_controller_mammo::on_image_added(const series_ptr& series, const opened_image_ptr& image)
{
    place_image(series, image, nullptr);
}

void container_controller_mammo::on_series_loaded(const series_ptr& series)
{
    finish_series(series);
}

} // namespace vemi::viewer
