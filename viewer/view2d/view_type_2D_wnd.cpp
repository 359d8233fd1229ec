/*
 * Hosts the 2D view's single container, whose controller comes from the "2D CONTROLLER" type. The
 * controller's series and image callbacks lead back to this window: a series that leaves stores
 * its view state, and an image that arrives takes back the state saved under this view's key. The
 * key joins the layout name and the view type id. States are kept on the opened series and images,
 * and annotations travel as clones made through an item clone map, with one map per shown series
 * held in a dup-info record. on_init must run before the other methods do anything, and on_destroy
 * undoes it. Painting is coalesced through a posted message.
 */
#include "viewer/view2d/view_type_2D_wnd.h"

#include "core/application.h"
#include "dicom/data/image_region.h"
#include "entities/image_region_info.h"
#include "entities/opened_image.h"
#include "entities/opened_series.h"
#include "graphics/annotation.h"
#include "graphics/annotation_trees.h"
#include "graphics/camera.h"
#include "graphics/container_controller_type.h"
#include "graphics/container_toolbar.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/containers/container_scout_item.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/graphic_manager.h"
#include "graphics/image.h"
#include "graphics/item_clone_map.h"
#include "graphics/renderer.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "graphics/view_layout_node_wnd.h"
#include "graphics/wnd_client_window.h"
#include "gui/mfc_dialog.h"
#include "viewer/container/controllers/container_controller_2d.h"
#include "viewer/container/ocontainer_wnd.h"
#include "viewer/view2d/view_type_2D.h"
#include "viewer/view2d/view_type_2D_image_pixel_calibration_state.h"
#include "viewer/view2d/view_type_2D_image_state.h"
#include "viewer/view2d/view_type_2D_load_series_dup_info.h"
#include "viewer/view2d/view_type_2D_series_state.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace vemi {

namespace {

using item_ptr = std::shared_ptr<graphics::item>;
// Marks "no value" for window centre and width, slice position and the override frame value; it is
// always compared exactly.
constexpr double largest = std::numeric_limits<double>::max();
// The box-callback slot through which the container asks this view whether it sits in the active
// layout node.
constexpr int active_hook = 11;
// The wparam of the self-posted message that on_post treats as a deferred paint.
constexpr std::uintptr_t paint_request = 1;

// The image item a renderer shows: its main image, else its current one.
std::shared_ptr<graphics::image> image_of(const std::shared_ptr<graphics::renderer>& r)
{
    if (!r)
        return nullptr;
    auto i = r->get_main_image();
    return i ? i : r->get_current_image();
}

std::shared_ptr<opened_image> opened_image_of(const std::shared_ptr<graphics::renderer>& r)
{
    const auto i = image_of(r);
    return i ? i->get_opened_image() : nullptr;
}

// Clones, through `map`, the items of `tops` and every item linked to them
// that the map has no clone of yet; a new clone whose source's parent has a
// clone hangs under it.  Answers the new pairs {source, clone} in order.
std::vector<std::pair<item_ptr, item_ptr>> clone_trees(const std::list<item_ptr>& tops,
                                                       graphics::item_clone_map& map)
{
    // Gathers the tops and the items linked to them into one list before cloning.
    std::list<item_ptr> all;
    graphics::collect_annotation_trees(tops, 1, all);
    std::vector<std::pair<item_ptr, item_ptr>> made;
    for (const auto& source : all) {
        // Items already in the map are skipped, so a tree shared by several images cloned through
        // one map is cloned once.
        if (!source || map.find_clone(source))
            continue;
        auto copy = source->clone();
        if (!copy)
            continue;
        // sources and clones are parallel lists, which is how find_clone answers the clone of a
        // source.
        map.sources.push_back(source);
        map.clones.push_back(copy);
        made.emplace_back(source, copy);
    }
    // Parents are set in a second pass because a parent may come after its child in `all`; in a
    // single pass find_clone(parent) could still be empty. Callers treat a clone left without a
    // parent as a top.
    for (const auto& [source, copy] : made)
        if (const auto parent = source->get_parent())
            if (const auto parent_copy = map.find_clone(parent))
                copy->set_parent(parent_copy);
    return made;
}

// The new clones point their references at clones; those that cannot are
// detached and reported in `dropped`.
void relink(const std::vector<std::pair<item_ptr, item_ptr>>& made, graphics::item_clone_map& map,
            std::list<item_ptr>& dropped)
{
    for (const auto& [source, copy] : made) {
        // map.current names the clone's source while that clone relinks, and is cleared after the
        // loop so no stale source stays in the map.
        map.current = source;
        // A clone that cannot point all its references at clones is detached and returned, so the
        // caller can take it out of its annotation list.
        if (!copy->relink_clones(map)) {
            copy->set_parent(nullptr);
            dropped.push_back(copy);
        }
    }
    map.current.reset();
}

// Element-wise exact comparison of two 4x4 matrices stored as 16 doubles; any difference, even in
// the last bit, counts.
bool differs(const double a[16], const double b[16])
{
    return !std::equal(a, a + 16, b);
}

} // namespace

