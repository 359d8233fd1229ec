/*
 * Controller of a 2D image container. It owns one renderer per image slot of its series, kept in
 * controller order, plus a list of per-series entries that count expected and received images, and
 * a set of prepared renderers keyed by address. add_series builds the renderers, with placeholders
 * for images not yet opened, and shows the right page. The application events listened for, from
 * construction to destruction, fill placeholders as images arrive, redraw on updates and keep
 * presets current. Container access goes through a cast to ocontainer_wnd, so a container of
 * another kind has no pages or boxes here. Most changes end by updating the synchronization group
 * and broadcasting event_container_changed once for each container noted.
 */
#include "viewer/container/controllers/container_controller_2d.h"

#include "core/application.h"
#include "db/items/item_base.h"
#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/opacity_table_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/window_level_base.h"
#include "entities/opened_image.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "entities/series_state.h"
#include "graphics/camera.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/graphic_manager.h"
#include "graphics/group.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "graphics/renderer_type.h"
#include "graphics/renderers/renderer_2d.h"
#include "viewer/container/controllers/container_controller_2d_type.h"
#include "viewer/container/ocontainer_wnd.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace vemi::viewer {

namespace {

using graphics::renderer;

std::shared_ptr<graphics::image> image_of(const std::shared_ptr<renderer>& r)
{
    return r ? r->get_current_image() : nullptr;
}

std::shared_ptr<ocontainer_wnd> as_window(const std::shared_ptr<graphics::container_wnd>& c)
{
    return std::dynamic_pointer_cast<ocontainer_wnd>(c);
}

template <typename T>
std::shared_ptr<T> lock_argument(std::intptr_t a)
{
    // A zero argument means no object. Otherwise it must point to a live object owned through
    // shared_ptr; the result is empty once no owner is left, since weak_from_this then yields an
    // empty weak pointer.
    if (!a)
        return nullptr;
    return reinterpret_cast<T*>(a)->weak_from_this().lock();
}

} // namespace

// The constructor and the destructor both walk this one array, so every listener that is added is
// also removed.
const int container_controller_2d::listened_events[7] = {
    event_is_image_shown, event_image_updated, event_image_added, event_series_loaded,
    event_series_released, event_preset_changed, event_preferences_reloaded,
};

container_controller_2d::container_controller_2d(const std::shared_ptr<graphics::container_controller_type>& type,
                                                 std::shared_ptr<application> app)
    : m_type(type), m_application(std::move(app))
{
    // Without an application nothing is registered and m_listening stays 0, so the destructor
    // removes nothing.
    if (!m_application)
        return;
    for (const int id : listened_events)
        m_application->add_listener(id, this, &container_controller_2d::on_application_event);
    m_listening = 1;
}

container_controller_2d::~container_controller_2d()
{
    // Preloading stops first, before the listeners and renderers it could still reach are taken
    // away.
    stop_preloading();
    if (m_listening && m_application)
        for (const int id : listened_events)
            m_application->remove_listener(id, this);
    m_listening = 0;
    // No callback runs from here: the view may be going too.
    m_series_removed = nullptr;
    // Each renderer releases its resources before the lists drop it, the same way release_renderer
    // does.
    for (const auto& r : m_renderers)
        if (r)
            r->release_resources(0);
    m_renderers.clear();
    m_entries.clear();
    m_prepared.clear();
}

void container_controller_2d::get_type(std::shared_ptr<graphics::container_controller_type>& out)
{
    out = m_type.lock();
}

void container_controller_2d::set_container(const std::shared_ptr<graphics::container_wnd>& container)
{
    // The preload thread delivers to the container it was made for.
    if (container != m_container)
        stop_preloading();
    m_container = container;
}

void container_controller_2d::create_renderer(renderer_ptr& out)
{
    out.reset();
    const auto manager = m_application ? m_application->get_graphic_manager() : nullptr;
    // The renderer type is looked up by name on every call; out stays empty without a graphic
    // manager or without that type.
    const auto type = manager ? manager->find_renderer_type(L"2D RENDERER") : nullptr;
    if (type)
        out = type->create_renderer();
}

// ---- series ----

container_controller_2d::series_ptr container_controller_2d::series_of(const std::shared_ptr<graphics::image>& i)
{
    if (!i)
        return nullptr;
    // An image that already has its source reports the source's series; a placeholder reports the
    // series it is waiting on.
    if (const auto source = i->get_opened_image())
        return source->get_series();
    return i->get_pending_series();
}

