/*
 * Builds the "PREF" toolbar widget and its window. The factory function makes the widget, and the
 * widget's create_window makes a dialog-backed window. create_modeless wraps an
 * odial_viewer_toobar_preference dialog built from template 2131. on_init themes that dialog, sets
 * the tooltip, places the button and gives it the gear picture. A click on the button reaches
 * on_button_clicked through the dialog's logic window.
 */
#include "viewer/page/oviewer_page_type_toolbar_widget_preference.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "graphics/toolbar_widget_dialog.h"
#include "gui/gui_button.h"

namespace vemi {

namespace {

using preference = oviewer_page_type_toolbar_widget_preference;

// The dialog of "PREF": its gear button, placed at (int(7s), (H - int(32s))
// / 2), int(32s) square, at every size change.
class odial_viewer_toobar_preference final : public toolbar_widget_dialog
{
public:
    odial_viewer_toobar_preference() : toolbar_widget_dialog(preference::template_id) {}

    gui_button& button() { return m_button; }

    void layout() override { place_button_row({&m_button}); }

protected:
    void do_data_exchange() override
    {
        // The button is subclassed only when the dialog has a control with button_id; otherwise
        // m_button stays unattached.
        if (const platform::window_handle h = item(preference::button_id))
            m_button.subclass(h);
    }
    void on_click(int id) override
    {
        if (id != preference::button_id)
            return;
        // The dynamic_cast limits clicks to a logic window that is a preference window; under any
        // other owner the click does nothing.
        if (auto* w = dynamic_cast<oviewer_page_type_toolbar_widget_preference_wnd*>(get_logic_window()))
            w->on_button_clicked();
    }

private:
    gui_button m_button;
};

} // namespace

oviewer_page_type_toolbar_widget_preference::oviewer_page_type_toolbar_widget_preference(
    std::shared_ptr<application> app, std::wstring caption)
    : toolbar_widget(std::move(app), L"PREF", std::move(caption))
{
}

oviewer_page_type_toolbar_widget_preference::~oviewer_page_type_toolbar_widget_preference() = default;

std::shared_ptr<toolbar_widget_wnd> oviewer_page_type_toolbar_widget_preference::create_window()
{
    return std::make_shared<oviewer_page_type_toolbar_widget_preference_wnd_mfc>(shared_from_this());
}

oviewer_page_type_toolbar_widget_preference_wnd::~oviewer_page_type_toolbar_widget_preference_wnd() = default;

void oviewer_page_type_toolbar_widget_preference_wnd::on_button_clicked()
{
    // With no application the click does nothing.
    if (const auto& app = get_application())
        app->show_user_preferences(1);
}

oviewer_page_type_toolbar_widget_preference_wnd_mfc::~oviewer_page_type_toolbar_widget_preference_wnd_mfc() = default;

int oviewer_page_type_toolbar_widget_preference_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent,
                                                                         int flag, int show)
{
    // The cast yields a null parent when the given parent is not a base_wnd; the int show becomes
    // a bool.
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<odial_viewer_toobar_preference>(),
                     flag, show != 0, nullptr, preference::template_id);
}

void oviewer_page_type_toolbar_widget_preference_wnd_mfc::on_init()
{
    auto* d = dynamic_cast<odial_viewer_toobar_preference*>(get_dialog());
    if (!d)
        return;
    apply_toolbar_theme(*d);
    // Without a localisation table the tooltip is an empty string.
    d->set_tooltip(preference::button_id,
                   m_localisation ? (*m_localisation)["PG_VIEWER_TOOLBAR_WIDGET_PREF_TOOLTIP"] : std::wstring());
    d->layout();
    const auto widget = std::dynamic_pointer_cast<preference>(get_widget());
    if (!widget)
        return;
    // The picture is loaded once per widget, at the scale of the first window to initialise; later
    // windows reuse it, even at another scale.
    if (!widget->image)
        widget->image = load_toolbar_widget_image(preference::image_base, get_scale());
    // Icon slot 0 of the button holds the widget's shared picture, so every window shows the same
    // bitmap object.
    d->button().icons[0] = widget->image;
}

double oviewer_page_type_toolbar_widget_preference_wnd_mfc::get_preferred_width()
{
    // For example, at scale 1.5 the preferred width is 66.
    return 44 * get_scale();
}

std::shared_ptr<toolbar_widget> create_preference_toolbar_widget(const std::shared_ptr<application>& app,
                                                                 const std::wstring& caption, const std::wstring&)
{
    return std::make_shared<oviewer_page_type_toolbar_widget_preference>(app, caption);
}

} // namespace vemi
