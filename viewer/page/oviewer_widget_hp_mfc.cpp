/*
 * Puts the hanging-protocol window on a dialog with one button. create_modeless builds the dialog
 * from template 2130. on_init themes the dialog, sets the tooltip and copies the factory's normal
 * and disabled images into the button. A click travels from the dialog's on_click to
 * on_button_clicked, which pops up the protocol menu under the button and then calls the host
 * callback. enable_group acts only on group 1.
 */
#include "viewer/page/oviewer_widget_hp_mfc.h"

#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "graphics/toolbar_widget_dialog.h"
#include "gui/gui_button.h"
#include "platform/menu.h"

namespace vemi {

namespace {

using protocols_host = oviewer_page_type_toolbar_widget_protocols_wnd_mfc;

// The hanging-protocol dialog: one button.
class odial_viewer_toobar_protocols final : public toolbar_widget_dialog
{
public:
    odial_viewer_toobar_protocols() : toolbar_widget_dialog(protocols_host::template_id) {}

    gui_button& button() { return m_button; }

    void layout() override { place_button_row({&m_button}); }

protected:
    void do_data_exchange() override
    {
        // Attaches m_button to control 2378 only when the dialog has it. Otherwise the button has
        // no window, and the is_window checks below skip it.
        if (const platform::window_handle h = item(protocols_host::button_control))
            m_button.subclass(h);
    }

    void on_click(int id) override
    {
        // Clicks from other controls, or on a logic window that is not this host, are ignored.
        if (auto* w = dynamic_cast<protocols_host*>(get_logic_window()); w && id == protocols_host::button_control)
            w->on_button_clicked();
    }

private:
    gui_button m_button;
};

} // namespace

protocols_host::~oviewer_page_type_toolbar_widget_protocols_wnd_mfc() = default;

int protocols_host::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<odial_viewer_toobar_protocols>(),
                     flag, show != 0, nullptr, template_id);
}

void protocols_host::on_init()
{
    oviewer_page_type_toolbar_widget_protocols_wnd::on_init();
    // Without the dialog there is nothing to theme or fill.
    auto* d = dynamic_cast<odial_viewer_toobar_protocols*>(get_dialog());
    if (!d)
        return;
    apply_toolbar_theme(*d);
    d->set_tooltip(button_control,
                   m_localisation ? (*m_localisation)["PG_VIEWER_TOOLBAR_WIDGET_HP_TOOLTIP"] : std::wstring());
    // load_images loads only while the normal image is empty, so later windows reuse the images
    // loaded at the first window's scale.
    if (const auto factory = std::dynamic_pointer_cast<oviewer_page_type_toolbar_widget_protocols>(get_widget())) {
        factory->load_images(get_scale());
        // Slot 0 takes the normal image and slot 2 the disabled one; slot 1 is left as it was.
        d->button().icons[0] = factory->images[0];
        d->button().icons[2] = factory->images[1];
    }
    d->layout();
}

double protocols_host::get_preferred_width()
{
    // For example, scale 1.5 gives 66.
    return 44 * get_scale();
}

void protocols_host::enable_group(int group, std::int32_t enabled)
{
    auto* d = dynamic_cast<odial_viewer_toobar_protocols*>(get_dialog());
    if (group != 1 || !d || !d->button().is_window())
        return;
    // The button is enabled only when its state differs from the one asked for.
    if (d->button().is_enabled() != (enabled != 0))
        d->button().enable(enabled != 0);
}

void protocols_host::on_button_clicked()
{
    auto* d = dynamic_cast<odial_viewer_toobar_protocols*>(get_dialog());
    const auto m = build_protocol_menu();
    if (d && m && d->button().is_window()) {
        const platform::rect r = d->button().window_rect();
        // Right alignment at r.right puts the menu's right edge on the button's right edge, with
        // its top at the button's bottom.
        track_toolbar_widget_menu(*m, d, platform::tpm::right_align, r.right, r.bottom);
    }
    // Runs even when no menu could be shown.
    call_host_callback();
}

} // namespace vemi
