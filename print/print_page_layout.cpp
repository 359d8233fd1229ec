/*
 * Computes the geometry of the print window and of printed pages: layout names and their parsing,
 * font choices, where the window's parts go, the preview grid, the page bar and the cells of each
 * page. parse_print_layout reads names of the form PREFIX\columns.rows. print_cell_side gives the
 * square cell side for a grid and is shared by compose_print_pages, which places renderers on
 * pages, and by print_preview_text_scale, which compares a preview cell with a paper cell. The
 * name and font tables are built once as statics.
 */
#include "print/print_page_layout.h"

#include "graphics/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <iterator>

namespace vemi {

namespace {

constexpr int largest_layout_side = 10;
constexpr int page_bar_numbers = 5;

// A non-empty run of decimal digits as an int (false for anything else).
bool read_layout_count(const std::wstring& text, int& out)
{
    // At most four digits, so the value stays below 10000 and cannot overflow.
    if (text.empty() || text.size() > 4)
        return false;
    int value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + (c - L'0');
    }
    out = value;
    return true;
}

} // namespace

bool parse_print_layout(const std::wstring& name, int& columns, int& rows)
{
    // Only the text after the last backslash is read, and a name without a backslash is rejected.
    const std::size_t slash = name.rfind(L'\\');
    if (slash == std::wstring::npos)
        return false;
    std::vector<std::wstring> parts;
    std::wstring part;
    // Empty pieces between dots are dropped, so "3..4" reads like "3.4", and exactly two pieces
    // must remain. STANDARD\3.4 gives 3 columns and 4 rows; the outputs are written only on
    // success.
    for (const wchar_t c : name.substr(slash + 1)) {
        if (c == L'.') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    int c = 0;
    int r = 0;
    if (parts.size() != 2 || !read_layout_count(parts[0], c) || !read_layout_count(parts[1], r))
        return false;
    // A side of 0 would leave nothing to divide the page by.
    if (c < 1 || r < 1 || c > largest_layout_side || r > largest_layout_side)
        return false;
    columns = c;
    rows = r;
    return true;
}

const std::vector<std::wstring>& print_layout_names()
{
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> out;
        // Columns vary slowest: STANDARD\1.1, 1.2 ... 1.5, 2.1 ... 5.5, 25 names in all.
        for (int c = 1; c <= 5; ++c)
            for (int r = 1; r <= 5; ++r)
                out.push_back(L"STANDARD\\" + std::to_wstring(c) + L"." + std::to_wstring(r));
        return out;
    }();
    return names;
}

const std::vector<int>& print_font_sizes()
{
    static const std::vector<int> sizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    return sizes;
}

int print_font_size_index(int points)
{
    const auto& sizes = print_font_sizes();
    const auto it = std::find(sizes.begin(), sizes.end(), points);
    // Index in print_font_sizes, or -1 for a size not listed: 14 gives 5.
    return it == sizes.end() ? -1 : int(it - sizes.begin());
}

print_children_places arrange_print_children(double width, double height, double left, double options_height,
                                             double toolbar_height)
{
    print_children_places p;
    // Options go at the top and the toolbar at the bottom, both spanning from left to the right
    // edge; the layout fills the height between them.
    p.options = {left, 0, width - left, options_height};
    p.toolbar = {left, height - toolbar_height, width - left, toolbar_height};
    p.layout = {left, options_height, width - left, height - options_height - toolbar_height};
    return p;
}

print_rect arrange_print_container(double width, double height, int rows, int columns)
{
    // 10 pixels of width and 35 of height are held back, and the grid is then offset by 5. Cells
    // are squares with a 1-pixel line around each, so c cells take c x s + c + 1. Example: 610 x
    // 435 with 2 rows and 3 columns gives s = (400 - 3) / 2 = 198.5; the width 599.5 fits in 600,
    // giving (5.25, 5, 599.5, 400).
    const double wu = width - 10;
    const double hu = height - 35;
    // Rows or columns below 1 count as 1.
    const double r = std::max(rows, 1);
    const double c = std::max(columns, 1);
    double s = 0;
    if (wu > hu) {
        s = (hu - (r + 1)) / r;
        if (c * s + (c + 1) > wu)
            s = (wu - (c + 1)) / c;
    } else {
        s = (wu - (c + 1)) / c;
        if (r * s + (r + 1) > hu)
            s = (hu - (r + 1)) / r;
    }
    const double gw = c * s + c + 1;
    const double gh = r * s + r + 1;
    return {(wu - gw) / 2 + 5, (hu - gh) / 2 + 5, gw, gh};
}

print_page_bar layout_print_page_bar(int pages, int current)
{
    print_page_bar bar;
    if (pages < 1)
        return bar;
    // Up to five page indices, centred on current and clamped at the ends. With 12 pages and
    // current 10 the start would be 8, which runs past the end, so first becomes 7 and the bar
    // shows 7 to 11.
    bar.count = std::min(pages, page_bar_numbers);
    int f = current - bar.count / 2;
    if (f < 0)
        f = 0;
    else if (f + bar.count > pages)
        f = std::max(pages - bar.count, 0);
    bar.first = f;
    // current counts from 0: Previous shows only away from the first page, Next only away from the
    // last.
    bar.previous = current != 0;
    bar.next = current != pages - 1;
    return bar;
}