series_entry* container_controller_2d::find_series_entry(const series_ptr& series)
{
    if (!series)
        return nullptr;
    for (auto& e : m_entries)
        if (e.series.lock() == series)
            return &e;
    return nullptr;
}

int container_controller_2d::contains_series(const series_ptr& series)
{
    return find_series_entry(series) ? 1 : 0;
}

void container_controller_2d::get_series_list(series_list& out)
{
    // Expired entries are pruned here, so out receives only live series, in entry order, appended
    // after whatever it already holds.
    m_entries.remove_if([](const series_entry& e) { return e.series.expired(); });
    for (const auto& e : m_entries)
        out.push_back(e.series.lock());
}

int container_controller_2d::contains_study(const std::shared_ptr<opened_study>& study)
{
    if (!study)
        return 0;
    for (const auto& e : m_entries)
        if (const auto s = e.series.lock(); s && s->get_study() == study)
            return 1;
    return 0;
}

int container_controller_2d::contains_patient(const std::shared_ptr<opened_patient>& patient)
{
    if (!patient)
        return 0;
    for (const auto& e : m_entries) {
        const auto s = e.series.lock();
        const auto study = s ? s->get_study() : nullptr;
        if (study && study->get_patient() == patient)
            return 1;
    }
    return 0;
}

int container_controller_2d::has_series_in_state()
{
    for (const auto& e : m_entries)
        if (const auto s = e.series.lock()) {
            const int state = s->get_status().state;
            // Series states 5 and 8 count as busy; all other states do not.
            if (state == 5 || state == 8)
                return 1;
        }
    return 0;
}

bool container_controller_2d::is_busy()
{
    if (has_series_in_state())
        return true;
    // Besides the series, the source image of each renderer's current image is checked for the
    // same two states.
    for (const auto& r : m_renderers) {
        const auto i = r ? r->get_current_image() : nullptr;
        const auto source = i ? i->get_opened_image() : nullptr;
        if (!source)
            continue;
        const int state = source->get_status().state;
        if (state == 5 || state == 8)
            return true;
    }
    return false;
}

double container_controller_2d::get_load_progress()
{
    // Renderers may outlive the entry of a destroyed series: without any
    // entry there is nothing to measure, and a progress watch waiting for
    // 1.0 would never end.
    if (m_renderers.empty() || m_entries.empty())
        return -1.0;
    // The ratios of the entries are averaged. An entry expecting nothing adds 0 but still counts
    // in the divisor: entries at 3 of 4 and at 0 of 0 give (0.75 + 0) / 2 = 0.375.
    double sum = 0.0;
    for (const auto& e : m_entries)
        if (e.images_expected > 0)
            sum += double(e.images_received) / double(e.images_expected);
    return sum / double(m_entries.size());
}

void container_controller_2d::on_image_loaded(const renderer_ptr& r)
{
    // The count goes to the entry of the series behind the renderer's current image; nothing
    // happens when that series has no entry.
    if (auto* e = find_series_entry(series_of(image_of(r))))
        ++e->images_received;
}

int container_controller_2d::is_prepared(const renderer_ptr& r) const
{
    // Membership is by raw address; release_renderer and clear erase those addresses, so the set
    // names no renderer the controller has let go.
    return r && m_prepared.count(r.get()) ? 1 : 0;
}

void container_controller_2d::set_prepared(const renderer_ptr& r, int prepared)
{
    if (!r)
        return;
    if (prepared)
        m_prepared.insert(r.get());
    else
        m_prepared.erase(r.get());
}

// ---- callbacks ----

void container_controller_2d::set_series_removed_callback(series_callback callback,
                                                          const std::weak_ptr<object>& target)
{
    // The target is held weakly and locked at each call, so a callback may be called with an empty
    // target.
    m_series_removed = callback;
    m_series_removed_target = target;
}

void container_controller_2d::set_series_added_callback(series_callback callback, const std::weak_ptr<object>& target)
{
    m_series_added = callback;
    m_series_added_target = target;
}

void container_controller_2d::set_image_added_callback(image_callback callback, const std::weak_ptr<object>& target)
{
    m_image_added = callback;
    m_image_added_target = target;
}

void container_controller_2d::set_image_order_callback(order_callback callback, const std::weak_ptr<object>& target)
{
    m_image_order = callback;
    m_image_order_target = target;
}

void container_controller_2d::set_series_state_callback(series_state_callback callback,
                                                        const std::weak_ptr<object>& target)
{
    m_series_state = callback;
    m_series_state_target = target;
}

