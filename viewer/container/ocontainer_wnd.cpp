/*
 * Lays the controller's visible renderers out in a grid of boxes, pages through them, and draws
 * them either on one shared surface or box by box. show_page assigns renderers to boxes and
 * decides what to draw again. paint and paint_boxes first prepare every box through
 * prepare_box_content, then draw. on_init picks a driver, subscribes to application events and
 * builds the toolbar, and on_destroy undoes these steps in order. Numbered hooks let an owner take
 * over drawing, wheel and selection steps, and controller jobs queue under a lock to run one per
 * posted message.
 */
#include "viewer/container/ocontainer_wnd.h"

#include "core/application.h"
#include "core/pages/monitor_config.h"
#include "db/preferences/annotation_set_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "graphics/container_tool.h"
#include "graphics/container_toolbar.h"
#include "graphics/containers/container_synchro_item.h"
#include "graphics/containers/container_controller.h"
#include "graphics/image.h"
#include "graphics/driver.h"
#include "graphics/driver_context.h"
#include "graphics/geometry.h"
#include "graphics/graphic_manager.h"
#include "gui/base_wnd.h"
#include "graphics/render_info.h"
#include "graphics/render_request.h"
#include "graphics/render_target.h"
#include "graphics/renderer.h"
#include "platform/dc.h"
#include "graphics/responder.h"
#include "viewer/container/container_events.h"
#include "viewer/container/container_image_box_info.h"
#include "viewer/container/container_toolbar_close_item.h"
#include "viewer/container/container_toolbar_sync_item.h"
#include "viewer/container/ocontainer_page_slider.h"
#include "viewer/container/viewer_flags.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vemi::viewer {

namespace {

// Application callback. data is the container registered in on_init, and a null data yields 0.
int container_event_listener(std::shared_ptr<application>& /*app*/, int event_id, void* data, std::intptr_t a,
                             std::intptr_t b)
{
    return data ? static_cast<ocontainer_wnd*>(data)->on_application_event(event_id, a, b) : 0;
}

// Splits a packed colour into its four bytes, lowest byte first, and passes them in that order.
void use_colour(graphics::driver& d, std::uint32_t colour)
{
    d.set_color_bytes(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF),
                      int((colour >> 24) & 0xFF));
}

// Fills (x, y, width, height) given top-down in client pixels of a W x H
// surface, drawing through a projection over the whole surface (y up).  The
// driver takes whole coordinates as pixel centres: the rectangle is moved
// by half a pixel so that it covers exactly the pixels asked for.
void fill_client_rect(graphics::driver& d, double surface_w, double surface_h, double x, double y, double width,
                      double height)
{
    // A zero or negative size draws nothing.
    if (width <= 0 || height <= 0)
        return;
    graphics::render_info info{nullptr};
    graphics::make_ortho_matrix(info.projection, 0, surface_w, 0, surface_h, -1, 1);
    graphics::matrix4 local = graphics::identity_matrix4();
    // Example: on a 100 x 80 surface, x 10, y 20, width 4, height 6 puts the centre at (11.5,
    // 57.5) in y-up coordinates.
    graphics::translate_matrix4(local, {x + width * 0.5 - 0.5, surface_h - (y + height * 0.5) + 0.5, 0});
    info.multiply_model_matrix(local);
    d.fill_rect(info, width, height);
}

} // namespace

std::shared_ptr<ocontainer_wnd> ocontainer_wnd::create(std::shared_ptr<application> app,
                                                       std::shared_ptr<graphics::container_controller> controller,
                                                       const std::weak_ptr<object>& owner)
{
    auto c = std::make_shared<ocontainer_wnd>(std::move(app), std::move(controller), owner);
    // m_self is the weak self reference later handed to the controller, toolbar, slider and
    // synchro group. A container built without create has it empty, so those receive null.
    c->m_self = c;
    return c;
}

ocontainer_wnd::ocontainer_wnd(std::shared_ptr<application> app,
                               std::shared_ptr<graphics::container_controller> controller,
                               const std::weak_ptr<object>& owner)
    : graphics::container_wnd(std::move(app)), m_controller(std::move(controller)), m_owner(owner)
{
    // Smoothing starts from the FILTER viewer flag.
    m_filter_enabled = viewer_flag_is_one(get_application(), L"FILTER", false);
}

ocontainer_wnd::~ocontainer_wnd()
{
    // A container destroyed without its window going first must not stay
    // on the listener lists with a dangling pointer.
    unsubscribe();
}

// The events on_init subscribes to and unsubscribe removes. Both loops use this one list, so they
// stay in step.
const int ocontainer_wnd::listened_events[6] = {
    container_events::annotations_changed, container_events::user_changed, container_events::preference_changed,
    container_events::no_memory,           container_events::loading_order, container_events::calibration_changed};

// ---- the window ----

int ocontainer_wnd::get_client_rect(double& x, double& y, double& width, double& height) const
{
    // Without a host window there is no client area: the call returns 0 and leaves the outputs
    // untouched.
    return m_host ? m_host->get_client_rect(x, y, width, height) : 0;
}

std::unique_ptr<platform::dc> ocontainer_wnd::get_dc()
{
    return m_host ? m_host->get_dc() : nullptr;
}

std::shared_ptr<monitor_wnd> ocontainer_wnd::as_monitor_wnd(const std::shared_ptr<base_wnd>& window)
{
    return std::dynamic_pointer_cast<monitor_wnd>(window);
}

int ocontainer_wnd::find_monitor_opengl_flag() const
{
    // Walks up the parents to the nearest monitor window and takes its OpenGL support. With none
    // found, the result is 0.
    for (auto w = get_parent_window(); w; w = w->get_parent())
        if (const auto monitor_window = as_monitor_wnd(w))
            return monitor_window->get_opengl_support() ? 1 : 0;
    return 0;
}

int ocontainer_wnd::choose_driver(int opengl)
{
    const auto app = get_application();
    const auto manager = app ? app->get_graphic_manager() : nullptr;
    if (!manager)
        return 0;
    std::shared_ptr<graphics::driver> found;
    int kind = -1;
    // OpenGL is tried first when asked for, and a missing OpenGL driver falls back to GDI+. kind
    // records which one was found: 2 for OpenGL, 1 for GDI+.
    if (opengl) {
        found = manager->find_driver(L"OPENGL1");
        kind = 2;
    }
    if (!found) {
        found = manager->find_driver(L"GDIPLUS");
        kind = 1;
    }
    if (!found)
        return 0;
    m_driver = found;
    m_driver_kind = kind;
    apply_driver(-1);
    // A surface context made for the old driver is replaced by one from the new driver. With no
    // context yet, none is made here.
    if (m_context) {
        m_context.reset();
        make_surface_context();
    }
    return 1;
}

void ocontainer_wnd::make_surface_context()
{
    if (!m_driver || !m_host)
        return;
    graphics::render_target target;
    // The context targets this container itself.
    target.handle = this;
    m_context = m_driver->create_context(target);
    if (!m_context)
        return;
    // Hook 12 receives the raw context pointer as its argument.
    call_hook(12, std::intptr_t(m_context.get()), nullptr);
    apply_text_settings(m_context);
}

void ocontainer_wnd::apply_text_settings(const std::shared_ptr<graphics::driver_context>& context)
{
    if (!context)
        return;
    if (const auto d = context->get_driver())
        d->bind_context(context);
}