// The view type is held weakly, so this window does not keep it alive; get_view_type and
// get_state_key lock it on each call.
view_type_2D_wnd::view_type_2D_wnd(std::shared_ptr<application> app, const std::weak_ptr<view_type_2D>& type)
    : view_wnd(std::move(app)), m_view_type(type)
{
}

// Removes the listener only if on_init added it and on_destroy has not already removed it.
view_type_2D_wnd::~view_type_2D_wnd()
{
    if (m_listening && m_application)
        m_application->remove_listener(event_series_info_replaced, this);
}

// ---- the window ----

std::shared_ptr<graphics::container_wnd> view_type_2D_wnd::make_container(
    const std::shared_ptr<graphics::container_controller>& c)
{
    // m_client is kept as a member because the container receives only a raw pointer to it through
    // set_host.
    const auto self = std::static_pointer_cast<wnd>(shared_from_this());
    m_client = std::make_shared<graphics::wnd_client_window>(self);
    auto container = viewer::ocontainer_wnd::create(m_application, c, std::weak_ptr<object>(self));
    container->set_host(m_client.get());
    // The container initialises only after its host is set.
    container->on_init();
    return container;
}

void view_type_2D_wnd::on_init()
{
    // m_listening stops a second registration when on_init runs more than once.
    if (m_application && !m_listening) {
        m_application->add_listener(event_series_info_replaced, this, &view_type_2D_wnd::on_event);
        m_listening = true;
    }
    const auto manager = m_application ? m_application->get_graphic_manager() : nullptr;
    // A missing manager or controller type yields an empty controller, which make_container is
    // still given.
    const auto type = manager ? manager->find_container_controller_type(L"2D CONTROLLER") : nullptr;
    const auto new_controller = type ? type->create_controller() : nullptr;
    m_container = make_container(new_controller);
    if (!m_container)
        return;
    const auto container = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(m_container);
    // The rest of the setup needs the concrete container class; any other class gets no support
    // set, toolbar settings or box callback.
    if (container) {
        // The tools, actions and annotation kinds of a 2D container; its
        // renderers apply the viewer's auto-hide preference.
        if (manager)
            container->set_support_set(manager->find_container_support_set(L"2D"));
        container->set_auto_hide(1);
        if (const auto toolbar = container->get_toolbar()) {
            toolbar->enabled = 1;
            toolbar->visible = 1;
        }
        // The callback answers is_in_active_node(); a target that does not cast to this class
        // answers 0.
        container->set_box_callback(
            active_hook,
            [](viewer::ocontainer_wnd&, std::intptr_t, const std::shared_ptr<object>& target) {
                const auto view = std::dynamic_pointer_cast<view_type_2D_wnd>(target);
                return view ? view->is_in_active_node() : 0;
            },
            std::weak_ptr<object>(shared_from_this()));
    }
    // Callbacks are hooked only when a controller exists.
    if (const auto c = controller())
        hook_controller(c);
    // A synchro item set through set_layout_items before the container existed is handed to it
    // now.
    if (const auto synchro = m_synchro.lock(); synchro && container)
        container->set_synchro_item(synchro);
}

