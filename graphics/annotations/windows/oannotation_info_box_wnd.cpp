/*
 * Builds the annotation page of an information box, a dialog that stacks up to three sub-page
 * dialogs (basic, surface, export) and follows the selected annotations of its owner's viewer
 * page. Application events reach the static listener, which calls update_from or show_selection;
 * these find the selection through find_selection, let place_pages size and stack the sub-pages
 * the plan asks for, and refresh the shown ones. Each sub-page lays its controls out from template
 * places read once, growing downwards when a text needs room, and reports a new height through
 * height_changed, which makes the page call place_pages again.
 * install_annotation_info_box_page_type must run before a page's on_init, because the surface and
 * export factories are read there.
 */
#include "graphics/annotations/windows/oannotation_info_box_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "graphics/annotations/windows/annotation_dialog_theme.h"
#include "graphics/annotations/windows/oannotation_info_box_basic_wnd_mfc.h"
#include "graphics/annotations/windows/oannotation_info_box_export_wnd_mfc.h"
#include "graphics/annotations/windows/oannotation_info_box_surface_wnd_mfc.h"
#include "graphics/container_wnd.h"
#include "graphics/ographic_manager.h"
#include "gui/gui_dialog.h"
#include "gui/mfc_dialog.h"
#include "platform/window.h"

#include <algorithm>
#include <vector>