void ocontainer_wnd::on_init()
{
    // A driver already given through set_driver is kept.
    if (!m_driver)
        choose_driver(find_monitor_opengl_flag());
    // The starting layout is a single surface with a 1 x 1 grid. set_single_surface also makes the
    // surface context when a driver exists.
    set_single_surface(1);
    set_grid(1, 1, 0);
    if (m_controller)
        m_controller->set_container(m_self.lock());
    // m_listening keeps a second on_init from subscribing twice.
    if (const auto app = get_application(); app && !m_listening) {
        for (const int id : listened_events)
            app->add_listener(id, this, &container_event_listener);
        m_listening = 1;
    }
    // The toolbar starts hidden and disabled, and paint draws it only when both flags are set.
    if (!m_toolbar) {
        m_toolbar = graphics::container_toolbar::create(L"toolbar", m_self.lock());
        m_toolbar->visible = 0;
        m_toolbar->enabled = 0;
        m_toolbar->add_item(make_container_toolbar_sync_item());
        m_toolbar->add_item(make_container_toolbar_close_item());
    }
}

void ocontainer_wnd::unsubscribe()
{
    if (!m_listening)
        return;
    m_listening = 0;
    if (const auto app = get_application())
        for (const int id : listened_events)
            app->remove_listener(id, this);
}

void ocontainer_wnd::on_destroy()
{
    // The controller may hold the last reference to this container: letting
    // go of it below must not end this call's object.
    const auto keep = m_self.lock();
    // Events stop first, before any of the state they could touch is released.
    unsubscribe();
    if (m_playing)
        stop(0);
    m_anchor.reset();
    // A container still listed in its synchronisation group is passed back to the group with
    // all-zero arguments and the group is updated before the link is dropped.
    if (const auto group = m_synchro_item.lock()) {
        if (group->find_entry(keep)) {
            group->add_container(keep, 0, 0, 0, nullptr, 0.0);
            group->update(nullptr, nullptr);
        }
    }
    m_synchro_item.reset();
    if (m_controller)
        m_controller->clear(0, 1, nullptr);
    // Dropping to zero boxes also makes set_grid release every renderer's resources.
    set_grid(0, 0, 0);
    m_page_slider.reset();
    {
        // Queued jobs are dropped under the same lock that posting and running take.
        std::lock_guard<std::recursive_mutex> lock(m_jobs_lock);
        m_jobs.clear();
    }
    // The controller is detached and released last among the shared objects. keep holds this
    // object alive through that step.
    if (m_controller) {
        m_controller->set_container(nullptr);
        m_controller.reset();
    }
    m_context.reset();
    m_driver.reset();
    // -1 marks no driver kind, as before choose_driver.
    m_driver_kind = -1;
}

void ocontainer_wnd::set_controller(const std::shared_ptr<graphics::container_controller>& controller)
{
    // Setting the same controller again leaves it untouched. A different one first has the old
    // controller's clear called.
    if (controller == m_controller)
        return;
    if (m_controller)
        m_controller->clear(0, 1, nullptr);
    m_controller = controller;
}

void ocontainer_wnd::on_size()
{
    update_layout();
}

void ocontainer_wnd::set_driver(const std::shared_ptr<graphics::driver>& d,
                                const std::shared_ptr<graphics::driver_context>& c)
{
    m_driver = d;
    m_context = c;
    // A ready context given here implies a single shared surface.
    if (c)
        m_single_surface = 1;
    apply_driver(-1);
}

// ---- grid and boxes ----

std::shared_ptr<container_image_box_info> ocontainer_wnd::create_box()
{
    return std::make_shared<container_image_box_info>();
}

void ocontainer_wnd::set_box_count(int count)
{
    // Boxes of the wrong kind (with or without a window) are all rebuilt.
    for (const auto& box : m_boxes)
        if (!box_suits(*box)) {
            m_boxes.clear();
            break;
        }
    const int current = int(m_boxes.size());
    if (count == current)
        return;
    // A zero or negative count empties the list.
    if (count <= 0) {
        m_boxes.clear();
        return;
    }
    if (count < current) {
        m_boxes.resize(std::size_t(count));
        return;
    }
    // New boxes get the current driver, while existing ones keep theirs.
    m_boxes.reserve(std::size_t(count));
    for (int i = current; i < count; ++i) {
        m_boxes.push_back(create_box());
        if (m_driver)
            m_boxes.back()->set_driver(m_driver);
    }
}

void ocontainer_wnd::set_single_surface(int on)
{
    m_single_surface = on ? 1 : 0;
    // The grid is set again so that boxes no longer suiting the mode are rebuilt.
    set_grid(m_rows, m_columns, 0);
    // Entering single surface mode makes the shared context if it is missing. Leaving it drops
    // that context.
    if (m_single_surface && m_driver && !m_context)
        make_surface_context();
    else if (!m_single_surface)
        m_context.reset();
}

void ocontainer_wnd::apply_driver(int box)
{
    // A negative box applies the driver to every box.
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        if (box < 0 || int(i) == box)
            m_boxes[i]->set_driver(m_driver);
}

int ocontainer_wnd::find_box_of_window(const void* /*window*/) const
{
    return -1;
}

std::shared_ptr<graphics::driver> ocontainer_wnd::get_box_driver(int box) const
{
    // In single surface mode every box draws with the container's driver, and so does an
    // out-of-range index.
    if (m_single_surface || box < 0 || box >= int(m_boxes.size()))
        return m_driver;
    return m_boxes[std::size_t(box)]->get_driver();
}

void ocontainer_wnd::set_grid(int rows, int columns, int notify)
{
    // Every renderer releases its resources before the boxes are rebuilt.
    if (m_controller)
        if (auto* list = m_controller->get_renderers())
            for (const auto& r : *list)
                if (r)
                    r->release_resources(0);
    set_box_count(rows * columns);
    m_rows = rows;
    m_columns = columns;
    // Any grid other than 1 x 1 clears the maximized state.
    if (!(rows == 1 && columns == 1))
        m_maximized = 0;
    update_layout();
    if (notify)
        broadcast_object(container_events::container_changed, static_cast<graphics::container_wnd*>(this));
}

void ocontainer_wnd::get_grid(int& rows, int& columns) const
{
    rows = m_rows;
    columns = m_columns;
}

void ocontainer_wnd::get_box_renderer(renderer_ptr& out, int box)
{
    out.reset();
    // The index must lie inside both the grid and the box list.
    if (box < 0 || box >= m_rows * m_columns || box >= int(m_boxes.size()))
        return;
    out = m_boxes[std::size_t(box)]->get_renderer();
}

void ocontainer_wnd::get_box_rect(int box, double& x, double& y, double& width, double& height) const
{
    // An out-of-range box reports an empty rectangle at 0, 0.
    x = y = width = height = 0;
    if (box >= 0 && box < int(m_boxes.size()))
        m_boxes[std::size_t(box)]->get_rect(x, y, width, height);
}

int ocontainer_wnd::find_box_of_renderer(const renderer_ptr& r) const
{
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i]->get_renderer() == r)
            return int(i);
    return -1;
}

int ocontainer_wnd::find_box_at(double x, double y) const
{
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i]->contains(x, y))
            return int(i);
    return -1;
}

void ocontainer_wnd::get_view_viewport(int view_index, double& x, double& y, double& width, double& height)
{
    get_box_rect(view_index, x, y, width, height);
}

