#pragma once

#include "viewer/page/viewer_page_type_toolbar_wnd.h"

namespace vemi {

// The toolbar on its dialog (dial_viewer_page_type_toolbar, template 2023).
class viewer_page_type_toolbar_wnd_mfc : public viewer_page_type_toolbar_wnd
{
public:
    using viewer_page_type_toolbar_wnd::viewer_page_type_toolbar_wnd;
    ~viewer_page_type_toolbar_wnd_mfc() override;

    // The dialog inside `parent`'s dialog, at the parent's scale and font.
    int create_modeless(const std::shared_ptr<page_window>& parent, int flag, int show) override;
    // The logic window's on_init, then the menu button width int(20s), the
    // database dialog part on the dialog and the viewer toolbar part on the
    // menu button.
    void on_init() override;
    // At the menu button's screen bottom-right, right-aligned and centred
    // vertically, owned by the dialog.
    int track_visibility_menu(menu& m) override;
};

} // namespace vemi
