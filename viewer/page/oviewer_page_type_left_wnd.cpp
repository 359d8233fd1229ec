/*
 * Builds the left column of a viewer page: a dialog with a notice and a button whose press toggles
 * the page's history bar. create_modeless creates the column through create_viewer_page_column and
 * passes it a dial_viewer_page_type_left. That dialog keeps a reference to the column and forwards
 * the button's command to on_button. on_init fills the notice from the localisation table and
 * gives the button a fixed label. set_item_text and get_item_text map the item numbers to the
 * template's control ids.
 */
#include "viewer/page/oviewer_page_type_left_wnd.h"

#include "core/application.h"
#include "core/pages/page.h"
#include "core/text/localisation_table.h"
#include "gui/gui_button.h"
#include "gui/gui_dialog.h"
#include "gui/gui_theme.h"
#include "platform/brush.h"
#include "platform/dc.h"
#include "platform/message.h"
#include "platform/window.h"
#include "viewer/page/viewer_page_wnd.h"

namespace vemi {

namespace {

using left_host = oviewer_page_type_left_wnd_mfc;

// The left column's dialog: the notice in light grey over whatever lies
// behind it, and the owner-drawn history bar button.
class dial_viewer_page_type_left final : public gui_dialog
{
public:
    explicit dial_viewer_page_type_left(oviewer_page_type_left_wnd& window)
        : gui_dialog(left_host::template_id), m_window(window)
    {
    }

    platform::lresult on_message(platform::message& msg) override
    {
        namespace wm = platform::wm;
        if (msg.number == wm::command) {
            const int id = platform::command_id(msg);
            // OK and Cancel commands are consumed here and never reach gui_dialog's handling.
            if (id == platform::id_ok || id == platform::id_cancel)
                return 0;
            if (id == left_host::button_id) {
                m_window.on_button();
                return 0;
            }
        }
        if (msg.number == wm::ctl_color_static) {
            // Static controls get light grey text on a transparent background; the null brush
            // returned leaves their background unpainted.
            if (auto* d = reinterpret_cast<platform::dc*>(msg.w)) {
                d->set_text_color(platform::rgb(200, 200, 200));
                d->set_bk_mode(platform::background_mode::transparent);
            }
            return platform::lresult(&m_hollow);
        }
        return gui_dialog::on_message(msg);
    }

    gui_button button;

protected:
    void do_data_exchange() override
    {
        // The button is subclassed only when the template provides that control.
        if (const platform::window_handle h = item(left_host::button_id))
            button.subclass(h);
    }

private:
    // A reference, so the column must outlive this dialog.
    oviewer_page_type_left_wnd& m_window;
    platform::brush m_hollow = platform::brush::null();
};

} // namespace

oviewer_page_type_left_wnd::oviewer_page_type_left_wnd(std::shared_ptr<application> app, std::shared_ptr<page> owner)
    : wnd(std::move(app)), m_page(std::move(owner))
{
}

oviewer_page_type_left_wnd::~oviewer_page_type_left_wnd() = default;
oviewer_page_type_left_wnd_mfc::~oviewer_page_type_left_wnd_mfc() = default;

void oviewer_page_type_left_wnd::set_item_text(int item, const std::wstring& text)
{
    // Items other than notice_item and button_item map to id 0 and are ignored, as is any call
    // before the dialog exists.
    const int id = item == notice_item ? left_host::notice_id : item == button_item ? left_host::button_id : 0;
    mfc_dialog* d = get_dialog();
    if (id == 0 || !d)
        return;
    if (platform::window* control = platform::window_from_handle(d->item(id))) {
        control->set_text(text);
        // Invalidated so that the new text is repainted.
        control->invalidate(true);
    }
}

std::wstring oviewer_page_type_left_wnd::get_item_text(int item) const
{
    const int id = item == notice_item ? left_host::notice_id : item == button_item ? left_host::button_id : 0;
    mfc_dialog* d = get_dialog();
    platform::window* control = id && d ? platform::window_from_handle(d->item(id)) : nullptr;
    return control ? control->get_text() : std::wstring();
}

void oviewer_page_type_left_wnd::on_init()
{
    // Without a localisation table the notice is set to empty.
    set_item_text(notice_item, m_localisation ? (*m_localisation)["DB_VIEW_PAGE_DISAPPROVAL_MSG"] : L"");
    set_item_text(button_item, L"<");
}

void oviewer_page_type_left_wnd::on_button()
{
    // A visible history bar is hidden and a hidden one is shown; nothing happens if the page's
    // main window is not a viewer_page_wnd.
    const auto window = m_page ? std::dynamic_pointer_cast<viewer_page_wnd>(m_page->get_main_window()) : nullptr;
    if (window)
        window->show_history_bar(window->is_history_bar_visible() ? 0 : 1, 1);
}

// Returns 1 on success and 0 if creating the window fails; on failure no theme is set.
int create_viewer_page_column(wnd& column, const std::shared_ptr<page_window>& parent,
                              std::unique_ptr<gui_dialog> dialog, int template_id, int show)
{
    // The raw pointer is taken before the dialog moves into create_in and is used only after that
    // call succeeds.
    gui_dialog* made = dialog.get();
    if (!column.create_in(std::dynamic_pointer_cast<base_wnd>(parent), std::move(dialog), 0, show != 0,
                          resource_module(nullptr), template_id))
        return 0;
    const auto& app = column.get_application();
    gui_theme* theme = app ? app->get_current_theme() : nullptr;
    // The theme is applied only when one is current and it has general_100.
    if (theme && theme->general_100)
        made->set_theme(theme->general_100);
    return 1;
}

int oviewer_page_type_left_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int /*flag*/,
                                                    int show)
{
    // The flag argument is unused; show is passed on unchanged.
    return create_viewer_page_column(*this, parent, std::make_unique<dial_viewer_page_type_left>(*this),
                                     template_id, show);
}

} // namespace vemi