void container_controller_2d::stop_container_cine()
{
    std::shared_ptr<graphics::container_wnd> c;
    get_container(c);
    if (c)
        c->stop(0);
}

void container_controller_2d::call_image_added(const renderer_ptr& r, const void* view_argument)
{
    const auto i = image_of(r);
    // Only renderers whose image already has its source report image_added here; placeholders
    // report later, from on_image_added, once they are filled.
    if (m_image_added && i && i->get_opened_image())
        m_image_added(*this, r, m_image_added_target.lock(), view_argument);
}

// ---- container helpers ----

int container_controller_2d::current_page() const
{
    const auto w = as_window(m_container);
    return w ? w->get_current_page() : 0;
}

void container_controller_2d::show_page(int page, int redraw)
{
    if (const auto w = as_window(m_container))
        w->show_page(page, redraw);
}

int container_controller_2d::box_count() const
{
    const auto w = as_window(m_container);
    if (!w)
        return 0;
    int rows = 0, columns = 0;
    w->get_grid(rows, columns);
    // A page holds rows x columns boxes: a 2 x 3 grid gives 6.
    return rows * columns;
}

bool container_controller_2d::shown_in_box(const renderer_ptr& r) const
{
    const auto w = as_window(m_container);
    if (!w || !r)
        return false;
    const int n = box_count();
    // Only the renderers in the boxes right now are checked; on_current_page covers renderers by
    // their position in the list.
    for (int box = 0; box < n; ++box) {
        renderer_ptr shown;
        w->get_box_renderer(shown, box);
        if (shown == r)
            return true;
    }
    return false;
}

bool container_controller_2d::on_current_page(const renderer_ptr& r) const
{
    const auto w = as_window(m_container);
    if (!w || !r || r->is_hidden())
        return false;
    const int n = box_count();
    const int page = w->get_current_page();
    // In page mode a page covers n visible renderers, so page 2 with 6 boxes starts at visible
    // index 12; otherwise the page number is itself the first visible index. Hidden renderers are
    // never counted.
    const int first = w->get_page_mode() ? page * n : page;
    int index = 0;
    for (const auto& other : m_renderers) {
        if (other == r)
            return index >= first && index < first + n;
        if (other && !other->is_hidden())
            ++index;
    }
    return false;
}

void container_controller_2d::redraw_if_on_page(const renderer_ptr& r)
{
    // The current page is redrawn when either test finds the renderer; otherwise nothing is drawn.
    if (shown_in_box(r) || on_current_page(r))
        show_page(current_page(), 1);
}

void container_controller_2d::apply_propagated(const renderer_ptr& r)
{
    if (!m_container)
        return;
    std::shared_ptr<graphics::container_propagate_item> propagate;
    m_container->get_propagate_item(propagate);
    // Without a propagate item the renderer keeps its own properties.
    if (propagate)
        propagate->adopt_properties(m_container, r);
}

void container_controller_2d::note_container(container_list& list)
{
    // The list gains each container at most once, so each broadcast_changed sends one event per
    // container.
    if (m_container && std::find(list.begin(), list.end(), m_container) == list.end())
        list.push_back(m_container);
}

void container_controller_2d::synchronize_group(int notify, container_list* list)
{
    if (!m_container)
        return;
    std::shared_ptr<graphics::container_synchro_item> synchro;
    m_container->get_synchro_item(synchro);
    if (!synchro)
        return;
    // Both calls get the same list, so the containers touched by synchronize and by update are
    // gathered together for broadcast_changed.
    synchro->synchronize(nullptr, notify, list);
    synchro->update(nullptr, list);
}

void container_controller_2d::broadcast_changed(const container_list& list)
{
    if (!m_application)
        return;
    for (const auto& c : list)
        m_application->broadcast(event_container_changed, reinterpret_cast<std::intptr_t>(c.get()), 0);
}

void container_controller_2d::release_renderer(const renderer_ptr& r)
{
    if (!r)
        return;
    r->release_resources(0);
    // The renderer stays in m_renderers; callers erase it themselves or clear the list.
    m_prepared.erase(r.get());
}

// ---- filling ----

