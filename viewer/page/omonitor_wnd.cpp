/*
 * Builds and runs a monitor's frame. create_frame loads the dialog template patched with the
 * monitor's font size, makes a dial_monitor at the monitor's scale and hands it to attach; on_init
 * then adds the status and menu child windows. layout puts the menu along the top and the status
 * strip along the bottom by the stored shown flags and scaled heights, then has the status window
 * lay out its current page. The page calls (find, show, current, refresh) go to the status window
 * and yield nothing until on_init has made it.
 */
#include "viewer/page/omonitor_wnd.h"

#include "core/application.h"
#include "core/pages/page.h"
#include "gui/gui_dialog.h"
#include "platform/message.h"
#include "platform/window.h"
#include "viewer/page/omonitor_menu_wnd.h"
#include "viewer/page/omonitor_status_wnd.h"

namespace vemi {

namespace {

// The frame's dialog: black behind everything; its activation makes the
// frame's monitor the current one.
class dial_monitor final : public gui_dialog
{
public:
    explicit dial_monitor(int template_id) : gui_dialog(template_id) {}

    platform::lresult on_message(platform::message& msg) override
    {
        // Only an activation that is not a deactivation, or a mouse activation, makes the monitor
        // current; the message still reaches the base dialog either way.
        if (msg.number == platform::wm::activate && platform::loword(msg.w) != platform::wa_inactive)
            make_current();
        else if (msg.number == platform::wm::mouse_activate)
            make_current();
        return gui_dialog::on_message(msg);
    }

protected:
    bool on_init_dialog() override
    {
        gui_dialog::on_init_dialog();
        set_background_color(platform::rgb(0, 0, 0), false);
        platform::window::set_text(omonitor_wnd::caption);
        return false;
    }

private:
    void make_current()
    {
        // Each link (frame, application, configuration) may be absent; any missing one leaves the
        // current monitor unchanged.
        auto* frame = dynamic_cast<omonitor_wnd*>(get_logic_window());
        const auto app = frame ? frame->get_application() : nullptr;
        const auto config = app ? app->get_monitor_config() : nullptr;
        if (config)
            config->set_current_monitor(frame->get_monitor());
    }
};

} // namespace

omonitor_wnd::omonitor_wnd(std::shared_ptr<application> app, std::weak_ptr<monitor> owner)
    : wnd(std::move(app)), m_monitor(std::move(owner))
{
}

omonitor_wnd::~omonitor_wnd() = default;

int omonitor_wnd::create_frame(int secondary, bool show)
{
    // Scale and font size come from the monitor while it is alive; otherwise the fields keep their
    // defaults, 1.0 and 8, or the values from an earlier call.
    if (const auto owner = m_monitor.lock()) {
        m_frame_scale = owner->get_scale();
        m_frame_font_size = int(owner->get_font_size());
    }
    const int template_id = secondary ? secondary_template : primary_template;
    const std::optional<platform::dialog_template> t =
        load_patched_template(template_id, L"", std::uint16_t(m_frame_font_size));
    if (!t)
        return 0;
    platform::window_handle parent;
    // Only the primary frame gets the main frame as parent; a secondary one is made without owner.
    if (!secondary && m_application)
        parent = m_application->get_main_frame();
    auto dialog = std::make_unique<dial_monitor>(template_id);
    if (!dialog->create_indirect(*t, parent, m_frame_scale))
        return 0;
    if (!secondary && parent)
        if (platform::window* view = platform::window_from_handle(parent)) {
            const platform::rect client = view->client_rect();
            dialog->set_position(0, 0, client.width(), client.height(), platform::swp_no_zorder);
        }
    // Ownership of the dialog passes to attach, whose result is returned.
    return attach(nullptr, std::move(dialog), secondary, show);
}

int omonitor_wnd::create_modeless(const std::shared_ptr<page_window>&, int flag, int show)
{
    // The parent is ignored; a non-zero flag makes a secondary frame.
    return create_frame(flag, show != 0);
}

std::shared_ptr<page_window> omonitor_wnd::get_side_area()
{
    return m_status;
}

void omonitor_wnd::on_init()
{
    // Needs the frame to be owned by a shared_ptr already; the status window is given the frame
    // itself, the menu window is not.
    const auto self = std::static_pointer_cast<omonitor_wnd>(shared_from_this());
    m_status = std::make_shared<omonitor_status_wnd>(m_application, self);
    m_status->create_modeless(std::static_pointer_cast<base_wnd>(self), 0, m_status_shown);
    m_menu = std::make_shared<omonitor_menu_wnd>(m_application);
    m_menu->create_modeless(std::static_pointer_cast<base_wnd>(self), 0, m_menu_shown);
    layout();
}

void omonitor_wnd::on_destroy()
{
    if (m_status)
        m_status->destroy_window();
    if (m_menu)
        m_menu->destroy_window();
}

void omonitor_wnd::on_size(int, double, double)
{
    layout();
}

void omonitor_wnd::show_status(int shown, int relayout)
{
    // An unchanged flag returns early, so no layout is done even with relayout set; with relayout
    // 0 a caller can change both flags and lay out once.
    if (shown == m_status_shown)
        return;
    m_status_shown = shown;
    if (relayout)
        layout();
}

void omonitor_wnd::show_menu(int shown, int relayout)
{
    if (shown == m_menu_shown)
        return;
    m_menu_shown = shown;
    if (relayout)
        layout();
}

void omonitor_wnd::layout()
{
    // Nothing is placed before on_init has made the status window.
    if (!m_status)
        return;
    // m_bars_hidden overrides both shown flags and hides the bars.
    if (m_bars_hidden) {
        m_status->show(false, false);
        if (m_menu)
            m_menu->show(false, false);
    } else {
        wnd_rect client;
        get_client_rect(client);
        m_status->show(m_status_shown != 0, false);
        if (m_menu)
            m_menu->show(m_menu_shown != 0, false);
        if (m_menu && m_menu_shown)
            m_menu->set_position(0, 0, client.width, get_menu_height());
        // At scale 1.5 the strip is 35*1.5 = 52.5 high, so in a 600-high client it starts at
        // 547.5; the menu at the top is 20*1.5 = 30 high.
        if (m_status_shown)
            m_status->set_position(0, client.height - get_status_height(), client.width, get_status_height());
    }
    m_status->layout_page(m_status->get_current_page());
}

std::shared_ptr<page> omonitor_wnd::find_page(const std::wstring& type_id)
{
    return m_status ? m_status->find_page(type_id) : nullptr;
}

std::shared_ptr<page> omonitor_wnd::show_page(const std::wstring& type_id, int argument)
{
    return m_status ? m_status->show_page(type_id, argument) : nullptr;
}

std::shared_ptr<page> omonitor_wnd::get_current_page()
{
    return m_status ? m_status->get_current_page() : nullptr;
}

void omonitor_wnd::set_current_page(const std::shared_ptr<page>& p)
{
    // Only the page's type id is passed on, with argument 0, so the status window decides which
    // page of that type is shown; a page without type is ignored.
    const auto type = p ? p->get_type() : nullptr;
    if (type)
        show_page(type->get_id(), 0);
}

void omonitor_wnd::refresh_page()
{
    if (m_status)
        m_status->layout_page(m_status->get_current_page());
}

void omonitor_wnd::update_menu()
{
    const auto current = get_current_page();
    // Nothing is rebuilt without a current page or a menu window.
    if (current && m_menu)
        m_menu->rebuild(current);
}

} // namespace vemi
