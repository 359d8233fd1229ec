#pragma once

// The host of a progress window: the logic window (Logic, a wnd with the
// progress_dialog_slots) over its dialog (Dialog, a progress_dialog_base
// built from the logic window).  The member definitions live in
// progress_wnd_host_impl.h; each host's .cpp instantiates its pair there and
// its header declares that instantiation extern, so including a host does
// not need the dialog's header.

#include "gui/base_wnd.h"

#include <memory>
#include <string>

namespace vemi {

template <typename Logic, typename Dialog>
class progress_wnd_host : public Logic
{
public:
    using Logic::Logic;

    // Runs the logic window's start-up, then gives the dialog the current
    // theme (dialog, list and icon) and lays it out.
    void on_init() override;
    void on_size(int type, double cx, double cy) override;

    void relayout() override;
    void enable_control(int control, bool enable) override;
    void set_control_text(int control, const std::wstring& text) override;
    void set_progress_range(int bar, int low, int high) override;
    void set_progress_pos(int bar, int position) override;
    int add_list_column(const std::wstring& title, int width) override;
    void refresh_list() override;

    // The dialog while it exists (modeless or in a modal run); else null.
    Dialog* progress_dialog() const;

protected:
    // Creates the dialog modeless over `parent` (not shown); 0 on failure.
    int create_dialog(const std::shared_ptr<base_wnd>& parent);
    // Runs the dialog modally over `parent`; the dialog's result.
    int run_dialog(const std::shared_ptr<base_wnd>& parent);

private:
    bool m_in_layout = false;
};

} // namespace vemi
