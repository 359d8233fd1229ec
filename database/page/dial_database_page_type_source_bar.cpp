/*
 * Draws and drives the source bar's tree of nodes. on_init_dialog fixes the row height from the
 * page scale, loads the indicator bitmaps for that scale and installs the static row callbacks.
 * Those callbacks find this dialog again through the tree box's parent window. Each row shows the
 * node name and, to its right, up to five operation indicators with progress text, recording each
 * indicator's span in the tree item's zones. Clicks go to the window's click_row and selection
 * changes go to on_selection_changed.
 */
#include "database/page/dial_database_page_type_source_bar.h"

#include "core/managers/node.h"
#include "core/managers/node_type.h"
#include "database/page/database_page_type_source_bar_tree_item_mfc.h"
#include "database/page/odatabase_page_type_source_bar_wnd.h"
#include "database/page/odatabase_page_type_wnd.h"
#include "gui/bitmap.h"
#include "gui/bitmap_makers.h"
#include "gui/controls/gui_tree_box_list.h"
#include "gui/owner_drawing.h"
#include "platform/bitmap.h"
#include "platform/dc.h"
#include "platform/message.h"

#include <cmath>

namespace vemi {

namespace {

using tree_item = database_page_type_source_bar_tree_item_mfc;

dial_database_page_type_source_bar* dialog_of(gui_tree_box* box)
{
    return box ? dynamic_cast<dial_database_page_type_source_bar*>(platform::window_from_handle(box->parent()))
               : nullptr;
}

bool is_category(const std::shared_ptr<node>& n)
{
    const auto type = n ? n->get_type() : nullptr;
    return type && type->get_identifier() == L"CATEGORY";
}

// 0: the root itself or no node; 1: a child of the root; 2: deeper.
int depth_below_root(const std::shared_ptr<node>& n)
{
    if (!n)
        return 0;
    // Every ancestor is counted, so a child of the root gives 1 and a grandchild gives 2.
    int depth = 0;
    for (auto up = n->get_parent(); up; up = up->get_parent())
        ++depth;
    return depth;
}

void row_text(gui_tree_box*, gui_tree_item* item, std::wstring& text)
{
    const auto n = tree_item::node_of(item);
    text = n ? n->get_name() : std::wstring();
}

std::shared_ptr<bitmap>& row_icon(std::shared_ptr<bitmap>& icon, gui_tree_box* box, gui_tree_item* item)
{
    icon.reset();
    const auto n = tree_item::node_of(item);
    auto* d = dialog_of(box);
    if (!n || !d)
        return icon;
    // The icon is requested at 16 pixels times the page scale, so 24 at scale 1.5, and the image
    // is cloned into a new bitmap.
    if (const auto image = n->get_icon(int(16 * d->page_scale()), 0))
        icon = create_bitmap_from_image(std::make_unique<platform::bitmap>(image->clone()));
    return icon;
}

const platform::font* row_font(gui_tree_box* box, gui_tree_item* item)
{
    auto* d = dialog_of(box);
    if (d && is_category(tree_item::node_of(item)))
        return &d->bold_font();
    return nullptr;
}

platform::colorref row_text_color(gui_tree_box*, gui_tree_item* item, int /*selected*/)
{
    return is_category(tree_item::node_of(item)) ? platform::rgb(200, 200, 200) : platform::rgb(255, 255, 255);
}

int row_back_color(gui_tree_box*, gui_tree_item* item, platform::colorref& colour)
{
    // Only children of the root fill in colour and return 1; other rows return 0.
    if (depth_below_root(tree_item::node_of(item)) == 1) {
        colour = platform::rgb(30, 30, 30);
        return 1;
    }
    return 0;
}

void row_background(gui_tree_box* box, gui_tree_item* item, platform::dc& d, const platform::rect& area)
{
    auto* dialog = dialog_of(box);
    const auto n = tree_item::node_of(item);
    const platform::rect whole{0, 0, area.width(), area.height()};
    if (!dialog || depth_below_root(n) != 1) {
        d.fill_solid_rect(whole, platform::rgb(60, 60, 60));
        return;
    }
    // For root children, the row height beyond the default row height becomes a top band. With a
    // default of 22 and a 30-pixel row, an 8-pixel band sits above a 22-pixel lower fill; when the
    // row is no taller than the default, the lower fill covers all of it.
    const int band = area.height() - dialog->default_row_height();
    if (band > 0)
        d.fill_solid_rect({0, 0, area.width(), band}, platform::rgb(60, 60, 60));
    d.fill_solid_rect({0, band > 0 ? band : 0, area.width(), area.height()}, platform::rgb(0, 0, 0));
}

// The row's name and, right to left from its end, the indicators.
void row_content(gui_tree_box* box, gui_tree_item* item, platform::dc& d, const platform::rect& area,
                 platform::colorref colour)
{
    auto* dialog = dialog_of(box);
    auto* t = dynamic_cast<tree_item*>(item);
    std::wstring text;
    row_text(box, item, text);
    if (!dialog || !t) {
        platform::rect r = area;
        d.set_bk_mode(platform::background_mode::transparent);
        d.set_text_color(colour);
        d.draw_text(text, r, platform::dt_vcenter | platform::dt_singleline | platform::dt_noprefix);
        return;
    }
    const double s = dialog->page_scale();
    // Text starts half the extra height down: a 30-pixel row with a default of 22 starts its text
    // 4 pixels lower.
    const int offset = std::max(0, (area.height() - dialog->default_row_height()) / 2);
    const auto n = t->get_node();
    const auto page = dialog->window().get_page();
    int position = area.right - int(5 * s);
    d.set_bk_mode(platform::background_mode::transparent);
    d.set_text_color(colour);
    // Indicators are laid out right to left, starting 5 scaled pixels inside the right edge. At
    // scale 1, with position 195, progress text 20 wide and an image 16 wide, the text fills 175
    // to 195 and the image sits at 156. The zone then spans 156 to 195, and the next kind starts
    // at 154.
    for (int kind = 0; kind < 5; ++kind) {
        indicator_zone& zone = t->zones[std::size_t(kind)];
        // Each zone is first reset to zero width at x 0, so kinds that are skipped keep an empty
        // span.
        zone = {0, area.top, 0, area.bottom};
        if (!page || !page->operation_applies(n, kind))
            continue;
        const std::wstring progress = page->get_operation_progress_text(n, kind);
        std::shared_ptr<bitmap> image = dialog->indicator_bitmap(kind);
        // For kind 0, a nonzero query_i on the node swaps in bitmap 5.
        if (kind == 0 && n && n->query_i() != 0)
            image = dialog->indicator_bitmap(5);
        if (!image)
            continue;
        zone.right = position;
        if (!progress.empty()) {
            const int width = d.text_extent(progress).cx;
            platform::rect r{position - width, area.top + offset, position, area.bottom};
            d.draw_text(progress, r, platform::dt_vcenter | platform::dt_singleline | platform::dt_noprefix);
            position -= width + int(3 * s);
        }
        position -= image->get_width();
        owner_drawing::draw_image(d, image->get_image(), position,
                                  area.top + (area.height() - image->get_height()) / 2);
        zone.left = position;
        position -= int(2 * s);
    }
    // The name gets whatever width the indicators left and is not drawn when no width is left.
    platform::rect r{area.left, area.top + offset, position, area.bottom};
    if (!text.empty() && r.width() > 0)
        d.draw_text(text, r, platform::dt_vcenter | platform::dt_singleline | platform::dt_noprefix);
}

int row_click(gui_tree_box* box, int row, int x, int /*y*/)
{
    auto* dialog = dialog_of(box);
    if (!dialog || !box->body)
        return 1;
    gui_tree_item* item = box->body->item_of(row);
    if (!item)
        return 1;
    // Returns 0 when click_row takes the click and 1 otherwise, including when the dialog, the
    // body or the row's item is missing.
    return dialog->window().click_row(item, x) ? 0 : 1;
}

} // namespace

dial_database_page_type_source_bar::dial_database_page_type_source_bar(odatabase_page_type_source_bar_wnd& window,
                                                                       double scale)
    : gui_dialog(template_id), m_window(window), m_scale(scale)
{
}

dial_database_page_type_source_bar::~dial_database_page_type_source_bar()
{
    // Clears the tree's root_items pointer before the tree member is destroyed.
    m_tree.root_items = nullptr;
}

int dial_database_page_type_source_bar::scale_index(double scale)
{
    // Maps scales 1.0 to 3.0 in steps of 0.25 onto 0 to 8: 1.5 gives 2, while 1.1 (off the grid)
    // and 3.25 (index 9) both give -1.
    const double steps = (scale - 1.0) / 0.25;
    const double whole = std::round(steps);
    if (std::fabs(steps - whole) > 1e-9 || whole < 0 || whole > 8)
        return -1;
    return int(whole);
}

int dial_database_page_type_source_bar::default_row_height() const
{
    return int(22 * m_scale);
}

void dial_database_page_type_source_bar::set_border_colors(platform::colorref first, platform::colorref second)
{
    m_border_first = first;
    m_border_second = second;
}

void dial_database_page_type_source_bar::do_data_exchange()
{
    if (platform::window_handle h = item(tree_id))
        m_tree.subclass(h);
}

bool dial_database_page_type_source_bar::on_init_dialog()
{
    gui_dialog::on_init_dialog();
    m_bold = dialog_font();
    m_bold.weight = 700;
    if (m_tree.is_window()) {
        m_tree.header_visible = 0;
        m_tree.layout();
        m_tree.send_message(platform::wm::set_font, platform::wparam(&dialog_font()), 0);
        m_tree.set_row_height(default_row_height());
    }
    m_tree.get_text = &row_text;
    m_tree.get_icon = &row_icon;
    m_tree.get_font = &row_font;
    m_tree.get_text_color = &row_text_color;
    m_tree.get_back_color = &row_back_color;
    m_tree.draw_back = &row_background;
    m_tree.draw_text = &row_content;
    m_tree.before_click = &row_click;
    const int index = scale_index(m_scale);
    // Each bitmap's resource id is its base id plus the scale index, so base + 2 at scale 1.5; an
    // off-grid scale loads none.
    if (index >= 0)
        for (std::size_t i = 0; i < indicator_ids.size(); ++i)
            m_bitmaps[i] = load_bitmap_from_resource(indicator_ids[i] + index, "PNG");
    return true;
}

platform::lresult dial_database_page_type_source_bar::on_message(platform::message& msg)
{
    switch (msg.number) {
    case platform::wm::size: {
        const platform::lresult r = gui_dialog::on_message(msg);
        const platform::rect client = client_rect();
        m_width = client.width();
        m_height = client.height();
        // The tree stops two pixels short of the right edge, leaving room for the border strips
        // painted during erase.
        if (m_tree.is_window())
            m_tree.set_position(0, 0, std::max(0, m_width - 2), m_height, platform::swp_no_zorder);
        return r;
    }
    case platform::wm::erase_background: {
        const platform::lresult r = gui_dialog::on_message(msg);
        if (msg.paint_dc) {
            const platform::rect client = client_rect();
            // The rightmost column gets m_border_first and the column to its left gets
            // m_border_second. Both are painted after the base erase so they stay on top.
            msg.paint_dc->fill_solid_rect({client.width() - 1, 0, client.width(), client.height()}, m_border_first);
            msg.paint_dc->fill_solid_rect({client.width() - 2, 0, client.width() - 1, client.height()},
                                          m_border_second);
        }
        return r;
    }
    case platform::wm::command:
        // Notification code 1 from the tree reports a selection change to the window; other
        // commands reach the base dialog.
        if (platform::command_id(msg) == tree_id && platform::command_code(msg) == 1) {
            m_window.on_selection_changed();
            return 0;
        }
        break;
    default:
        break;
    }
    return gui_dialog::on_message(msg);
}

} // namespace vemi
