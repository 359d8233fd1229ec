#pragma once

#include "viewer/container/actions/ocontainer_action_annotation_propagate_wnd.h"

#include <memory>

namespace vemi::viewer {

class dial_annotation_propagate;

// The annotation propagation window over its modal dialog (template 2055).
class ocontainer_action_annotation_propagate_wnd_mfc : public ocontainer_action_annotation_propagate_wnd
{
public:
    using ocontainer_action_annotation_propagate_wnd::ocontainer_action_annotation_propagate_wnd;
    ~ocontainer_action_annotation_propagate_wnd_mfc() override;

    // Runs the dialog over `parent` with its scale and font size: 1 after
    // Propagate, 0 otherwise.
    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
    // The logic window's initialisation, then the theme's general part.
    void on_init() override;

    void set_control_text(int index, const std::wstring& text) override;
    void set_check(int index, int value) override;
    int get_check(int index) override;

    // The dialog while it runs (null otherwise).
    dial_annotation_propagate* dialog() const;

private:
    std::unique_ptr<dial_annotation_propagate> m_dialog;
};

} // namespace vemi::viewer
