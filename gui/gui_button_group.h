#pragma once

#include "gui/skinned_control.h"
#include "platform/control.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

// One item of a button group, owned by the group.
class gui_button_group_item
{
public:
    gui_button_group_item(std::wstring caption, int user_data);
    ~gui_button_group_item();

    std::wstring caption;
    int user_data = 0;
    int selected = 0;
    platform::rect rect{0, 0, 24, 24}; // group client coordinates
    // normal, selected (also pressed), hover, disabled: written by the skin builder
    std::array<std::unique_ptr<platform::bitmap>, 4> state_images;
    std::array<platform::colorref, 4> text_colors{};
    // 0 normal, 1 selected, 2 disabled, 3 hover are drawn; 4 to 9 are kept.
    std::array<std::unique_ptr<platform::bitmap>, 10> icons;
};

// A row of items in one owner-drawn button: a tab strip, a segmented choice
// or a small toolbar.  It lays its items out and places itself in
// `layout_rect`; tracks the hovered and pressed item; in selection mode a
// press and release on the same item selects it, and the button's
// BN_CLICKED then reaches the owner, which reads get_selected_item.  Attach
// it to a BS_OWNERDRAW button with subclass().  GUI thread.
class gui_button_group : public platform::control, public skinned_control
{
public:
    gui_button_group();
    ~gui_button_group() override;

    // Appends an item (taking the ten icons when given) and lays out again.
    gui_button_group_item* add_item(const std::wstring& caption,
                                    std::array<std::unique_ptr<platform::bitmap>, 10>* icons, int user_data);
    // Removes the item at a 0-based index and lays out again; nothing for
    // an index outside the list.
    void remove_item(int index);
    // In selection mode, selects the item at index alone (none for an index
    // outside the list) and repaints; nothing outside selection mode.
    void select_item(int index);
    // The first selected item; -1 without one or outside selection mode.
    int get_selected_item() const;
    // Item widths by layout mode, then the control's place in layout_rect
    // and a new skin; nothing without items.
    void layout_items();
    // The first item whose half-open rectangle holds (x, y); -1 for none.
    int hit_test(int x, int y) const;
    void enable(bool on) { platform::window::enable(on); }

    // The picture of the group (client size, grown by the border) in a
    // WM_DRAWITEM state.
    std::unique_ptr<platform::bitmap> render(unsigned item_state);
    platform::lresult on_message(platform::message& msg) override;

    std::vector<std::unique_ptr<gui_button_group_item>> items;
    // normal, focused, disabled: written by the skin builder
    std::array<std::unique_ptr<platform::bitmap>, 3> group_images;
    int layout_mode = 0; // 0 equal shares, 1 item_width each, 2 caption + pad
    platform::rect layout_rect{0, 0, 150, 30};
    int item_width = 150;
    int selection_mode = 1;
    int alignment = 2; // 1 right, 2 centred, other left (modes 1 and 2)
    int tracking = 0;
    int hover = 0;
    int hover_item = -1;
    int pressed_item = -1;

protected:
    void build_skin_from_part(gui_theme_dialog& part) override;

private:
    void repaint();
};

} // namespace vemi
