/*
 * The tiling matrix popup is a grid of up to 10 x 10 coloured cells above a caption strip. It
 * takes the mouse capture right after it is created. Moving the mouse lights every cell from the
 * top-left to the hovered one and updates the caption. Dragging with the button held past the
 * right or bottom edge grows the grid, up to 10 in each direction. Releasing the button reports
 * the hovered column + 1 and row + 1 through on_select with the stored owner. Losing the capture
 * hides the popup. The _mfc accessors read the dialog's state and return zero or empty text when
 * the dialog is not this one.
 */
#include "viewer/view2d/oview_type_2D_widget_tiling_matrix_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "graphics/toolbar_widget_wnd.h"
#include "gui/gui_dialog.h"
#include "gui/gui_static.h"
#include "gui/gui_theme.h"
#include "platform/control.h"
#include "platform/dc.h"
#include "platform/message.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace vemi {

namespace {

constexpr platform::colorref normal_colour = 0xFFFFFF;
constexpr platform::colorref highlight_colour = 0x868686;
// The grid's maximum in each direction; cells holds max_cells x max_cells controls in row-major
// order.
constexpr int max_cells = 10;

// One cell of the grid: fills itself with its colour.
class container_matrix_button final : public platform::control
{
public:
    // Repaints only when the colour changes.
    void set_colour(platform::colorref c)
    {
        // An unchanged colour causes no repaint, which matters because colour_cells sets all 100
        // cells on every mouse move.
        if (c == m_colour)
            return;
        m_colour = c;
        if (is_window())
            invalidate(false);
    }
    platform::colorref colour() const { return m_colour; }

    platform::lresult on_message(platform::message& msg) override
    {
        if (msg.number == platform::wm::paint) {
            // The paint fills the whole client area with the cell's colour, so a cell has no
            // border or text.
            if (msg.paint_dc) {
                const platform::rect r = client_rect();
                if (r.width() > 0 && r.height() > 0)
                    msg.paint_dc->fill_solid_rect(r, m_colour);
            }
            return 0;
        }
        // Returning 1 marks the background as handled, so only the paint's fill draws the cell.
        if (msg.number == platform::wm::erase_background)
            return 1;
        return platform::control::on_message(msg);
    }

private:
    platform::colorref m_colour = normal_colour;
};

class odial_view_type_2D_widget_tiling_matrix final : public gui_dialog
{
public:
    odial_view_type_2D_widget_tiling_matrix() : gui_dialog(oview_type_2D_widget_tiling_matrix_wnd_mfc::template_id) {}

    // Metrics are at scale 1 until start scales them. columns and rows are the grid shown now;
    // hovered values of -1 mean no cell; pressed is set by a left button press.
    int caption_height = 20;
    int spacing = 4;
    int cell = 25;
    int columns = 5;
    int rows = 5;
    int pressed = 0;
    int hovered_column = -1;
    int hovered_row = -1;

    // Must run once: each call multiplies the metrics again. At scale 2 they become 40, 8 and 50.
    void start(double scale, const std::wstring& cancel_text)
    {
        caption_height = int(caption_height * scale);
        spacing = int(spacing * scale);
        cell = int(cell * scale);
        m_caption.set_text(cancel_text);
        show_matrix(5, 5);
    }

    void show_matrix(int c, int r)
    {
        columns = c;
        rows = r;
        auto* w = get_logic_window();
        auto* popup = dynamic_cast<oview_type_2D_widget_tiling_matrix_wnd*>(w);
        const int p = spacing;
        // With 5 x 5 cells at scale 1 the popup is 5*25 + 6*4 + 2 = 151 wide and 20 + 125 + 24 + 2
        // = 171 high, the caption strip included.
        const int width = columns * cell + (columns + 1) * p + 2;
        const int height = caption_height + rows * cell + (rows + 1) * p + 2;
        if (popup)
            popup->set_position(popup->anchor_x, popup->anchor_y, width, height);
        for (int row = 0; row < max_cells; ++row)
            for (int col = 0; col < max_cells; ++col) {
                auto& b = cells[row * max_cells + col];
                if (!b.is_window())
                    continue;
                // Cells outside the current rows and columns are hidden, not destroyed, so the
                // grid can grow again later.
                if (row < rows && col < columns) {
                    b.set_position(p + col * (p + cell), p + row * (p + cell), cell, cell,
                                   platform::swp_no_zorder | platform::swp_no_activate);
                    b.show(platform::sw_show_na);
                } else {
                    b.show(platform::sw_hide);
                }
            }
        // The caption spans the client width less 5 on each side and sits in the bottom
        // caption_height strip. The client rect is read after the resize above.
        const platform::rect client = client_rect();
        if (m_caption.is_window())
            m_caption.set_position(5, client.height() - caption_height, client.width() - 10, caption_height,
                                   platform::swp_no_zorder | platform::swp_no_activate);
    }

