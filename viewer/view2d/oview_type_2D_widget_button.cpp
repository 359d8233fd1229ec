/*
 * Builds the 2D viewer's toolbar button widgets from a fixed table of members. Each member carries
 * an id, a title key, a dialog template, a width, an enable rule, a button placement, a listen
 * flag and one or two buttons. Each button has a control id, an action id, a tooltip key and icon
 * resource bases. The widget creates the export window for the either_export rule and the plain
 * button window otherwise. That window enables its buttons from the active container's actions or
 * controller, and on a click runs the matching action or reorders, then calls the host callback.
 * The platform window builds the dialog with its theme, tooltips, layout and scaled icons. When
 * the member asks for it, it listens for application event 2705 to re-run update_state.
 */
#include "viewer/view2d/oview_type_2D_widget_button.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "graphics/container_action.h"
#include "graphics/container_support_set.h"
#include "graphics/container_wnd.h"
#include "graphics/containers/container_controller.h"
#include "gui/bitmap_makers.h"
#include "gui/gui_button.h"
#include "gui/gui_theme.h"
#include "viewer/view2d/dial_view_type_2D_widget.h"
#include "viewer/view2d/oview_type_2D_widget_export.h"

#include <iterator>

namespace vemi {

namespace {

using member = widget_button_member;

// Buttons with a null action (REORDER, EXPORT) are served by their enable rule rather than by a
// container action. Single-button entries leave the second button empty.
constexpr member members[] = {
    {L"FLIP", "DIAL_VIEWTYPE_2D_WIDGET_TITLE_FLIP", 2119, 61, member::rule::first_action, member::place::pair, false,
     2,
     {{2366, L"FLIP_U", "DIAL_VIEWTYPE_2D_WIDGET_FLIP_TOOLTIP_H", 1885, 1894},
      {2365, L"FLIP_V", "DIAL_VIEWTYPE_2D_WIDGET_FLIP_TOOLTIP_V", 1903, 1912}}},
    {L"ROTATE", "DIAL_VIEWTYPE_2D_WIDGET_TITLE_ROTATE", 2120, 61, member::rule::first_action, member::place::rotate,
     false, 2,
     {{2367, L"ROTATE", "DIAL_VIEWTYPE_2D_WIDGET_ROTATE_TOOLTIP_90", 8000, 8009},
      {2368, L"ROTATE_INV", "DIAL_VIEWTYPE_2D_WIDGET_ROTATE_TOOLTIP_90INV", 8018, 8027}}},
    {L"RESET", "VIEWTYPE_2D_MENU_IMAGE_RESET", 2178, 36, member::rule::first_action, member::place::single, false, 1,
     {{2460, L"RESET", "VIEWTYPE_2D_MENU_IMAGE_RESET", 8036, 8045}, {}}},
    {L"SCALE", "DIAL_VIEWTYPE_2D_WIDGET_TITLE_SCALE", 2121, 61, member::rule::first_action, member::place::pair, false,
     2,
     {{2369, L"SCALE_FIT", "DIAL_VIEWTYPE_2D_WIDGET_SCALE_TOOLTIP_FIT", 1921, 1930},
      {2370, L"SCALE_ORIGINAL", "DIAL_VIEWTYPE_2D_WIDGET_SCALE_TOOLTIP_ORIG", 1939, 1948}}},
    {L"KEY", "DIAL_VIEWTYPE_2D_WIDGET_TITLE_KEY", 2122, 46, member::rule::first_action, member::place::wide, false, 1,
     {{2371, L"KEY_IMAGE", "DIAL_VIEWTYPE_2D_WIDGET_KEY_TOOLTIP", 1957, 1966}, {}}},
    {L"REORDER", "DIAL_VIEWTYPE_2D_WIDGET_TITLE_REORDER", 2132, 36, member::rule::reorder, member::place::single, true,
     1, {{2068, nullptr, "DIAL_VIEWTYPE_2D_WIDGET_REORDER_TOOLTIP", 8081, 8090}, {}}},
    {L"EXPORT", "DIAL_VIEWTYPE_2D_WIDGET_TITLE_EXPORT", 2141, 36, member::rule::either_export, member::place::single,
     true, 1, {{2024, nullptr, "DIAL_VIEWTYPE_2D_WIDGET_EXPORT_TOOLTIP", 8099, 8109}, {}}},
    {L"SHAPSHOT", "DIAL_VIEWTYPE_2D_WIDGET_TITLE_SNAPSHOT", 2172, 46, member::rule::first_action, member::place::wide,
     false, 1, {{2454, L"CLIPBOARD", "DIAL_VIEWTYPE_2D_WIDGET_SNAPSHOT_TOOLTIP", 8118, 8127}, {}}},
    {L"PRINT", "DIAL_VIEWTYPE_2D_WIDGET_TITLE_PRINT", 2163, 36, member::rule::first_action, member::place::single, true,
     1, {{2420, L"PRINT", "DIAL_VIEWTYPE_2D_WIDGET_PRINT_TOOLTIP", 8136, 8145}, {}}},
};

// This is the export button's control. From scale index 6 up, its normal icon skips one resource
// number.
constexpr int export_control = 2024;

// The dialog of a button widget: its one or two buttons, placed by the
// member's layout, clicks handed to the window.
class dial_view_type_2D_widget_buttons final : public dial_view_type_2D_widget
{
public:
    // The dialog keeps a reference to the member rather than a copy, so the member must outlive
    // the dialog.
    explicit dial_view_type_2D_widget_buttons(const member& m) : dial_view_type_2D_widget(m.template_id), m_member(m) {}

