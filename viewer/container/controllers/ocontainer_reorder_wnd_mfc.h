#pragma once

#include "viewer/container/controllers/ocontainer_reorder_wnd.h"

#include <memory>

namespace vemi::viewer {

class dial_container_reorder;

// The arrange images window over its modal dialog (template 2037).
class ocontainer_reorder_wnd_mfc : public ocontainer_reorder_wnd
{
public:
    using ocontainer_reorder_wnd::ocontainer_reorder_wnd;
    ~ocontainer_reorder_wnd_mfc() override;

    int show_modal(const std::shared_ptr<wnd>& parent) override;
    // The logic window's initialisation, then the application's theme and
    // icon.
    void on_init() override;

    void enable_control(int control, bool enable) override;
    void set_control_text(int control, const std::wstring& text) override;
    void get_control_text(int control, std::wstring& out) override;
    void set_control_value(int control, int value) override;
    int get_control_value(int control) override;
    void add_list_item(int control, const std::wstring& text) override;
    void set_slider_range(int slider, int minimum, int maximum) override;
    void set_slider_pos(int slider, int position) override;
    int get_slider_pos(int slider) override;

    // The dialog while it runs (null otherwise).
    dial_container_reorder* dialog() const;

private:
    std::unique_ptr<dial_container_reorder> m_dialog;
};

} // namespace vemi::viewer