container_controller_2d::renderer_ptr container_controller_2d::make_image_renderer(const series_ptr& series,
                                                                                 const opened_image_ptr& source,
                                                                                 int index)
{
    renderer_ptr r;
    create_renderer(r);
    if (!r)
        return nullptr;
    // A renderer without an images group is returned without any image.
    if (const auto group = r->get_images_group()) {
        // A real image takes its index from the series; a placeholder records the series and the
        // slot index, so on_image_added and on_series_loaded can later match it by series.
        auto i = graphics::image::create(L"");
        i->set_application(m_application);
        if (source) {
            i->set_opened_image(source);
            i->source_index = source->get_index_in_series();
        } else {
            i->set_pending_series(series);
            i->source_index = index;
        }
        i->set_parent(group);
        // The main and current images are set only when the renderer has none yet.
        if (!r->get_main_image())
            r->set_main_image(i);
        if (!r->get_current_image())
            r->set_current_image(i);
    }
    return r;
}

void container_controller_2d::add_series(const series_ptr& series, int notify, const void* view_argument,
                                         int /*option*/)
{
    // A null series, or one already held, is ignored, so each series has one entry at most.
    if (!series || contains_series(series))
        return;
    // Cine stops before the lists change under it.
    stop_container_cine();
    m_entries.push_back({series, 0, 0, 0});
    // m_entries is a std::list, so this reference stays valid while further entries are pushed.
    series_entry& entry = m_entries.back();
    container_list list;

    int count = 0;
    const auto* slots = series->get_images(&count);
    // A series with no images yet gets one placeholder renderer and expects 1; on_image_added
    // grows it when images arrive.
    if (count <= 0) {
        if (auto r = make_image_renderer(series, nullptr, 0)) {
            m_renderers.push_back(r);
            entry.images_expected = 1;
        }
    } else {
        // The slots are copied, so reordering them leaves the series' own order untouched.
        std::vector<opened_image_ptr> images(slots, slots + count);
        // The view's saved order swaps images into place; the others keep
        // their slots.
        const auto state = m_series_state ? m_series_state(*this, series, m_series_state_target.lock()) : nullptr;
        if (state) {
            int k = 0;
            const auto* refs = state->get_references(&k);
            // For each position i, the wanted image is searched from i onward and swapped into
            // place. Images [A, B, C] with refs [C, A] give [C, B, A] after step 0 and [C, A, B]
            // after step 1.
            for (int i = 0; refs && i < std::min(count, k); ++i) {
                const auto wanted = refs[i].lock();
                if (!wanted)
                    continue;
                const auto found = std::find(images.begin() + i, images.end(), wanted);
                if (found != images.end())
                    std::iter_swap(images.begin() + i, found);
            }
        }
        int first_page = -1;
        bool show_needed = false;
        bool lands_on_page = false;
        for (int i = 0; i < count; ++i) {
            const auto r = make_image_renderer(series, images[std::size_t(i)], i);
            // A renderer that could not be made is skipped and not counted in images_expected.
            if (!r)
                continue;
            ++entry.images_expected;
            m_renderers.push_back(r);
            // A start page found for one renderer is kept: the renderers
            // after it only answer the current page.
            const int page = configure_renderer(r);
            if (m_container && page != current_page()) {
                first_page = page;
                show_needed = true;
            } else if (first_page == -1) {
                first_page = page;
            }
            if (shown_in_box(r) || on_current_page(r))
                lands_on_page = true;
            call_image_added(r, view_argument);
            apply_propagated(r);
        }
        if (m_series_added)
            m_series_added(*this, series, m_series_added_target.lock());
        // The boxes are filled again when the first page moved or when a
        // new renderer already lies on the current page (an image landing
        // there is drawn at once rather than at the progress timer's tick).
        if (m_container && (show_needed || lands_on_page))
            show_page(first_page == -1 ? current_page() : first_page, 1);
    }

    // A series in state 5 is put in the application's loading queue.
    if (series->get_status().state == 5 && m_application)
        m_application->add_series_loading_queue(series, 1);
    // The container is always noted, then the group is synchronized without notify; the broadcast
    // follows only with notify.
    note_container(list);
    synchronize_group(0, &list);
    if (notify)
        broadcast_changed(list);
    preload_next();
    if (const auto w = as_window(m_container))
        w->start_progress_watch();
}

void container_controller_2d::remove_series(const series_ptr& series, int notify, container_list* affected)
{
    container_list local;
    container_list& list = affected ? *affected : local;
    // The callback runs before the lists change, so it still sees the series' renderers.
    if (m_series_removed)
        m_series_removed(*this, series, m_series_removed_target.lock());
    // Expired entries are pruned along with the entry of this series.
    m_entries.remove_if([&](const series_entry& e) {
        const auto s = e.series.lock();
        return !s || s == series;
    });
    for (auto it = m_renderers.begin(); it != m_renderers.end();) {
        const auto i = image_of(*it);
        // A null series removes no renderers, though expired entries were still pruned above.
        if (i && series && series_of(i) == series) {
            release_renderer(*it);
            it = m_renderers.erase(it);
        } else {
            ++it;
        }
    }
    note_container(list);
    synchronize_group(0, &list);
    if (notify)
        broadcast_changed(list);
}

