#pragma once

#include "graphics/annotations/windows/oannotation_info_box_surface_wnd.h"

#include <memory>

namespace vemi::graphics {

class dial_annotation_info_box_surface;

// The surface page over its child dialog (template 2056).
class oannotation_info_box_surface_wnd_mfc : public oannotation_info_box_surface_wnd
{
public:
    using oannotation_info_box_surface_wnd::oannotation_info_box_surface_wnd;
    ~oannotation_info_box_surface_wnd_mfc() override;

    // Makes the dialog a shown child of `parent`; 0 when it cannot be made.
    int create_page(const std::shared_ptr<base_wnd>& parent) override;
    // The logic window's initialisation, then the theme's general part.
    void on_init() override;

    void set_check(int code, int state) override;
    void set_text(int code, const std::wstring& text) override;
    void enable_control(int code, int flag) override;
    int get_check(int code) override;
    void get_text(int code, std::wstring& out) override;
    using oannotation_info_box_surface_wnd::get_text;
    using oannotation_info_box_surface_wnd::set_text;

    // The dialog while it exists (null otherwise; owned by the window layer).
    dial_annotation_info_box_surface* dialog() const;

protected:
    // A statistic (codes 10 to 15) whose caption does not fit its box beside
    // its label, in a narrow column, goes on a line of its own under the
    // label, from the label's left to the page's margin, and breaks at its
    // spaces into as many lines as it needs there.
    platform::rect fit_control(platform::window& control, const platform::rect& narrowed, int page_width) override;

private:
    dial_annotation_info_box_surface* m_dialog = nullptr;
};

// A new surface page of the window layer, its dialog not made yet.
std::shared_ptr<oannotation_info_box_surface_wnd_mfc> create_annotation_info_box_surface_wnd(
    std::shared_ptr<application> app);

} // namespace vemi::graphics