    gui_button& button(int index) { return m_buttons[index]; }

    void layout() override
    {
        // Positions are unscaled units times the scale. For rotate, button 0 sits right of button
        // 1: at s = 1.5, button 1 is at x 10.5 and button 0 at int(10 + 37.5) = 47.
        const double s = scale();
        switch (m_member.layout) {
        case member::place::pair:
            place(m_buttons[0], 7 * s, 5 * s, 24 * s, 24 * s);
            place(m_buttons[1], 32 * s, 5 * s, 24 * s, 24 * s);
            break;
        case member::place::rotate:
            place(m_buttons[0], int(int(7 * s) + 25 * s), 5 * s, 24 * s, 24 * s);
            place(m_buttons[1], 7 * s, 5 * s, 24 * s, 24 * s);
            break;
        case member::place::wide:
            place(m_buttons[0], 7 * s, 5 * s, 34 * s, 24 * s);
            break;
        case member::place::single:
            place(m_buttons[0], 7 * s, 5 * s, 24 * s, 24 * s);
            break;
        }
    }

protected:
    void do_data_exchange() override
    {
        // Only controls found in the template are subclassed; a missing item leaves that button
        // unattached.
        for (int i = 0; i < m_member.button_count; ++i)
            if (const platform::window_handle h = item(m_member.buttons[i].control))
                m_buttons[i].subclass(h);
    }