void view_type_2D_wnd::on_destroy()
{
    // The flag is cleared so the destructor does not remove the listener a second time.
    if (m_listening && m_application)
        m_application->remove_listener(event_series_info_replaced, this);
    m_listening = false;
    if (!m_container)
        return;
    // The scout item is told with 0, as for a hidden view, before the container goes.
    if (const auto scout = m_scout.lock())
        scout->register_container(m_container, 0);
    if (const auto container = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(m_container)) {
        // The propagation link is cut before the container's own on_destroy runs.
        container->set_propagate_item(nullptr);
        container->on_destroy();
        container->set_host(nullptr); // the window it drew into goes with this view
    }
    m_container.reset();
    // The dup-info records and their clone maps go with the container.
    m_dup_infos.clear();
}

void view_type_2D_wnd::on_size(int /*type*/, double /*cx*/, double /*cy*/)
{
    // The container resizes and repaints only when it reports a client rect; the size arguments go
    // unused because the container's on_size takes none.
    double x = 0, y = 0, w = 0, h = 0;
    if (!m_container || !m_container->get_client_rect(x, y, w, h))
        return;
    if (const auto container = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(m_container)) {
        container->on_size();
        container->paint();
    }
}

void view_type_2D_wnd::paint()
{
    if (const auto container = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(m_container)) {
        // The container's paint counter, read before and after, tells whether this call really
        // painted.
        const int before = container->get_paint_count();
        container->paint();
        m_painted = container->get_paint_count() != before;
    }
}

// A paint message arriving right after a real paint is swallowed once; otherwise one deferred
// paint is posted. Example: paint() paints, so m_painted is true; the next message clears it and
// returns; the following one posts request 1, and further messages do nothing until on_post runs.
void view_type_2D_wnd::on_paint_message()
{
    if (m_painted) {
        m_painted = false;
        return;
    }
    if (!m_paint_posted)
        m_paint_posted = post(paint_request, 0) != 0;
}

void view_type_2D_wnd::on_post(std::uintptr_t wparam, std::intptr_t /*lparam*/)
{
    if (wparam != paint_request)
        return;
    // The flag is cleared before painting, so a paint message raised during paint can post again.
    m_paint_posted = false;
    paint();
}

std::shared_ptr<graphics::container_controller> view_type_2D_wnd::controller() const
{
    // Empty when there is no container or the container has no controller.
    std::shared_ptr<graphics::container_controller> c;
    if (m_container)
        m_container->get_controller(c);
    return c;
}

void view_type_2D_wnd::hook_controller(const std::shared_ptr<graphics::container_controller>& c)
{
    // Each callback is a capture-free lambda that gets this view back as a weakly held target and
    // casts it.
    const std::weak_ptr<object> self = shared_from_this();
    c->set_series_added_callback(
        [](graphics::container_controller&, const series_ptr& s, const std::shared_ptr<object>& target) {
            const auto view = std::dynamic_pointer_cast<view_type_2D_wnd>(target);
            // A record is made only while the view has a state key, and only once per series.
            if (view && s && !view->get_state_key().empty() && !view->find_dup_info(s))
                view->add_dup_info(s);
        },
        self);
    c->set_image_added_callback(
        [](graphics::container_controller&, const renderer_ptr& r, const std::shared_ptr<object>& target,
           const void* view_argument) {
            const auto view = std::dynamic_pointer_cast<view_type_2D_wnd>(target);
            if (!view)
                return;
            // Nothing happens without a state key or a series behind the renderer's image.
            const std::wstring key = view->get_state_key();
            const auto source = opened_image_of(r);
            const auto s = source ? source->get_series() : nullptr;
            if (key.empty() || !s)
                return;
            // The record is also created here if none exists yet, so the clones for this series
            // always live in the record's map.
            auto record = view->find_dup_info(s);
            if (!record)
                record = view->add_dup_info(s);
            // The saved state is looked up in the views state list under this view's key; a state
            // of another class casts to null, and nothing is applied.
            const auto state =
                std::dynamic_pointer_cast<view_type_2D_image_state>(source->find_state(opened_series::state_list_views, key));
            // A series added with a view argument is shown as its caller
            // arranges it: the image takes back only its saved calibration
            // and annotations, not the camera, key mark, presets and window
            // level.
            if (state)
                view->apply_image_state(r, *state, record->clones, view_argument ? 1 : 0);
        },
        self);
    c->set_series_removed_callback(
        [](graphics::container_controller&, const series_ptr& s, const std::shared_ptr<object>& target) {
            const auto view = std::dynamic_pointer_cast<view_type_2D_wnd>(target);
            if (!view || !s)
                return;
            // The state is stored before the record is removed, so the series' next arrival starts
            // with a fresh clone map.
            view->store_series_state(s);
            view->remove_dup_info(s);
        },
        self);
    // A series coming back orders its images as this view left them.
    if (const auto c2d = std::dynamic_pointer_cast<viewer::container_controller_2d>(c))
        c2d->set_series_state_callback(
            [](graphics::container_controller&, const series_ptr& s,
               const std::shared_ptr<object>& target) -> std::shared_ptr<series_state> {
                // Without a view or a key no saved state is offered, and the controller receives
                // nullptr.
                const auto view = std::dynamic_pointer_cast<view_type_2D_wnd>(target);
                const std::wstring key = view ? view->get_state_key() : std::wstring();
                return s && !key.empty() ? s->find_state(opened_series::state_list_views, key) : nullptr;
            },
            self);
}