    int highlighted_count() const
    {
        return int(std::count_if(cells.begin(), cells.end(),
                                 [](const container_matrix_button& b) { return b.colour() == highlight_colour; }));
    }
    std::wstring caption() const { return m_caption.is_window() ? m_caption.get_text() : std::wstring(); }

    platform::lresult on_message(platform::message& msg) override
    {
        namespace wm = platform::wm;
        switch (msg.number) {
        case wm::mouse_move:
            on_move(msg.position.x, msg.position.y);
            return 0;
        case wm::left_button_down:
            pressed = 1;
            return 0;
        case wm::left_button_up: {
            platform::release_capture();
            // Hovered indices are 0-based, so hovering column 2 and row 0 reports 3 columns and 1
            // row. With nothing hovered, -1 becomes 0.
            const int r = std::min(hovered_row + 1, max_cells);
            const int c = std::min(hovered_column + 1, max_cells);
            if (auto* popup = dynamic_cast<oview_type_2D_widget_tiling_matrix_wnd*>(get_logic_window()))
                if (popup->on_select)
                    popup->on_select(popup->get_application(), popup->owner, r, c);
            return 0;
        }
        case wm::capture_changed:
            // Any loss of capture hides the popup, including the capture released on button up.
            if (auto* popup = get_logic_window())
                popup->show(false, false);
            return 0;
        default:
            return gui_dialog::on_message(msg);
        }
    }

    std::array<container_matrix_button, max_cells * max_cells> cells;

protected:
    void do_data_exchange() override
    {
        if (const platform::window_handle h = item(oview_type_2D_widget_tiling_matrix_wnd_mfc::caption_id))
            m_caption.subclass(h);
        // Cell IDs run in sequence from first_cell_id; the expression equals first_cell_id + i, so
        // cells[i] is row i / 10, column i % 10.
        for (int i = 0; i < max_cells * max_cells; ++i)
            if (const platform::window_handle h =
                    item(oview_type_2D_widget_tiling_matrix_wnd_mfc::first_cell_id + 10 * (i / 10) + i % 10))
                cells[std::size_t(i)].subclass(h);
    }

private:
    // d and e are the last highlighted column and row, inclusive. Either one at -1 returns every
    // cell to normal.
    void colour_cells(int d, int e)
    {
        for (int row = 0; row < max_cells; ++row)
            for (int col = 0; col < max_cells; ++col)
                cells[std::size_t(row * max_cells + col)].set_colour(
                    d != -1 && e != -1 && col <= d && row <= e ? highlight_colour : normal_colour);
    }

    void on_move(int x, int y)
    {
        const platform::rect client = client_rect();
        const int w = client.width();
        const int h = client.height();
        const int p = spacing;
        const bool out_x = x < 0 || x >= w;
        // The caption strip counts as outside the grid.
        const bool out_y = y < 0 || y >= h - caption_height;
        // At scale 1 (spacing 4, cell 25), x = 60 gives (60 - 4) / 29 = 1, which is column 1,
        // including the gap after that cell. x at or before the spacing gives -1.
        const int d = x - p > 0 ? (x - p) / (p + cell) : -1;
        const int e = y - p > 0 ? (y - p) / (p + cell) : -1;
        bool changed = false;
        // Dragging past the right or bottom edge with the button held grows that direction to the
        // hovered index + 1, capped at 10. A position left of or above the grid (index -1) leaves
        // it unchanged.
        if (pressed && (out_x || out_y)) {
            int c = columns, r = rows;
            if (out_x && d != -1)
                c = std::min(d + 1, max_cells);
            if (out_y && e != -1)
                r = std::min(e + 1, max_cells);
            if (c != columns || r != rows)
                show_matrix(c, r);
            colour_cells(d, e);
            changed = store(d, e);
        } else if (!pressed && (out_x || out_y)) {
            colour_cells(-1, -1);
            if (hovered_column != -1 || hovered_row != -1) {
                hovered_column = hovered_row = -1;
                changed = true;
            }
        } else {
            colour_cells(d, e);
            changed = store(d, e);
        }
        if (changed)
            show_caption();
    }

