// The container's display presets: which images take a window level, colour
// LUT, opacity table or convolution filter, what they share, the manual
// window level entry and the refresh after a preset item changed.
#include "viewer/container/ocontainer_wnd.h"

#include "core/application.h"
#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/opacity_table_base.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/window_level_base.h"
#include "graphics/containers/container_controller.h"
#include "graphics/containers/container_propagate_item.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "gui/wnd.h"
#include "viewer/container/container_events.h"
#include "viewer/container/ocontainer_manual_window_level_wnd.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace vemi::viewer {

namespace {

// Sentinel left in both outputs of get_window_level when the targets share no single window.
constexpr double largest = std::numeric_limits<double>::max();

using image_ptr = std::shared_ptr<graphics::image>;

// The change targets for `key`: the selected renderers, else the active
// renderer when the propagation property of the key has a mode flag.
void collect_property_targets(ocontainer_wnd& c, const std::wstring& key, ocontainer_wnd::renderer_list& out)
{
    // Selected, visible renderers always win: when any exist, they are the targets whether or not
    // the propagation group knows the key.
    c.get_selected_renderers(out);
    if (!out.empty())
        return;
    std::shared_ptr<graphics::container_propagate_item> item;
    c.get_propagate_item(item);
    const graphics::propagate_property* p = item ? item->find_property(key) : nullptr;
    // With nothing selected, the active renderer is used only when the group has a property for
    // this key with at least one of the three low flag bits set; otherwise the list stays empty
    // and the setter changes no image.
    if (!p || (p->flags & (1 | 2 | 4)) == 0)
        return;
    ocontainer_wnd::renderer_ptr active;
    c.get_active_renderer(active);
    if (active)
        out.push_back(active);
}

// Shares the steps of every setter: the change on each target's image, the
// propagation, the output list, the redraws and the notification.
void apply_to_targets(ocontainer_wnd& c, const std::wstring& key, const std::function<void(graphics::image&)>& change,
                      int redraw, ocontainer_wnd::container_list* touched, int notify)
{
    ocontainer_wnd::renderer_list targets;
    collect_property_targets(c, key, targets);
    // A target whose renderer has no current image is skipped here, but it still goes to the
    // propagation below.
    for (const auto& r : targets)
        if (const image_ptr image = r->get_current_image())
            change(*image);
    ocontainer_wnd::container_list containers;
    std::shared_ptr<graphics::container_propagate_item> item;
    c.get_propagate_item(item);
    // Empty when the container's own weak self has expired; then nothing is propagated from it or
    // redrawn for it.
    const auto self = std::static_pointer_cast<graphics::container_wnd>(c.get_self());
    if (item)
        item->propagate_from_renderers(self, targets, key, 0, &containers);
    // The propagation reported no container, so this container alone is treated as touched; a
    // caller's `touched` list always gets at least this one entry while self is alive.
    if (containers.empty() && self)
        containers.push_back(self);
    if (touched)
        touched->insert(touched->end(), containers.begin(), containers.end());
    if (redraw) {
        for (const auto& container : containers) {
            // Containers of this class repaint their current page; any other container_wnd is made
            // to repaint by setting its position to itself with the redraw flag.
            if (auto* own = dynamic_cast<ocontainer_wnd*>(container.get()))
                own->show_page(own->get_current_page(), 1);
            else if (container)
                container->set_position(container->get_position(), 1);
        }
    }
    // The broadcast carries this container's address as the event value, whichever containers the
    // propagation touched.
    if (notify)
        if (const auto app = c.get_application())
            app->broadcast(container_events::container_changed,
                           std::intptr_t(static_cast<graphics::container_wnd*>(&c)), 0);
}

// The item the targets' images share; `mixed` 1 when some have one and they
// differ (or some have none).
template <typename Ptr>
void read_common(ocontainer_wnd& c, const std::wstring& key, const std::function<Ptr(graphics::image&)>& read,
                 Ptr& out, int* mixed)
{
    ocontainer_wnd::renderer_list targets;
    // Unlike the setters, the reads always take the group's action renderers when there is a
    // group, and the selection only without one.
    c.get_property_targets(targets, 1, key);
    Ptr result;
    bool any = false;
    bool first = true;
    // Items are compared by pointer. Example: images holding A, A give A with mixed 0; A then B
    // gives an empty result with mixed 1; none, none gives empty with mixed 0; none then A also
    // gives empty with mixed 1.
    for (const auto& r : targets) {
        const image_ptr image = r ? r->get_current_image() : nullptr;
        if (!image)
            continue;
        const Ptr p = read(*image);
        if (p)
            any = true;
        if (first)
            result = p;
        else if (p != result)
            result.reset();
        first = false;
        // Once the result is empty and some image had an item, later images cannot change the
        // answer, so the walk stops early.
        if (!result && !first && any)
            break;
    }
    out = result;
    if (mixed)
        *mixed = any && !result ? 1 : 0;
}

} // namespace

