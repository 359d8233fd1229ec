/*
 * Builds the "LAYOUT" toolbar widget. Its Arrange button pops up a 4 x 4 tiling menu, and its Zoom
 * button toggles whether the active view node is maximized. In on_init the window registers for
 * two application events and unregisters in on_destroy or the destructor, with m_listening
 * guarding against double registration and double removal. Both events reach update_state through
 * the static on_layout_event, which enables Zoom and sets its pushed state. Each tiling menu item
 * carries the window as its user object; static callbacks read the rows and columns from the item
 * id to check or apply a grid. The host applies enable, pushed state and icons to the dialog's
 * buttons.
 */
#include "viewer/page/oviewer_page_type_toolbar_widget_layout.h"

#include "core/application.h"
#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "graphics/toolbar_widget_dialog.h"
#include "graphics/view_layout.h"
#include "graphics/view_layout_node.h"
#include "gui/gui_button.h"

namespace vemi {

namespace {

using layout_widget = oviewer_page_type_toolbar_widget_layout;
using layout_wnd = oviewer_page_type_toolbar_widget_layout_wnd;

// The two application events after which the Zoom button's state is worked out again.
constexpr int layout_event_active_node_changed = 3002;
constexpr int event_view_zoom_changed = 3003;

// The items of the tiling menu: "R X C" with the id "VIEWTILING|RC", a
// separator after each row count but the last.
struct tiling_entry
{
    // Grid items end with the row and column digits that read_grid reads back.
    std::wstring id;
    std::wstring text;
    // 1 marks a separator item and is passed to create_menu_item as its separator argument.
    int separator;
};

// Yields 19 entries: 16 grid items plus 3 separators. For r = 2 it adds "VIEWTILING|SEPARATOR1",
// then "VIEWTILING|21" to "VIEWTILING|24" with texts "2 X 1" to "2 X 4".
std::vector<tiling_entry> tiling_entries()
{
    std::vector<tiling_entry> out;
    for (int r = 1; r <= 4; ++r) {
        if (r > 1)
            out.push_back({L"VIEWTILING|SEPARATOR" + std::to_wstring(r - 1), L"", 1});
        for (int c = 1; c <= 4; ++c)
            out.push_back({L"VIEWTILING|" + std::to_wstring(r) + std::to_wstring(c),
                           std::to_wstring(r) + L" X " + std::to_wstring(c), 0});
    }
    return out;
}

// The rows and columns an item id ends with (a character that is no digit
// reads 0).
void read_grid(const std::wstring& id, int& rows, int& columns)
{
    // Only single digits are read. "VIEWTILING|34" gives 3 rows and 4 columns, while
    // "VIEWTILING|SEPARATOR1" gives rows 0 (from 'R') and columns 1.
    const auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9' ? int(c - L'0') : 0; };
    rows = id.size() >= 2 ? digit(id[id.size() - 2]) : 0;
    columns = !id.empty() ? digit(id.back()) : 0;
}

// The dialog of "LAYOUT": arrange int(40s) x int(32s) at (int(7s), y), zoom
// int(32s) square at (trunc(5s + int(40s) + int(7s)), y), y = (H -
// int(32s)) / 2.
class odial_viewer_toobar_layout final : public toolbar_widget_dialog
{
public:
    odial_viewer_toobar_layout() : toolbar_widget_dialog(layout_widget::template_id) {}

    gui_button& arrange() { return m_arrange; }
    gui_button& zoom() { return m_zoom; }

