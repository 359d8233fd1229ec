#pragma once

#include "platform/dialog_template.h"
#include "platform/font.h"
#include "platform/window.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vemi::platform {

class control;

// A dialog: a window built from a template together with its controls.
//
// Building: the dialog window (WS_CHILD: a child of the parent; otherwise a
// top-level window owned by the parent) gets WM_SETFONT with the dialog
// font, each control is made and gets WM_SETFONT, then WM_INITDIALOG
// arrives; with WS_VISIBLE (and always in a modal run) the window is shown.
// The dialog font is realised at 96 x scale dots per inch and the template's
// dialog units become pixels through its base units; the window's dcs answer
// the same dots per inch.  A template that cannot be built leaves no window.
//
// Keys: Tab and Shift+Tab move the focus among WS_TABSTOP controls; Space
// clicks the focused button; Enter, Escape and the close box reach the
// innermost dialog around the focus as WM_COMMAND IDOK (1) / IDCANCEL (2),
// whose default processing ends a modal run with that code and does nothing
// in a modeless dialog.
//
// Modal runs nest: the owner is disabled for the run; a run asked to end
// while a run inside it is still going ends after that inner run.
//
// GUI thread only.
class dialog : public window
{
public:
    dialog();
    ~dialog() override;

    // A modeless dialog.  False when the template cannot be built, this
    // object already has a window, or a WS_CHILD dialog has no live parent.
    bool create_indirect(const dialog_template& t, window_handle parent, double scale = 1.0);

    // Runs the dialog modally on the template, as an owned top-level window;
    // answers the code given to end_dialog, or -1 when the window could not
    // be built.  The window is destroyed before the run returns.
    std::intptr_t run_modal(const dialog_template& t, window_handle owner, double scale = 1.0);

    // Ends the modal run with `code` (hides the window now; the run returns
    // once control is back in its loop).  Outside a modal run: nothing.
    void end_dialog(std::intptr_t code);
    bool in_modal_run() const { return m_running; }

    // A control made from the template, by id; empty when none.
    window_handle item(int id) const;
    // Every control made from the template, in template order.
    std::vector<window_handle> items() const;

    double scale() const { return m_scale; }
    const font& dialog_font() const { return m_font; }
    const dialog_base_units& base_units() const { return m_units; }
    // A rectangle of dialog units in pixels.
    rect map_dialog_rect(int x, int y, int cx, int cy) const { return m_units.map(x, y, cx, cy); }

    // Moves the focus to the next (or previous) WS_TABSTOP control.
    void next_tab_stop(bool backward);

    // The dialog's processing: WM_INITDIALOG answers on_init_dialog();
    // WM_COMMAND IDOK / IDCANCEL call on_ok / on_cancel; WM_CLOSE becomes
    // WM_COMMAND IDCANCEL; the rest goes to the window's default processing.
    lresult on_message(message& msg) override;

protected:
    // Answer true to give the focus to the first tab stop.
    virtual bool on_init_dialog() { return true; }
    // End a modal run with IDOK / IDCANCEL; nothing in a modeless dialog.
    virtual void on_ok();
    virtual void on_cancel();

private:
    bool build(const dialog_template& t, window_handle parent, double scale, bool modal);

    std::vector<std::unique_ptr<control>> m_controls; // the template's controls (their first objects)
    font m_font;
    dialog_base_units m_units;
    double m_scale = 1.0;
    bool m_running = false;
    bool m_end_asked = false;
    std::intptr_t m_end_code = 0;
    struct modal_loop;
    modal_loop* m_loop = nullptr; // the run's loop while it runs
};

} // namespace vemi::platform