void ocontainer_wnd::update_layout()
{
    double cx = 0, cy = 0, w = 0, h = 0;
    const int readable = get_client_rect(cx, cy, w, h);
    // A readable but empty client area leaves everything as it is. An unreadable one skips
    // placement but still shows the current page.
    if (readable && (w <= 0 || h <= 0))
        return;
    if (m_rows * m_columns < 1)
        return;
    if (readable) {
        // Example: width 300, 3 columns, spacing 2, margin 4 give cw = floor(288 / 3) = 96 and x0
        // = floor(0 / 2) + 4 = 4, so the columns start at 4, 102 and 200. Pixels left over by
        // flooring are split on both sides.
        const double cw = std::floor((w - (m_columns - 1) * spacing - 2 * margin) / m_columns);
        const double ch = std::floor((h - (m_rows - 1) * spacing - 2 * margin) / m_rows);
        const double x0 = std::floor((w - m_columns * cw - 2 * margin - (m_columns - 1) * spacing) * 0.5) + margin;
        const double y0 = std::floor((h - m_rows * ch - 2 * margin - (m_rows - 1) * spacing) * 0.5) + margin;
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_columns; ++c) {
                // Boxes are numbered row by row, left to right.
                const std::size_t i = std::size_t(r * m_columns + c);
                if (i < m_boxes.size())
                    m_boxes[i]->set_rect(x0 + c * (cw + spacing), y0 + r * (ch + spacing), cw, ch);
            }
    }
    // Showing the current page again reassigns renderers to the new boxes and draws them.
    show_page(m_current_page, 1);
}

// ---- pages ----

int ocontainer_wnd::is_renderer_hidden(const renderer_ptr& r) { return r && r->is_hidden() ? 1 : 0; }

int ocontainer_wnd::is_renderer_selected(const renderer_ptr& r) { return r && r->is_selected() ? 1 : 0; }

// Collects the controller's non-null, non-hidden renderers in controller order. Page numbers index
// into this list.
void ocontainer_wnd::visible_renderers(std::vector<renderer_ptr>& out)
{
    out.clear();
    if (!m_controller)
        return;
    if (auto* list = m_controller->get_renderers())
        for (const auto& r : *list)
            if (r && !is_renderer_hidden(r))
                out.push_back(r);
}

int ocontainer_wnd::get_page_count()
{
    if (!m_controller || !m_controller->get_renderers())
        return 1;
    std::vector<renderer_ptr> visible;
    visible_renderers(visible);
    const int v = int(visible.size());
    const int n = m_rows * m_columns;
    // Without boxes every renderer would be its own page in page mode (a
    // division by zero); fewer than one box counts as one page.
    if (n < 1 || v <= n)
        return 1;
    // Example: 10 visible renderers in a 2 x 2 grid give 3 pages in page mode. Otherwise they give
    // 10 starting positions, each step moving by one renderer.
    if (m_page_mode)
        return (v + n - 1) / n;
    return v;
}

int ocontainer_wnd::show_page(int page, int redraw)
{
    // While painting is suspended nothing is shown and 0 is returned.
    if (m_painting_suspended)
        return 0;
    if (page != m_current_page) {
        // Changing page is refused while a tool other than the slider, or an annotation action, is
        // in progress.
        const auto active = m_active_tool.lock();
        if ((active && active->get_id() != L"IMGTOOL_SLIDER") || m_annotation_action.lock())
            return 0;
    }
    const int before = m_current_page;
    // A negative page or one past the end goes back to page 0.
    if (page <= 0 || page >= get_page_count())
        page = 0;
    const int changed = page != m_current_page ? 1 : 0;
    renderer_ptr first_before;
    // The renderer of a single box is remembered so that hook 11 can notice a new image in it.
    if (m_rows == 1 && m_columns == 1 && !m_boxes.empty())
        first_before = m_boxes[0]->get_renderer();

    m_current_page = page;
    const int n = std::min(m_rows * m_columns, int(m_boxes.size()));
    // In page mode a page is a whole grid of renderers. Otherwise page is the index of the first
    // renderer shown, so paging scrolls by one.
    const int first = m_page_mode ? page * (m_rows * m_columns) : page;
    std::vector<renderer_ptr> visible;
    visible_renderers(visible);
    std::size_t next = std::size_t(std::max(0, first));
    if (next > visible.size())
        next = visible.size();

    std::list<renderer_ptr> leavers;
    std::vector<int> changed_boxes;
    int any_changed = 0;
    int shown_changed = 0;
    for (int i = 0; i < n; ++i) {
        // Boxes past the last visible renderer are emptied.
        renderer_ptr r = next < visible.size() ? visible[next++] : nullptr;
        auto& box = *m_boxes[std::size_t(i)];
        const renderer_ptr old = box.get_renderer();
        if (r)
            resume_or_show_video(r);
        // An unchanged box is still drawn again when its renderer asks for it.
        if (old == r) {
            if (r && (r->needs_redraw() || r->needs_continuous_redraw())) {
                changed_boxes.push_back(i);
                any_changed = 1;
            }
            continue;
        }
        box.set_renderer(r);
        changed_boxes.push_back(i);
        any_changed = 1;
        shown_changed = 1;
        // A renderer placed into a box no longer counts as leaving. An old renderer left in no box
        // does.
        if (r)
            leavers.remove(r);
        if (old && find_box_of_renderer(old) < 0)
            leavers.push_back(old);
    }
    // Only with resume_playback do leaving renderers get handled: playing ones are paused and
    // remembered, and each releases its resources with 2 when keep_resources is set, else 0.
    if (resume_playback)
        for (const auto& r : leavers) {
            if (r->is_playing()) {
                m_resume.push_back(r);
                r->pause(0);
            }
            r->release_resources(keep_resources ? 2 : 0);
        }

    // Hook 11 follows the shown image only in a 1 x 1 grid, and only when that box's renderer or
    // the grid shape changed since the last show.
    if (m_hooks[11].function && m_rows == 1 && m_columns == 1 &&
        ((!m_boxes.empty() && m_boxes[0]->get_renderer() != first_before) || m_rows != m_shown_rows ||
         m_columns != m_shown_columns))
        follow_shown_image();

    // redraw 1 always paints, and redraw 0 paints only when some box changed. Other values skip
    // painting, apart from the deferred case below.
    if (redraw == 0 && any_changed && m_dispatch_depth > 0 && leavers.empty() && m_current_page == before &&
        m_rows == m_shown_rows && m_columns == m_shown_columns) {
        // Inside a mouse dispatch, with the same renderers in the same grid:
        // only the boxes that changed are drawn again, at the dispatch's end.
        m_pending_boxes.insert(m_pending_boxes.end(), changed_boxes.begin(), changed_boxes.end());
    } else if (redraw == 1 || (redraw == 0 && any_changed)) {
        paint();
    }

    update_refresh_timer();
    // Scout lines are updated only when some box got a different renderer.
    if (shown_changed)
        update_scout_lines_after_paging();

    if (m_current_page != before)
        broadcast_object(container_events::page_changed, static_cast<graphics::container_wnd*>(this));
    // The shown grid is recorded for the next call's comparisons.
    m_shown_rows = m_rows;
    m_shown_columns = m_columns;
    return changed;
}

void ocontainer_wnd::resume_or_show_video(const renderer_ptr& r)
{
    // A renderer that is already playing is left alone.
    if (r->is_playing())
        return;
    if (resume_playback) {
        // Dead entries go on the way; a renderer is resumed once.
        bool resume = false;
        std::erase_if(m_resume, [&](const std::weak_ptr<graphics::renderer>& w) {
            const auto held = w.lock();
            if (held == r)
                resume = true;
            return !held || held == r;
        });
        // Only a renderer found in the resume list and still playable starts again.
        if (resume && r->is_playable())
            r->play(1);
        return;
    }
    // Without resume, a video image that has frames and a decoder refreshes its current frame.
    const auto image = r->get_current_image();
    if (image && image->get_frame_count() > 0 && image->get_mpeg_decoder())
        image->update_video_frame();
}

