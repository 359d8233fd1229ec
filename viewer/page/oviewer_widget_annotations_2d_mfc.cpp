/*
 * Puts the 2D annotations window on a dialog. A private dialog class subclasses the actions button
 * and routes each click either to the actions menu or to the shared button logic. The host window
 * binds its button list's hooks to the dialog at construction and creates the dialog. On init it
 * sets the actions icon, tooltip and theme, and for each new record it makes a real button with an
 * icon and a tooltip. Width and placement count only the shown buttons plus the trailing actions
 * button.
 */
#include "viewer/page/oviewer_widget_annotations_2d_mfc.h"

#include "core/menu/menu.h"
#include "core/text/localisation_table.h"
#include "graphics/annotation_type.h"
#include "graphics/toolbar_widget_dialog.h"
#include "gui/gui_button.h"
#include "platform/menu.h"
#include "viewer/page/oviewer_widget_button_list_mfc.h"

namespace vemi {

namespace {

using annotations_host = oviewer_page_type_toolbar_widget_2d_annotations_wnd_mfc;

// The 2D annotations dialog: the actions button and the run-time buttons.
class odial_viewer_toobar_2d_annotations final : public toolbar_widget_dialog
{
public:
    odial_viewer_toobar_2d_annotations() : toolbar_widget_dialog(annotations_host::template_id) {}

    gui_button& actions() { return m_actions; }

protected:
    void do_data_exchange() override
    {
        // The actions button is subclassed only when the template has that control.
        if (const platform::window_handle h = item(annotations_host::actions_control))
            m_actions.subclass(h);
    }

    void on_click(int id) override
    {
        // When the logic window is not the annotations host, clicks are dropped.
        auto* w = dynamic_cast<annotations_host*>(get_logic_window());
        if (!w)
            return;
        if (id == annotations_host::actions_control)
            w->show_actions_menu();
        else
            w->on_button_clicked(id);
    }

private:
    gui_button m_actions;
};

} // namespace

annotations_host::oviewer_page_type_toolbar_widget_2d_annotations_wnd_mfc(const std::shared_ptr<toolbar_widget>& widget)
    : oviewer_page_type_toolbar_widget_2d_annotations_wnd(widget)
{
    // The hooks fetch the dialog through the lambda each time, so they do nothing while no dialog
    // exists.
    bind_toolbar_button_list(m_buttons, [this] { return dynamic_cast<toolbar_widget_dialog*>(get_dialog()); });
}

annotations_host::~oviewer_page_type_toolbar_widget_2d_annotations_wnd_mfc()
{
    // In the destructor this virtual call reaches this class's override, which forwards to the
    // base.
    on_destroy();
}

int annotations_host::create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show)
{
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent),
                     std::make_unique<odial_viewer_toobar_2d_annotations>(), flag, show != 0, nullptr, template_id);
}

void annotations_host::on_init()
{
    oviewer_page_type_toolbar_widget_2d_annotations_wnd::on_init();
    auto* d = dynamic_cast<odial_viewer_toobar_2d_annotations*>(get_dialog());
    if (!d)
        return;
    // The actions picture is loaded only for a known scale index; otherwise the button keeps its
    // current icon.
    if (toolbar_widget_scale_index(get_scale()) >= 0)
        d->actions().icons[0] = load_toolbar_widget_image(actions_image_base, get_scale());
    d->set_tooltip(actions_control,
                   m_localisation ? (*m_localisation)["PG_VIEWER_TOOLBAR_WIDGET_ANNOT_TOOLTIP_ACTION"] : std::wstring());
    apply_toolbar_theme(*d);
}

void annotations_host::on_destroy()
{
    oviewer_page_type_toolbar_widget_2d_annotations_wnd::on_destroy();
}

double annotations_host::get_preferred_width()
{
    // The support set is synced before counting, so the width matches the buttons that will be
    // shown.
    sync_support_set();
    // The extra slot is the actions button; for example, select plus two shown type buttons gives
    // preferred_width(4).
    return toolbar_button_metrics::at(get_scale()).preferred_width(1 + m_buttons.shown_count());
}

void annotations_host::set_position(double x, double y, double cx, double cy)
{
    oviewer_page_type_toolbar_widget_2d_annotations_wnd::set_position(x, y, cx, cy);
    // The buttons are laid out after the base has moved the window, with the actions button
    // trailing the row.
    if (auto* d = dynamic_cast<odial_viewer_toobar_2d_annotations*>(get_dialog()))
        layout_toolbar_button_list(*d, m_buttons, &d->actions());
}

toolbar_button_list::record annotations_host::add_button(const set_ptr& set, const type_ptr& type)
{
    auto r = oviewer_page_type_toolbar_widget_2d_annotations_wnd::add_button(set, type);
    auto* d = dynamic_cast<toolbar_widget_dialog*>(get_dialog());
    // With no record (a rejected pair) or no dialog, the record, if any, is returned without a
    // button.
    if (!r || !d)
        return r;
    std::shared_ptr<bitmap> image;
    std::wstring tip;
    if (type) {
        image = type->get_icon(get_scale(), 0);
        tip = type->get_title();
    } else {
        // The select picture loads only for a known scale index; without a localisation table the
        // tooltip is empty.
        if (toolbar_widget_scale_index(get_scale()) >= 0)
            image = load_toolbar_widget_image(select_image_base, get_scale());
        tip = m_localisation ? (*m_localisation)["PG_VIEWER_TOOLBAR_WIDGET_ANNOT_TOOLTIP_SELECT"] : std::wstring();
    }
    make_toolbar_list_button(d, *r, image, L"", tip);
    return r;
}

void annotations_host::show_actions_menu()
{
    auto* d = dynamic_cast<odial_viewer_toobar_2d_annotations*>(get_dialog());
    const auto m = build_actions_menu();
    // The menu opens only when the dialog, a menu and a live actions button all exist.
    if (!d || !m || !d->actions().is_window())
        return;
    const platform::rect r = d->actions().window_rect();
    track_toolbar_widget_menu(*m, d, platform::tpm::center_align, r.right, r.bottom);
}

} // namespace vemi