namespace vemi::graphics {

namespace {

// A missing sub-page, or one whose client rectangle cannot be read, counts as 0 pixels high, so
// the plan gives it no room.
int page_height(const std::shared_ptr<oannotation_info_box_sub_page>& page)
{
    wnd_rect r;
    if (!page || page->get_client_rect(r) == 0)
        return 0;
    return static_cast<int>(r.height);
}

} // namespace

void oannotation_info_box_sub_page::on_size(int, double cx, double)
{
    // height_changed runs only when the layout reports a new page height, so a plain change of
    // width does not make the parent place its pages again.
    if (cx > 0 && lay_out_controls(static_cast<int>(cx)) && height_changed)
        height_changed();
}

void oannotation_info_box_sub_page::remember_template()
{
    mfc_dialog* d = get_dialog();
    // m_template_height >= 0 marks the template as read; it is read only once, before any layout
    // has moved or resized a control.
    if (m_template_height >= 0 || !d || !d->is_window())
        return;
    // Screen rectangles become client coordinates by subtracting the screen position of the client
    // origin: with the origin at (200, 300), a control whose window rectangle starts at (210, 320)
    // is stored at (10, 20).
    const platform::point origin = d->client_to_screen({0, 0});
    for (const platform::window_handle h : d->items()) {
        const platform::window* control = platform::window_from_handle(h);
        if (!control)
            continue;
        const platform::rect screen = control->window_rect();
        // std::map::emplace keeps the first rectangle when two controls share an id; a control
        // without a window object is never stored, so lay_out_controls leaves it alone.
        m_template_places.emplace(control->control_id(),
                                  platform::rect{screen.left - origin.x, screen.top - origin.y,
                                                 screen.right - origin.x, screen.bottom - origin.y});
    }
    m_template_height = d->client_rect().height();
}

bool oannotation_info_box_sub_page::lay_out_controls(int width)
{
    mfc_dialog* d = get_dialog();
    if (!d || !d->is_window() || width <= 0)
        return false;
    // Must come before any control is moved, or the stored template places and height would be the
    // laid-out ones.
    remember_template();
    const int limit = width - info_box_control_margin;
    struct placed
    {
        platform::window* control;
        platform::rect place;  // the template's
        platform::rect target; // before the push of the controls above
        int extra;             // how far it ends below its template bottom
    };
    std::vector<placed> controls;
    for (const platform::window_handle h : d->items()) {
        platform::window* control = platform::window_from_handle(h);
        if (!control)
            continue;
        const auto found = m_template_places.find(control->control_id());
        if (found == m_template_places.end())
            continue;
        const platform::rect& place = found->second;
        // With width 200 the limit is 196: a template control from 150 to 250 is cut to 46 pixels,
        // and one starting at 196 or beyond keeps its full width; at width 400 it gets its 100
        // pixels back.
        const int w = place.left >= limit ? place.width() : std::min(place.width(), limit - place.left);
        platform::rect target = fit_control(*control, {place.left, place.top, place.left + w, place.bottom}, width);
        // A fit_control that would move the control up is moved back down to its template top,
        // keeping the height it chose.
        if (target.top < place.top)
            target = {target.left, place.top, target.right, place.top + target.height()};
        controls.push_back({control, place, target, std::max(0, target.bottom - place.bottom)});
    }
    int total = 0;
    // Every growth is added, even for controls side by side: two controls in one row growing 10
    // pixels each make the page 20 pixels taller, and a control below them is pushed 20.
    for (const placed& c : controls)
        total += c.extra;
    const platform::point origin = d->client_to_screen({0, 0});
    for (const placed& c : controls) {
        int shift = 0;
        // Pushes come from template places, not moved ones, so they do not cascade: a control
        // whose template bottom is 50 and which grew 12 moves every control with a template top of
        // 50 or more down by 12.
        for (const placed& above : controls)
            if (above.extra > 0 && above.place.bottom <= c.place.top)
                shift += above.extra;
        const platform::rect now = c.control->window_rect();
        const platform::rect& t = c.target;
        // Only controls whose client position or size differ are moved, so a repeated layout
        // leaves already placed controls untouched.
        if (now.left - origin.x != t.left || now.top - origin.y != t.top + shift || now.width() != t.width() ||
            now.height() != t.height())
            c.control->set_position(t.left, t.top + shift, t.width(), t.height(), platform::swp_no_zorder);
    }
    const int height = m_template_height + total;
    const platform::rect client = d->client_rect();
    // false when the height is unchanged, so callers skip height_changed and the re-placing of the
    // sub-pages.
    if (client.height() == height)
        return false;
    d->resize(client.width(), height);
    return true;
}

const platform::rect* oannotation_info_box_sub_page::template_place(int control_id) const
{
    const auto found = m_template_places.find(control_id);
    // The pointer stays valid while the map keeps the entry; the map is only added to, never
    // erased from.
    return found == m_template_places.end() ? nullptr : &found->second;
}

void oannotation_info_box_sub_page::fit_to_texts()
{
    mfc_dialog* d = get_dialog();
    if (!d || !d->is_window())
        return;
    // Lays out at the dialog's current client width, since the texts changed and not the page's
    // size.
    if (lay_out_controls(d->client_rect().width()) && height_changed)
        height_changed();
}

annotation_info_box_sub_page_factories& default_annotation_info_box_sub_page_factories()
{
    // One set of factories for the whole program, made on first use and filled by
    // install_annotation_info_box_page_type.
    static annotation_info_box_sub_page_factories factories;
    return factories;
}

oannotation_info_box_wnd::oannotation_info_box_wnd(std::shared_ptr<application> app,
                                                   const std::shared_ptr<info_box>& owner)
    : wnd(std::move(app)), m_owner(owner)
{
}

oannotation_info_box_wnd::~oannotation_info_box_wnd() = default;

int oannotation_info_box_wnd::create_page(const std::shared_ptr<base_wnd>& parent)
{
    return create_in(parent, std::make_unique<gui_dialog>(template_id), 0, true, resource_module(nullptr),
                     template_id);
}

void oannotation_info_box_wnd::on_init()
{
    if (m_application) {
        // this is registered as the listener's data, which on_notification casts back; on_destroy
        // removes all five registrations.
        m_application->add_listener(event_container_selection_changed, this, &on_notification);
        m_application->add_listener(event_container_annotations_changed, this, &on_notification);
        m_application->add_listener(event_annotations_modified, this, &on_notification);
        m_application->add_listener(event_patient_closed, this, &on_notification);
        m_application->add_listener(event_study_closed, this, &on_notification);
    }
    const auto self = std::static_pointer_cast<base_wnd>(shared_from_this());
    m_basic = std::make_shared<oannotation_info_box_basic_wnd_mfc>(m_application);
    auto& factories = default_annotation_info_box_sub_page_factories();
    // An empty factory leaves the sub-page null, so the page works with the basic sub-page alone.
    if (factories.surface)
        m_surface = factories.surface(m_application);
    if (factories.export_page)
        m_export = factories.export_page(m_application);
    const info_box_selection_finder finder = selection_finder_of_page();
    // A sub-page grown or shrunk by its texts moves the pages below it.
    const std::weak_ptr<base_wnd> weak_self = self;
    // Holds the page only weakly, because the page owns the sub-pages that keep this callback. It
    // places the pages again for the current selection without refreshing their texts.
    const auto replace_pages = [weak_self] {
        const auto page = std::dynamic_pointer_cast<oannotation_info_box_wnd>(weak_self.lock());
        if (!page)
            return;
        std::shared_ptr<container_wnd> container;
        std::shared_ptr<renderer> r;
        info_box_annotation_list list;
        page->find_selection(container, r, list);
        page->place_pages(list);
    };
    for (auto* page : {&m_basic, &m_surface, &m_export}) {
        if (!*page)
            continue;
        (*page)->selection_finder = finder;
        (*page)->height_changed = replace_pages;
        // The finder and callback are set before creation so a layout during creation can already
        // use them; a sub-page whose dialog cannot be made is dropped and then takes no room and
        // is never placed.
        if ((*page)->create_page(self) == 0)
            page->reset();
    }
    wnd_rect client;
    get_client_rect(client);
    // The page starts with no height; place_pages gives it the plan's height.
    resize(client.width, 0);
    apply_annotation_dialog_theme(m_application, dynamic_cast<gui_dialog*>(get_dialog()));
}

void oannotation_info_box_wnd::on_destroy()
{
    if (m_application) {
        m_application->remove_listener(event_container_selection_changed, this);
        m_application->remove_listener(event_container_annotations_changed, this);
        m_application->remove_listener(event_annotations_modified, this);
        m_application->remove_listener(event_patient_closed, this);
        m_application->remove_listener(event_study_closed, this);
    }
    // The sub-page windows are destroyed but their objects are kept until the page itself goes.
    for (auto* page : {&m_basic, &m_surface, &m_export})
        if (*page)
            (*page)->destroy_window();
}

void oannotation_info_box_wnd::on_size(int, double cx, double)
{
    if (cx <= 0)
        return;
    for (const auto* page : {&m_basic, &m_surface, &m_export}) {
        mfc_dialog* d = *page ? (*page)->get_dialog() : nullptr;
        // Hidden sub-pages keep their old width; place_pages gives them the client width when it
        // shows them.
        if (!d || !d->is_window() || !d->is_visible())
            continue;
        const platform::rect r = d->window_rect();
        // Only the width changes; the sub-page's own on_size then lays its controls out and may
        // report a new height.
        if (r.width() != static_cast<int>(cx))
            d->resize(static_cast<int>(cx), r.height());
    }
}

int oannotation_info_box_wnd::on_notification(std::shared_ptr<application>& app, int event_id, void* data,
                                              std::intptr_t a, std::intptr_t)
{
    // data is the page given to add_listener in on_init; for the three selection and annotation
    // events, a carries the container window that changed.
    if (!app || !data)
        return 0;
    if (event_id == event_container_annotations_changed || event_id == event_annotations_modified ||
        event_id == event_container_selection_changed)
        static_cast<oannotation_info_box_wnd*>(data)->update_from(reinterpret_cast<const container_wnd*>(a));
    // Closing takes the images, and with them the annotations shown here,
    // away without a selection event.
    if (event_id == event_patient_closed || event_id == event_study_closed)
        static_cast<oannotation_info_box_wnd*>(data)->show_selection();
    return 0;
}

int oannotation_info_box_wnd::find_selection(std::shared_ptr<container_wnd>& container, std::shared_ptr<renderer>& r,
                                             info_box_annotation_list& out) const
{
    container.reset();
    r.reset();
    out.clear();
    const auto owner = get_owner();
    if (!owner)
        return 0;
    info_box_container_list active;
    // The flag 1 asks for the owner's active containers, where update_from passes 0 to check every
    // container of the viewer page.
    owner->list_containers(active, 1);
    return collect_info_box_selection(active, container, r, out);
}

info_box_selection_finder oannotation_info_box_wnd::selection_finder_of_page() const
{
    const std::weak_ptr<const base_wnd> weak_page = weak_from_this();
    return [weak_page](std::shared_ptr<container_wnd>& container, std::shared_ptr<renderer>& r,
                       info_box_annotation_list& out) {
        // A sub-page that outlives its page gets empty outputs and 0.
        const auto page = std::dynamic_pointer_cast<const oannotation_info_box_wnd>(weak_page.lock());
        if (!page) {
            container.reset();
            r.reset();
            out.clear();
            return 0;
        }
        return page->find_selection(container, r, out);
    };
}

void oannotation_info_box_wnd::update_from(const container_wnd* source)
{
    const auto owner = get_owner();
    if (!owner || !source)
        return;
    info_box_container_list all;
    owner->list_containers(all, 0);
    bool ours = false;
    // A linear search over the owner's containers; a source from another viewer page changes
    // nothing.
    for (const auto& c : all)
        ours = ours || c.get() == source;
    if (!ours)
        return; // another viewer page's container
    show_selection();
}

void oannotation_info_box_wnd::show_selection()
{
    const auto owner = get_owner();
    if (!owner)
        return;
    std::shared_ptr<container_wnd> container;
    std::shared_ptr<renderer> r;
    info_box_annotation_list list;
    find_selection(container, r, list);
    // Placing happens even for an empty selection, so the plan can hide sub-pages and shrink the
    // page; refresh runs only with annotations, as the sub-pages expect. The export sub-page is
    // placed but not refreshed here.
    const info_box_page_layout plan = place_pages(list);
    if (!list.empty()) {
        if (m_basic)
            m_basic->refresh(r, list);
        if (plan.show_surface && m_surface)
            m_surface->refresh(r, list);
    }
}

info_box_page_layout oannotation_info_box_wnd::place_pages(const info_box_annotation_list& list)
{
    const auto owner = get_owner();
    if (!owner)
        return {};
    // Each sub-page's current height feeds the plan, so a sub-page that grew through its texts
    // gets room for it.
    const auto plan = plan_info_box_pages(list, page_height(m_basic), page_height(m_surface), page_height(m_export));
    wnd_rect client;
    get_client_rect(client);
    const bool resized = static_cast<int>(client.height) != plan.height;
    if (resized)
        resize(client.width, plan.height);
    // client is read before the resize, but the resize keeps the width, so shown sub-pages get the
    // page's width at their own height.
    const auto place = [&](const std::shared_ptr<oannotation_info_box_sub_page>& page, int shown, int top) {
        if (!page)
            return;
        if (shown) {
            page->set_position(0, top, client.width, page_height(page));
            page->show(true, false);
        } else {
            page->show(false, false);
        }
    };
    place(m_basic, plan.show_basic, 0);
    place(m_surface, plan.show_surface, plan.surface_top);
    place(m_export, plan.show_export, plan.export_top);
    // The owner lays its pages out again only when this page's height changed.
    if (resized)
        owner->layout();
    return plan;
}

oannotation_info_box_page_type::oannotation_info_box_page_type(std::shared_ptr<application> app, std::wstring id,
                                                               std::wstring title)
    : m_application(std::move(app)), m_id(std::move(id)), m_title(std::move(title))
{
}

void oannotation_info_box_page_type::create_window(std::shared_ptr<wnd>& out, const std::shared_ptr<wnd>& parent,
                                                   const std::shared_ptr<info_box>& owner)
{
    out.reset();
    auto window = std::make_shared<oannotation_info_box_wnd>(m_application, owner);
    // out stays null when the dialog cannot be made.
    if (window->create_page(parent) != 0)
        out = window;
}

std::shared_ptr<oannotation_info_box_page_type> create_annotation_info_box_page_type(
    const std::shared_ptr<application>& app, const std::wstring& id, const std::wstring& title)
{
    return std::make_shared<oannotation_info_box_page_type>(app, id, title);
}

void install_annotation_info_box_page_type()
{
    auto& pages = default_annotation_info_box_sub_page_factories();
    pages.surface = [](const std::shared_ptr<application>& app) {
        return std::static_pointer_cast<oannotation_info_box_sub_page>(create_annotation_info_box_surface_wnd(app));
    };
    pages.export_page = [](const std::shared_ptr<application>& app) {
        return std::static_pointer_cast<oannotation_info_box_sub_page>(create_annotation_info_box_export_wnd(app));
    };
    default_graphic_manager_factories().info_box_page_type = [](const std::shared_ptr<application>& app) {
        // The header the info box shows, in the user's language.
        std::wstring title = app ? app->get_localisation_table()["VIEWTYPE_2D_MENU_ANNOT"] : std::wstring();
        // Without an application or a translation for the key, the title falls back to English.
        if (title.empty())
            title = L"Annotations";
        return std::static_pointer_cast<object>(create_annotation_info_box_page_type(app, L"ANNOTATIONS", title));
    };
}

} // namespace vemi::graphics