void ocontainer_wnd::follow_shown_image()
{
    int called = 0;
    // Stops when hook 11 is unset or returns 0.
    if (call_hook(11, 0, &called) == 0 || !called)
        return;
    const renderer_ptr r = m_boxes.empty() ? nullptr : m_boxes[0]->get_renderer();
    // Everything but the shown renderer is deselected, and the shown one is selected unless
    // playback runs. The larger of the two results is announced.
    int result = deselect_all_but(0, 0, r, nullptr, nullptr);
    if (r && !is_playing(nullptr)) {
        const int selected = select_renderer(r, 1, 1, 0, 0, nullptr);
        result = std::max(result, selected);
    }
    announce_selection(result);
}

// A renderer learns whether it animates (a cine playing, a movie bar shown)
// while it draws: the 1 ms refresh timer follows its shown renderers after
// every placement and every drawing, so that a movie bar shown by a hover or
// a play pressed on it keeps drawing without a further pointer move.
void ocontainer_wnd::update_refresh_timer()
{
    int animates = 0;
    const int n = std::min(m_rows * m_columns, int(m_boxes.size()));
    // One animating renderer in the grid's boxes is enough to keep the timer running.
    for (int i = 0; i < n && !animates; ++i)
        if (const renderer_ptr r = m_boxes[std::size_t(i)]->get_renderer(); r && r->needs_continuous_redraw())
            animates = 1;
    // The timer is started or stopped only on a change, tracked by m_animation_timer_on.
    if (animates && !m_animation_timer_on) {
        m_animation_timer_on = 1;
        start_window_timer(container_events::animation_timer, 1);
    } else if (!animates && m_animation_timer_on) {
        m_animation_timer_on = 0;
        stop_window_timer(container_events::animation_timer);
    }
}

void ocontainer_wnd::next_page()
{
    int p = m_current_page + 1;
    const int count = get_page_count();
    // Clamped to the last page, so at the end the page stays where it is.
    if (p >= count)
        p = count - 1;
    if (p < 0)
        p = 0;
    show_page(p, 0);
    // Containers in the same synchronisation group follow this one.
    resynchronize();
}

void ocontainer_wnd::resynchronize()
{
    if (const auto group = m_synchro_item.lock())
        group->update(m_self.lock(), nullptr);
}

void ocontainer_wnd::previous_page()
{
    int p = m_current_page - 1;
    const int count = get_page_count();
    if (p < 0)
        p = 0;
    if (p >= count)
        p = count - 1;
    show_page(p, 0);
    resynchronize();
}

void ocontainer_wnd::set_page_mode(int mode)
{
    // Switching mode goes back to page 0 and paints.
    m_page_mode = mode;
    show_page(0, 1);
}

int ocontainer_wnd::set_maximized(int maximize, int box, int notify)
{
    // Asking for the current state succeeds without any change.
    if (maximize == m_maximized)
        return 1;
    if (!m_maximize_enabled)
        return 0;
    // Refused with an empty renderer list or while a tool is active.
    if (m_controller)
        if (auto* list = m_controller->get_renderers())
            if (list->empty() || m_active_tool.lock())
                return 0;
    if (maximize) {
        // A 1 x 1 grid has nothing to maximize.
        if (m_rows == 1 && m_columns == 1)
            return 0;
        m_saved_rows = m_rows;
        m_saved_columns = m_columns;
        // Suspending painting makes the show_page inside set_grid return at once. The single
        // show_page below then draws the chosen renderer.
        m_painting_suspended = 1;
        set_grid(1, 1, notify);
        m_page_before_maximize = m_current_page;
        m_maximized = 1;
        m_painting_suspended = 0;
        // Example: in page mode, page 2 of a 2 x 3 grid and box 4 give f = 12, so renderer 16
        // fills the single box. Without page mode the page is the first index, so box 4 shows the
        // current page + 4.
        const int f = m_page_mode ? m_current_page * m_saved_rows * m_saved_columns : m_current_page;
        show_page(box + f, 1);
        return 1;
    }
    // A saved grid outside 1 to 10 on either side is refused.
    if (m_saved_rows < 1 || m_saved_rows > 10 || m_saved_columns < 1 || m_saved_columns > 10)
        return 0;
    m_painting_suspended = 1;
    set_grid(m_saved_rows, m_saved_columns, notify);
    const int n = m_saved_rows * m_saved_columns;
    int page = m_current_page;
    // In page mode the renderer index maps back to the page holding it: renderer 16 in a 2 x 3
    // grid is page 2. Otherwise the old first index comes back when the maximized renderer still
    // lies within the grid shown before.
    if (m_page_mode)
        page = m_current_page / n;
    else if (m_current_page >= m_page_before_maximize && m_current_page < m_page_before_maximize + n)
        page = m_page_before_maximize;
    m_painting_suspended = 0;
    show_page(page, 1);
    m_maximized = 0;
    return 1;
}

void ocontainer_wnd::set_maximize_enabled(int enabled)
{
    // The grid is restored first, while set_maximized still accepts the change.
    if (!enabled)
        set_maximized(0, 0, 1);
    m_maximize_enabled = enabled;
}

void ocontainer_wnd::redraw_box(int box)
{
    redraw_boxes({box});
}

void ocontainer_wnd::redraw_boxes(const std::list<int>& boxes)
{
    if (boxes.empty())
        return;
    // On a single surface a change to any box repaints everything.
    if (m_single_surface) {
        paint();
        return;
    }
    for (const int box : boxes)
        draw_box(box);
}

int ocontainer_wnd::is_wheel_reversed()
{
    return viewer_flag_is_one(get_application(), L"WHEEL", true);
}

void ocontainer_wnd::on_wheel(double step)
{
    // A reversed wheel (the WHEEL flag) turns the step around before hook 18 sees it. A non-zero
    // hook result consumes the step.
    if (is_wheel_reversed())
        step = -step;
    // The hook receives the step rounded to a whole number.
    if (m_hooks[18].function && call_hook(18, std::intptr_t(std::lround(step)), nullptr) != 0)
        return;
    // A positive step moves forward, and zero or a negative step moves back.
    if (step > 0)
        next_page();
    else
        previous_page();
    // The sound goes with the box the pointer is over.
    if (const int box = get_box_at_cursor(); box >= 0)
        give_sound_to_box(box);
}

int ocontainer_wnd::get_box_at_cursor() const
{
    double x = 0, y = 0;
    if (!get_cursor_in_client(x, y))
        return -1;
    return find_box_at(x, y);
}

// ---- hooks ----

void ocontainer_wnd::set_box_callback(int id, box_callback callback, const std::weak_ptr<object>& target)
{
    // Only these hook ids can be set, and others are ignored.
    static constexpr int accepted[] = {10, 11, 12, 14, 15, 16, 17, 18, 20};
    if (std::find(std::begin(accepted), std::end(accepted), id) == std::end(accepted))
        return;
    m_hooks[id] = {std::move(callback), target};
}