    void on_click(int id) override
    {
        // A click is forwarded only when the logic window is a button window and the id belongs to
        // one of this member's buttons.
        auto* w = dynamic_cast<oview_type_2D_widget_button_wnd*>(get_logic_window());
        if (!w)
            return;
        for (int i = 0; i < m_member.button_count; ++i)
            if (m_member.buttons[i].control == id)
                w->on_button_clicked(id);
    }

private:
    const member& m_member;
    gui_button m_buttons[2];
};

} // namespace

// A linear scan of the table that returns nullptr for an unknown id.
const widget_button_member* find_widget_button_member(const std::wstring& id)
{
    for (const auto& m : members)
        if (id == m.id)
            return &m;
    return nullptr;
}

int widget_button_normal_icon(const widget_button_member::button& b, int k)
{
    // For the export control only, index 6 and up skip one resource, so k = 6 gives base + 7.
    if (b.control == export_control && k >= 6)
        return b.normal_icon + k + 1;
    return b.normal_icon + k;
}

// ---- oview_type_2D_widget_button ----

oview_type_2D_widget_button::oview_type_2D_widget_button(std::shared_ptr<application> app,
                                                         const widget_button_member& m, std::wstring title)
    : toolbar_widget(std::move(app), m.id, std::move(title)), m_member(m)
{
}

oview_type_2D_widget_button::~oview_type_2D_widget_button() = default;

std::shared_ptr<toolbar_widget_wnd> oview_type_2D_widget_button::create_window()
{
    const auto self = shared_from_this();
    if (m_member.enable_rule == member::rule::either_export)
        return std::make_shared<oview_type_2D_widget_export_wnd_mfc>(self, m_member);
    return std::make_shared<oview_type_2D_widget_button_wnd_mfc>(self, m_member);
}

// ---- oview_type_2D_widget_button_wnd ----

oview_type_2D_widget_button_wnd::oview_type_2D_widget_button_wnd(const std::shared_ptr<toolbar_widget>& widget,
                                                                 const widget_button_member& m)
    : toolbar_widget_wnd(widget), m_member(m)
{
}

oview_type_2D_widget_button_wnd::~oview_type_2D_widget_button_wnd() = default;

std::shared_ptr<graphics::container_action> oview_type_2D_widget_button_wnd::find_container_action(
    const std::wstring& id, std::shared_ptr<graphics::container_wnd>& container) const
{
    // `container` is set before the lookup. The result is null when there is no container, no
    // support set, or no action with this id.
    container = get_active_container();
    if (!container)
        return nullptr;
    std::shared_ptr<graphics::container_support_set> set;
    container->get_support_set(set);
    return set ? set->find_action(id) : nullptr;
}

bool oview_type_2D_widget_button_wnd::is_container_action_enabled(const std::wstring& id) const
{
    std::shared_ptr<graphics::container_wnd> container;
    const auto action = find_container_action(id, container);
    return action && action->is_enabled(container) != 0;
}

bool oview_type_2D_widget_button_wnd::run_container_action(const std::wstring& id) const
{
    std::shared_ptr<graphics::container_wnd> container;
    const auto action = find_container_action(id, container);
    return action && action->execute(container, 0) != 0;
}

void oview_type_2D_widget_button_wnd::update_state()
{
    switch (m_member.enable_rule) {
    case member::rule::first_action: {
        // With first_action, both buttons follow the first button's action; the second button's
        // action is not consulted.
        const bool first = is_container_action_enabled(m_member.buttons[0].action);
        enable_part(1, first ? 1 : 0);
        if (m_member.button_count == 2)
            enable_part(2, first ? 1 : 0);
        break;
    }
    case member::rule::reorder: {
        bool can = false;
        // Reorder is enabled only when there is an active container whose controller reports that
        // it can reorder.
        if (const auto container = get_active_container()) {
            std::shared_ptr<graphics::container_controller> controller;
            container->get_controller(controller);
            can = controller && controller->can_reorder();
        }
        enable_part(1, can ? 1 : 0);
        break;
    }
    case member::rule::either_export:
        // Export is enabled when either of the two export actions is enabled.
        enable_part(1, is_container_action_enabled(L"TEMPLATE_EXPORT") ||
                               is_container_action_enabled(L"CUSTOM_EXPORT")
                           ? 1
                           : 0);
        break;
    }
}

void oview_type_2D_widget_button_wnd::on_button_clicked(int control)
{
    // Every button whose control matches is handled. A null action outside the reorder rule runs
    // nothing here, and the host callback is called for every click, even an unmatched one.
    for (int i = 0; i < m_member.button_count; ++i) {
        const auto& b = m_member.buttons[i];
        if (b.control != control)
            continue;
        if (b.action) {
            run_container_action(b.action);
        } else if (m_member.enable_rule == member::rule::reorder) {
            if (const auto container = get_active_container()) {
                std::shared_ptr<graphics::container_controller> controller;
                container->get_controller(controller);
                if (controller)
                    controller->reorder(container);
            }
        }
    }
    call_host_callback();
}

// ---- oview_type_2D_widget_button_wnd_mfc ----

oview_type_2D_widget_button_wnd_mfc::~oview_type_2D_widget_button_wnd_mfc()
{
    // The destructor removes the listener too; on_destroy resets the flag, so a second call does
    // nothing.
    on_destroy();
}

void* oview_type_2D_widget_button_wnd_mfc::listener_data()
{
    // The base subobject is registered, so the static_cast in update_on_image_event gets back the
    // same address. The same pointer must be passed to remove_listener.
    return static_cast<oview_type_2D_widget_button_wnd*>(this);
}

int oview_type_2D_widget_button_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int flag,
                                                         int show)
{
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent),
                     std::make_unique<dial_view_type_2D_widget_buttons>(m_member), flag, show != 0, nullptr,
                     m_member.template_id);
}

