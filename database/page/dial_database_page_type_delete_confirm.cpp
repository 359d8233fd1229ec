/*
 * Runs the delete confirmation dialog for its owning window. The six controls are subclassed by
 * template id, and on_init_dialog skins the two buttons. It also loads the warning picture for the
 * window's display scale. Every command from the permanent check box goes to the window. A click
 * on Delete ends the dialog with 1, and OK or Cancel ends it with 0.
 */
#include "database/page/dial_database_page_type_delete_confirm.h"

#include "database/page/odatabase_page_type_delete_confirm_wnd.h"
#include "gui/bitmap_makers.h"
#include "platform/control_messages.h"
#include "platform/message.h"

namespace vemi {

dial_database_page_type_delete_confirm::dial_database_page_type_delete_confirm(
    odatabase_page_type_delete_confirm_wnd& window)
    : gui_dialog(template_id), m_window(window)
{
}

dial_database_page_type_delete_confirm::~dial_database_page_type_delete_confirm() = default;

void dial_database_page_type_delete_confirm::do_data_exchange()
{
    // Each control is subclassed only when the template contains its id.
    if (platform::window_handle h = item(message_id))
        m_message.subclass(h);
    if (platform::window_handle h = item(info_id))
        m_info.subclass(h);
    if (platform::window_handle h = item(permanent_id))
        m_permanent.subclass(h);
    if (platform::window_handle h = item(delete_id))
        m_delete.subclass(h);
    if (platform::window_handle h = item(cancel_id))
        m_cancel.subclass(h);
    if (platform::window_handle h = item(picture_id))
        m_picture.subclass(h);
}

bool dial_database_page_type_delete_confirm::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    for (gui_button* b : {&m_delete, &m_cancel})
        if (b->is_window()) {
            b->set_border(1);
            b->rebuild_skin();
        }
    if (m_picture.is_window()) {
        // The picture drawn for the dialog's display scale (1 to 3 in steps
        // of 0.25), the first one otherwise.
        const double scale = m_window.get_scale();
        // Only an exact scale from 1.0 to 3.0 in quarter steps selects a picture. For example, 1.5
        // gives step 2 and resource 8201, while 1.1 matches nothing and keeps step 0 (8199).
        int step = 0;
        for (int k = 0; k < 9; ++k)
            if (scale == 1.0 + 0.25 * k)
                step = k;
        // Four image slots are handed to the picture, but only the first one is loaded.
        auto* images = new std::shared_ptr<bitmap>[4];
        images[0] = load_bitmap_from_resource(picture_resource + step, "PNG");
        m_picture.set_images(images);
        m_picture.invalidate(true);
    }
    return true;
}

platform::lresult dial_database_page_type_delete_confirm::on_message(platform::message& msg)
{
    using namespace platform;
    if (msg.number == wm::command) {
        const int id = command_id(msg);
        // Every command from the check box goes to the window, not only clicks.
        if (id == permanent_id) {
            m_window.on_permanent_clicked();
            return 0;
        }
        // Delete ends the dialog only on a click, so other notifications from it fall through to
        // the base dialog.
        if (id == delete_id && command_code(msg) == bn::clicked) {
            m_window.end_modal(1);
            return 0;
        }
        // OK (Enter) and Cancel (Esc, the button, the close box) answer 0.
        if (id == 1 || id == cancel_id) {
            m_window.end_modal(0);
            return 0;
        }
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