int view_type_2D_wnd::on_event(std::shared_ptr<application>& /*app*/, int id, void* data, std::intptr_t a,
                               std::intptr_t /*b*/)
{
    // data is the view registered with add_listener, and `a` is the opened_series whose info was
    // replaced.
    auto* view = static_cast<view_type_2D_wnd*>(data);
    if (!view || id != event_series_info_replaced || !a)
        return 0;
    // weak_from_this().lock() yields an owner only while the series is still owned somewhere;
    // otherwise nothing is removed.
    if (const auto s = reinterpret_cast<opened_series*>(a)->weak_from_this().lock())
        view->remove_dup_info(s);
    return 0;
}

// ---- view_wnd ----

void view_type_2D_wnd::get_view_type(std::shared_ptr<graphics::view_type>& out, int /*flag*/)
{
    // Empty once the view type is gone; the flag is ignored.
    out = m_view_type.lock();
}

void view_type_2D_wnd::get_containers(container_list& out)
{
    if (m_container)
        out.push_back(m_container);
}

void view_type_2D_wnd::activate()
{
    if (auto* dialog = get_dialog())
        dialog->set_focus();
}

void view_type_2D_wnd::notify_shown(int /*flag*/)
{
}

void view_type_2D_wnd::release_content()
{
    clear();
}

int view_type_2D_wnd::has_content()
{
    // Content means at least one renderer, not at least one series.
    const auto c = controller();
    const auto* renderers = c ? c->get_renderers() : nullptr;
    return renderers && !renderers->empty() ? 1 : 0;
}

void view_type_2D_wnd::get_content(content_list& out)
{
    series_list held;
    get_series(held);
    out.insert(out.end(), held.begin(), held.end());
}

void view_type_2D_wnd::set_content(content_list& list)
{
    series_list wanted;
    // Objects in the list that are not opened series are ignored.
    for (const auto& o : list)
        if (auto s = std::dynamic_pointer_cast<opened_series>(o))
            wanted.push_back(std::move(s));
    show_series(wanted);
}

void view_type_2D_wnd::clear_content()
{
    clear();
}

void view_type_2D_wnd::set_current(int current)
{
    // A nonzero value shows the view; zero hides it.
    set_visible(current != 0);
}

// ---- the memory of the view ----

std::shared_ptr<graphics::view_layout> view_type_2D_wnd::find_layout() const
{
    // The layout is reached through the parent cell window, its node and the node's layout; a view
    // not parented to a layout cell has none.
    const auto cell = std::dynamic_pointer_cast<graphics::view_layout_node_wnd>(get_parent());
    if (!cell)
        return nullptr;
    std::shared_ptr<graphics::view_layout_node> node;
    cell->get_node(node);
    std::shared_ptr<graphics::view_layout> layout;
    if (node)
        node->get_layout(layout);
    return layout;
}

// For example, layout "Page1" and type id "2D" give "Page1_2D". The key is empty when the layout,
// the type or the layout name is missing, and an empty key turns off both storing and restoring
// state.
std::wstring view_type_2D_wnd::get_state_key() const
{
    const auto layout = find_layout();
    const auto type = m_view_type.lock();
    if (!layout || !type)
        return {};
    std::wstring name;
    layout->get_name(name);
    if (name.empty())
        return {};
    std::wstring id;
    type->get_id(id);
    return name + L"_" + id;
}