    void layout() override
    {
        // Arrange stands in for both buttons when deciding whether subclassing has happened.
        if (!m_arrange.is_window())
            return;
        const double s = scale();
        // At s = 1.0: w = 40, m = 7, h = 32, and Zoom's x = int(5 + 40 + 7) = 52. At s = 1.25: w =
        // 50, m = 8, h = 40, and x = int(6.25 + 58) = 64.
        const int w = int(40 * s), m = int(7 * s), h = int(32 * s);
        const int y = (client_rect().height() - h) / 2;
        place(m_arrange, m, y, w, h);
        place(m_zoom, int(5 * s + w + m), y, h, h);
    }

protected:
    void do_data_exchange() override
    {
        // A control missing from the template leaves its button unattached.
        if (const platform::window_handle h = item(layout_widget::arrange_id))
            m_arrange.subclass(h);
        if (const platform::window_handle h = item(layout_widget::zoom_id))
            m_zoom.subclass(h);
    }
    void on_click(int id) override
    {
        // A click whose logic window is not the layout window is ignored.
        auto* w = dynamic_cast<layout_wnd*>(get_logic_window());
        if (!w)
            return;
        if (id == layout_widget::arrange_id)
            w->on_arrange();
        else if (id == layout_widget::zoom_id)
            w->on_zoom();
    }

private:
    gui_button m_arrange;
    gui_button m_zoom;
};

} // namespace

oviewer_page_type_toolbar_widget_layout::oviewer_page_type_toolbar_widget_layout(std::shared_ptr<application> app,
                                                                                 std::wstring caption)
    : toolbar_widget(std::move(app), L"LAYOUT", std::move(caption))
{
}

oviewer_page_type_toolbar_widget_layout::~oviewer_page_type_toolbar_widget_layout() = default;

std::shared_ptr<toolbar_widget_wnd> oviewer_page_type_toolbar_widget_layout::create_window()
{
    return std::make_shared<oviewer_page_type_toolbar_widget_layout_wnd_mfc>(shared_from_this());
}

// ---- the window ----

oviewer_page_type_toolbar_widget_layout_wnd::~oviewer_page_type_toolbar_widget_layout_wnd()
{
    // The listeners are removed only if still registered; on_destroy clears the flag, so they are
    // not removed twice.
    if (m_listening && m_application) {
        m_application->remove_listener(layout_event_active_node_changed, this);
        m_application->remove_listener(event_view_zoom_changed, this);
    }
}

void oviewer_page_type_toolbar_widget_layout_wnd::on_init()
{
    // Without an application nothing is registered; a second on_init does not register twice.
    if (!m_application || m_listening)
        return;
    // on_layout_event casts its data argument to this window type, so the registration must pair
    // this object with that callback.
    m_application->add_listener(layout_event_active_node_changed, this, &on_layout_event);
    m_application->add_listener(event_view_zoom_changed, this, &on_layout_event);
    m_listening = true;
}

void oviewer_page_type_toolbar_widget_layout_wnd::on_destroy()
{
    if (m_listening && m_application) {
        m_application->remove_listener(layout_event_active_node_changed, this);
        m_application->remove_listener(event_view_zoom_changed, this);
    }
    // The flag is cleared even without an application, so a later on_init can register again.
    m_listening = false;
}

int oviewer_page_type_toolbar_widget_layout_wnd::on_layout_event(std::shared_ptr<application>& app, int, void* data,
                                                                 std::intptr_t, std::intptr_t)
{
    // It returns 0 in every case, whether or not it acted.
    if (app && data)
        static_cast<oviewer_page_type_toolbar_widget_layout_wnd*>(data)->update_state();
    return 0;
}

void oviewer_page_type_toolbar_widget_layout_wnd::update_state()
{
    const auto layout = get_page_view_layout();
    // Without a page layout both buttons keep their current state.
    if (!layout)
        return;
    std::shared_ptr<graphics::view_layout_node> zoomed;
    layout->get_maximized_node(zoomed);
    // While a node is maximized, Zoom stays enabled and pushed so it can restore. Otherwise it is
    // enabled only when can_maximize_node allows, and it is not pushed.
    if (zoomed) {
        enable_group(1, 1);
        set_group_state(1, 1);
    } else {
        enable_group(1, layout->can_maximize_node() ? 1 : 0);
        set_group_state(1, 0);
    }
}

std::shared_ptr<menu> oviewer_page_type_toolbar_widget_layout_wnd::build_tiling_menu()
{
    // Without an application, or if the menu cannot be created, no menu is returned.
    const auto m = m_application ? m_application->create_menu(L"", L"Tiling") : nullptr;
    if (!m)
        return nullptr;
    // Every item shares ownership of this window through the void pointer, so the static callbacks
    // can cast back to it while the menu lives.
    const auto self = std::static_pointer_cast<void>(shared_from_this());
    for (const tiling_entry& e : tiling_entries()) {
        const auto item = m_application->create_menu_item(e.id, e.text, 0, e.separator, nullptr);
        // An item that fails to be created is skipped, so the menu may hold fewer than 19 entries.
        if (!item)
            continue;
        item->set_update_callback(&update_tiling_item);
        item->set_execute_callback(&apply_tiling_item);
        item->set_user_object(self);
        m->append_item(item);
    }
    // Command ids are assigned once, after every item has been appended.
    m->assign_command_ids();
    return m;
}

void oviewer_page_type_toolbar_widget_layout_wnd::on_arrange()
{
    if (const auto m = build_tiling_menu())
        show_tiling_menu(*m);
    // The host callback runs even when no menu was shown.
    call_host_callback();
}

void oviewer_page_type_toolbar_widget_layout_wnd::on_zoom()
{
    if (const auto layout = get_page_view_layout()) {
        std::shared_ptr<graphics::view_layout_node> zoomed;
        layout->get_maximized_node(zoomed);
        // A maximized node is restored. Otherwise the active node is maximized; with no active
        // node nothing changes.
        if (zoomed) {
            layout->set_maximized_node(nullptr, 1);
        } else {
            std::shared_ptr<graphics::view_layout_node> active;
            layout->get_active_node(active);
            if (active)
                layout->set_maximized_node(active, 1);
        }
    }
    call_host_callback();
}

void oviewer_page_type_toolbar_widget_layout_wnd::update_tiling_item(const std::shared_ptr<menu_item>& item,
                                                                     const std::shared_ptr<void>& window)
{
    if (!item)
        return;
    // Each item is reset to enabled and unchecked first, so a failed grid lookup leaves all items
    // unchecked. For a 2 x 3 grid only "VIEWTILING|23" ends up checked.
    item->set_enabled(1);
    item->set_check(0);
    auto* self = static_cast<oviewer_page_type_toolbar_widget_layout_wnd*>(window.get());
    const auto layout = self ? self->get_page_view_layout() : nullptr;
    int rows = 0, columns = 0;
    if (!layout || !layout->get_grid(rows, columns))
        return;
    int r = 0, c = 0;
    read_grid(item->get_id(), r, c);
    if (r == rows && c == columns)
        item->set_check(1);
}

void oviewer_page_type_toolbar_widget_layout_wnd::apply_tiling_item(const std::shared_ptr<menu_item>& item,
                                                                    const std::shared_ptr<void>& window)
{
    auto* self = static_cast<oviewer_page_type_toolbar_widget_layout_wnd*>(window.get());
    if (!item || !self)
        return;
    int r = 0, c = 0;
    read_grid(item->get_id(), r, c);
    // The range test rejects separator ids (rows 0) and any id without two digits before the grid
    // is set.
    if (c < 1 || c > 4 || r < 1 || r > 4)
        return;
    if (const auto layout = self->get_page_view_layout())
        layout->set_grid(r, c);
}

// ---- the host ----

oviewer_page_type_toolbar_widget_layout_wnd_mfc::~oviewer_page_type_toolbar_widget_layout_wnd_mfc() = default;

int oviewer_page_type_toolbar_widget_layout_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent,
                                                                     int flag, int show)
{
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<odial_viewer_toobar_layout>(), flag,
                     show != 0, nullptr, layout_widget::template_id);
}

