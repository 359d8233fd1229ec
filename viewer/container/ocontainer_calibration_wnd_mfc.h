#pragma once

#include "viewer/container/ocontainer_calibration_wnd.h"

#include <memory>

namespace vemi::viewer {

class dial_container_calibration;

// The calibration window over its modal dialog (template 2099).
class ocontainer_calibration_wnd_mfc : public ocontainer_calibration_wnd
{
public:
    using ocontainer_calibration_wnd::ocontainer_calibration_wnd;
    ~ocontainer_calibration_wnd_mfc() override;

    // Runs the dialog over `parent` with its scale and font size: 1 after
    // Calibrate, 0 otherwise.
    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
    // The logic window's initialisation, then the theme's general part.
    void on_init() override;

    void enable_control(int index, bool enable) override;
    void set_control_text(int index, const std::wstring& text) override;
    void get_control_text(int index, std::wstring& out) override;
    void set_check(int index, int value) override;
    int get_check(int index) override;

    // The dialog while it runs (null otherwise).
    dial_container_calibration* dialog() const;

private:
    std::unique_ptr<dial_container_calibration> m_dialog;
};

} // namespace vemi::viewer