int ocontainer_wnd::call_hook(int id, std::intptr_t argument, int* called)
{
    if (called)
        *called = 0;
    // Out-of-range ids and unset hooks return 0 with called left at 0. Callers use called to tell
    // that case from a hook that returned 0.
    if (id < 0 || id > 20 || !m_hooks[id].function)
        return 0;
    if (called)
        *called = 1;
    // The function is copied first, so a hook that replaces itself during the call keeps running.
    const auto function = m_hooks[id].function;
    return function(*this, argument, m_hooks[id].target.lock());
}

// ---- painting ----

std::shared_ptr<ocontainer_page_slider> ocontainer_wnd::get_page_slider()
{
    // The slider exists only in render mode 0 with page_slider_enabled. Otherwise it is dropped
    // and null is returned.
    if (m_render_mode != 0 || !page_slider_enabled) {
        m_page_slider.reset();
        return nullptr;
    }
    if (!m_page_slider) {
        m_page_slider = std::make_shared<ocontainer_page_slider>();
        // Moving the slider reaches this container through the weak self reference.
        m_page_slider->set_container(m_self);
        m_page_slider->orientation = 1;
        m_page_slider->thickness = 15.0;
        m_page_slider->minimum_thumb = 10.0;
    }
    return m_page_slider;
}

void ocontainer_wnd::place_page_slider(int box)
{
    if (!m_page_slider && !get_page_slider())
        return;
    double x = 0, y = 0, w = 0, h = 0;
    get_box_rect(box, x, y, w, h);
    const int pages = get_page_count();
    m_page_slider->set_range(0, pages - 1);
    // Values count down, so the last page is 0. In page mode the value follows the page, otherwise
    // the renderer in this box: 10 pages, page 3 and box 2 give 10 - 1 - 3 - 2 = 4.
    const int value = m_page_mode ? pages - 1 - m_current_page : pages - 1 - m_current_page - box;
    m_page_slider->set_value(value, 0);
    // The slider is half the box height, centred vertically, and stands 5 pixels in from the right
    // edge.
    m_page_slider->length = std::floor(h * 0.5);
    m_page_slider->translation = {w - m_page_slider->thickness * 0.5 - 5, h * 0.5, 0};
    m_page_slider->update_matrix();
}

bool ocontainer_wnd::hit_page_slider(int box, double x, double y)
{
    if (!m_page_slider)
        return false;
    place_page_slider(box);
    if (!m_page_slider)
        return false;
    // The slider moves to the box being tested, which is where paint_box draws it next.
    m_page_slider->box_index = box;
    // A slider without a range (a single page) is never hit.
    if (!m_page_slider->visible || !(m_page_slider->maximum > m_page_slider->minimum))
        return false;
    double bx = 0, by = 0, w = 0, h = 0;
    get_box_rect(box, bx, by, w, h);
    const double dx = x - m_page_slider->translation.x;
    // The point is turned from top-down box pixels into the slider's bottom-up frame, then tested
    // against half its thickness and half its length.
    const double dy = (h - y - 1) - m_page_slider->translation.y;
    const double half_t = m_page_slider->thickness * 0.5;
    const double half_l = m_page_slider->length * 0.5;
    return dx >= -half_t && dx <= half_t && dy >= -half_l && dy <= half_l;
}

void ocontainer_wnd::update_page_slider_marks()
{
    if (!m_page_slider)
        return;
    std::vector<double> marks;
    std::vector<renderer_ptr> visible;
    visible_renderers(visible);
    // At least one box, so page numbers stay defined with an empty grid.
    const int n = std::max(1, m_rows * m_columns);
    for (std::size_t i = 0; i < visible.size(); ++i) {
        // Key images and images with annotations are marked.
        if (!visible[i]->get_key_mark() && !visible[i]->has_annotations(2))
            continue;
        if (m_page_mode) {
            // Marks come in order, so several marked images on one page give one mark: renderers 1
            // and 3 in a 2 x 2 grid both mark page 0.
            const double page = double(int(i) / n);
            if (marks.empty() || marks.back() != page)
                marks.push_back(page);
        } else {
            marks.push_back(double(i));
        }
    }
    m_page_slider->marks = std::move(marks);
}

void ocontainer_wnd::paint_box(int box)
{
    double x = 0, y = 0, w = 0, h = 0;
    get_box_rect(box, x, y, w, h);
    // Used by the shared surface paints, which check m_driver before calling.
    auto& d = *m_driver;
    d.set_viewport(x, y, w, h);
    d.set_clip_rect(x, y, w, h);
    d.enable_clipping(1);
    const renderer_ptr r = m_boxes[std::size_t(box)]->get_renderer();
    // An empty box is filled with the empty-box colour forced opaque, drawn in the client viewport
    // at the box's place.
    if (!r) {
        double cx = 0, cy = 0, cw = 0, ch = 0;
        get_client_rect(cx, cy, cw, ch);
        d.set_viewport(0, 0, cw, ch);
        use_colour(d, empty_box_colour | 0xFF000000u);
        fill_client_rect(d, cw, ch, x, y, w, h);
        d.enable_clipping(0);
        return;
    }
    if (m_hooks[14].function) {
        int called = 0;
        // Hook 14 returning 0 after being called skips the box's own drawing. A non-zero result
        // lets it draw.
        if (call_hook(14, box, &called) == 0 && called) {
            d.enable_clipping(0);
            return;
        }
    }
    {
        const std::uint32_t bg = renderer_background_colour;
        r->set_background_color_bytes(int(bg & 0xFF), int((bg >> 8) & 0xFF), int((bg >> 16) & 0xFF),
                                      int((bg >> 24) & 0xFF));
    }
    r->draw(m_driver);
    // Highlights are drawn in client coordinates, then the box viewport is restored for the
    // slider.
    if (m_drop_highlight || m_rubber_band_box == box) {
        double cx = 0, cy = 0, cw = 0, ch = 0;
        get_client_rect(cx, cy, cw, ch);
        d.set_viewport(0, 0, cw, ch);
        if (m_drop_highlight) {
            use_colour(d, m_drop_highlight_colour);
            fill_client_rect(d, cw, ch, x, y, w, h);
        }
        if (m_rubber_band_box == box) {
            // The band's centre is in box pixels, y down.
            use_colour(d, 0x64FFFFFF);
            fill_client_rect(d, cw, ch, x + m_rubber_band[0] - m_rubber_band[2] * 0.5,
                             y + m_rubber_band[1] - m_rubber_band[3] * 0.5, m_rubber_band[2], m_rubber_band[3]);
        }
        d.set_viewport(x, y, w, h);
    }
    // The slider is placed again for this paint: since its last placement
    // the grid, the box sizes, the page or the series shown may have changed,
    // and a slider drawn where it stood then would cross the image (or stand
    // over a series that has a single page).
    const bool slider_here = m_page_slider && m_page_slider->box_index == box;
    if (slider_here)
        place_page_slider(box);
    // A slider over a single page (no range) is not drawn.
    if (slider_here && m_page_slider->maximum > m_page_slider->minimum) {
        graphics::render_info info{nullptr};
        graphics::make_ortho_matrix(info.projection, 0, w, 0, h, -1, 1);
        d.set_color_bytes(255, 255, 255, 255);
        m_page_slider->render(m_driver, info);
    }
    // Hook 15 runs after each box is drawn, still clipped to that box.
    call_hook(15, box, nullptr);
    d.enable_clipping(0);
}