void oviewer_page_type_toolbar_widget_layout_wnd_mfc::on_init()
{
    // The base on_init runs first, so the listeners are registered even if the dialog cast below
    // fails.
    oviewer_page_type_toolbar_widget_layout_wnd::on_init();
    auto* d = dynamic_cast<odial_viewer_toobar_layout*>(get_dialog());
    if (!d)
        return;
    apply_toolbar_theme(*d);
    const auto text = [&](const char* key) { return m_localisation ? (*m_localisation)[key] : std::wstring(); };
    d->set_tooltip(layout_widget::arrange_id, text("PG_VIEWER_TOOLBAR_WIDGET_LAYOUT_TOOLTIP_ARRANGE"));
    d->set_tooltip(layout_widget::zoom_id, text("PG_VIEWER_TOOLBAR_WIDGET_LAYOUT_TOOLTIP_ZOOM"));
    d->layout();
    const auto widget = std::dynamic_pointer_cast<layout_widget>(get_widget());
    if (!widget)
        return;
    // arrange marks that all five pictures are loaded, at the first window's scale.
    if (!widget->arrange) {
        const double s = get_scale();
        widget->arrange = load_toolbar_widget_image(layout_widget::arrange_image, s);
        widget->arrange_disabled = load_toolbar_widget_image(layout_widget::arrange_disabled_image, s);
        widget->zoom = load_toolbar_widget_image(layout_widget::zoom_image, s);
        widget->zoom_on = load_toolbar_widget_image(layout_widget::zoom_on_image, s);
        widget->zoom_disabled = load_toolbar_widget_image(layout_widget::zoom_disabled_image, s);
    }
    d->arrange().icons[0] = widget->arrange;
    d->arrange().icons[2] = widget->arrange_disabled;
    // The normal Zoom picture follows the current pushed state.
    d->zoom().icons[0] = m_zoom_pushed ? widget->zoom_on : widget->zoom;
    d->zoom().icons[2] = widget->zoom_disabled;
}

