#pragma once

#include "gui/gui_dialog.h"
#include "gui/owner_drawing.h"
#include "platform/brush.h"
#include "platform/control.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vemi {

class bitmap;
class gui_theme_dialog;

// One image item of a combo box: its place on the box's drawing surface, a
// background and a centred overlay per state (normal, pressed, hover,
// disabled).
struct gui_combo_button
{
    platform::rect rect{0, 0, 24, 24};
    std::array<std::shared_ptr<bitmap>, 4> images;
    std::array<std::shared_ptr<bitmap>, 4> overlays;
    // Takes an array of four made with new[] (normal, pressed, hover,
    // disabled) as the overlays and deletes it; null only releases them.
    void set_images(std::shared_ptr<bitmap>* images_array);
};

class gui_combo_box;

// The combo's read-only inner edit (id 1234).  While read-only, a press on
// it is a press on its box (as on the box's first item, its drop-down
// button): one click anywhere on a chooser opens its list.
class gui_combo_edit : public platform::control
{
public:
    platform::lresult on_message(platform::message& msg) override;

private:
    friend class gui_combo_box;
    gui_combo_box* m_box = nullptr; // the box that holds this edit
};

// An owner-drawn button showing a read-only text field and a row of image
// items that light up under the mouse and can be pressed; the owner's
// BN_CLICKED handler reads the pressed item (-1 when the button went up
// elsewhere).  Attach it to a BS_OWNERDRAW button with subclass().  GUI
// thread.
class gui_combo_box : public platform::control, public gui_bordered_control
{
public:
    static constexpr int edit_id = 1234;

    gui_combo_box();
    ~gui_combo_box() override;

    void show_edit();
    void ensure_edit();
    void enable(bool on);
    void set_text(const std::wstring& text);
    void get_text(std::wstring& out) const;
    void rebuild_skin();
    void set_theme(gui_theme_dialog* part) { m_theme = part; }
    gui_theme_dialog* get_theme() const { return m_theme; }
    void set_border(int border) { m_border = border; }
    int get_border() const { return m_border; }
    int border_pixels() const;
    // The item under a client point, -1 when none.
    int hit_test(int x, int y) const;
    // The item a press at a client point presses: the item under it, or
    // the first item over the read-only field; -1 when none.
    int press_target(int x, int y) const;
    int get_hot_item() const { return m_hot_item; }
    int get_pressed_item() const { return m_pressed_item; }
    gui_combo_edit& edit() { return m_edit; }

    std::unique_ptr<platform::bitmap> render(unsigned item_state);
    void paint_onto_parent(platform::dc& parent_dc) override;
    void pre_subclass_window() override;
    platform::lresult on_message(platform::message& msg) override;

    std::vector<std::unique_ptr<gui_combo_button>> items;
    // Written by the skin builder: edit background enabled / disabled, text
    // enabled / disabled; body images normal, focused, disabled; the edit's
    // place.
    std::array<platform::colorref, 2> background_colors{0xFFFF00, 0xC000C0};
    std::array<platform::colorref, 2> text_colors{0x0000FF, 0x0000FF};
    std::array<std::unique_ptr<platform::bitmap>, 3> body;
    platform::rect edit_rect{0, 0, 0, 0};
    std::function<void(gui_combo_box*)> on_change;
    std::function<void(gui_combo_box*)> on_kill_focus;

private:
    void take_parent_theme();
    void invalidate_with_margin();
    void create_edit();

    int m_edit_made = 0;
    gui_combo_edit m_edit;
    gui_theme_dialog* m_theme = nullptr;
    int m_border = 0;
    std::unique_ptr<platform::bitmap> m_piece;
    owner_drawing::hover_state m_hover;
    int m_hot_item = -1;
    int m_pressed_item = -1;
    // The edit's background brushes (enabled, disabled).
    std::array<platform::brush, 2> m_brushes{platform::brush::solid(0xFFFF00), platform::brush::solid(0xC000C0)};
    bool soon_edit_pending = false;
};

// The display scale of the nearest dialog around `h` that has a logic
// window; 1 when there is none.
double logic_scale_around(platform::window_handle h);

} // namespace vemi
