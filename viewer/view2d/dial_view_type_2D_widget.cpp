/*
 * Paints the background of the 2D view's toolbar widget dialogs: the erase-background message is
 * taken here and draws only two one-pixel vertical lines, and every other message goes to
 * toolbar_widget_dialog.
 */
#include "viewer/view2d/dial_view_type_2D_widget.h"

#include "platform/dc.h"
#include "platform/message.h"

namespace vemi {

dial_view_type_2D_widget::dial_view_type_2D_widget(int template_id) : toolbar_widget_dialog(template_id) {}

dial_view_type_2D_widget::~dial_view_type_2D_widget() = default;

platform::lresult dial_view_type_2D_widget::on_message(platform::message& msg)
{
    if (msg.number == platform::wm::erase_background) {
        if (msg.paint_dc) {
            const double s = scale();
            const platform::rect client = client_rect();
            // Example: at scale 1.5 with a client height of 100, top is 6, bottom is 94 and x is
            // 1.
            const int top = int(4 * s);
            const int bottom = int(client.height() - 4 * s);
            if (bottom > top) {
                msg.paint_dc->fill_solid_rect({0, top, 1, bottom}, platform::rgb(0, 0, 0));
                const int x = int(s);
                msg.paint_dc->fill_solid_rect({x, top, x + 1, bottom}, platform::rgb(60, 60, 60));
            }
        }
        // Erasing is reported done even without a DC, so the base never erases.
        return 1;
    }
    return toolbar_widget_dialog::on_message(msg);
}

} // namespace vemi
