#pragma once

#include "platform/control.h"
#include "platform/geometry.h"

#include <list>
#include <memory>
#include <string>

namespace vemi {

namespace platform {
class bitmap;
class dc;
struct font;
} // namespace platform
class bitmap;
class gui_tree_box_list;
class gui_tree_item;

// The toolkit's owner-drawn tree view.  It is a list box on a dialog
// template that, once the dialog attaches it (subclass), makes two
// owner-drawn list boxes of its own: a one-row header (id 1234) and the body
// (id 1235), laid out inside an optional 1-pixel border.  The tree lives in
// the owner's gui_tree_item objects; the body shows every item whose
// ancestors are all expanded, one row per item, depth first, with the item
// as the row's data word.  Everything that depends on the owner's data is
// asked through the plain function pointers below (an empty one selects the
// built-in behaviour).  The body's selection changes and double clicks reach
// the tree box's parent as WM_COMMAND under the tree box's own id.  Colours
// are 0x00BBGGRR; the owner copies them from its theme.  GUI thread only.
class gui_tree_box : public platform::control
{
public:
    using item_list = std::list<gui_tree_item*>;

    gui_tree_box();
    ~gui_tree_box() override;

    // Once the dialog's list box is taken over (subclass): makes the header
    // (one empty row of header_height) and the body, shows the header and
    // lays both out.  The body allows extended selection when
    // multiple_selection is set by then.
    void post_subclass_window() override;

    // Places header and body inside the border; nothing before both exist.
    void layout();
    // The default row height; every body row gets its item's row_height
    // when above 0, else h.  Lays out again.
    void set_row_height(int h);
    // Takes the bitmap (owned); nothing when it is the one held.
    void set_selection_bitmap(std::unique_ptr<platform::bitmap> bitmap, int bitmap_width, int bitmap_height);
    // Rebuilds the body rows from root_items, keeping the selected items
    // selected; nothing while root_items is null.
    void refresh();
    virtual void enable(int flag);

    // The display scale of the logic window of the parent dialog (1.0
    // without one).
    double scale() const;

    platform::lresult on_message(platform::message& msg) override;

    int updating = 0; // while set, rows are not painted
    platform::colorref border_color = 0x555555;
    platform::colorref header_back_color = 0xCECECE;
    platform::colorref header_text_color = 0x000000;
    platform::colorref header_line_color = 0x555555;
    platform::colorref even_row_color = 0xFFFFFF;
    platform::colorref odd_row_color = 0xFAF5F1;
    platform::colorref selected_disabled_back_color = 0x949494;
    platform::colorref selected_back_color = 0xDF803D;
    platform::colorref text_color = 0x000000;
    platform::colorref selected_text_color = 0xFFFFFF;
    platform::colorref disabled_text_color = 0x787878;
    platform::colorref selected_disabled_text_color = 0xC8C8C8;
    platform::colorref expander_color = 0xB3A8A1;
    platform::colorref selected_expander_color = 0xEBEBEB;

    // The owner's callbacks; each gets the tree box first.
    void (*get_text)(gui_tree_box* box, gui_tree_item* item, std::wstring& text) = nullptr;
    std::shared_ptr<vemi::bitmap>& (*get_icon)(std::shared_ptr<vemi::bitmap>& icon, gui_tree_box* box,
                                               gui_tree_item* item) = nullptr;
    // A font of the owner's (borrowed for the row's painting); null: the
    // body's font.
    const platform::font* (*get_font)(gui_tree_box* box, gui_tree_item* item) = nullptr;
    platform::colorref (*get_text_color)(gui_tree_box* box, gui_tree_item* item, int selected) = nullptr;
    // Non-zero: `colour` is the unselected background.
    int (*get_back_color)(gui_tree_box* box, gui_tree_item* item, platform::colorref& colour) = nullptr;
    // Zero vetoes an expand or collapse by the expander.
    int (*before_expand)(gui_tree_box* box, gui_tree_item* item) = nullptr;
    int (*before_collapse)(gui_tree_box* box, gui_tree_item* item) = nullptr;
    void (*drag_started)(gui_tree_box* box) = nullptr;
    // Called when a drag ends for any reason, before a drop is offered.
    void (*drag_ended)(gui_tree_box* box) = nullptr;
    // drop 0: is (x, y) a valid target?  drop 1: perform the drop.  inside
    // 1: (x, y) are body client pixels and row the target row (-1 for the
    // end of the tree); inside 0: (x, y) are screen pixels outside the body.
    int (*drag_over)(gui_tree_box* box, int x, int y, int drop, item_list& dragged, int inside, int row) = nullptr;
    // Non-zero allows renaming the row (started by a double click).
    int (*before_edit)(gui_tree_box* box, int row) = nullptr;
    // Non-zero accepts the new text (the owner applies it).
    int (*edit_done)(gui_tree_box* box, int row, const std::wstring& text) = nullptr;
    // Screen coordinates; no_item 1 when the point is on no row.
    void (*context_menu)(gui_tree_box* box, float x, float y, int no_item) = nullptr;
    // Replaces the text drawing of a row (row-local coordinates).
    void (*draw_text)(gui_tree_box* box, gui_tree_item* item, platform::dc& d, const platform::rect& area,
                      platform::colorref colour) = nullptr;
    // Replaces the background fill of a row; the dc's origin is the
    // rectangle's top-left corner.  The row callbacks are asked for rows
    // with an item only: the end row of a drag takes the built-in colours.
    void (*draw_back)(gui_tree_box* box, gui_tree_item* item, platform::dc& d, const platform::rect& area) = nullptr;
    // Zero swallows a left click on the row before any selection change.
    int (*before_click)(gui_tree_box* box, int row, int x, int y) = nullptr;

    int header_visible = 0;
    int header_height = 20;
    int default_row_height = 20;
    std::unique_ptr<gui_tree_box_list> header;
    std::unique_ptr<gui_tree_box_list> body;
    std::wstring title;
    std::unique_ptr<platform::bitmap> header_bitmap; // stretched over the header row when set
    int header_bitmap_width = 0;
    int header_bitmap_height = 0;
    std::unique_ptr<platform::bitmap> selection_bitmap; // stretched over selected rows while enabled
    int selection_bitmap_width = 0;
    int selection_bitmap_height = 0;
    int width = 0;
    int height = 0;
    int has_border = 1;
    int header_line = 1;
    item_list* root_items = nullptr; // the owner's; not owned
    int multiple_selection = 0;
    int drag_enabled = 0;

private:
    // Fills rows from `n` on with the items of `items` and their visible
    // descendants; false when a row could not be appended.
    bool fill_rows(item_list& items, int& n);
    void paint_border(platform::dc& d);
};

} // namespace vemi
