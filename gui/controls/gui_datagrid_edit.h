#pragma once

// The in-place text edit of a data grid cell (in the body) or of a band
// value (in the header).  Tab, Enter and Escape are handled before the
// edit's own processing; losing the focus commits while `active`, and so
// does whatever else ends the edit (the list box calls commit() before it
// hides the edit).  GUI thread.

#include "platform/brush.h"
#include "platform/control.h"

namespace vemi {

class gui_datagrid_edit : public platform::control
{
public:
    explicit gui_datagrid_edit(int in_body);
    ~gui_datagrid_edit() override;

    platform::lresult on_message(platform::message& msg) override;
    void recreate_brush();
    // Selects all text and scrolls the caret into view.
    void select_all();
    // Offers the typed text to the owner through the parent list box (the
    // cell's or the band's commit rules); nothing while the edit is hidden
    // or while a result is already being offered (`active` 0).
    void commit();

    int in_body = 1;
    int active = 1;
    int row = -1;
    int column_key = 0;
    platform::colorref back_color = 0xFFFFFF;
    platform::colorref edit_text_color = 0x000000;
    platform::brush back_brush;
};

} // namespace vemi
