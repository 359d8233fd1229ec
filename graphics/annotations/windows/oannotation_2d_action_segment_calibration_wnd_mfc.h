#pragma once

#include "graphics/annotations/windows/oannotation_2d_action_segment_calibration_wnd.h"

#include <memory>

namespace vemi::graphics {

class dial_annotation_2d_action_segment_calibration;

// The segment calibration window over its modal dialog (template 2135).
class oannotation_2d_action_segment_calibration_wnd_mfc : public oannotation_2d_action_segment_calibration_wnd
{
public:
    using oannotation_2d_action_segment_calibration_wnd::oannotation_2d_action_segment_calibration_wnd;
    ~oannotation_2d_action_segment_calibration_wnd_mfc() override;

    // Runs the dialog over `parent` with its scale and font size: 1 after
    // Calibrate, 0 otherwise.
    int run(const std::shared_ptr<base_wnd>& parent) override;
    // The logic window's initialisation, then the theme's general part.
    void on_init() override;

    void enable_control(int index, int flag) override;
    void set_control_text(int index, const std::wstring& text) override;
    void get_control_text(int index, std::wstring& out) override;
    void focus_control(int index) override;

    // The dialog while it runs (null otherwise).
    dial_annotation_2d_action_segment_calibration* dialog() const;

private:
    std::unique_ptr<dial_annotation_2d_action_segment_calibration> m_dialog;
};

} // namespace vemi::graphics
