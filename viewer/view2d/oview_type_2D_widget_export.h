#pragma once

#include "viewer/view2d/oview_type_2D_widget_button.h"

#include <memory>

namespace vemi {

class menu;
class menu_item;

// The export member of the button widgets: with both export switches on, a
// click offers Custom Export and Template Export in a popup under the
// widget; with one switch on, it runs that export directly.  GUI thread
// only.
class oview_type_2D_widget_export_wnd_mfc : public oview_type_2D_widget_button_wnd_mfc
{
public:
    using oview_type_2D_widget_button_wnd_mfc::oview_type_2D_widget_button_wnd_mfc;
    ~oview_type_2D_widget_export_wnd_mfc() override;

    // Shows `model`'s popup centred on the widget's right edge, its top on
    // the widget's bottom edge, and runs the item picked.
    virtual void show_menu(const std::shared_ptr<menu>& model);
    // The click: by the view type's switches (see above), then the host
    // callback.
    void on_button_clicked(int control) override;
    // The popup's model: "ROOT" holding "CUSTOM_EXPORT" then
    // "TEMPLATE_EXPORT", each always enabled, with this window as context.
    std::shared_ptr<menu> build_export_menu();

    // The popup items' execute handler: the chosen export on the context
    // window, then its host callback.
    static void execute_menu_item(const std::shared_ptr<menu_item>& item, const std::shared_ptr<void>& context);
};

} // namespace vemi
