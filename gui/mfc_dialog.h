#pragma once

#include "platform/dialog.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vemi {

class OSWnd;
class wnd;

// The dialog of a logic window: a platform dialog that forwards a fixed set
// of messages to the logic window's hooks (WM_SIZE after the default
// processing to on_size, WM_DESTROY to on_destroy, WM_TIMER to on_timer,
// 0x7FFF to on_post, WM_INITDIALOG through handle_init_dialog).  While it
// has no logic window nothing is forwarded.  It may instead serve an OS
// layer window (OSWndMFC), which gets the same hooks.  GUI thread only.
class mfc_dialog : public platform::dialog
{
public:
    // `template_id`: the template the dialog runs on in do_modal (0: none).
    explicit mfc_dialog(int template_id = 0);
    ~mfc_dialog() override;

    void set_logic_window(wnd* w) { m_logic = w; }
    wnd* get_logic_window() const { return m_logic; }
    void set_os_window(OSWnd* w) { m_os_window = w; }
    OSWnd* get_os_window() const { return m_os_window; }
    void set_modal_flag() { m_modal = 1; }
    int get_modal_flag() const { return m_modal; }
    int get_template_id() const { return m_template_id; }

    // Modal run on the dialog's own template; -1 without one.
    std::intptr_t do_modal(platform::window_handle owner = {}, double scale = 1.0);

    // Standard WM_INITDIALOG processing (which calls on_init_dialog), then,
    // in a modal run with a logic window, the logic window's on_init.
    virtual platform::lresult handle_init_dialog(platform::wparam w, platform::lparam l);

    platform::lresult on_message(platform::message& msg) override;

protected:
    // Binds member controls to the template's controls by id (subclass
    // them); called at the start of the dialog's own initialisation.
    virtual void do_data_exchange() {}
    bool on_init_dialog() override;

private:
    wnd* m_logic = nullptr;
    OSWnd* m_os_window = nullptr;
    int m_modal = 0;
    int m_template_id = 0;
};

// The template `id` with its font replaced: only for templates whose style
// has DS_SETFONT (0x40) or DS_FIXEDSYS (0x08); an empty face keeps the
// template's face, point size 0 keeps its size.  Nothing when the template
// does not exist or does not parse; `patched` says whether the font was
// changed.
std::optional<platform::dialog_template> load_patched_template(int id, const std::wstring& face,
                                                               std::uint16_t point_size, bool* patched = nullptr);
// The same on a template in hand (true when patched).
bool patch_template_font(platform::dialog_template& t, const std::wstring& face, std::uint16_t point_size);

} // namespace vemi
