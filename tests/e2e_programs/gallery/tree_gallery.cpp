/*
 * Hooks the shared sample tree and its callbacks onto the dialog's tree list box, then positions
 * it right of the grid.
 */
#include "tree_gallery.h"

#include "gui/gui_dialog.h"
#include "platform/message.h"

namespace vemi::gallery_program {

tree_gallery::tree_gallery(gui_dialog& dialog, gui_theme_dialog& part)
{
    if (!vemi::tree_gallery::attach(m_tree, dialog.item(tree_control_id), m_samples, &part))
        return;
    m_tree.set_position(tree_left, tree_top, tree_width, tree_height, platform::swp_no_zorder);
}

tree_gallery::~tree_gallery()
{
    // Clears the shared pointer so that drop, which checks it, stops touching the samples once
    // this object is gone.
    vemi::tree_gallery::g_tree = nullptr;
}

} // namespace vemi::gallery_program
