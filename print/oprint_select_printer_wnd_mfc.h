/*
 * Declares the dialog side of the printer selection: it implements the logic window's control
 * calls over an editor dialog and is that dialog's client for control commands, Enter and Escape.
 */
#pragma once

#include "preferences/editors/editor_dialog.h"
#include "print/oprint_select_printer_wnd.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

// The printer selection over its modal dialog (template 3017): the three
// choosers open their lists as popups.
class oprint_select_printer_wnd_mfc final : public oprint_select_printer_wnd, public editor_dialog_client
{
public:
    using oprint_select_printer_wnd::oprint_select_printer_wnd;
    ~oprint_select_printer_wnd_mfc() override;

    // One static table for all instances, built on first use.
    static const std::vector<editor_control>& controls();

    // 1 after Print, 0 otherwise.
    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
    void on_init() override;

    void set_control_text(int code, const std::wstring& text) override;
    void enable_control(int code, bool on) override;
    void add_control_choice(int code, const std::wstring& text) override;
    void set_control_state(int code, int value) override;
    int get_control_state(int code) override;
    std::vector<std::wstring> control_choices(int code) override;

    void on_control_command(int code, int notification) override;
    // Enter acts as Print, so it too leaves the dialog open while a choice is missing.
    void on_enter() override { on_print(); }
    void on_escape() override;

    // Null while the dialog has no window, so every control call skips.
    editor_dialog* dialog() const { return m_dialog && m_dialog->handle() ? m_dialog.get() : nullptr; }

    // Filled by on_init during each run and cleared by do_modal before it.
    std::vector<std::wstring> font_size_choices;
    std::vector<std::wstring> copies_choices;
    // -1 means the chooser has no entry.
    int printer_choice = -1;
    int font_size_choice = -1;
    int copies_choice = -1;

private:
    // Exists only during do_modal.
    std::unique_ptr<editor_dialog> m_dialog;
};

} // namespace vemi
