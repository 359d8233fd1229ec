/*
 * Connects a toolbar_button_list to a toolbar dialog's buttons. The hooks show, push or remove the
 * button with a record's control id. A helper makes a record's button, and the layout places the
 * shown buttons in list order followed by a trailing one.
 */
#include "viewer/page/oviewer_widget_button_list_mfc.h"

#include "graphics/toolbar_widget_dialog.h"
#include "gui/gui_button.h"
#include "platform/message.h"

#include <vector>

namespace vemi {

void bind_toolbar_button_list(toolbar_button_list& list, std::function<toolbar_widget_dialog*()> dialog)
{
    list.on_show = [dialog](const toolbar_list_button& r) {
        toolbar_widget_dialog* d = dialog();
        // Only live button windows are shown or hidden; showing uses the no-activate mode.
        if (gui_button* b = d ? d->find_button(r.control_id) : nullptr; b && b->is_window())
            b->show(r.hidden ? platform::sw_hide : platform::sw_show_na);
    };
    list.on_push = [dialog](const toolbar_list_button& r) {
        toolbar_widget_dialog* d = dialog();
        if (gui_button* b = d ? d->find_button(r.control_id) : nullptr)
            b->set_pushed(r.pushed);
    };
    list.on_remove = [dialog](const toolbar_list_button& r) {
        // Records with control id 0 have no button to remove.
        if (toolbar_widget_dialog* d = dialog(); d && r.control_id)
            d->remove_button(r.control_id);
    };
}

void make_toolbar_list_button(toolbar_widget_dialog* d, toolbar_list_button& r, const std::shared_ptr<bitmap>& image,
                              const std::wstring& text, const std::wstring& tip)
{
    gui_button* b = d ? d->add_button() : nullptr;
    if (!b)
        return;
    r.control_id = b->control_id();
    b->icons[0] = image;
    // Text is set only when there is no image and the text is not empty.
    if (!image && !text.empty())
        b->set_text(text);
    d->set_tooltip(r.control_id, tip);
}

void layout_toolbar_button_list(toolbar_widget_dialog& d, const toolbar_button_list& list, gui_button* trailing)
{
    std::vector<gui_button*> row;
    for (const auto& r : list.records())
        if (!r->hidden)
            if (gui_button* b = d.find_button(r->control_id))
                row.push_back(b);
    // The trailing button is appended after the shown records, so it ends the row.
    row.push_back(trailing);
    d.place_button_row(row);
}

} // namespace vemi
