#pragma once

// The arithmetic of the print window: layout names, where its children and
// the print container go, the page bar's numbers, the toolbar's buttons
// and the cells of the printed pages.  No windows: the print window and
// its tests call these.

#include <memory>
#include <string>
#include <vector>

namespace vemi {

namespace graphics {
class renderer;
}

// "STANDARD\c.r": the part after the last "\" split at "." into exactly two
// non-empty parts, columns then rows, each 1 to 10.  False (outputs kept)
// otherwise.
bool parse_print_layout(const std::wstring& name, int& columns, int& rows);

// The 25 layouts of the toolbar, "STANDARD\1.1" ... "STANDARD\5.5".
const std::vector<std::wstring>& print_layout_names();
// The 16 font sizes of the toolbar.
const std::vector<int>& print_font_sizes();
// The position of `points` in print_font_sizes, -1 when absent.
int print_font_size_index(int points);

struct print_rect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The print window's children in its client area of width x height: the
// options window (its height kept) on top, the toolbar (its height kept)
// at the bottom, the layout area between; a strip of `left` kept free.
struct print_children_places
{
    print_rect options;
    print_rect toolbar;
    print_rect layout;
};
print_children_places arrange_print_children(double width, double height, double left, double options_height,
                                             double toolbar_height);

// The print container's place in the layout area: square cells with
// 1-pixel lines between and around them, margins 5, 5, 5 and 30 (bottom,
// for the page bar).
print_rect arrange_print_container(double width, double height, int rows, int columns);

// The page bar: the first page number shown (0-based) and how many numbers
// (at most 5) for `pages` pages with `current` (0-based) shown.
struct print_page_bar
{
    int first = 0;
    int count = 0;
    bool previous = false;
    bool next = false;
};
print_page_bar layout_print_page_bar(int pages, int current);

// The toolbar's row of three button places (the hidden one, Print, Close):
// the left edge of the first, right-aligned with a gap of trunc(10 x scale)
// but never left of the font chooser's right edge + trunc(20 x scale).
int print_toolbar_start(int client_right, int button_width, double scale, int font_chooser_right);

// One cell of a composed page, in device units; no renderer for the empty
// cells of a last page.
struct print_page_cell
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    std::shared_ptr<graphics::renderer> image;
};
using print_page = std::vector<print_page_cell>;

// The side of the square cells of a `rows` x `columns` page in an area of
// width x height with gaps of `gap` (device units, truncated).
int print_cell_side(int rows, int columns, int width, int height, int gap);

// The factor that draws a preview cell of `preview_cell` screen pixels as a
// shrunken copy of the printed cell: texts, margins and marks keep the
// share of the cell they take on an A4 sheet in that layout.
double print_preview_text_scale(double preview_cell, int rows, int columns);

// The pages of `images` in `rows` x `columns` square cells inside the area
// (left, top, width x height) with gaps of `gap`: centred, row-major, the
// last page padded with empty cells, at most `page_limit` pages.  Images
// the renderer excludes are left out.
std::vector<print_page> compose_print_pages(const std::vector<std::shared_ptr<graphics::renderer>>& images, int rows,
                                            int columns, int left, int top, int width, int height, int gap,
                                            int page_limit);

// "%d/%d page" for one page, else "%d/%d pages".
std::wstring print_page_counter(int current, int pages);

} // namespace vemi