void oview_type_2D_widget_button_wnd_mfc::on_init()
{
    const auto& app = get_application();
    // m_listening records whether registration succeeded, so on_destroy removes only a listener
    // that was added.
    if (m_member.listens_to_loading && app)
        m_listening = app->add_listener(2705, listener_data(), &update_on_image_event) != 0;
    auto* d = dynamic_cast<dial_view_type_2D_widget_buttons*>(get_dialog());
    if (!d)
        return;
    if (gui_theme* theme = app ? app->get_current_theme() : nullptr; theme && theme->general_100)
        d->set_theme(theme->general_100);
    for (int i = 0; i < m_member.button_count; ++i)
        d->set_tooltip(m_member.buttons[i].control,
                       m_localisation ? (*m_localisation)[m_member.buttons[i].tooltip_key] : std::wstring());
    d->layout();
    if (!get_widget())
        return;
    // A negative icon index is clamped to 0. Slot 0 gets the normal icon and slot 2 the disabled
    // one, and a failed load keeps the previous bitmap.
    const int k = std::max(0, widget_icon_index(get_scale()));
    for (int i = 0; i < m_member.button_count; ++i) {
        const auto& b = m_member.buttons[i];
        if (auto normal = load_bitmap_from_resource(widget_button_normal_icon(b, k), "PNG"))
            d->button(i).icons[0] = normal;
        if (auto disabled = load_bitmap_from_resource(b.disabled_icon + k, "PNG"))
            d->button(i).icons[2] = disabled;
    }
}

void oview_type_2D_widget_button_wnd_mfc::on_destroy()
{
    if (m_listening && get_application())
        get_application()->remove_listener(2705, listener_data());
    m_listening = false;
}

double oview_type_2D_widget_button_wnd_mfc::get_preferred_width()
{
    // At scale 1.5, a 61-unit member is 91.5 wide.
    return m_member.width * get_scale();
}

void oview_type_2D_widget_button_wnd_mfc::enable_part(int part, std::int32_t enabled)
{
    auto* d = dynamic_cast<dial_view_type_2D_widget_buttons*>(get_dialog());
    // Part 1 maps to button 0 and any other part to button 1; other parts are ignored for
    // single-button members. The button is enabled or disabled only when its state actually
    // changes.
    if (!d || (part != 1 && m_member.button_count < 2))
        return;
    gui_button& b = d->button(part == 1 ? 0 : 1);
    if (b.is_window() && b.is_enabled() != (enabled != 0))
        b.enable(enabled != 0);
}

int oview_type_2D_widget_button_wnd_mfc::update_on_image_event(std::shared_ptr<application>& app, int id, void* data,
                                                               std::intptr_t, std::intptr_t)
{
    // Other event ids and null data are ignored, and the result is always 0.
    if (app && id == 2705 && data)
        static_cast<oview_type_2D_widget_button_wnd*>(data)->update_state();
    return 0;
}

} // namespace vemi
