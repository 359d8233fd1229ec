#pragma once

#include "print/oprint_manager.h"

namespace vemi {

// The application's print manager: the registry with the "Print" section
// of the system settings.  GUI thread.
class ogprint_manager : public oprint_manager
{
public:
    using oprint_manager::oprint_manager;

    // Writes "Print" (font size, client AE, original resolution, default
    // printer, printers) into the settings tree, keeping the other
    // sections, and saves the tree through the application; 1 when written,
    // 0 (with a line on standard error) otherwise.  `p` is not used.
    int save_settings(const printer& p) override;
    // Reads "Print"; printers the printer editor would refuse are skipped
    // with a line on standard error.  Always 1.
    int load_settings() override;
};

std::shared_ptr<print_manager> create_print_manager(std::shared_ptr<application> app);

} // namespace vemi