void container_controller_2d::clear(int notify, int leave_sync, container_list* affected)
{
    container_list local;
    container_list& list = affected ? *affected : local;
    // The grid is restored first, only when restores_grid_on_clear answers true.
    if (const auto w = as_window(m_container); w && restores_grid_on_clear())
        w->set_maximized(0, 0, notify);
    if (m_series_removed)
        for (const auto& e : std::list<series_entry>(m_entries))
            if (const auto s = e.series.lock())
                m_series_removed(*this, s, m_series_removed_target.lock());
    for (const auto& r : m_renderers)
        release_renderer(r);
    m_renderers.clear();
    m_entries.clear();
    m_prepared.clear();
    note_container(list);
    // With leave_sync, the container is passed to its group's add_container with zero arguments
    // and the group is updated; the touched containers are gathered in list.
    if (leave_sync && m_container) {
        std::shared_ptr<graphics::container_synchro_item> synchro;
        m_container->get_synchro_item(synchro);
        if (synchro) {
            synchro->add_container(m_container, 0, 0, 0, &list, 0.0);
            synchro->update(nullptr, &list);
        }
    }
    // The context is reset, so the presets, flips and initial image mode used for the cleared
    // content do not carry over to the next series.
    m_context.reset();
    if (notify)
        broadcast_changed(list);
}

int container_controller_2d::configure_renderer(const renderer_ptr& r)
{
    const auto w = as_window(m_container);
    // -1 without a window or a renderer; nothing is configured then.
    if (!w || !r)
        return -1;
    // Presets apply only to a renderer_2d, and an expired preset is skipped.
    if (const auto r2 = std::dynamic_pointer_cast<graphics::renderer_2d>(r)) {
        if (const auto p = m_context.window_level_preset.lock())
            r2->set_image_window_level(p);
        if (const auto p = m_context.color_lut_preset.lock())
            r2->set_image_color_lut(p);
        if (const auto p = m_context.opacity_table_preset.lock())
            r2->set_image_opacity_table(p);
        if (const auto p = m_context.convolution_filter_preset.lock())
            r2->set_image_convolution_filter(p);
    }
    double x = 0, y = 0, width = 0, height = 0;
    // Every renderer is fitted to the size of box 0.
    w->get_box_rect(0, x, y, width, height);
    if (m_context.pixel_to_pixel)
        r->fit_pixel_to_pixel(width, height);
    else
        r->fit_to_view(width, height);
    if (const auto cam = r->get_camera()) {
        // The rotation is written only when it is non-zero, and a flip only sets the scale to -1;
        // this code never sets them back.
        if (m_context.rotation_angle != 0.0)
            cam->rotation.z = m_context.rotation_angle;
        if (m_context.flip_horizontal)
            cam->scale.x = -1.0;
        if (m_context.flip_vertical)
            cam->scale.y = -1.0;
        cam->update_matrix();
    }
    on_renderer_configured(r);
    int page = w->get_current_page();
    // Mode 8 takes initial_image_index as a page, with -1 meaning the last page. Once a page is
    // used the mode drops to 0. An index out of range keeps the mode, so a later renderer tries
    // again, possibly with more pages.
    if (m_context.initial_image_mode == 8) {
        const int pages = w->get_page_count();
        if (m_context.initial_image_index == -1) {
            page = pages - 1;
            m_context.initial_image_mode = 0;
        } else if (m_context.initial_image_index >= 0 && m_context.initial_image_index < pages) {
            page = m_context.initial_image_index;
            m_context.initial_image_mode = 0;
        }
    } else if (m_context.initial_image_mode == 9) {
        // Mode 9 asks the matcher for the last renderer meeting the conditions and uses its index
        // as the page; the mode stays set until a match is found.
        const int found = m_start_matcher.find_last_match(m_renderers, m_context.image_conditions);
        if (found >= 0) {
            page = found;
            m_context.initial_image_mode = 0;
        }
    }
    return page;
}

// ---- application events ----

