/*
 * Builds the report window's dialog: a toolbar strip across the top and, filling the rest, the
 * page dialog and the error panel placed in the same rectangle, with show_error choosing which one
 * is visible. create_children makes whichever children are missing, records page_failure when the
 * web engine cannot start, applies the theme, lays the children out and falls back to the error
 * panel when there is no page. The error panel's button goes back through the report window behind
 * the dialog, either signing in again or showing the current report again. Both dialogs keep Enter
 * from closing them, and both place their children again after the base class has handled a
 * resize.
 */
#include "reports/dial_report.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "gui/gui_theme.h"
#include "platform/message.h"
#include "platform/web/web_view.h"
#include "reports/dial_report_html.h"
#include "reports/dial_report_toolbar.h"
#include "reports/oreport_wnd.h"

#include <cstdint>

namespace vemi {

namespace {

// The logic window behind a dialog, as the report window; null otherwise.
oreport_wnd_mfc* report_window_behind(const mfc_dialog& d)
{
    return dynamic_cast<oreport_wnd_mfc*>(d.get_logic_window());
}

// The general dialog part of the application's current theme; null
// without an application or theme.
gui_theme_dialog* report_dialog_theme_part(const wnd* logic)
{
    const auto& app = logic ? logic->get_application() : nullptr;
    gui_theme* theme = app ? app->get_current_theme() : nullptr;
    return theme ? theme->general_100 : nullptr;
}

} // namespace

// ---- dial_report ----

dial_report::dial_report() : gui_dialog(template_id) {}

dial_report::~dial_report()
{
    // Resetting explicitly fixes the order toolbar, page, error panel, rather than the reverse
    // declaration order (page, error panel, toolbar) that implicit member destruction would use.
    toolbar.reset();
    page.reset();
    error_panel.reset();
}

oreport_wnd_mfc* dial_report::report_window() const
{
    return report_window_behind(*this);
}

double dial_report::scale() const
{
    // Before the report window adopts the dialog there is no logic window, so sizes fall back to
    // scale 1.
    const wnd* w = get_logic_window();
    return w ? w->get_scale() : 1.0;
}

int dial_report::font_size() const
{
    const wnd* w = get_logic_window();
    return w ? w->get_font_size() : 0;
}

void dial_report::create_children()
{
    if (!error_panel)
        error_panel = std::make_unique<dial_report_error>(*this);
    if (!toolbar)
        toolbar = std::make_unique<dial_report_toolbar>(*this);
    // The page is tried only once: after page_failure is set, later calls keep the error instead
    // of probing the engine again.
    if (!page && page_failure.empty()) {
        // The engine would end the whole program on the page's first load.
        if (const std::wstring problem = platform::web_view::engine_start_problem(); problem.empty()) {
            page = std::make_unique<dial_report_html>(*this);
        } else {
            const wnd* logic = get_logic_window();
            const auto& app = logic ? logic->get_application() : nullptr;
            const std::wstring failed =
                app ? app->get_localisation_table()["DIAL_REPORT_ERROR_MSG_DOC"] : L"Failed to create the document.";
            page_failure = failed + L"\n" + problem;
        }
    }
    // Both toolbar and error_panel are dereferenced here; the steps above guarantee they exist.
    if (gui_theme_dialog* part = report_dialog_theme_part(get_logic_window())) {
        set_theme(part);
        apply_current_theme(*toolbar);
        apply_current_theme(*error_panel);
    }
    layout_children();
    // With no page, the not-shown branch of show_error redirects to showing page_failure in the
    // error panel.
    if (!page)
        show_error(false, L"", false);
}

void dial_report::show_error(bool shown, const std::wstring& text, bool sign_in)
{
    if (shown) {
        if (page && page->is_window())
            page->show(platform::sw_hide);
        if (error_panel) {
            error_panel->set_message(text, sign_in);
            if (error_panel->is_window())
                error_panel->show(platform::sw_show_na);
        }
        return;
    }
    // Hiding the panel with no page would leave the area blank, so the stored failure is shown
    // instead. With no page and an empty page_failure, the panel is hidden and nothing is shown.
    if (!page && !page_failure.empty()) {
        show_error(true, page_failure, false);
        return;
    }
    if (error_panel && error_panel->is_window())
        error_panel->show(platform::sw_hide);
    if (page && page->is_window())
        page->show(platform::sw_show_na);
}

void dial_report::layout_children()
{
    if (is_window()) {
        const platform::rect client = client_rect();
        const int w = client.width();
        const int h = client.height();
        // Example: at scale 1.5 the toolbar is trunc(172.5) = 172 pixels high, and the page and
        // the error panel both get the remaining h − 172 pixels.
        const int t = static_cast<int>(scale() * toolbar_height);
        const std::uint32_t flags = platform::swp_no_zorder;
        if (toolbar && toolbar->is_window())
            toolbar->set_position(0, 0, w, t, flags);
        if (page && page->is_window())
            page->set_position(0, t, w, h - t, flags);
        if (error_panel && error_panel->is_window())
            error_panel->set_position(0, t, w, h - t, flags);
    }
    if (is_window())
        invalidate(true);
}

platform::lresult dial_report::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::command:
        // Enter does nothing; Escape and the close box hide the window (it
        // is shown again through the report manager).
        if (platform::command_id(msg) == platform::id_ok)
            return 0;
        // Only a cancel with a zero l parameter hides the window; a cancel carrying a nonzero l
        // falls through to the base class.
        if (platform::command_id(msg) == platform::id_cancel && msg.l == 0) {
            show(platform::sw_hide);
            return 0;
        }
        break;
    case wm::size: {
        // The base handler runs first so that client_rect already reflects the new size when the
        // children are placed.
        const platform::lresult r = gui_dialog::on_message(msg);
        layout_children();
        return r;
    }
    case wm::destroy:
        // The child windows are destroyed while the parent still exists; their objects stay alive
        // until the destructor resets the pointers.
        for (gui_dialog* child : {static_cast<gui_dialog*>(toolbar.get()), static_cast<gui_dialog*>(page.get()),
                                  static_cast<gui_dialog*>(error_panel.get())})
            if (child && child->is_window())
                child->destroy();
        break;
    default:
        break;
    }
    return gui_dialog::on_message(msg);
}

