/*
 * Gives an annotation dialog the general_100 part of the application's current theme. It does
 * nothing when the application, the dialog, the theme or that part is missing.
 */
#include "graphics/annotations/windows/annotation_dialog_theme.h"

#include "core/application.h"
#include "gui/gui_dialog.h"
#include "gui/gui_theme.h"

namespace vemi::graphics {

void apply_annotation_dialog_theme(const std::shared_ptr<application>& app, gui_dialog* dialog)
{
    if (!app || !dialog)
        return;
    if (gui_theme* theme = app->get_current_theme(); theme && theme->general_100)
        dialog->set_theme(theme->general_100);
}

} // namespace vemi::graphics