void ocontainer_wnd::get_property_targets(renderer_list& out, int use_propagation, const std::wstring& key)
{
    // With propagation asked for and a group present, the group decides the targets for `key`; the
    // selection is not consulted at all.
    const auto item = m_propagate_item.lock();
    if (use_propagation && item) {
        item->get_action_renderers(std::static_pointer_cast<graphics::container_wnd>(m_self.lock()), key, out);
        return;
    }
    get_selected_renderers(out);
}

int ocontainer_wnd::has_property_targets(int use_propagation, const std::wstring& key)
{
    const auto item = m_propagate_item.lock();
    if (use_propagation && item)
        return item->has_action_renderers(std::static_pointer_cast<graphics::container_wnd>(m_self.lock()), key);
    return has_selection();
}

void ocontainer_wnd::set_window_level_preset(const window_level_ptr& item, int reset, int /*ignored*/, int redraw,
                                             container_list* touched, int notify)
{
    // The third argument is not used by any setter here; `reset` goes to the image untouched.
    apply_to_targets(*this, L"WL", [&](graphics::image& i) { i.set_window_level(item, reset); }, redraw, touched,
                     notify);
}

void ocontainer_wnd::set_window_level(double centre, double width, int /*ignored*/, int redraw,
                                      container_list* touched, int notify)
{
    apply_to_targets(*this, L"WL", [&](graphics::image& i) { i.set_window_values(centre, width); }, redraw, touched,
                     notify);
}

void ocontainer_wnd::set_color_lut(const color_lut_ptr& item, int /*ignored*/, int redraw, container_list* touched,
                                   int notify)
{
    apply_to_targets(*this, L"CL", [&](graphics::image& i) { i.set_color_lut(item); }, redraw, touched, notify);
}

void ocontainer_wnd::set_opacity_table(const opacity_table_ptr& item, int /*ignored*/, int redraw,
                                       container_list* touched, int notify)
{
    apply_to_targets(*this, L"OT", [&](graphics::image& i) { i.set_opacity_table(item); }, redraw, touched, notify);
}

void ocontainer_wnd::set_convolution_filter(const convolution_filter_ptr& item, int /*ignored*/, int redraw,
                                            container_list* touched, int notify)
{
    apply_to_targets(*this, L"CF", [&](graphics::image& i) { i.set_convolution_filter(item); }, redraw, touched,
                     notify);
}

void ocontainer_wnd::get_window_level_preset(window_level_ptr& out, int* mixed)
{
    read_common<window_level_ptr>(*this, L"WL", [](graphics::image& i) { return i.get_window_level(); }, out, mixed);
}

void ocontainer_wnd::get_color_lut(color_lut_ptr& out, int* mixed)
{
    read_common<color_lut_ptr>(*this, L"CL", [](graphics::image& i) { return i.get_color_lut(); }, out, mixed);
}

void ocontainer_wnd::get_opacity_table(opacity_table_ptr& out, int* mixed)
{
    read_common<opacity_table_ptr>(*this, L"OT", [](graphics::image& i) { return i.get_opacity_table(); }, out,
                                   mixed);
}

void ocontainer_wnd::get_convolution_filter(convolution_filter_ptr& out, int* mixed)
{
    read_common<convolution_filter_ptr>(*this, L"CF", [](graphics::image& i) { return i.get_convolution_filter(); },
                                        out, mixed);
}

bool ocontainer_wnd::get_window_level(double& centre, double& width)
{
    // Both outputs hold the sentinel on every false return, since the real values are written only
    // at the end.
    centre = largest;
    width = largest;
    renderer_list targets;
    get_property_targets(targets, 1, L"WL");
    bool found = false;
    double c0 = 0, w0 = 0;
    for (const auto& r : targets) {
        const image_ptr image = r ? r->get_current_image() : nullptr;
        if (!image)
            continue;
        double c = 0, w = 0;
        // A preset's centre and width take precedence over the image's own window; an image with
        // neither makes the whole read fail.
        if (const auto item = image->get_window_level()) {
            c = item->get_center();
            w = item->get_width();
        } else if (!image->get_window(c, w)) {
            return false;
        }
        if (!found) {
            c0 = c;
            w0 = w;
            found = true;
        } else if (c != c0 || w != w0) {
            return false;
        }
    }
    // No target with a current image also fails, so an empty selection reads as no window.
    if (!found)
        return false;
    centre = c0;
    width = w0;
    return true;
}

