#pragma once

#include "print/oprint_process_wnd.h"

#include <memory>

namespace vemi {

class odial_process_print;

// The progress window over its modal dialog (template 3018).
class oprint_process_wnd_mfc : public oprint_process_wnd
{
public:
    using oprint_process_wnd::oprint_process_wnd;
    ~oprint_process_wnd_mfc() override;

    // Runs the dialog over `parent`: 1 when the job ended without an error
    // text, 0 otherwise.
    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
    // The logic window's initialisation, then the theme's dialog part.
    void on_init() override;
    void set_control_text(int code, const std::wstring& text) override;
    void enable_control(int code, bool on) override;

    odial_process_print* dialog() const;

private:
    std::unique_ptr<odial_process_print> m_dialog;
};

} // namespace vemi
