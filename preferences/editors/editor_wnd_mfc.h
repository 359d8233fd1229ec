#pragma once

// The dialog sides of the window level and convolution filter editors and
// of the DICOM printer editor (the colour LUT and opacity table editors
// have theirs beside their bars).

#include "preferences/editors/convolution_filter_wnd.h"
#include "preferences/editors/dicom_printer_1_0_0_0_wnd.h"
#include "preferences/editors/preset_editor_mfc.h"
#include "preferences/editors/window_level_1_0_0_0_wnd.h"

#include <array>

namespace vemi {

class window_level_1_0_0_0_wnd_mfc final : public preset_editor_mfc<window_level_1_0_0_0_wnd>
{
public:
    using preset_editor_mfc::preset_editor_mfc;
    ~window_level_1_0_0_0_wnd_mfc() override;
};

// Text changes count only for the edit that has the keyboard focus, so the
// texts the editor sets itself change nothing.
class convolution_filter_wnd_mfc final : public preset_editor_mfc<convolution_filter_wnd>
{
public:
    using preset_editor_mfc::preset_editor_mfc;
    ~convolution_filter_wnd_mfc() override;
    void on_control(int code, int notification) override;
};

class dicom_printer_1_0_0_0_wnd_mfc final : public dicom_printer_1_0_0_0_wnd, public editor_dialog_client
{
public:
    using dicom_printer_1_0_0_0_wnd::dicom_printer_1_0_0_0_wnd;
    ~dicom_printer_1_0_0_0_wnd_mfc() override;

    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
    void on_init() override;
    editor_dialog* dialog() const { return m_dialog && m_dialog->handle() ? m_dialog.get() : nullptr; }

    void add_control_item(int index, const std::wstring& text) override;
    void enable_control(int index, bool enabled) override;
    void select_control(int index, int position) override;
    void set_control_text(int index, const std::wstring& text) override;
    int get_control_selection(int index) override;
    std::wstring get_control_text(int index) override;
    void focus_control(int index) override;

    void on_control_command(int code, int notification) override;
    void on_enter() override { on_ok(); }
    void on_escape() override;

    // The selected position of each value button by control index (-1
    // until chosen).
    std::array<int, 40> positions{};

private:
    std::unique_ptr<editor_dialog> m_dialog;
};

} // namespace vemi
