/*
 * Builds the program's top-level window and its child view, and routes their window messages.
 * main_frame owns a main_view_window that it creates inside its client area, keeps sized to it and
 * destroys before itself; the view in turn hosts a counted vemi_main_view and sizes the monitors'
 * frames. The frame reaches the application only through the hooks' app callback, so handlers that
 * need it first check that one exists. Closing goes through the quit question, the shut-down hook
 * and close_after_shutdown, while timer 2 runs image-loading passes; it is stopped before any
 * shut-down and restarted when one is refused.
 */
#include "app/main_frame.h"

#include "app/oapplication.h"
#include "app/process_lifecycle.h"
#include "app/settings_readers.h"
#include "app/vemi_main_view.h"
#include "core/managers/device_manager.h"
#include "core/pages/monitor_config.h"
#include "core/text/localisation_table.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "gui/base_wnd.h"
#include "gui/mfc_dialog.h"
#include "gui/wnd.h"
#include "platform/message.h"
#include "sources/optical_drive.h"

namespace vemi {

namespace {

constexpr int frame_command_run_task = 1234;

} // namespace

bool route_general_shortcut(application& app, std::uintptr_t wparam)
{
    // Adding the offset and masking to 16 bits drops the accelerator's 1 << 16 flag and any carry,
    // so the position depends only on the command's low word, wrapping modulo 0x10000.
    const std::size_t position = (wparam + 0x428C) & 0xFFFF;
    const auto set = app.get_preference_set();
    const auto shortcuts = set ? set->find_property_set(L"PS_SHORTCUTS") : nullptr;
    const auto general = shortcuts ? shortcuts->find_group(L"GENERAL") : nullptr;
    // A missing preference set, shortcut set or group, a sorted group, or a position past the last
    // entry all raise nothing.
    if (!general || general->is_sorted() || position >= general->count())
        return false;
    std::size_t index = 0;
    std::wstring name;
    bool found = false;
    // Counts entries in for_each's order and looks only at the entry at exactly `position`; a null
    // value or a get_shortcut error there leaves found false rather than moving on to a later
    // entry.
    general->for_each([&](const std::wstring& entry_name, const std::shared_ptr<property_base<wchar_t>>& value) {
        if (index++ != position || !value)
            return;
        int error = 0;
        value->get_shortcut(error);
        if (error == 0) {
            name = entry_name;
            found = true;
        }
    });
    if (!found)
        return false;
    // The event gets the address of the local name, which stays valid only until this function
    // returns.
    app.broadcast(1850, reinterpret_cast<std::intptr_t>(&name), 0);
    return true;
}

// ---- the view ---------------------------------------------------------------

main_view_window::main_view_window(std::function<std::shared_ptr<oapplication>()> app)
    : m_app(std::move(app)), m_main_view(new vemi_main_view())
{
}

// Tells the hosted view its window is gone, then releases the reference taken in the constructor.
main_view_window::~main_view_window()
{
    if (m_main_view) {
        m_main_view->host_window_destroyed();
        m_main_view->release();
    }
}

platform::lresult main_view_window::on_message(platform::message& msg)
{
    switch (msg.number) {
    case platform::wm::create:
        if (m_main_view)
            m_main_view->host_window_created(handle());
        return 0;
    case platform::wm::erase_background:
        // Answering 1 reports the background as erased, so the system erases nothing.
        return 1;
    case platform::wm::command:
        // Runs the task only for command 1234 with a zero high word; an accelerator's WM_COMMAND
        // carries 1 there and so never runs it.
        if ((msg.w & 0xFFFF) == frame_command_run_task && (msg.w >> 16) == 0)
            if (const auto app = m_app ? m_app() : nullptr)
                app->run_queued_task();
        return 0;
    case platform::wm::size: {
        // Default handling runs first; width and height then come from lparam's low and high
        // words, e.g. lparam 0x01E00280 gives cx 640 and cy 480.
        default_message(msg);
        const double cx = double(msg.l & 0xFFFF);
        const double cy = double((msg.l >> 16) & 0xFFFF);
        // The monitor windows take the view's size once they exist.
        if (m_main_view)
            m_main_view->on_size(int(msg.w), cx, cy);
        size_monitor_frames(cx, cy);
        return 0;
    }
    case platform::wm::destroy:
        if (m_main_view)
            m_main_view->host_window_destroyed();
        return default_message(msg);
    default:
        return default_message(msg);
    }
}

// Places frames at 0,0 with the view's size; nothing happens without an application or a monitor
// configuration, and place skips a monitor without a window or whose window is not a base_wnd.
// When the first active monitor is also the list's first, its frame is placed twice with the same
// size.
void main_view_window::size_monitor_frames(double cx, double cy)
{
    const auto app = m_app ? m_app() : nullptr;
    const auto config = app ? app->get_monitor_config() : nullptr;
    if (!config)
        return;
    const auto place = [cx, cy](const std::shared_ptr<monitor>& m) {
        if (const auto frame = m ? std::dynamic_pointer_cast<base_wnd>(m->get_window()) : nullptr)
            frame->set_position(0, 0, cx, cy);
    };
    const auto monitors = config->get_monitors();
    // The first active monitor's frame fills the view ...
    for (const auto& m : monitors)
        if (m && m->is_active() && m->get_window()) {
            place(m);
            break;
        }
    // ... and so does the configuration's first monitor's.
    if (!monitors.empty())
        place(monitors.front());
}

// ---- the frame --------------------------------------------------------------

main_frame::main_frame(hooks h) : m_hooks(std::move(h)), m_view(m_hooks.app) {}

// The view is destroyed before the frame, its parent, in the same order as close_after_shutdown.
main_frame::~main_frame()
{
    m_view.destroy();
    destroy();
}

// The frame is created hidden on a black background; if that fails no view is made. The view is a
// visible child covering the client rectangle measured right after creation, and the result is
// whether the view was created.
bool main_frame::create_frame(const platform::rect& position)
{
    platform::window_create_params params;
    params.kind = platform::window_kind::overlapped;
    params.position = position;
    params.text = L"VEMI";
    params.visible = false;
    params.background = platform::rgb(0, 0, 0);
    if (!create(params))
        return false;
    set_icon(frame_icon_id);
    platform::window_create_params view_params;
    view_params.kind = platform::window_kind::child;
    view_params.parent = handle();
    const platform::rect client = client_rect();
    view_params.position = client;
    view_params.visible = true;
    return m_view.create(view_params);
}

// The period is stored before the timer starts so timer_period reports it;
// image_loading_timer_period receives null settings when there is no application.
void main_frame::start_image_loading_timer()
{
    const auto app = m_hooks.app ? m_hooks.app() : nullptr;
    m_timer_period = image_loading_timer_period(app ? app->get_system_settings() : nullptr);
    set_timer(loading_order_timer, std::uint32_t(m_timer_period));
}

void main_frame::on_close()
{
    const auto app = m_hooks.app ? m_hooks.app() : nullptr;
    if (!app)
        return;
    // A disc being burnt is stopped only once the quit goes through: every
    // question of the quit (this one, then the listeners' own, such as a
    // report's unsaved edits) may still keep the program running, and the
    // burn with it.  The drive is not held: the shut-down may end it, which
    // stops its burn too.
    const auto devices = app->get_device_manager();
    // Only a weak reference is kept across the question and the shut-down, so the drive may go
    // away meanwhile; it is locked again just before stop_burn.
    const std::weak_ptr<optical_drive> drive = devices ? devices->get_optical_drive() : nullptr;
    int answer = 0;
    if (m_hooks.ask) {
        answer = m_hooks.ask(*app);
    } else {
        answer = ask_quit_question(app);
    }
    // Any answer other than 1, such as Cancel's 2, leaves everything running, the timer included.
    if (answer != 1)
        return;
    // The timer stops before the shut-down hook runs so no loading pass runs during it; a zero
    // period marks it as stopped.
    kill_timer(loading_order_timer);
    m_timer_period = 0;
    // A missing shutdown hook counts like a veto: the timer restarts and the frame stays.
    if (!m_hooks.shutdown || m_hooks.shutdown() == 0) {
        // A listener kept the program running: so do the loading order and
        // the burn.
        start_image_loading_timer();
        return;
    }
    if (const auto still = drive.lock())
        still->stop_burn();
    close_after_shutdown();
}

int main_frame::ask_quit_question(const std::shared_ptr<oapplication>& app)
{
    // Both questions offer the same Quit and Cancel buttons and differ only in text, chosen by
    // whether the drive reports a burn; the owner is null when the database page is not found or
    // is not a wnd.
    const localisation_table& table = app->get_localisation_table();
    // The database page window owns the question (none without the page).
    const auto owner = std::dynamic_pointer_cast<wnd>(find_database_page(app));
    // A disc being burnt: quitting stops the burn (the program never waits
    // for a burn to end), and the user decides whether to quit all the same;
    // the burn is stopped once the whole quit goes through (on_close).
    const auto devices = app->get_device_manager();
    const auto drive = devices ? devices->get_optical_drive() : nullptr;
    if (drive && drive->is_burning())
        return app->show_message_box(owner, table["DIAL_MAIN_QUIT_STATIC_BURNING"], table["DIAL_MAIN_QUIT_BUT"],
                                     table["GEN_CANCEL"], L"", 1);
    return app->show_message_box(owner, table["DIAL_MAIN_QUIT_STATIC_CONFIRM"], table["DIAL_MAIN_QUIT_BUT"],
                                 table["GEN_CANCEL"], L"", 1);
}

// A remembered monitor wins while it lives; once it is gone the monitors are scanned in list order
// and the first whose frame's dialog is a child of this frame is remembered and made current. If
// none matches, the current monitor stays unchanged.
void main_frame::on_activated()
{
    const auto app = m_hooks.app ? m_hooks.app() : nullptr;
    const auto config = app ? app->get_monitor_config() : nullptr;
    if (!config)
        return;
    // The monitor found at an earlier activation, while it exists.
    if (const auto remembered = m_active_monitor.lock()) {
        config->set_current_monitor(remembered);
        return;
    }
    // Else the monitor whose frame lives in this window, remembered.
    for (const auto& m : config->get_monitors()) {
        const auto frame = m ? std::dynamic_pointer_cast<base_wnd>(m->get_window()) : nullptr;
        const platform::window* dialog = frame ? frame->get_dialog() : nullptr;
        if (dialog && platform::is_child(handle(), dialog->handle())) {
            m_active_monitor = m;
            config->set_current_monitor(m);
            return;
        }
    }
}

// Without an application nothing happens, not even closing; otherwise the unrefusable shut-down
// runs if set, and the frame always closes.
void main_frame::end_without_asking()
{
    if (!m_hooks.app || !m_hooks.app())
        return;
    kill_timer(loading_order_timer);
    m_timer_period = 0;
    if (m_hooks.shutdown_unrefusable)
        m_hooks.shutdown_unrefusable();
    close_after_shutdown();
}

// Destroys the view, then the frame, then ends the message loop with 0 when a quit hook is set.
void main_frame::close_after_shutdown()
{
    m_view.destroy();
    destroy();
    if (m_hooks.quit)
        m_hooks.quit(0);
}

platform::lresult main_frame::on_message(platform::message& msg)
{
    switch (msg.number) {
    case platform::wm::close:
        on_close();
        return 0;
    case platform::wm::size: {
        // The view takes the frame's new client size from lparam's words, keeping its z-order;
        // before the view exists only default handling runs.
        default_message(msg);
        if (m_view.is_window())
            m_view.set_position(0, 0, int(msg.l & 0xFFFF), int((msg.l >> 16) & 0xFFFF),
                                platform::swp_no_zorder);
        return 0;
    }
    case platform::wm::command:
        if (const auto app = m_hooks.app ? m_hooks.app() : nullptr)
            route_general_shortcut(*app, msg.w);
        return 0;
    case platform::wm::activate: {
        // Default handling runs first and its result is returned; the current monitor is updated
        // on every activation other than WA_INACTIVE.
        const platform::lresult answer = default_message(msg);
        if (platform::loword(msg.w) != platform::wa_inactive)
            on_activated();
        return answer;
    }
    case platform::wm::timer:
        // Only timer 2 runs a loading pass; every timer message still goes to default handling.
        if (msg.w == loading_order_timer)
            if (const auto app = m_hooks.app ? m_hooks.app() : nullptr)
                m_loading_order.run_pass(*app);
        return default_message(msg);
    default:
        return default_message(msg);
    }
}

// The handles are copied now, but `state` is captured by reference and must outlive
// application_made; that callback gives the application the frame handle and a source that always
// answers this view's handle.
void hand_frame_to_start_up(process_state& state, main_frame& frame)
{
    const platform::window_handle frame_handle = frame.handle();
    const platform::window_handle view_handle = frame.view().handle();
    state.main_view = view_handle;
    state.application_made = [&state, frame_handle, view_handle] {
        state.app->set_main_wnd(frame_handle);
        state.app->set_main_view_source([view_handle] { return view_handle; });
    };
}

} // namespace vemi
