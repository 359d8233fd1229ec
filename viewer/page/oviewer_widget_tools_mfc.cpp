/*
 * Puts the tools window on a dialog whose buttons are all made at run time. The constructor binds
 * the button list to the dialog through a getter, so records can gain and lose button windows.
 * add_button adds the record through the base, then gives it a button with an icon and a tooltip.
 * get_preferred_width and set_position size the shown buttons and place them.
 */
#include "viewer/page/oviewer_widget_tools_mfc.h"

#include "core/text/localisation_table.h"
#include "graphics/container_tool.h"
#include "graphics/toolbar_widget_dialog.h"
#include "gui/bitmap_makers.h"
#include "platform/bitmap.h"
#include "viewer/page/oviewer_widget_button_list_mfc.h"

namespace vemi {

namespace {

// The tools dialog: clicks go to the window.
class odial_viewer_toobar_tools final : public toolbar_widget_dialog
{
public:
    odial_viewer_toobar_tools() : toolbar_widget_dialog(oviewer_page_type_toolbar_widget_tools_wnd_mfc::template_id) {}

protected:
    void on_click(int id) override
    {
        // Every control id is forwarded; on_button_clicked ignores ids that have no record.
        if (auto* w = dynamic_cast<oviewer_page_type_toolbar_widget_tools_wnd*>(get_logic_window()))
            w->on_button_clicked(id);
    }
};

} // namespace

oviewer_page_type_toolbar_widget_tools_wnd_mfc::oviewer_page_type_toolbar_widget_tools_wnd_mfc(
    const std::shared_ptr<toolbar_widget>& widget)
    : oviewer_page_type_toolbar_widget_tools_wnd(widget)
{
    // The getter is called anew each time, so before the dialog exists or after it is gone it
    // yields null and records are kept without buttons.
    bind_toolbar_button_list(m_buttons, [this] { return dynamic_cast<toolbar_widget_dialog*>(get_dialog()); });
}

oviewer_page_type_toolbar_widget_tools_wnd_mfc::~oviewer_page_type_toolbar_widget_tools_wnd_mfc()
{
    // Drops the listeners and buttons while this object is still whole.
    on_destroy();
}

int oviewer_page_type_toolbar_widget_tools_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent,
                                                                    int flag, int show)
{
    return create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::make_unique<odial_viewer_toobar_tools>(), flag,
                     show != 0, nullptr, template_id);
}

void oviewer_page_type_toolbar_widget_tools_wnd_mfc::on_init()
{
    oviewer_page_type_toolbar_widget_tools_wnd::on_init();
    if (auto* d = dynamic_cast<toolbar_widget_dialog*>(get_dialog()))
        apply_toolbar_theme(*d);
}

void oviewer_page_type_toolbar_widget_tools_wnd_mfc::on_destroy()
{
    oviewer_page_type_toolbar_widget_tools_wnd::on_destroy();
}

double oviewer_page_type_toolbar_widget_tools_wnd_mfc::get_preferred_width()
{
    // Syncs first, so the width counts the buttons of the current container's set and not a stale
    // set.
    sync_support_set();
    return toolbar_button_metrics::at(get_scale()).preferred_width(m_buttons.shown_count());
}

void oviewer_page_type_toolbar_widget_tools_wnd_mfc::set_position(double x, double y, double cx, double cy)
{
    oviewer_page_type_toolbar_widget_tools_wnd::set_position(x, y, cx, cy);
    if (auto* d = dynamic_cast<toolbar_widget_dialog*>(get_dialog()))
        layout_toolbar_button_list(*d, m_buttons, nullptr);
}

toolbar_button_list::record oviewer_page_type_toolbar_widget_tools_wnd_mfc::add_button(const set_ptr& set,
                                                                                      const tool_ptr& tool)
{
    auto r = oviewer_page_type_toolbar_widget_tools_wnd::add_button(set, tool);
    auto* d = dynamic_cast<toolbar_widget_dialog*>(get_dialog());
    // A rejected tool, or a missing dialog, leaves no record or a record without a button.
    if (!r || !d)
        return r;
    std::shared_ptr<bitmap> image;
    std::wstring tip;
    if (tool) {
        // The icon is cloned into a new platform bitmap; a tool without an icon gets a button
        // without an image.
        if (const auto icon = tool->get_icon(0, get_scale()))
            image = create_bitmap_from_image(std::make_unique<platform::bitmap>(icon->clone()));
        tip = tool->get_title();
    } else {
        // A negative index means the scale is not one of the nine, so the pick button gets no
        // picture.
        if (toolbar_widget_scale_index(get_scale()) >= 0)
            image = load_toolbar_widget_image(pick_image_base, get_scale());
        tip = m_localisation ? (*m_localisation)["PG_VIEWER_TOOLBAR_WIDGET_REORDER_TOOLTIP_PICK"] : std::wstring();
    }
    // The "H" label is used only for the pick button at a scale off the nine; tool buttons get no
    // text.
    make_toolbar_list_button(d, *r, image, toolbar_widget_scale_index(get_scale()) < 0 && !tool ? L"H" : L"", tip);
    return r;
}

} // namespace vemi
