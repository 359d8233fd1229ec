#pragma once

#include "platform/geometry.h"
#include "platform/window.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vemi {

namespace platform {
class image_list;
class dc;
} // namespace platform

// A list of icons: 100 x 100 pictures in cells laid out left to right and
// wrapped, each with a caption of up to two lines under it, scrolled
// vertically, several items selectable (Ctrl toggles, Shift extends).  The
// caption and the picture of an item come from the owner's callbacks; each
// item carries the owner's data, freed when the item is deleted.  Only the
// cells in view are painted.  GUI thread only.
class icon_list_view : public platform::window
{
public:
    static constexpr int icon_size = 100;

    // A caption laid out in at most `max_lines` lines of `width` (as
    // `measure` gives text widths): whole words per line; a word wider than
    // the line, and the last line when text is left over, end in "...".
    static std::vector<std::wstring> caption_lines(const std::wstring& text, int width, std::size_t max_lines,
                                                   const std::function<int(std::wstring_view)>& measure);

    icon_list_view();
    ~icon_list_view() override;

    // Makes the list as a child of `parent`.
    bool create_list(platform::window_handle parent, const platform::rect& position, int id);

    // Inserts an item at `index` (clamped to the count); answers its index.
    int insert_item(int index, std::shared_ptr<void> data);
    bool delete_item(int index);
    void delete_all_items();
    int get_item_count() const { return static_cast<int>(m_items.size()); }
    void* get_item_data(int index) const;

    bool is_selected(int index) const;
    // Changes by program raise no selection notification.
    void set_selected(int index, bool selected);
    int get_selected_count() const;
    std::vector<int> get_selected_items() const;

    // The picture's rectangle of an item in client coordinates (scrolled).
    platform::rect get_icon_rect(int index) const;
    // The whole cell of an item in client coordinates (scrolled).
    platform::rect get_cell_rect(int index) const;
    // Scrolls so the item's cell is in view.
    void ensure_visible(int index);
    // The item under a client point; -1 for none.
    int hit_test(platform::point p) const;
    int get_scroll() const { return m_scroll; }
    void set_scroll(int y);
    // Items with a cell at least partly in view.
    std::vector<int> visible_items() const;
    // Repaints one item.
    void redraw_item(int index);
    void set_redraw(bool on);

    std::function<std::wstring(int index)> get_text;
    std::function<int(int index)> get_image;
    std::function<void(int index)> selection_changed; // user changes only
    std::function<void(int index)> double_clicked;
    std::function<void(platform::point screen)> right_clicked;
    std::function<void(int index)> begin_drag;
    std::function<void()> end_scroll;
    // Items painted by the last paint (tests).
    int painted_items = 0;

    platform::image_list* images = nullptr; // not owned
    platform::colorref background = platform::rgb(255, 255, 255);
    platform::colorref text_colour = platform::rgb(0, 0, 0);
    platform::colorref selected_colour = platform::rgb(0, 120, 215);

    platform::lresult on_message(platform::message& msg) override;

private:
    struct item
    {
        std::shared_ptr<void> data;
        bool selected = false;
    };

    int cell_width() const;
    int cell_height() const;
    int columns() const;
    int content_height() const;
    void paint(platform::dc& d);
    void click(int index, std::uint32_t flags);
    void scroll_by(int dy);

    std::vector<item> m_items;
    int m_scroll = 0;
    int m_anchor = -1;
    int m_redraw = 1;
    int m_pressed = -1;
    platform::point m_press_point;
    bool m_drag_started = false;
};

} // namespace vemi
