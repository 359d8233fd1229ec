#pragma once

#include "gui/wnd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {

// The window that asks for a custom synchronization offset: a distance in
// millimetres, or a whole number of slices when `integer` is set.  The
// controls are reached by number (1 label, 2 edit box, 3 unit label,
// 4 confirm button, 5 cancel button) through operations the dialog side
// implements.  Confirming a valid entry ends the run with 1 and keeps the
// entry in `value`; an invalid entry is refused with a message and the
// dialog stays open; cancel and close end it with 0 leaving `value` as it
// was.  GUI thread only.
class view_type_2D_custom_sync_wnd : public wnd
{
public:
    view_type_2D_custom_sync_wnd(std::shared_ptr<application> app, std::int32_t integer, double value);
    ~view_type_2D_custom_sync_wnd() override;

    // Controls 1 to 5; other numbers are ignored.
    virtual void set_control_text(int control, const std::wstring& text) = 0;
    // Control 2 only; any other control yields an empty text.
    virtual void get_control_text(int control, std::wstring& out) = 0;
    // Control 2 only: the focus, with its whole text selected.
    virtual void focus_control(int control) = 0;
    // Control 3 only.
    virtual void show_control(int control, bool show) = 0;

    // Texts, the value in the edit box, the unit label, the focus.
    void on_init() override;
    // Reads and checks the edit box: 1 (value replaced, run ended with 1)
    // when valid, else 0 after the message.
    int confirm();
    // Ends the run with 0.
    void cancel();

    double value = 0.0;
    std::int32_t integer = 0;
};

// The window on its dialog (template 2100).
class view_type_2D_custom_sync_wnd_mfc : public view_type_2D_custom_sync_wnd
{
public:
    static constexpr int template_id = 2100;

    using view_type_2D_custom_sync_wnd::view_type_2D_custom_sync_wnd;
    ~view_type_2D_custom_sync_wnd_mfc() override;

    // Runs the dialog modally over `parent`: 1 when confirmed, 0 when
    // cancelled or closed, -1 when the template is missing.
    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
    void on_init() override;

    void set_control_text(int control, const std::wstring& text) override;
    void get_control_text(int control, std::wstring& out) override;
    void focus_control(int control) override;
    void show_control(int control, bool show) override;
};

// A new window for `value`; whole slices when `integer` is non-zero.
std::shared_ptr<view_type_2D_custom_sync_wnd_mfc> create_view_type_2D_custom_sync_wnd(
    std::int32_t integer, const std::shared_ptr<application>& app, double value);

} // namespace vemi