void container_controller_2d::on_image_added(const series_ptr& series, const opened_image_ptr& image)
{
    // Events for series without an entry are ignored.
    series_entry* entry = find_series_entry(series);
    if (!entry)
        return;
    bool grown_from_one = false;
    auto first = std::find_if(m_renderers.begin(), m_renderers.end(),
                              [&](const renderer_ptr& r) { return series_of(image_of(r)) == series; });
    if (first != m_renderers.end()) {
        const int f = int(std::distance(m_renderers.begin(), first));
        const int e = entry->images_expected;
        const int size = int(m_renderers.size());
        // Growth and filling are skipped when more than one image is expected but the renderers
        // from f onward number fewer than e (f + e - 1 reaches past the last renderer).
        if (!(e > 1 && f + e - 1 >= size)) {
            const int t = series->get_image_count();
            // When the series now holds more images, placeholders for indexes e to t - 1 go after
            // the series' block, in order. For example, f = 2, e = 1, t = 4 inserts three
            // placeholders at position 3.
            if (t > e) {
                auto after = std::next(m_renderers.begin(), std::min(f + std::max(e, 1), size));
                for (int index = e; index < t; ++index) {
                    const auto r = make_image_renderer(series, nullptr, index);
                    if (r)
                        m_renderers.insert(after, r);
                }
                entry->images_expected = t;
                // Growth from the single placeholder forces a broadcast below.
                grown_from_one = e == 1;
            }
            const int x = image ? image->get_index_in_series() : -1;
            // The renderer at f + x is taken as slot x of the series; it is filled only while it
            // is still a placeholder for this series.
            if (x >= 0 && f + x < int(m_renderers.size())) {
                const auto r = *std::next(m_renderers.begin(), f + x);
                const auto i = image_of(r);
                if (i && !i->get_opened_image() && i->get_pending_series() == series) {
                    i->set_opened_image(image);
                    i->source_index = x;
                    if (!r->get_main_image())
                        r->set_main_image(i);
                    if (!r->get_current_image())
                        r->set_current_image(i);
                    const int page = configure_renderer(r);
                    call_image_added(r, nullptr);
                    apply_propagated(r);
                    // The page moves when configure_renderer chose another page; otherwise the
                    // renderer is redrawn only when it is on screen.
                    if (m_container && page != current_page())
                        show_page(page, 1);
                    else
                        redraw_if_on_page(r);
                    preload_next();
                }
            }
        }
    }
    // The container is announced until an image with status 0 has arrived, and again after growth
    // from one placeholder.
    if (grown_from_one || entry->notified == 0) {
        container_list list;
        note_container(list);
        broadcast_changed(list);
    }
    // Status 0 marks the entry as notified. With group mode 2, update_for_page runs before update.
    if (image && image->get_status().status == 0) {
        entry->notified = 1;
        if (m_container) {
            std::shared_ptr<graphics::container_synchro_item> synchro;
            m_container->get_synchro_item(synchro);
            if (synchro) {
                if (synchro->get_mode() == 2)
                    synchro->update_for_page(nullptr);
                synchro->update(nullptr, nullptr);
            }
        }
    }
}

void container_controller_2d::on_series_loaded(const series_ptr& series)
{
    if (!m_container || !contains_series(series))
        return;
    for (const auto& r : m_renderers) {
        const auto i = image_of(r);
        // Placeholders still pending when their series has loaded count as received, each only
        // once thanks to the prepared set.
        if (i && !i->get_opened_image() && i->get_pending_series() == series && !is_prepared(r)) {
            set_prepared(r, 1);
            on_image_loaded(r);
        }
    }
    // The group is synchronized with notify only once no series is left in state 5 or 8.
    if (!has_series_in_state())
        synchronize_group(1, nullptr);
}

int container_controller_2d::is_image_shown(const series_ptr& series, const opened_image_ptr& image)
{
    const auto w = as_window(m_container);
    if (!w || !image || !contains_series(series))
        return 0;
    const int n = box_count();
    // Only the boxes of the current page count, not renderers elsewhere in the list.
    for (int box = 0; box < n; ++box) {
        renderer_ptr r;
        w->get_box_renderer(r, box);
        const auto i = image_of(r);
        if (i && i->get_opened_image() == image && image->get_series() == series)
            return 1;
    }
    return 0;
}

