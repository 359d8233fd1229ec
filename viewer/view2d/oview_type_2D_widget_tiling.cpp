/*
 * The tiling toolbar widget puts one button on a small dialog. Clicking it opens a matrix popup at
 * the dialog's bottom-left corner, and the popup's choice comes back through apply_selection,
 * which gives the active container that many rows and columns. The dialog passes button clicks on
 * to its logic window. That window keeps at most one popup: it replaces the popup on each click
 * and destroys it in on_destroy, which the MFC window's destructor also calls.
 */
#include "viewer/view2d/oview_type_2D_widget_tiling.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "graphics/container_wnd.h"
#include "gui/bitmap_makers.h"
#include "gui/gui_button.h"
#include "gui/gui_theme.h"
#include "viewer/view2d/dial_view_type_2D_widget.h"
#include "viewer/view2d/oview_type_2D_widget_tiling_matrix_wnd.h"

namespace vemi {

namespace {

using tiling_mfc = oview_type_2D_widget_tiling_wnd_mfc;

// The dialog behind the MFC window: it binds its button to the dialog item in do_data_exchange and
// forwards that button's clicks.
class odial_view_type_2D_widget_tiling final : public dial_view_type_2D_widget
{
public:
    odial_view_type_2D_widget_tiling() : dial_view_type_2D_widget(tiling_mfc::template_id) {}

    gui_button& button() { return m_button; }

    void layout() override
    {
        const double s = scale();
        // Scaled layout; at scale 1.5 the button sits at (10.5, 7.5) and is 49.5 x 36.
        place(m_button, 7 * s, 5 * s, 33 * s, 24 * s);
    }

protected:
    void do_data_exchange() override
    {
        if (const platform::window_handle h = item(tiling_mfc::button_id))
            m_button.subclass(h);
    }
    void on_click(int id) override
    {
        if (id != tiling_mfc::button_id)
            return;
        // Clicks reach on_button_clicked only when the logic window really is a tiling window;
        // otherwise they are dropped.
        if (auto* w = dynamic_cast<oview_type_2D_widget_tiling_wnd*>(get_logic_window()))
            w->on_button_clicked();
    }

private:
    gui_button m_button;
};

} // namespace

oview_type_2D_widget_tiling::oview_type_2D_widget_tiling(std::shared_ptr<application> app, std::wstring title)
    : toolbar_widget(std::move(app), L"TILING", std::move(title))
{
}

oview_type_2D_widget_tiling::~oview_type_2D_widget_tiling() = default;

std::shared_ptr<toolbar_widget_wnd> oview_type_2D_widget_tiling::create_window()
{
    // shared_from_this requires the widget to be owned by a shared_ptr when a window is made.
    return std::make_shared<oview_type_2D_widget_tiling_wnd_mfc>(shared_from_this());
}

// ---- oview_type_2D_widget_tiling_wnd ----

oview_type_2D_widget_tiling_wnd::~oview_type_2D_widget_tiling_wnd() = default;

void oview_type_2D_widget_tiling_wnd::update_state()
{
    enable_part(1, get_active_container() ? 1 : 0);
}

void oview_type_2D_widget_tiling_wnd::on_button_clicked()
{
    double x = 0, y = 0;
    // The anchor is read before any old popup goes, so each new popup opens at the widget's
    // current position.
    get_popup_anchor(x, y);
    // A second click closes the popup left from the first instead of stacking another.
    if (m_popup) {
        m_popup->destroy_window();
        m_popup.reset();
    }
    auto popup = std::make_shared<oview_type_2D_widget_tiling_matrix_wnd_mfc>(get_application(), x, y);
    // apply_selection later locks this owner and does nothing if the window is gone by then.
    popup->owner = std::static_pointer_cast<toolbar_widget_wnd>(shared_from_this());
    popup->on_select = &apply_selection;
    // m_popup is kept only if creation succeeded; the host callback runs in either case.
    if (popup->create_modeless(shared_from_this(), 0, 1))
        m_popup = popup;
    call_host_callback();
}

void oview_type_2D_widget_tiling_wnd::on_destroy()
{
    if (m_popup) {
        m_popup->destroy_window();
        m_popup.reset();
    }
}

void oview_type_2D_widget_tiling_wnd::apply_selection(const std::shared_ptr<application>&,
                                                      const std::weak_ptr<toolbar_widget_wnd>& owner, int rows,
                                                      int columns)
{
    const auto window = owner.lock();
    if (!window)
        return;
    // A release with no cell hovered arrives as 0 x 0 and fails this check, so the matrix stays as
    // it is but the host is still told.
    if (rows >= 1 && rows <= 99 && columns >= 1 && columns <= 99)
        if (const auto container = window->get_active_container())
            container->set_matrix(rows, columns, 0);
    window->call_host_callback();
}

// ---- oview_type_2D_widget_tiling_wnd_mfc ----

oview_type_2D_widget_tiling_wnd_mfc::~oview_type_2D_widget_tiling_wnd_mfc()
{
    // Destroys the popup together with the window even if on_destroy was not otherwise called.
    on_destroy();
}

int oview_type_2D_widget_tiling_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<odial_view_type_2D_widget_tiling>(),
                     flag, show != 0, nullptr, template_id);
}

void oview_type_2D_widget_tiling_wnd_mfc::on_init()
{
    auto* d = dynamic_cast<odial_view_type_2D_widget_tiling*>(get_dialog());
    if (!d)
        return;
    const auto& app = get_application();
    // The theme is applied only when both the application and its general_100 entry exist.
    if (gui_theme* theme = app ? app->get_current_theme() : nullptr; theme && theme->general_100)
        d->set_theme(theme->general_100);
    // Without a localisation table the tooltip is set to empty text.
    d->set_tooltip(button_id, m_localisation ? (*m_localisation)["DIAL_VIEWTYPE_2D_WIDGET_TILING_TOOLTIP"]
                                             : std::wstring());
    d->layout();
    const int k = widget_icon_index(get_scale());
    // A negative icon index means this scale has no icons, and the button keeps its default look.
    if (k < 0 || !get_widget())
        return;
    auto normal = load_bitmap_from_resource(1489 + k, "PNG");
    auto disabled = load_bitmap_from_resource(1498 + k, "PNG");
    // Both icons are replaced together or not at all, so the normal and disabled looks always
    // match.
    if (normal && disabled) {
        d->button().icons[0] = normal;
        d->button().icons[2] = disabled;
    }
}

double oview_type_2D_widget_tiling_wnd_mfc::get_preferred_width()
{
    // At scale 2 this gives 90.
    return 45 * get_scale();
}

void oview_type_2D_widget_tiling_wnd_mfc::enable_part(int part, std::int32_t enabled)
{
    auto* d = dynamic_cast<odial_view_type_2D_widget_tiling*>(get_dialog());
    // Only part 1 exists here; other parts and a button without a window are ignored.
    if (!d || part != 1 || !d->button().is_window())
        return;
    // Enables or disables the button only when its state actually changes.
    if (d->button().is_enabled() != (enabled != 0))
        d->button().enable(enabled != 0);
}

void oview_type_2D_widget_tiling_wnd_mfc::get_popup_anchor(double& x, double& y)
{
    // The anchor stays at (0, 0) when there is no dialog.
    x = y = 0;
    if (auto* d = get_dialog()) {
        const platform::rect r = d->window_rect();
        x = r.left;
        y = r.bottom;
    }
}

} // namespace vemi