void apply_current_theme(gui_dialog& child)
{
    // The parent is found from the child's window handle, so a child without a created window gets
    // no theme.
    gui_dialog* parent = parent_gui_dialog(child.handle());
    if (!parent || !parent->get_logic_window())
        return;
    if (gui_theme_dialog* part = report_dialog_theme_part(parent->get_logic_window()))
        child.set_theme(part);
}

// ---- dial_report_error ----

dial_report_error::dial_report_error(dial_report& parent) : gui_dialog(template_id), m_frame(parent)
{
    // Without a parent window no panel window is made, and every later is_window check then skips
    // the panel.
    if (parent.is_window())
        create_with_font(template_id, parent.handle(), L"", static_cast<std::uint16_t>(parent.font_size()));
}

dial_report_error::~dial_report_error() = default;

void dial_report_error::do_data_exchange()
{
    if (platform::window_handle h = item(message_id))
        message.subclass(h);
    if (platform::window_handle h = item(button_id))
        button.subclass(h);
}

bool dial_report_error::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    if (message.is_window())
        message.set_text(L"");
    return true;
}

void dial_report_error::set_message(const std::wstring& text, bool sign_in_flag)
{
    if (message.is_window()) {
        message.set_text(text);
        message.update_now();
    }
    // The stored mode decides what the next click does in on_button, even if the caption below
    // cannot be updated.
    sign_in = sign_in_flag ? 1 : 0;
    const wnd* logic = m_frame.get_logic_window();
    const auto& app = logic ? logic->get_application() : nullptr;
    // Without an application or a button window, the button keeps its previous caption while
    // sign_in has already changed.
    if (!app || !button.is_window())
        return;
    const localisation_table& texts = app->get_localisation_table();
    button.set_text(texts[sign_in ? "GEN_DIAL_SESSION_EXPIRED_BUT_SIGN" : "GEN_TRY_AGAIN"]);
    button.invalidate(false);
}

void dial_report_error::on_button()
{
    oreport_wnd_mfc* w = m_frame.report_window();
    if (!w)
        return;
    if (sign_in) {
        w->sign_in_again();
        return;
    }
    // The local shared_ptr holds its own reference to the report for the duration of the
    // show_report call.
    if (const std::shared_ptr<db::report_base> current = w->current_report)
        w->show_report(current);
}

void dial_report_error::layout_controls()
{
    if (!message.is_window())
        return;
    const platform::rect client = client_rect();
    const int w = client.width();
    const int h = client.height();
    const int hm = message.client_rect().height();
    // Example: a client height of 200 and a message height of 40 give a = 100 − 20 = 80, so the
    // button's top is 80 + 40 + 5 = 125.
    const int a = h / 2 - hm / 2;
    message.set_position(5, a, w - 10, hm, platform::swp_no_zorder);
    if (button.is_window()) {
        const platform::rect b = button.client_rect();
        button.set_position(w / 2 - b.width() / 2, a + hm + 5, b.width(), b.height(), platform::swp_no_zorder);
    }
}

platform::lresult dial_report_error::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::command: {
        const int id = platform::command_id(msg);
        // The panel never closes on Enter or Escape; both commands are consumed here.
        if (id == platform::id_ok || id == platform::id_cancel)
            return 0;
        // Only the button's click notification acts; any other notification from the button goes
        // to the base class.
        if (id == button_id && platform::command_code(msg) == platform::bn::clicked) {
            on_button();
            return 0;
        }
        break;
    }
    case wm::size: {
        const platform::lresult r = gui_dialog::on_message(msg);
        layout_controls();
        return r;
    }
    default:
        break;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
