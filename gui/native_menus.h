#pragma once

#include "core/menu/menu.h"
#include "platform/window_handle.h"

#include <memory>

namespace vemi {

namespace platform {
class menu;
}

// The platform popup menu behind a model menu's conversion.
class platform_native_menu final : public native_menu
{
public:
    platform_native_menu();
    ~platform_native_menu() override;
    void append_string(int command_id, const std::wstring& label, bool checked, bool grayed) override;
    void append_separator() override;
    void append_popup(std::unique_ptr<native_menu> popup, const std::wstring& text) override;
    void set_menu_data(int data) override;

    platform::menu& get() { return *m_menu; }
    // Hands the platform menu over (this object is empty afterwards).
    std::unique_ptr<platform::menu> release();

private:
    std::unique_ptr<platform::menu> m_menu;
};

// Makes platform_native_menu objects.
class platform_native_menu_factory final : public native_menu_factory
{
public:
    std::unique_ptr<native_menu> create_menu() override;
};

// Shows a model menu and runs the chosen item: converts it, takes the popup
// to show (the first sub-menu of the conversion), tracks it at the screen
// point with tpm::return_cmd and the caller's alignment flags, runs the
// chosen item's execute (found by command id in the same model menu), then
// discards the platform menu.  Answers the chosen command id, 0 when nothing
// was chosen (or the conversion gave nothing).  GUI thread.
int show_model_menu(menu& model, unsigned align_flags, int x, int y, platform::window_handle owner);

} // namespace vemi
