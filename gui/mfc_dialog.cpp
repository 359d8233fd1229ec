/*
 * Routes a dialog's window messages to whichever of a logic window or an OS layer window is
 * attached, the logic window winning when both are. handle_init_dialog announces the new handle,
 * runs the standard initialisation (which binds controls through do_data_exchange), then calls
 * on_init in modal runs. Size messages reach the hooks after default processing, while destroy,
 * timer and post messages are consumed. The free functions load templates with their font
 * replaced.
 */
#include "gui/mfc_dialog.h"

#include "gui/gui_menu.h"
#include "gui/os_wnd.h"
#include "gui/wnd.h"
#include "platform/control_messages.h"

namespace vemi {

mfc_dialog::mfc_dialog(int template_id) : m_template_id(template_id)
{
}

mfc_dialog::~mfc_dialog()
{
    // The window goes while this part still exists, so its WM_DESTROY
    // reaches the hooks of whoever still listens.
    if (platform::window::is_window())
        destroy();
}

std::intptr_t mfc_dialog::do_modal(platform::window_handle owner, double scale)
{
    // Template id 0 skips loading, and a failed load gives the same empty result, so both return
    // -1.
    const std::optional<platform::dialog_template> t =
        m_template_id ? platform::load_dialog_template(m_template_id) : std::nullopt;
    if (!t)
        return -1;
    return run_modal(*t, owner, scale);
}

bool mfc_dialog::on_init_dialog()
{
    // Controls are subclassed before the base initialisation so that initialisation already talks
    // to the bound members.
    do_data_exchange();
    return platform::dialog::on_init_dialog();
}

platform::lresult mfc_dialog::handle_init_dialog(platform::wparam w, platform::lparam l)
{
    // The hook learns the handle before the standard processing runs on_init_dialog.
    if (m_logic)
        m_logic->dialog_window_created(handle());
    else if (m_os_window)
        m_os_window->host_window_created(handle());
    platform::message standard = platform::make_message(handle(), platform::wm::init_dialog, w, l);
    const platform::lresult result = platform::dialog::on_message(standard);
    // on_init runs only after set_modal_flag; modeless dialogs skip it.
    if (m_modal) {
        if (m_logic)
            m_logic->on_init();
        else if (m_os_window)
            m_os_window->on_init();
    }
    return result;
}

platform::lresult mfc_dialog::on_message(platform::message& msg)
{
    namespace wm = platform::wm;
    switch (msg.number) {
    case wm::init_dialog:
        return handle_init_dialog(msg.w, msg.l);
    case wm::size: {
        const platform::lresult r = platform::dialog::on_message(msg);
        // lparam packs the new client width and height; wparam is the size type passed through as
        // an int.
        const int cx = platform::get_x_lparam(msg.l);
        const int cy = platform::get_y_lparam(msg.l);
        if (m_logic)
            m_logic->on_size(int(msg.w), double(cx), double(cy));
        else if (m_os_window)
            m_os_window->on_size(int(msg.w), double(cx), double(cy));
        return r;
    }
    case wm::destroy:
        if (m_logic) {
            m_logic->dialog_window_destroyed();
            m_logic->on_destroy();
        } else if (m_os_window) {
            m_os_window->host_window_destroyed();
            m_os_window->on_destroy();
        }
        // Returns 0 without the base processing, after both hooks have run.
        return 0;
    case wm::timer:
        if (m_logic)
            m_logic->on_timer(std::uint32_t(msg.w));
        else if (m_os_window)
            m_os_window->on_timer(std::uint32_t(msg.w));
        return 0;
    case wm::measure_item:
    case wm::draw_item:
        // Items of the owner-drawn menus this dialog owns.
        if (gui_menu::dispatch(msg))
            return 1;
        return platform::dialog::on_message(msg);
    case wnd_post_message:
        if (m_logic)
            m_logic->on_post(msg.w, msg.l);
        else if (m_os_window)
            m_os_window->on_post(msg.w, msg.l);
        return 0;
    default:
        return platform::dialog::on_message(msg);
    }
}

bool patch_template_font(platform::dialog_template& t, const std::wstring& face, std::uint16_t point_size)
{
    // Templates without either font style flag are returned untouched and report false.
    if (!(t.style & (platform::ds::set_font | platform::ds::fixed_sys)))
        return false;
    // A template with no font starts from a default font before the overrides apply.
    platform::dialog_font f = t.font.value_or(platform::dialog_font{});
    if (!face.empty())
        f.face = face;
    if (point_size != 0)
        f.point_size = point_size;
    t.font = f;
    return true;
}

std::optional<platform::dialog_template> load_patched_template(int id, const std::wstring& face,
                                                               std::uint16_t point_size, bool* patched)
{
    std::optional<platform::dialog_template> t = platform::load_dialog_template(id);
    // A missing template short-circuits, so `changed` is false and an empty optional is returned.
    const bool changed = t && patch_template_font(*t, face, point_size);
    if (patched)
        *patched = changed;
    return t;
}

} // namespace vemi