int view_type_2D_wnd::is_in_active_node() const
{
    const auto cell = std::dynamic_pointer_cast<graphics::view_layout_node_wnd>(get_parent());
    if (!cell)
        return 0;
    std::shared_ptr<graphics::view_layout_node> node;
    cell->get_node(node);
    // 1 only when the cell has a node and that node is active.
    return node ? (node->is_active() ? 1 : 0) : 0;
}

bool view_type_2D_wnd::shows_series(const series_ptr& s)
{
    const auto c = controller();
    return c && s && c->contains_series(s);
}

std::shared_ptr<view_type_2D_series_state> view_type_2D_wnd::create_series_state(const series_ptr& s, int flag)
{
    // Any nonzero flag yields no series state.
    if (flag)
        return nullptr;
    const std::wstring key = get_state_key();
    if (key.empty() || !shows_series(s))
        return nullptr;
    return make_view_type_2D_series_state(key, s);
}

void view_type_2D_wnd::collect_image_states(const series_ptr& s, image_state_list& out, int flag)
{
    // One state is built for each renderer showing an image of s.
    const std::wstring key = get_state_key();
    const auto c = controller();
    if (key.empty() || !c || !s || !c->contains_series(s))
        return;
    const auto* renderers = c->get_renderers();
    if (!renderers)
        return;
    // A single map serves all images of the series, so annotations linked across images are cloned
    // only once.
    graphics::item_clone_map map;
    for (const auto& r : *renderers) {
        const auto image = image_of(r);
        const auto source = image ? image->get_opened_image() : nullptr;
        if (!source || source->get_series() != s)
            continue;
        auto state = make_view_type_2D_image_state(key, source);
        // With a flag the state only marks class_mask as defined and skips camera, presets and
        // window level; the key mark, calibrations, frame value, matrix and annotations are still
        // recorded.
        if (flag) {
            state->set_defined(view_type_2D_image_state::class_mask);
        } else {
            if (const auto cam = r->get_camera()) {
                state->camera_translation_x = cam->translation.x;
                state->camera_translation_y = cam->translation.y;
                state->camera_rotation = cam->rotation.z;
                state->camera_scale_x = cam->scale.x;
                state->camera_scale_y = cam->scale.y;
                state->camera_extent = cam->ortho_width;
                state->camera_flag = cam->orthographic;
            }
            state->color_lut = image->get_color_lut();
            state->opacity_table = image->get_opacity_table();
            state->convolution_filter = image->get_convolution_filter();
            // A preset takes precedence over raw values, and raw values are kept only when both
            // centre and width hold a value other than largest.
            if (const auto preset = image->get_window_level()) {
                state->window_level_preset = preset;
            } else if (image->window_center != largest && image->window_width != largest) {
                state->has_window_level = 1;
                state->window_center = image->window_center;
                state->window_width = image->window_width;
            }
        }
        state->key_image = r->get_key_mark();

        // The calibrations the user made: regions of kind 0 or 1 now in
        // centimetres whose deltas or units differ from the file's.  A
        // region record holds the deltas and units in force (a calibration
        // replaces them, opened_image::set_region_calibration) and, in its
        // current_ fields, those read from the file.
        if (const auto info = source->get_region_info()) {
            // The index counts every region, including null or skipped ones, so region_index
            // matches the position apply_image_state looks up in info->regions.
            int index = 0;
            for (const auto& region : info->regions) {
                if (region && (region->spatial_format == 0 || region->spatial_format == 1) &&
                    region->units_x == 3 && region->units_y == 3 &&
                    (region->delta_x != region->current_delta_x || region->delta_y != region->current_delta_y ||
                     region->units_x != region->current_units_x || region->units_y != region->current_units_y)) {
                    auto calibration = make_view_type_2D_image_pixel_calibration_state();
                    calibration->region_index = index;
                    calibration->delta_x = region->delta_x;
                    calibration->delta_y = region->delta_y;
                    state->pixel_calibrations.push_back(std::move(calibration));
                }
                ++index;
            }
        }
        state->has_pixel_calibration = state->pixel_calibrations.empty() ? 0 : 1;
        // A frame value is kept only when the image reports one other than largest.
        const double value = source->get_slice_position(2);
        if (value != largest) {
            state->has_frame_value = 1;
            state->frame_value = value;
        }
        double user[16];
        // The user matrix is saved only when it differs from the file matrix, or when no file
        // matrix can be read.
        if (source->get_geometry_matrix(user, 2)) {
            double file[16];
            if (!source->get_geometry_matrix(file, 1) || differs(user, file)) {
                state->has_user_matrix = 1;
                std::copy(user, user + 16, state->user_matrix);
            }
        }

        // The annotations, cloned with everything linked to them.
        std::list<item_ptr> tops;
        for (const auto& a : image->get_annotations())
            tops.push_back(a);
        // Only clones without a parent become top annotations of the state; their children travel
        // with them.
        const auto made = clone_trees(tops, map);
        for (const auto& [source_item, copy] : made)
            if (!copy->get_parent())
                state->annotations.push_back(copy);
        // Clones that cannot relink are taken out of the state; removing one that is not a top
        // changes nothing.
        std::list<item_ptr> dropped;
        relink(made, map, dropped);
        for (const auto& d : dropped)
            state->annotations.remove(d);
        out.push_back(std::move(state));
    }
}