void ocontainer_wnd::prepare_box_content(int box, graphics::render_request& request)
{
    const renderer_ptr r = m_boxes[std::size_t(box)]->get_renderer();
    if (!r)
        return;
    // Every display option is set again on each preparation, so a change shows at the next draw.
    r->set_auto_hide(m_auto_hide);
    std::shared_ptr<db::annotation_set_base<wchar_t>> set;
    get_annotation_set(&set);
    r->set_show_dicom_info(m_show_image_info, set);
    r->set_show_rulers(m_show_rulers);
    r->set_show_overlays(m_show_overlays);
    r->set_show_annotations(m_show_annotations);
    request.renderer = r;
    r->set_smoothing(m_filter_enabled);
    const int ready_before = r->is_first_frame_ready();
    {
        const auto& app = get_application();
        int size = 0;
        std::uint32_t colour = 0xFF000000;
        std::wstring name = app ? app->get_default_font(&size, &colour) : std::wstring();
        // A container font set here overrides the application default. Both fonts take the default
        // font's colour.
        if (!m_dicom_font_name.empty()) {
            name = m_dicom_font_name;
            size = m_dicom_font_size;
        }
        const int argb = int(colour);
        r->set_font(0, name, size, &argb);
        int annotation_size = 0;
        std::wstring annotation_name = app ? app->get_annotation_font(&annotation_size) : std::wstring();
        if (!m_annotation_font_name.empty()) {
            annotation_name = m_annotation_font_name;
            annotation_size = m_annotation_font_size;
        }
        r->set_font(1, annotation_name, annotation_size, &argb);
    }
    pass_reference_lines(*r);
    r->set_mode(m_render_mode, m_render_factor);
    r->prepare(request);
    // A renderer that became ready counts as one received image.
    if (!ready_before && r->is_first_frame_ready() && m_controller)
        m_controller->on_image_loaded(r);
}

void ocontainer_wnd::draw_box(int box)
{
    // Box-by-box drawing. On a single surface any box repaints everything.
    if (box < 0 || box >= int(m_boxes.size()))
        return;
    if (m_single_surface) {
        paint();
        return;
    }
    if (m_hooks[14].function) {
        int called = 0;
        if (call_hook(14, box, &called) == 0 && called)
            return;
    }
    draw_box_content(box);
    call_hook(15, box, nullptr);
}

void ocontainer_wnd::draw_box_content(int box)
{
    if (box < 0 || box >= int(m_boxes.size()) || m_painting_suspended || m_window_hidden)
        return;
    if (m_single_surface) {
        paint();
        return;
    }
    auto& entry = *m_boxes[std::size_t(box)];
    const auto context = entry.get_context();
    const auto d = entry.get_driver();
    if (!context || !d)
        return;
    double x = 0, y = 0, w = 0, h = 0;
    entry.get_rect(x, y, w, h);
    // Each box context keeps a text cache of 20, while the shared surface scales its cache by box
    // count.
    context->set_text_cache_limit(20);
    graphics::render_request request;
    request.context = context;
    request.width = w;
    request.height = h;
    double px = 0, py = 0;
    if (get_cursor_in_client(px, py)) {
        request.cursor_x = px - x;
        request.cursor_y = py - y;
    } else {
        // Without a cursor in the client area both coordinates are set to the largest double, the
        // same no-cursor marker prepare_surface_box tests.
        request.cursor_x = request.cursor_y = std::numeric_limits<double>::max();
    }
    // Hooks 16 and 17 bracket each box's preparation, here as in the shared surface paint.
    call_hook(16, box, nullptr);
    prepare_box_content(box, request);
    call_hook(17, box, nullptr);
    d->bind_context(context);
    d->set_viewport(0, 0, w, h);
    d->enable_clipping(0);
    const renderer_ptr r = entry.get_renderer();
    if (r) {
        const std::uint32_t bg = renderer_background_colour;
        r->set_background_color_bytes(int(bg & 0xFF), int((bg >> 8) & 0xFF), int((bg >> 16) & 0xFF),
                                      int((bg >> 24) & 0xFF));
        r->draw(d);
        if (m_drop_highlight) {
            use_colour(*d, m_drop_highlight_colour);
            fill_client_rect(*d, w, h, 0, 0, w, h);
        }
        if (m_rubber_band_box == box) {
            use_colour(*d, 0x64FFFFFF);
            fill_client_rect(*d, w, h, m_rubber_band[0] - m_rubber_band[2] * 0.5,
                             m_rubber_band[1] - m_rubber_band[3] * 0.5, m_rubber_band[2], m_rubber_band[3]);
        }
    } else {
        // An empty box clears to the empty-box colour, fully opaque.
        d->set_clear_color_bytes(int(empty_box_colour & 0xFF), int((empty_box_colour >> 8) & 0xFF),
                                 int((empty_box_colour >> 16) & 0xFF), 255);
        d->clear();
    }
    // Each box presents on its own.
    context->present();
    update_refresh_timer();
}

void ocontainer_wnd::set_window_hidden(int hidden)
{
    hidden = hidden ? 1 : 0;
    if (hidden == m_window_hidden)
        return;
    m_window_hidden = hidden;
    // Showing the window again repaints it at once.
    if (!hidden)
        paint();
}

void ocontainer_wnd::paint()
{
    if (m_painting_suspended || m_window_hidden || m_boxes.empty() || !m_driver)
        return;
    // Inside a mouse dispatch the repaints asked by the receivers and by the
    // dispatch itself become one, made when the dispatch ends.
    if (m_dispatch_depth > 0) {
        m_paint_pending = 1;
        return;
    }
    // In box-by-box mode every box is painted through draw_box with its own context.
    if (!m_single_surface) {
        ++m_paint_count;
        for (int i = 0; i < int(m_boxes.size()); ++i)
            draw_box(i);
        return;
    }
    if (!m_context)
        return;
    double cx = 0, cy = 0, w = 0, h = 0;
    if (!get_client_rect(cx, cy, w, h))
        return;
    ++m_paint_count;
    auto& d = *m_driver;
    // Slider marks are refreshed before drawing. The shared context's text cache then allows 20
    // entries per box, for example 120 for a 2 x 3 grid.
    update_page_slider_marks();
    // Preparation pass.
    m_context->set_text_cache_limit(unsigned(20 * std::max(1, m_rows * m_columns)));
    double px = std::numeric_limits<double>::max(), py = px;
    if (!get_cursor_in_client(px, py))
        px = py = std::numeric_limits<double>::max();
    // Every box is prepared before any is drawn.
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        prepare_surface_box(int(i), px, py);
    const bool toolbar_shown = m_toolbar && m_toolbar->visible && m_toolbar->enabled;
    if (toolbar_shown) {
        graphics::render_request request;
        request.context = m_context;
        request.width = w;
        request.height = h;
        m_toolbar->prepare(request, 1);
    }
    d.bind_context(m_context);
    d.set_viewport(0, 0, w, h);
    d.enable_clipping(0);

    // Drawing pass.
    d.set_clear_color_bytes(int(background_colour & 0xFF), int((background_colour >> 8) & 0xFF),
                            int((background_colour >> 16) & 0xFF), 255);
    d.clear();
    double fx = 0, fy = 0, fw = 0, fh = 0, lx = 0, ly = 0, lw = 0, lh = 0;
    m_boxes.front()->get_rect(fx, fy, fw, fh);
    m_boxes.back()->get_rect(lx, ly, lw, lh);
    d.set_color_bytes(0, 0, 0, 255);
    // Black bands fill the parts the grid leaves uncovered beyond the margins on each side, such
    // as the flooring remainder from update_layout.
    if (fx != margin)
        fill_client_rect(d, w, h, 0, 0, fx - margin, h);
    if (lx + lw + margin != w)
        fill_client_rect(d, w, h, lx + lw + margin, 0, w - (lx + lw + margin), h);
    if (ly + lh + margin != h)
        fill_client_rect(d, w, h, 0, ly + lh + margin, w, h - (ly + lh + margin));
    if (fy != margin)
        fill_client_rect(d, w, h, 0, 0, w, fy - margin);
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        paint_box(int(i));
    d.set_viewport(0, 0, w, h);
    d.enable_clipping(0);
    // The progress bar is 3 pixels high at the top, its length the loaded fraction of the width. A
    // negative progress draws none.
    if (m_show_progress && m_controller) {
        const double p = m_controller->get_load_progress();
        if (p >= 0) {
            d.set_color_bytes(255, 201, 14, 255);
            fill_client_rect(d, w, h, 0, 0, std::floor(p * w), 3);
        }
    }
    // Hook 20 draws over the boxes and under the toolbar.
    call_hook(20, 0, nullptr);
    if (toolbar_shown) {
        d.set_viewport(0, 0, w, h);
        d.enable_clipping(0);
        get_client_rect(cx, cy, w, h);
        graphics::render_info info{nullptr};
        graphics::make_ortho_matrix(info.projection, 0, w, 0, h, -1, 1);
        m_toolbar->render(m_driver, info);
    }
    m_context->present();
    update_refresh_timer();
}

