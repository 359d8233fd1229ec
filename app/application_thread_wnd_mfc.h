#pragma once

#include "app/application_thread_wnd.h"

namespace vemi {

// The application-thread window on its dialog (template 1256, empty, never
// shown).
class oapplication_thread_wnd_mfc final : public oapplication_thread_wnd
{
public:
    using oapplication_thread_wnd::oapplication_thread_wnd;
    ~oapplication_thread_wnd_mfc() override;

    // Makes the dialog (owned by the parent's dialog when a parent is
    // given); 1 when made.
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
};

} // namespace vemi