int print_toolbar_start(int client_right, int button_width, double scale, int font_chooser_right)
{
    // Three buttons, each followed by a gap, end at client_right, but they never start within 20 x
    // scale of the font chooser. Example: right 1000, buttons 80 and scale 1.5 give 1000 - 3 x 95
    // = 715.
    const int gap = int(10 * scale);
    const int x0 = client_right - 3 * (button_width + gap);
    return std::max(x0, font_chooser_right + int(20 * scale));
}

int print_cell_side(int rows, int columns, int width, int height, int gap)
{
    if (rows < 1 || columns < 1)
        return 0;
    const int r = rows;
    const int c = columns;
    const float g = float(gap);
    float s = 0;
    // The shorter side sets the cell first, and the overflow check uses the truncated side, as the
    // result does. Example: 2 rows, 3 columns, 700 x 500, gap 5 give s = 242.5; 242 x 3 + 20 = 746
    // > 700, so s = 680 / 3, returned as 226.
    if (height < width) {
        s = (float(height) - float(r + 1) * g) / float(r);
        if (float(int(s) * c) + float(c + 1) * g > float(width))
            s = (float(width) - float(c + 1) * g) / float(c);
    } else {
        s = (float(width) - float(c + 1) * g) / float(c);
        if (float(int(s) * r) + float(r + 1) * g > float(height))
            s = (float(height) - float(r + 1) * g) / float(r);
    }
    // Clamped to 0 when the gaps alone exceed the space.
    return std::max(int(s), 0);
}

double print_preview_text_scale(double preview_cell, int rows, int columns)
{
    // The reference sheet: A4 portrait at 96 pixels an inch, laid out as
    // draw_page lays out a page (margins of 5 % and 2.5 % of the width, the
    // line of the page counter in 10-point bold at the bottom, gaps of
    // 1.5 mm).
    constexpr double pixels_an_inch = 96;
    // These give a 795 x 1124 sheet, margins of 39 and 19, a counter line of 16 and a gap of 5. A
    // 1 x 1 layout then has a paper cell of 707, so a preview cell of 353.5 gives a scale of 0.5.
    const int sheet_width = int(21.0 / 2.54 * pixels_an_inch) + 2;
    const int sheet_height = int(29.7 / 2.54 * pixels_an_inch) + 2;
    const int mx = int(0.05f * float(sheet_width));
    const int my = int(0.025f * float(sheet_width));
    const int counter_line = int(std::lround(10.0 * pixels_an_inch / 72.0 * 1.2));
    const int gap = int(float(pixels_an_inch) * 1.5f / 25.4f);
    const int paper_cell = print_cell_side(rows, columns, sheet_width - 2 * mx,
                                           sheet_height - 2 * my - counter_line, gap);
    if (paper_cell <= 0 || preview_cell <= 0)
        return 1.0;
    return preview_cell / double(paper_cell);
}

std::vector<print_page> compose_print_pages(const std::vector<std::shared_ptr<graphics::renderer>>& images, int rows,
                                            int columns, int left, int top, int width, int height, int gap,
                                            int page_limit)
{
    // At least one page is always returned; it has no cells for a bad grid or when no image is
    // printed.
    std::vector<print_page> pages(1);
    if (rows < 1 || columns < 1)
        return pages;
    const int r = rows;
    const int c = columns;
    const int cell = print_cell_side(rows, columns, width, height, gap);
    // ox and oy centre the grid in the area, and each cell also starts one gap in.
    const int ox = (width - (cell * c + (c + 1) * gap)) / 2;
    const int oy = (height - (cell * r + (r + 1) * gap)) / 2;

    std::vector<std::shared_ptr<graphics::renderer>> printed;
    // Null and hidden renderers get no cell.
    for (const auto& image : images)
        if (image && !image->is_hidden())
            printed.push_back(image);
    std::vector<std::shared_ptr<graphics::renderer>> grid;
    for (std::size_t n = 0; n < printed.size(); ++n) {
        grid.push_back(printed[n]);
        // A page is laid out when its grid is full or the last image is reached, and its remaining
        // cells get a null image. For example, 7 images on 2 x 2 give two pages, the second with
        // three images and one empty cell.
        if (int(grid.size()) < r * c && n + 1 < printed.size())
            continue;
        print_page& page = pages.back();
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < c; ++j) {
                print_page_cell e;
                const std::size_t k = std::size_t(i * c + j);
                e.image = k < grid.size() ? grid[k] : nullptr;
                e.left = left + ox + gap + j * (cell + gap);
                e.top = top + oy + gap + i * (cell + gap);
                e.right = e.left + cell;
                e.bottom = e.top + cell;
                page.push_back(std::move(e));
            }
        grid.clear();
        // Stops at page_limit pages and drops the images that remain; a limit below 1 still leaves
        // the first page.
        if (int(pages.size()) >= page_limit || n + 1 == printed.size())
            break;
        pages.emplace_back();
    }
    return pages;
}

std::wstring print_page_counter(int current, int pages)
{
    wchar_t text[64] = {};
    // The singular "page" is used only for one page: (2, 5) gives "2/5 pages", with both numbers
    // printed as given.
    std::swprintf(text, std::size(text), pages == 1 ? L"%d/%d page" : L"%d/%d pages", current, pages);
    return text;
}

} // namespace vemi