std::shared_ptr<series_state> view_type_2D_wnd::get_saved_series_state(const series_ptr& s, int flag)
{
    return create_series_state(s, flag);
}

void view_type_2D_wnd::get_saved_image_states(const series_ptr& s, std::list<std::shared_ptr<image_state>>& out,
                                              int flag)
{
    image_state_list states;
    collect_image_states(s, states, flag);
    out.insert(out.end(), states.begin(), states.end());
}

void view_type_2D_wnd::apply_saved_states(const series_ptr& s, const std::shared_ptr<series_state>& series,
                                          const std::list<std::shared_ptr<image_state>>& images)
{
    // A series state of another class is ignored.
    if (const auto own = std::dynamic_pointer_cast<view_type_2D_series_state>(series))
        apply_series_state(s, own);
    image_state_list states;
    for (const auto& state : images)
        if (auto own = std::dynamic_pointer_cast<view_type_2D_image_state>(state))
            states.push_back(std::move(own));
    apply_image_states(s, states);
}

int view_type_2D_wnd::apply_series_state(const series_ptr& /*s*/,
                                         const std::shared_ptr<view_type_2D_series_state>& /*state*/)
{
    return 0;
}

// With a nonzero flag only calibration, overrides and annotations are restored. The result is true
// only when the annotation part is defined and the state holds annotations.
bool view_type_2D_wnd::apply_image_state(const renderer_ptr& r, const view_type_2D_image_state& state,
                                         graphics::item_clone_map& clones, int flag)
{
    const auto image = image_of(r);
    if (!image)
        return false;
    const std::int32_t mask = state.get_defined();
    if (!flag) {
        // The camera is restored only when its part is defined and camera_flag is nonzero;
        // update_matrix then recomputes the camera from the written fields.
        if ((mask & view_type_2D_image_state::part_camera) && state.camera_flag)
            if (const auto cam = r->get_camera()) {
                cam->translation.x = state.camera_translation_x;
                cam->translation.y = state.camera_translation_y;
                cam->rotation.z = state.camera_rotation;
                cam->scale.x = state.camera_scale_x;
                cam->scale.y = state.camera_scale_y;
                cam->ortho_width = state.camera_extent;
                cam->orthographic = state.camera_flag;
                cam->update_matrix();
            }
        if (mask & view_type_2D_image_state::part_key_image)
            r->set_key_mark(state.key_image);
        if (mask & view_type_2D_image_state::part_presets) {
            // The presets are held weakly: an expired one is passed as null.
            image->set_color_lut(state.color_lut.lock());
            image->set_convolution_filter(state.convolution_filter.lock());
            image->set_opacity_table(state.opacity_table.lock());
            image->set_window_level(state.window_level_preset.lock(), 0);
        }
        // Raw window values apply only when no preset is still alive, so a live preset takes
        // precedence here as it does when saving.
        if ((mask & view_type_2D_image_state::part_window_level) && state.has_window_level &&
            !state.window_level_preset.lock())
            image->set_window_values(state.window_center, state.window_width);
    }

    const auto source = image->get_opened_image();
    if ((mask & view_type_2D_image_state::part_calibration) && source) {
        if (state.has_pixel_calibration) {
            const auto info = source->get_region_info();
            std::vector<std::shared_ptr<image_region>> regions;
            // The regions are copied into a vector so a saved index can address them directly.
            if (info)
                regions.assign(info->regions.begin(), info->regions.end());
            for (const auto& calibration : state.pixel_calibrations) {
                if (!calibration || calibration->region_index < 0 ||
                    calibration->region_index >= static_cast<int>(regions.size()))
                    continue;
                const auto& region = regions[std::size_t(calibration->region_index)];
                // A calibration applies only to regions of kind 0 or 1 whose units read from the
                // file agree on both axes and are 3 or 0; it is written with units 3, as saving
                // required.
                if (region && (region->spatial_format == 0 || region->spatial_format == 1) &&
                    region->current_units_x == region->current_units_y &&
                    (region->current_units_x == 3 || region->current_units_x == 0))
                    source->set_region_calibration(calibration->region_index, calibration->delta_x,
                                                   calibration->delta_y, 3, 3);
            }
        }
        // An override is set when a frame value or a matrix was saved; otherwise it is cleared
        // with (0, largest, nullptr).
        if (state.has_frame_value || state.has_user_matrix)
            source->set_override(1, state.has_frame_value ? state.frame_value : largest,
                                 state.has_user_matrix ? state.user_matrix : nullptr);
        else
            source->set_override(0, largest, nullptr);
    }

    // Without the annotation part the image keeps its annotations and the result is false.
    if (!(mask & view_type_2D_image_state::part_annotations))
        return false;
    // `current` is a copy, since auto drops any reference, so removing annotations inside the loop
    // does not disturb the iteration.
    const auto current = image->get_annotations();
    for (const auto& a : current)
        image->remove_annotation(a);
    const auto made = clone_trees(state.annotations, clones);
    for (const auto& top : state.annotations) {
        // Only parentless clones of the saved tops are attached; a top already cloned earlier
        // through the same map is found by find_clone.
        const auto copy = std::dynamic_pointer_cast<graphics::annotation>(clones.find_clone(top));
        if (copy && !copy->get_parent())
            image->add_annotation(copy, nullptr);
    }
    std::list<item_ptr> dropped;
    relink(made, clones, dropped);
    for (const auto& d : dropped)
        if (const auto a = std::dynamic_pointer_cast<graphics::annotation>(d))
            image->remove_annotation(a);
    // The renderer's annotation display and intersections are rebuilt after the list changed.
    r->invalidate_annotations();
    r->update_annotation_intersections();
    return !state.annotations.empty();
}

