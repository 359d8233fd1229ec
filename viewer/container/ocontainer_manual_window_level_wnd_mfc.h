#pragma once

#include "viewer/container/ocontainer_manual_window_level_wnd.h"

#include <memory>

namespace vemi::viewer {

class dial_container_manual_window_level;

// The manual window level window over its modal dialog (template 2048).
class ocontainer_manual_window_level_wnd_mfc : public ocontainer_manual_window_level_wnd
{
public:
    using ocontainer_manual_window_level_wnd::ocontainer_manual_window_level_wnd;
    ~ocontainer_manual_window_level_wnd_mfc() override;

    // Runs the dialog over `parent` with its scale and font size: 1 after
    // Apply, 0 otherwise.
    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
    // The logic window's initialisation, then the theme's dialog part.
    void on_init() override;

    void set_control_text(int index, const std::wstring& text) override;
    void get_control_text(int index, std::wstring& out) override;
    void focus_control(int index) override;

    // The dialog while it runs (null otherwise).
    dial_container_manual_window_level* dialog() const;

private:
    std::unique_ptr<dial_container_manual_window_level> m_dialog;
};

} // namespace vemi::viewer