void container_controller_2d::on_image_updated(const series_ptr& series, const opened_image_ptr& image)
{
    if (!image || !contains_series(series) || image->get_series() != series)
        return;
    const auto manager = m_application ? m_application->get_graphic_manager() : nullptr;
    const auto holds = [&](const renderer_ptr& r) {
        const auto i = image_of(r);
        return i && i->get_opened_image() == image;
    };
    // A shown image marks every renderer holding it and redraws the page without the flag,
    // queueing decode with 1. An image not shown only marks the first renderer holding it and
    // resets its frame data, queueing decode with 0, or else preloads.
    if (is_image_shown(series, image)) {
        for (const auto& r : m_renderers)
            if (holds(r)) {
                const auto i = image_of(r);
                i->set_needs_redraw(1);
                i->invalidate_surface_statistics();
            }
        show_page(current_page(), 0);
        if (image->has_undecoded_parts() && manager)
            manager->queue_stream_decode(series, image, 1);
        return;
    }
    const auto found = std::find_if(m_renderers.begin(), m_renderers.end(), holds);
    if (found == m_renderers.end())
        return;
    const auto i = image_of(*found);
    i->set_needs_redraw(1);
    i->invalidate_surface_statistics();
    i->set_frame_data(0, 1, nullptr);
    if (image->has_undecoded_parts() && manager)
        manager->queue_stream_decode(series, image, 0);
    else
        preload_next();
}

int container_controller_2d::on_application_event(std::shared_ptr<application>& /*app*/, int event_id, void* data,
                                                  std::intptr_t a, std::intptr_t b)
{
    // data is the controller registered as this in the constructor.
    auto* self = static_cast<container_controller_2d*>(data);
    if (!self)
        return 0;
    switch (event_id) {
    case event_series_released: {
        const auto series = lock_argument<opened_series>(a);
        if (series && self->contains_series(series)) {
            // A released series is removed with notify, then the current page is redrawn.
            self->remove_series(series, 1, nullptr);
            self->show_page(self->current_page(), 1);
        }
        return 0;
    }
    case event_image_added:
        self->on_image_added(lock_argument<opened_series>(a), lock_argument<opened_image>(b));
        return 0;
    case event_series_loaded:
        self->on_series_loaded(lock_argument<opened_series>(a));
        return 0;
    case event_is_image_shown:
        // This is the only event whose answer can be non-zero.
        return self->is_image_shown(lock_argument<opened_series>(a), lock_argument<opened_image>(b));
    case event_image_updated:
        self->on_image_updated(lock_argument<opened_series>(a), lock_argument<opened_image>(b));
        return 0;
    case event_preset_changed:
        self->on_preset_changed(reinterpret_cast<const db::item_base<wchar_t>*>(a),
                                reinterpret_cast<const db::item_base<wchar_t>*>(b));
        return 0;
    case event_preferences_reloaded:
        self->on_preferences_reloaded();
        return 0;
    default:
        return 0;
    }
}

int container_controller_2d::on_preset_changed(const db::item_base<wchar_t>* item,
                                               const db::item_base<wchar_t>* set)
{
    // Only preference items count, and a set, when given, must be the user's set or the site set.
    if (!item || item->kind() != db::item_kind::preference_item)
        return 0;
    if (set && set->kind() == db::item_kind::preference_set) {
        std::shared_ptr<application::preference_set> site;
        const auto user = m_application ? m_application->get_preference_set(&site) : nullptr;
        if (set != user.get() && set != site.get())
            return 0;
    }
    int matched = 0;
    for (const auto& r : m_renderers) {
        const auto i = image_of(r);
        if (!i)
            continue;
        // Presets are matched by address, and a match is set again on the image so it takes the
        // changed values; any match redraws the current page.
        if (const auto p = i->get_window_level(); p && p.get() == item) {
            i->set_window_level(p, 0);
            matched = 1;
        }
        if (const auto p = i->get_color_lut(); p && p.get() == item) {
            i->set_color_lut(p);
            matched = 1;
        }
        if (const auto p = i->get_opacity_table(); p && p.get() == item) {
            i->set_opacity_table(p);
            matched = 1;
        }
        if (const auto p = i->get_convolution_filter(); p && p.get() == item) {
            i->set_convolution_filter(p);
            matched = 1;
        }
    }
    if (matched && m_container)
        show_page(current_page(), 1);
    return matched;
}

namespace {

// 1 when `item` is one of the items of type code `code` in `set`.
bool listed(const std::shared_ptr<application::preference_set>& set, const wchar_t* code, const void* item)
{
    if (!set)
        return false;
    // The set's items are grouped by type code; a code with no group lists nothing.
    const auto found = set->groups.find(code);
    if (found == set->groups.end())
        return false;
    return std::any_of(found->second.begin(), found->second.end(),
                       [&](const auto& candidate) { return candidate.get() == item; });
}

} // namespace