bool view_type_2D_wnd::apply_image_states(const series_ptr& s, const image_state_list& states)
{
    const auto c = controller();
    // Nothing happens without states, without a controller, or when s is not shown.
    if (states.empty() || !c || !shows_series(s))
        return false;
    const auto* renderers = c->get_renderers();
    if (!renderers)
        return false;
    graphics::item_clone_map map;
    bool any = false;
    for (const auto& r : *renderers) {
        const auto source = opened_image_of(r);
        if (!source || source->get_series() != s)
            continue;
        // A renderer's state is matched by its opened image, and the first match wins.
        const auto state = std::find_if(states.begin(), states.end(), [&source](const auto& st) {
            return st && st->get_image() == source;
        });
        if (state != states.end() && apply_image_state(r, **state, map, 0))
            any = true;
    }
    // Setting the container's position to its own position makes it show that position again after
    // the images changed.
    if (any && m_container)
        m_container->set_position(m_container->get_position());
    return any;
}

void view_type_2D_wnd::refresh()
{
    if (m_container)
        m_container->refresh();
}

void view_type_2D_wnd::store_series_state(const series_ptr& s)
{
    if (!s)
        return;
    // The series state goes to the series, and each image state goes to the opened image it was
    // made for.
    if (const auto state = create_series_state(s, 0))
        s->add_state(state, opened_series::state_list_views);
    image_state_list states;
    collect_image_states(s, states, 0);
    for (const auto& state : states)
        if (const auto owner = state->get_image())
            owner->add_state(state, opened_series::state_list_views);
}

