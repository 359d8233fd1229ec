/*
 * Builds the right column of a viewer page: a modeless dialog from a template, whose one button
 * toggles the page's info box. The private dialog class forwards the button's command to the
 * column window. The column window finds the page's main window and flips its info box. on_init
 * labels the button, and on_size keeps it at the column's right edge. The dialog holds a reference
 * to the column window, so that window must outlive the dialog.
 */
#include "viewer/page/oviewer_page_type_right_wnd.h"

#include "core/application.h"
#include "core/pages/page.h"
#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "platform/message.h"
#include "platform/window.h"
#include "viewer/page/oviewer_page_type_left_wnd.h"
#include "viewer/page/viewer_page_wnd.h"

namespace vemi {

namespace {

using right_host = oviewer_page_type_right_wnd_mfc;

// The right column's dialog: the owner-drawn info box button.
class dial_viewer_page_type_right final : public gui_dialog
{
public:
    explicit dial_viewer_page_type_right(oviewer_page_type_right_wnd& window)
        : gui_dialog(right_host::template_id), m_window(window)
    {
    }

    // OK and Cancel commands are swallowed so they never reach gui_dialog's default handling. The
    // button's command goes to the column window, and every other message goes to the base.
    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number == platform::wm::command) {
            const int id = platform::command_id(msg);
            if (id == platform::id_ok || id == platform::id_cancel)
                return 0;
            if (id == right_host::button_id) {
                m_window.on_button();
                return 0;
            }
        }
        return gui_dialog::on_message(msg);
    }

    gui_button button;

protected:
    // Attaches the button member to the template's button control when the dialog has one;
    // otherwise the member stays unattached.
    void do_data_exchange() override
    {
        if (const platform::window_handle h = item(right_host::button_id))
            button.subclass(h);
    }

private:
    oviewer_page_type_right_wnd& m_window;
};

} // namespace

oviewer_page_type_right_wnd::oviewer_page_type_right_wnd(std::shared_ptr<application> app,
                                                         std::shared_ptr<page> owner)
    : wnd(std::move(app)), m_page(std::move(owner))
{
}

oviewer_page_type_right_wnd::~oviewer_page_type_right_wnd() = default;
oviewer_page_type_right_wnd_mfc::~oviewer_page_type_right_wnd_mfc() = default;

void oviewer_page_type_right_wnd::set_item_text(int item, const std::wstring& text)
{
    // Only the button item has text; any other item, or a dialog not yet created, is ignored.
    mfc_dialog* d = get_dialog();
    if (item != button_item || !d)
        return;
    if (platform::window* control = platform::window_from_handle(d->item(right_host::button_id))) {
        control->set_text(text);
        // Repaints the whole control so the new text shows at once.
        control->invalidate(true);
    }
}

std::wstring oviewer_page_type_right_wnd::get_item_text(int item) const
{
    mfc_dialog* d = get_dialog();
    platform::window* control =
        item == button_item && d ? platform::window_from_handle(d->item(right_host::button_id)) : nullptr;
    // Empty for any other item, or when the dialog or the control is missing.
    return control ? control->get_text() : std::wstring();
}

void oviewer_page_type_right_wnd::on_init()
{
    set_item_text(button_item, L">");
}

void oviewer_page_type_right_wnd::on_size(int, double cx, double cy)
{
    mfc_dialog* d = get_dialog();
    // Zero or negative sizes, or a missing dialog or button, leave the button where it is.
    if (!d || cx <= 0 || cy <= 0)
        return;
    platform::window* button = platform::window_from_handle(d->item(right_host::button_id));
    if (!button)
        return;
    // Keeps the button's current top, converted from screen to dialog coordinates, and puts its
    // right side 5 pixels left of the column's right edge. A cx of 200 and a 24 pixel wide button
    // give x 171.
    const platform::rect r = button->window_rect();
    const platform::point top_left = d->screen_to_client({r.left, r.top});
    button->move_to(int(cx) - r.width() - 5, top_left.y);
}

void oviewer_page_type_right_wnd::on_button()
{
    // The page's main window must be a viewer_page_wnd; otherwise the press does nothing.
    const auto window = m_page ? std::dynamic_pointer_cast<viewer_page_wnd>(m_page->get_main_window()) : nullptr;
    if (window)
        window->show_info_box(window->is_info_box_visible() ? 0 : 1, 1);
}

int oviewer_page_type_right_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int /*flag*/,
                                                     int show)
{
    // The flag is ignored. The column is created from this class's template with a new dialog
    // bound to this window.
    return create_viewer_page_column(*this, parent, std::make_unique<dial_viewer_page_type_right>(*this),
                                     template_id, show);
}

} // namespace vemi
