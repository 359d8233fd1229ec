#pragma once

#include "platform/geometry.h"

#include <memory>

namespace vemi {

namespace platform {
class bitmap;
}

class gui_button;
class gui_button_group;
class gui_check_box;
class gui_color_button;
class gui_combo_box;
class gui_date_control;
class gui_dialog;
class gui_edit_box;
class gui_group;
class gui_progress_bar;
class gui_radio_button;
class gui_slider;
class gui_theme_datagrid;
class gui_time_control;

// The skin part of one kind of dialog: it builds the skins of the controls of
// such a dialog (images made to the control's size, colours, rectangles,
// written straight into the control), the dialog's background and strips.
// Every operation of this base does nothing or answers 0; a concrete part
// overrides what it supplies.  The control calls a `build_skin` after its
// size, border flag or part changed, with its drawing cache and background
// piece already freed, and draws nothing of a field the part left empty.
// GUI thread only.
class gui_theme_dialog
{
public:
    gui_theme_dialog();
    // Deletes the datagrid part.
    virtual ~gui_theme_dialog();
    gui_theme_dialog(const gui_theme_dialog&) = delete;
    gui_theme_dialog& operator=(const gui_theme_dialog&) = delete;

    virtual void build_skin(gui_combo_box* /*control*/) {}
    virtual void build_skin(gui_button* /*control*/) {}
    virtual void build_skin(gui_button_group* /*control*/) {}
    virtual void build_skin(gui_edit_box* /*control*/) {}
    virtual void build_skin(gui_date_control* /*control*/) {}
    virtual void build_skin(gui_time_control* /*control*/) {}
    virtual void build_skin(gui_check_box* /*control*/) {}
    virtual void build_skin(gui_radio_button* /*control*/) {}
    virtual void build_skin(gui_group* /*control*/) {}
    virtual void build_skin(gui_progress_bar* /*control*/) {}
    // A toolbar-style button group (the members of gui_button_group); no
    // control of the toolkit asks for it yet.
    virtual void build_toolbar_group_skin(gui_button_group* /*control*/) {}
    virtual void build_skin(gui_slider* /*control*/) {}
    virtual void build_skin(gui_color_button* /*control*/) {}
    // The pixels a control with its border flag paints beyond each edge.
    // The combo box's hit test passes an extra argument, which is ignored.
    virtual int get_border_width(int /*unused*/ = 0) const { return 0; }
    // Colour table entry 0..29; 0 for any other index.
    virtual platform::colorref get_color(int /*index*/) const { return 0; }
    // Stores entry 0..29; any other index is ignored.
    virtual void set_color(int /*index*/, platform::colorref /*value*/) {}
    // Makes the dialog's background for a client area of width x height and
    // installs it (gui_dialog::set_background_bitmap).
    virtual void build_dialog_background(gui_dialog* /*dialog*/, int /*width*/, int /*height*/) {}
    // A strip for a target control of that size; the target's strip setter
    // takes it (null when the part has none).
    virtual std::unique_ptr<platform::bitmap> build_strip(void* /*target*/, int /*width*/, int /*height*/);

    gui_theme_datagrid* get_datagrid() const { return m_datagrid; }

protected:
    gui_theme_datagrid* m_datagrid = nullptr; // owned
};

} // namespace vemi