void ocontainer_wnd::prepare_surface_box(int box, double px, double py)
{
    graphics::render_request request;
    request.context = m_context;
    m_boxes[std::size_t(box)]->get_rect(request.x, request.y, request.width, request.height);
    // A px of the largest double means no cursor and is passed on unchanged.
    const bool inside = px != std::numeric_limits<double>::max();
    request.cursor_x = inside ? px - request.x : px;
    request.cursor_y = inside ? py - request.y : py;
    call_hook(16, std::intptr_t(box), nullptr);
    prepare_box_content(box, request);
    call_hook(17, std::intptr_t(box), nullptr);
}

void ocontainer_wnd::paint_boxes(std::vector<int> boxes)
{
    // Duplicates and out-of-range boxes are dropped. Sorting lets unique work and draws the boxes
    // in order.
    std::sort(boxes.begin(), boxes.end());
    boxes.erase(std::unique(boxes.begin(), boxes.end()), boxes.end());
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [this](int b) { return b < 0 || b >= int(m_boxes.size()); }),
                boxes.end());
    if (boxes.empty() || m_painting_suspended || m_window_hidden || !m_driver)
        return;
    // What lies over several boxes (the toolbar, the progress bar, the
    // owner's drawing after the boxes) is drawn by a whole paint.
    const bool toolbar_shown = m_toolbar && m_toolbar->visible && m_toolbar->enabled;
    // Only a single surface with nothing spanning boxes repaints part of itself. Every other case
    // falls back to a whole paint.
    if (!m_single_surface || !m_context || toolbar_shown || m_show_progress || m_hooks[20].function) {
        paint();
        return;
    }
    double cx = 0, cy = 0, w = 0, h = 0;
    if (!get_client_rect(cx, cy, w, h))
        return;
    ++m_paint_count;
    auto& d = *m_driver;
    update_page_slider_marks();
    m_context->set_text_cache_limit(unsigned(20 * std::max(1, m_rows * m_columns)));
    double px = std::numeric_limits<double>::max(), py = px;
    if (!get_cursor_in_client(px, py))
        px = py = std::numeric_limits<double>::max();
    for (const int i : boxes)
        prepare_surface_box(i, px, py);
    // No clear is made here, unlike in paint.
    d.bind_context(m_context);
    for (const int i : boxes)
        paint_box(i);
    d.set_viewport(0, 0, w, h);
    d.enable_clipping(0);
    m_context->present();
    update_refresh_timer();
}

// ---- timers and jobs ----

void ocontainer_wnd::start_progress_watch()
{
    // A second start keeps the single watch, which ticks every 500 ms.
    if (m_show_progress)
        return;
    m_show_progress = 1;
    start_window_timer(container_events::load_watch_timer, 500);
}

void ocontainer_wnd::on_timer(std::uint32_t timer_id)
{
    switch (timer_id) {
    case container_events::load_watch_timer:
        // The watch timer stops once a tick returns 0.
        if (!on_progress_tick())
            stop_window_timer(container_events::load_watch_timer);
        break;
    case container_events::cine_timer:
        cine_step();
        break;
    case container_events::animation_timer:
        on_redraw_timer(int(timer_id));
        break;
    default:
        break;
    }
}

void ocontainer_wnd::on_post(std::uintptr_t code)
{
    if (code == container_events::post_controller_job) {
        on_controller_job_message();
        return;
    }
    if (code != container_events::post_after_drop)
        return;
    // After a drop the synchro link is cleared while the container activates and becomes current.
    // The link is then restored, the group synchronised and updated, and the change announced.
    const auto group = m_synchro_item.lock();
    m_synchro_item.reset();
    activate();
    make_current();
    if (group) {
        m_synchro_item = group;
        group->synchronize(nullptr, 1, nullptr);
        group->update(nullptr, nullptr);
    }
    broadcast_object(container_events::container_changed, static_cast<graphics::container_wnd*>(this));
}

int ocontainer_wnd::on_progress_tick()
{
    if (!m_show_progress)
        return 0;
    if (!m_controller) {
        m_show_progress = 0;
        return 0;
    }
    // Each tick also asks the controller to preload the next item.
    m_controller->preload_next();
    const double p = m_controller->get_load_progress();
    const int loading = m_controller->has_series_in_state();
    // Loading counts as finished at progress 1 or -1 with no series still in the state being
    // counted.
    const bool finished = (p == 1.0 || p == -1.0) && !loading;
    // During a tool, an annotation action or playback the watch does not redraw.
    const bool gesture = m_active_tool.lock() || m_annotation_action.lock() || is_playing();
    if (!gesture)
        show_page(m_current_page, 1);
    if (finished) {
        // The bar goes with the watch: drawn once more without it.
        m_show_progress = 0;
        if (!gesture)
            show_page(m_current_page, 1);
    }
    // The return value tells on_timer whether to keep the watch running.
    return m_show_progress;
}

int ocontainer_wnd::is_message_waiting() { return 0; }

void ocontainer_wnd::on_redraw_timer(int /*timer*/)
{
    // When messages wait, the redraw goes to the graphic manager instead of being drawn now.
    if (is_message_waiting()) {
        if (const auto app = get_application())
            if (const auto manager = app->get_graphic_manager())
                manager->request_container_redraw(m_self.lock(), -1, 0);
        return;
    }
    // redraw 0 draws only the boxes that changed or ask to be drawn.
    show_page(m_current_page, 0);
}

int ocontainer_wnd::post_job_message() { return 0; }

int ocontainer_wnd::post_controller_job(controller_job job)
{
    std::lock_guard<std::recursive_mutex> lock(m_jobs_lock);
    // The job is queued before the message is posted and taken back if posting fails. The queue
    // therefore holds only jobs with a message on the way.
    m_jobs.push_back(std::move(job));
    if (post_job_message())
        return 1;
    m_jobs.pop_back();
    return 0;
}

void ocontainer_wnd::on_controller_job_message()
{
    controller_job job;
    {
        // One job per message, taken from the front under the lock and run after the lock is
        // released. An empty job is skipped.
        std::lock_guard<std::recursive_mutex> lock(m_jobs_lock);
        if (m_jobs.empty())
            return;
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
    }
    if (job)
        job(*this);
}

