#pragma once

#include "platform/brush.h"
#include "platform/control.h"

namespace vemi {

class gui_tree_box_list;

// The in-place editor of one tree row (id 719), a child of the body.
// Enter offers the text and keeps the editor open, Escape puts the item's
// text back and hides it, losing the focus offers the text and hides it.
// GUI thread only.
class gui_tree_box_edit : public platform::control
{
public:
    explicit gui_tree_box_edit(gui_tree_box_list* list);
    ~gui_tree_box_edit() override;

    // A new solid brush of back_color.
    void recreate_brush();
    // The editor's text and its selection.
    std::wstring text() const;
    void select_all();

    platform::lresult on_message(platform::message& msg) override;

    int keys_enabled = 1;
    int commit_on_focus_loss = 1;
    int row = -1;
    platform::colorref back_color = 0xFFFFFF;
    platform::colorref edit_text_color = 0x000000;
    platform::brush back_brush = platform::brush::solid(0xFFFFFF);

private:
    gui_tree_box_list* m_list; // the body that owns this editor
};

} // namespace vemi