double oviewer_page_type_toolbar_widget_layout_wnd_mfc::get_preferred_width()
{
    // For example, a scale of 2.0 gives 178.
    return 89 * get_scale();
}

void oviewer_page_type_toolbar_widget_layout_wnd_mfc::show_tiling_menu(menu& m)
{
    auto* d = dynamic_cast<odial_viewer_toobar_layout*>(get_dialog());
    if (!d || !d->arrange().is_window())
        return;
    // The menu opens at the Arrange button's top-left corner.
    const platform::rect r = d->arrange().window_rect();
    track_toolbar_widget_menu(m, d, 0, r.left, r.top);
}

void oviewer_page_type_toolbar_widget_layout_wnd_mfc::enable_group(int group, std::int32_t enabled)
{
    auto* d = dynamic_cast<odial_viewer_toobar_layout*>(get_dialog());
    // Group 1 is the Zoom button; no group here disables Arrange.
    if (!d || group != 1 || !d->zoom().is_window())
        return;
    if (d->zoom().is_enabled() != (enabled != 0))
        d->zoom().enable(enabled != 0);
}

void oviewer_page_type_toolbar_widget_layout_wnd_mfc::set_group_state(int group, std::int32_t value)
{
    auto* d = dynamic_cast<odial_viewer_toobar_layout*>(get_dialog());
    // Setting the same value again returns early and skips the repaint.
    if (!d || group != 1 || value == m_zoom_pushed)
        return;
    m_zoom_pushed = value;
    d->zoom().set_pushed(value);
    if (const auto widget = std::dynamic_pointer_cast<layout_widget>(get_widget()))
        d->zoom().icons[0] = value ? widget->zoom_on : widget->zoom;
    // The button is invalidated so the new pushed state and picture get repainted.
    d->zoom().invalidate(true);
}

std::shared_ptr<toolbar_widget> create_layout_toolbar_widget(const std::shared_ptr<application>& app,
                                                             const std::wstring& caption, const std::wstring&)
{
    // The name argument is ignored.
    return std::make_shared<oviewer_page_type_toolbar_widget_layout>(app, caption);
}

} // namespace vemi