    // Returns whether the hovered cell changed, so the caption is redrawn only on change. It caps
    // the stored indices at max_cells.
    bool store(int d, int e)
    {
        if (d == hovered_column && e == hovered_row)
            return false;
        hovered_column = std::min(d, max_cells);
        hovered_row = std::min(e, max_cells);
        return true;
    }

    void show_caption()
    {
        const wnd* w = get_logic_window();
        const auto text = [w](const char* key) {
            const auto& app = w ? w->get_application() : nullptr;
            return app ? app->get_localisation_table()[key] : std::wstring();
        };
        // With no cell hovered, the caption shows the localised cancel text in place of the
        // "Cancel" that start set.
        if (hovered_column == -1 || hovered_row == -1) {
            m_caption.set_text(text("GEN_CANCEL"));
            return;
        }
        wchar_t buffer[256];
        // The caption shows columns first, then rows, each as index + 1 capped at 10. Hovering
        // column 2 and row 1 gives "... 3 X 2".
        std::swprintf(buffer, std::size(buffer), L"%ls %d X %d", text("DIAL_VIEWTYPE_2D_WIDGET_TILING_MATRIX").c_str(),
                      std::min(hovered_column + 1, max_cells), std::min(hovered_row + 1, max_cells));
        m_caption.set_text(buffer);
    }

    gui_static m_caption;
};

// Null when the window's dialog is not a matrix dialog; every accessor below checks for this.
odial_view_type_2D_widget_tiling_matrix* matrix_dialog(const wnd& w)
{
    return dynamic_cast<odial_view_type_2D_widget_tiling_matrix*>(w.get_dialog());
}

} // namespace

oview_type_2D_widget_tiling_matrix_wnd::oview_type_2D_widget_tiling_matrix_wnd(std::shared_ptr<application> app,
                                                                               double x, double y)
    : wnd(std::move(app)), anchor_x(x), anchor_y(y)
{
}

oview_type_2D_widget_tiling_matrix_wnd::~oview_type_2D_widget_tiling_matrix_wnd() = default;

oview_type_2D_widget_tiling_matrix_wnd_mfc::~oview_type_2D_widget_tiling_matrix_wnd_mfc() = default;

int oview_type_2D_widget_tiling_matrix_wnd_mfc::create_modeless(const std::shared_ptr<page_window>& parent, int flag,
                                                                int show)
{
    // Nonzero on success. The capture is taken only if creation succeeded and the dialog is the
    // matrix one.
    const int made = create_in(std::dynamic_pointer_cast<base_wnd>(parent),
                               std::make_unique<odial_view_type_2D_widget_tiling_matrix>(), flag, show != 0, nullptr,
                               template_id);
    // The capture is taken once the window shows (after on_init).
    if (auto* d = matrix_dialog(*this); made && d)
        d->set_capture();
    return made;
}

void oview_type_2D_widget_tiling_matrix_wnd_mfc::on_init()
{
    auto* d = matrix_dialog(*this);
    if (!d)
        return;
    const auto& app = get_application();
    if (gui_theme* theme = app ? app->get_current_theme() : nullptr; theme && theme->general_100)
        d->set_theme(theme->general_100);
    // "Cancel" shows until the first hover change replaces it with localised text.
    d->start(get_scale(), L"Cancel");
}

int oview_type_2D_widget_tiling_matrix_wnd_mfc::get_shown_columns() const
{
    const auto* d = matrix_dialog(*this);
    return d ? d->columns : 0;
}

int oview_type_2D_widget_tiling_matrix_wnd_mfc::get_shown_rows() const
{
    const auto* d = matrix_dialog(*this);
    return d ? d->rows : 0;
}

int oview_type_2D_widget_tiling_matrix_wnd_mfc::get_highlighted_count() const
{
    const auto* d = matrix_dialog(*this);
    return d ? d->highlighted_count() : 0;
}

std::wstring oview_type_2D_widget_tiling_matrix_wnd_mfc::get_caption() const
{
    const auto* d = matrix_dialog(*this);
    return d ? d->caption() : std::wstring();
}

// All three values are 0 when there is no matrix dialog; otherwise they are the metrics as scaled
// by start.
void oview_type_2D_widget_tiling_matrix_wnd_mfc::get_metrics(int& spacing, int& cell, int& caption_height) const
{
    const auto* d = matrix_dialog(*this);
    spacing = d ? d->spacing : 0;
    cell = d ? d->cell : 0;
    caption_height = d ? d->caption_height : 0;
}

} // namespace vemi