int container_controller_2d::on_preferences_reloaded()
{
    std::shared_ptr<application::preference_set> site;
    const auto user = m_application ? m_application->get_preference_set(&site) : nullptr;
    // A preset stays while either set lists it: the user's own presets are
    // not in the site set, nor the site's in the user set.
    const auto kept = [&](const wchar_t* code, const void* item) {
        return listed(user, code, item) || listed(site, code, item);
    };
    int removed = 0;
    for (const auto& r : m_renderers) {
        const auto i = image_of(r);
        if (!i)
            continue;
        // A preset that neither set lists any longer is cleared from the image, one check per type
        // code.
        if (const auto p = i->get_window_level(); p && !kept(L"WL", p.get())) {
            i->set_window_level(nullptr, 0);
            removed = 1;
        }
        if (const auto p = i->get_color_lut(); p && !kept(L"CL", p.get())) {
            i->set_color_lut(nullptr);
            removed = 1;
        }
        if (const auto p = i->get_opacity_table(); p && !kept(L"OT", p.get())) {
            i->set_opacity_table(nullptr);
            removed = 1;
        }
        if (const auto p = i->get_convolution_filter(); p && !kept(L"CF", p.get())) {
            i->set_convolution_filter(nullptr);
            removed = 1;
        }
    }
    if (removed && m_container)
        show_page(current_page(), 1);
    return removed;
}

// ---- annotations and synchronization ----

int container_controller_2d::has_annotations(int selected_only)
{
    for (const auto& r : m_renderers) {
        // Hidden renderers are skipped, and with selected_only so are renderers whose frame is not
        // visible.
        if (!r || r->is_hidden() || (selected_only && !r->get_frame_visible()))
            continue;
        if (r->has_annotations(2))
            return 1;
    }
    return 0;
}

int container_controller_2d::delete_selected_annotations(int notify, int show)
{
    int result = 0;
    for (const auto& r : m_renderers) {
        if (!r || r->is_hidden() || !r->get_frame_visible())
            continue;
        // The loop stops at the first renderer whose delete_annotations(1) answers non-zero, and
        // the result is then 2.
        if (r->delete_annotations(1)) {
            result = 2;
            break;
        }
    }
    if (notify) {
        // With notify and nothing deleted, the call returns 0 before any broadcast or redraw;
        // otherwise 2810 and 2812 are broadcast with the container's address.
        if (result == 0)
            return 0;
        if (m_application) {
            m_application->broadcast(2810, reinterpret_cast<std::intptr_t>(m_container.get()), 0);
            m_application->broadcast(2812, reinterpret_cast<std::intptr_t>(m_container.get()), 0);
        }
    }
    if (result && show && m_container)
        show_page(current_page(), 1);
    return result;
}

int container_controller_2d::delete_annotations(int selected_only, int notify, int show)
{
    int result = 0;
    for (const auto& r : m_renderers) {
        if (!r || r->is_hidden() || (selected_only && !r->get_frame_visible()))
            continue;
        // An answer of 2 wins over every other answer; any other non-zero answer gives 1 unless
        // the result is already 2. Answers 1, 0, 2 give 2.
        const int answer = r->delete_annotations(2);
        if (answer == 2)
            result = 2;
        else if (answer && result == 0)
            result = 1;
    }
    if (notify && m_application) {
        // 2810 is broadcast only for result 2, while 2812 is broadcast for any deletion.
        if (result == 2)
            m_application->broadcast(2810, reinterpret_cast<std::intptr_t>(m_container.get()), 0);
        if (result)
            m_application->broadcast(2812, reinterpret_cast<std::intptr_t>(m_container.get()), 0);
    }
    if (result && show && m_container)
        show_page(current_page(), 1);
    return result;
}

int container_controller_2d::get_synchronization_state(int& is_unset, int& mode)
{
    is_unset = 0;
    // Without a container or a group, the answer is 0 with is_unset 0 and mode 4. The mode is
    // taken from the group even when it has no entry for this container.
    mode = 4;
    if (!m_container)
        return 0;
    std::shared_ptr<graphics::container_synchro_item> synchro;
    m_container->get_synchro_item(synchro);
    if (!synchro)
        return 0;
    mode = synchro->get_mode();
    const auto entry = synchro->find_entry(m_container);
    if (!entry)
        return 0;
    // Not measured yet: the offset still asks for measurement.
    is_unset = !entry->resolved || entry->offset == std::numeric_limits<double>::max() ? 1 : 0;
    return 1;
}

} // namespace vemi::viewer