void view_type_2D_wnd::store_series_states()
{
    series_list held;
    get_series(held);
    for (const auto& s : held)
        store_series_state(s);
}

void view_type_2D_wnd::get_series(series_list& out)
{
    if (const auto c = controller())
        c->get_series_list(out);
}

void view_type_2D_wnd::show_series(const series_list& list)
{
    const auto c = controller();
    if (!c)
        return;
    series_list held;
    c->get_series_list(held);
    // If the wanted list has as many entries as the controller holds and each is already shown,
    // nothing changes; for example, held {A, B} and wanted {B, A} are left alone. Otherwise
    // everything is cleared and the series are added in list order.
    if (list.size() == held.size() &&
        std::all_of(list.begin(), list.end(), [&c](const series_ptr& s) { return s && c->contains_series(s); }))
        return;
    clear();
    for (const auto& s : list)
        if (s)
            c->add_series(s, 1, nullptr, 0);
}

int view_type_2D_wnd::clear()
{
    // Returns 0 only when there is no container. Otherwise the controller is cleared and the grid
    // is set with 1, 1, 1.
    if (!m_container)
        return 0;
    if (const auto c = controller())
        c->clear(1, 1, nullptr);
    if (const auto container = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(m_container))
        container->set_grid(1, 1, 1);
    return 1;
}

void view_type_2D_wnd::set_visible(bool visible)
{
    if (!m_container)
        return;
    // Hiding stops the container and pauses every playing video; showing does not resume them.
    if (!visible) {
        m_container->stop(0);
        if (const auto c = controller())
            if (const auto* renderers = c->get_renderers())
                for (const auto& r : *renderers)
                    if (r && r->is_video() && r->is_playing())
                        r->pause(0);
    }
    // The scout item re-registers the container with its visibility and then updates.
    if (const auto scout = m_scout.lock()) {
        scout->register_container(m_container, visible ? 1 : 0);
        scout->update(nullptr, nullptr);
    }
    m_container->set_window_hidden(visible ? 0 : 1);
}

void view_type_2D_wnd::set_layout_items(const std::shared_ptr<graphics::container_propagate_item>& propagate,
                                        const std::shared_ptr<graphics::container_synchro_item>& synchro,
                                        const std::shared_ptr<graphics::container_scout_item>& scout)
{
    // The items are stored even without a container, so on_init can hand the synchro item over
    // later.
    m_propagate = propagate;
    m_synchro = synchro;
    m_scout = scout;
    const auto container = std::dynamic_pointer_cast<viewer::ocontainer_wnd>(m_container);
    if (!container)
        return;
    // The container joins the page's groups itself: it registers with the
    // propagation and scout items and keeps them for its presets, camera
    // changes and reference lines.
    container->set_propagate_item(propagate);
    container->set_scout_item(scout);
    // A null synchro leaves the container's current synchro item in place, while propagate and
    // scout are set even when null.
    if (synchro)
        container->set_synchro_item(synchro);
}

// ---- clone-map records ----

std::shared_ptr<view_type_2D_load_series_dup_info> view_type_2D_wnd::find_dup_info(const series_ptr& s) const
{
    // Records are matched by their locked series, so a record whose series has expired never
    // matches.
    for (const auto& record : m_dup_infos)
        if (record && s && record->series.lock() == s)
            return record;
    return nullptr;
}

std::shared_ptr<view_type_2D_load_series_dup_info> view_type_2D_wnd::add_dup_info(const series_ptr& s)
{
    // No duplicate check is made here; the callbacks call find_dup_info first.
    auto record = std::make_shared<view_type_2D_load_series_dup_info>(s);
    m_dup_infos.push_back(record);
    return record;
}

void view_type_2D_wnd::remove_dup_info(const series_ptr& s)
{
    // Null records are removed on every call, along with the record of s.
    m_dup_infos.remove_if([&s](const auto& record) { return !record || record->series.lock() == s; });
}

} // namespace vemi