std::shared_ptr<wnd> ocontainer_wnd::create_window_level_window(double centre, double width)
{
    return create_manual_window_level_wnd(get_application(), centre, width);
}

bool ocontainer_wnd::edit_window_level()
{
    double centre = 0, width = 0;
    if (!get_window_level(centre, width)) {
        // Starting values offered in the dialog when the targets share no window.
        centre = 50.0;
        width = 200.0;
    }
    const auto window = create_window_level_window(centre, width);
    // Only a modal result of 1 applies the entered values; any other result, or no window, leaves
    // the images unchanged.
    if (!window || window->do_modal(get_dialog_parent()) != 1)
        return false;
    // The entered values are read from the concrete dialog type; a window of another type returns
    // false without any change.
    const auto* manual = dynamic_cast<ocontainer_manual_window_level_wnd*>(window.get());
    if (!manual)
        return false;
    // Redraws, and notifies listeners, like any other window level change.
    set_window_level(manual->centre, manual->width, 1, 1, nullptr, 1);
    return true;
}

bool ocontainer_wnd::listed_in_preference_sets(const db::preference_item_base<wchar_t>& preference) const
{
    const auto& app = get_application();
    // Returning true without an application or without any set keeps refresh_preset from treating
    // the item as deleted.
    if (!app)
        return true;
    std::shared_ptr<application::preference_set> site;
    const auto user = app->get_preference_set(&site);
    // Without a set nothing can be told deleted.
    if (!user && !site)
        return true;
    const auto lists = [&](const std::shared_ptr<application::preference_set>& set) {
        if (!set)
            return false;
        // The item must be the very object held in the group for its type; an equal copy elsewhere
        // does not count as listed.
        const auto found = set->groups.find(preference.type());
        return found != set->groups.end() &&
               std::any_of(found->second.begin(), found->second.end(),
                           [&](const auto& item) { return item.get() == &preference; });
    };
    return lists(user) || lists(site);
}

void ocontainer_wnd::refresh_preset(const db::preference_item_base<wchar_t>* preference)
{
    // Every image of every renderer is checked, not only the current ones, so pages not on screen
    // also get the change.
    auto* list = m_controller ? m_controller->get_renderers() : nullptr;
    if (!preference || !list)
        return;
    const auto uses = [preference](const auto& held) {
        return held && static_cast<const db::preference_item_base<wchar_t>*>(held.get()) == preference;
    };
    const std::wstring& type = preference->type();
    // A colour LUT, opacity table or filter that neither the user's nor the
    // site's set lists any more was deleted: the images drop it.  A window
    // level stays, its centre and width being the image's window by now.
    const bool deleted = type != L"WL" && !listed_in_preference_sets(*preference);
    bool matched = false;
    for (const auto& r : *list) {
        if (!r)
            continue;
        for (const auto& image : r->get_images()) {
            if (!image)
                continue;
            if (deleted) {
                if (type == L"CL" && uses(image->get_color_lut())) {
                    image->set_color_lut(nullptr);
                    matched = true;
                } else if (type == L"OT" && uses(image->get_opacity_table())) {
                    image->set_opacity_table(nullptr);
                    matched = true;
                } else if (type == L"CF" && uses(image->get_convolution_filter())) {
                    image->set_convolution_filter(nullptr);
                    matched = true;
                }
            } else if (type == L"WL" && uses(image->get_window_level())) {
                // The item's new centre and width.
                image->set_window_level(image->get_window_level(), 0);
                matched = true;
            } else if (type == L"CL" && uses(image->get_color_lut())) {
                // Setting the image's own item again makes it take up the item's changed contents.
                image->set_color_lut(image->get_color_lut());
                matched = true;
            } else if (type == L"OT" && uses(image->get_opacity_table())) {
                image->set_opacity_table(image->get_opacity_table());
                matched = true;
            } else if (type == L"CF" && uses(image->get_convolution_filter())) {
                image->set_convolution_filter(image->get_convolution_filter());
                matched = true;
            }
        }
    }
    if (!matched)
        return;
    // Nothing is redrawn unless some image held the item.
    show_page(m_current_page, 1);
    // The toolbar's boxes ("CL:" ...) show what the images hold now.
    if (deleted)
        if (const auto& app = get_application())
            app->broadcast(container_events::container_changed,
                           std::intptr_t(static_cast<graphics::container_wnd*>(this)), 0);
}

} // namespace vemi::viewer