std::size_t ocontainer_wnd::get_pending_job_count()
{
    std::lock_guard<std::recursive_mutex> lock(m_jobs_lock);
    return m_jobs.size();
}

// ---- tools ----

void ocontainer_wnd::on_tool_press(int view_index, double x, double y, int shift, int ctrl, int click)
{
    begin_capture(view_index, x, y, shift, ctrl, click);
}

int ocontainer_wnd::release_tool(int view_index)
{
    end_capture(view_index);
    return 1;
}

void ocontainer_wnd::set_current_tool(const std::shared_ptr<graphics::container_tool>& tool, int notify)
{
    const auto before = m_current_tool.lock();
    m_current_tool = tool;
    // tool_changed goes out only on a real change, and container_changed whenever notify is set.
    if (before != tool)
        broadcast_object(container_events::tool_changed, static_cast<graphics::container_wnd*>(this));
    if (notify)
        broadcast_object(container_events::container_changed, static_cast<graphics::container_wnd*>(this));
}

void ocontainer_wnd::end_capture(int /*box*/)
{
    m_active_tool.reset();
    m_captured_item.reset();
}

void ocontainer_wnd::track_rectangle(int /*box*/, double /*anchor_x*/, double /*anchor_y*/, double& centre_x,
                                     double& centre_y, double& width, double& height)
{
    centre_x = centre_y = width = height = 0;
}

void ocontainer_wnd::set_rubber_band(int box, double centre_x, double centre_y, double width, double height)
{
    // An out-of-range box turns the band off with -1.
    m_rubber_band_box = box >= 0 && box < int(m_boxes.size()) ? box : -1;
    m_rubber_band[0] = centre_x;
    m_rubber_band[1] = centre_y;
    m_rubber_band[2] = width;
    m_rubber_band[3] = height;
}

// ---- display options ----

void ocontainer_wnd::set_filter_enabled(int enabled, int redraw, int notify)
{
    // filter_changed goes out only when the value actually changed.
    const int before = m_filter_enabled;
    m_filter_enabled = enabled;
    if (redraw)
        show_page(m_current_page, 1);
    if (before != enabled)
        broadcast_object(container_events::filter_changed, static_cast<graphics::container_wnd*>(this));
    if (notify)
        broadcast_object(container_events::container_changed, static_cast<graphics::container_wnd*>(this));
}

void ocontainer_wnd::set_drop_highlight(const void* marker, const std::uint32_t* colour, int notify)
{
    // A null marker turns the highlight off. Without a colour the previous one is kept.
    m_drop_highlight = marker;
    if (marker && colour)
        m_drop_highlight_colour = *colour;
    if (notify)
        broadcast_object(container_events::container_changed, static_cast<graphics::container_wnd*>(this));
}

const void* ocontainer_wnd::get_drop_highlight(std::uint32_t* colour) const
{
    if (colour)
        *colour = m_drop_highlight_colour;
    return m_drop_highlight;
}

int ocontainer_wnd::get_annotation_set(std::shared_ptr<db::annotation_set_base<wchar_t>>* out)
{
    // Without out, only the show flag is returned.
    if (!out)
        return m_show_image_info;
    *out = m_annotation_set.lock();
    if (*out)
        return m_show_image_info;
    const auto app = get_application();
    if (!app)
        return m_show_image_info;
    std::shared_ptr<application::preference_set> site;
    const auto user = app->get_preference_set(&site);
    // The user set is searched before the site set. The first annotation set found in an AS group
    // is cached for later calls.
    for (const auto& set : {user, site}) {
        if (!set)
            continue;
        const auto group = set->groups.find(L"AS");
        if (group == set->groups.end() || group->second.empty())
            continue;
        auto found = std::dynamic_pointer_cast<db::annotation_set_base<wchar_t>>(group->second.front());
        if (!found)
            continue;
        m_annotation_set = found;
        m_annotation_set_loaded = 1;
        *out = std::move(found);
        break;
    }
    return m_show_image_info;
}

void ocontainer_wnd::clear_context_items()
{
    // Text caches are cleared with their context bound, either on the shared surface or on each
    // box.
    if (m_single_surface) {
        if (m_context && m_driver) {
            m_driver->bind_context(m_context);
            m_context->clear_text_cache();
        }
        return;
    }
    for (const auto& box : m_boxes) {
        const auto context = box->get_context();
        const auto d = box->get_driver();
        if (context && d) {
            d->bind_context(context);
            context->clear_text_cache();
        }
    }
}

void ocontainer_wnd::after_display_change(int redraw, int notify)
{
    if (redraw)
        show_page(m_current_page, 1);
    if (notify)
        broadcast_object(container_events::container_changed, static_cast<graphics::container_wnd*>(this));
}

void ocontainer_wnd::set_show_image_info(int show, const std::shared_ptr<db::annotation_set_base<wchar_t>>& set,
                                         int redraw, int notify)
{
    m_show_image_info = show;
    const auto stored = m_annotation_set.lock();
    // A change is a stored set that differs from the new one, or a new set when none was loaded.
    // Passing null clears a loaded set.
    const bool changed = (m_annotation_set_loaded && stored != set) || (!m_annotation_set_loaded && set);
    if (changed) {
        m_annotation_set.reset();
        m_annotation_set_loaded = 0;
        if (set) {
            m_annotation_set = set;
            m_annotation_set_loaded = 1;
        }
        // Cached texts are dropped so that the new set's texts get drawn.
        clear_context_items();
    }
    after_display_change(redraw, notify);
}

void ocontainer_wnd::set_show_annotations(int show, int redraw, int notify)
{
    m_show_annotations = show;
    after_display_change(redraw, notify);
}

void ocontainer_wnd::set_show_rulers(int show, int redraw, int notify)
{
    m_show_rulers = show;
    after_display_change(redraw, notify);
}

void ocontainer_wnd::set_show_overlays(int show, int redraw, int notify)
{
    m_show_overlays = show;
    after_display_change(redraw, notify);
}

void ocontainer_wnd::set_colour(int index, const std::uint32_t* colour)
{
    if (!colour)
        return;
    switch (index) {
    // Colour 0 fills empty boxes, 1 the surface background and 2 the renderers' background. Other
    // indices are ignored.
    case 0: empty_box_colour = *colour; break;
    case 1: background_colour = *colour; break;
    case 2: renderer_background_colour = *colour; break;
    default: break;
    }
}

void ocontainer_wnd::get_colour(int index, std::uint32_t& out) const
{
    switch (index) {
    case 0: out = empty_box_colour; break;
    case 1: out = background_colour; break;
    case 2: out = renderer_background_colour; break;
    default: break;
    }
}

void ocontainer_wnd::set_font(int which, const std::wstring& name, int size)
{
    if (which == 0) {
        m_dicom_font_name = name;
        m_dicom_font_size = size;
    } else if (which == 1) {
        m_annotation_font_name = name;
        m_annotation_font_size = size;
    } else {
        return;
    }
    // Cached texts drawn with the old font are dropped.
    clear_context_items();
}

std::wstring ocontainer_wnd::get_font(int which, int* size) const
{
    // Other indices give an empty name and leave size untouched.
    if (which != 0 && which != 1)
        return {};
    if (size)
        *size = which == 0 ? m_dicom_font_size : m_annotation_font_size;
    return which == 0 ? m_dicom_font_name : m_annotation_font_name;
}

} // namespace vemi::viewer
