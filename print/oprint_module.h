#pragma once

#include "graphics/print_module.h"
#include "platform/printing.h"
#include "platform/window_handle.h"

#include <memory>

namespace vemi {

// The print module over the platform's print job: the host frame is a
// record made at the first print and dropped by close; the print dialog
// runs over `owner_window` (set by the client).  GUI thread.
class oprint_module final : public print_module
{
public:
    using print_module::print_module;
    ~oprint_module() override;

    // 0 also when the print failed (a page could not be started or the job
    // not be finished); the failure is shown.
    int print() override;
    void close() override;

    const print_host_frame* get_host_frame() const { return m_frame.get(); }
    platform::window_handle owner_window;

private:
    // The standard print command of the host: preparation, the dialog, the
    // pages.
    platform::printing::result run_standard_print();

    std::unique_ptr<print_host_frame> m_frame;
    int m_frames_made = 0;
};

} // namespace vemi
