#pragma once

#include "app/oabout_wnd.h"

#include <memory>

namespace vemi {

class application;

// The About window on its dialog (dial_about, template 1327).  GUI thread.
class oabout_wnd_mfc final : public oabout_wnd
{
public:
    static constexpr int template_id = 1327;

    using oabout_wnd::oabout_wnd;

    // Runs the window modally and answers how it ended (1 Enter, 2 the close
    // button, Escape or the close box; -1 when the template is missing).
    // With a parent: inside it, at its font size and scale.  Without one: at
    // the font size of the database page's window when that page exists,
    // else the template's own.
    int do_modal(const std::shared_ptr<base_wnd>& parent) override;
};

// A new About window of `app`.
std::shared_ptr<oabout_wnd> create_about_window(std::shared_ptr<application> app);

} // namespace vemi
