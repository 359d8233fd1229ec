/*
 * Puts the source bar on its dialog and makes it the application's drop target for dragged
 * database records. create_window builds the dialog at the parent's scale. on_init colours the
 * dialog's tree from the current theme, points the tree at this window's item list, links the tree
 * box and refreshes, then registers drop_handler with this window as its data; on_destroy
 * unregisters it before unlinking the box. During a drag, offer_drop hit-tests the tree body under
 * the cursor, asks can_drop about the row's node, and either highlights that row through
 * set_drop_row or performs the drop and clears the highlight.
 */
#include "database/page/odatabase_page_type_source_bar_wnd_mfc.h"

#include "core/application.h"
#include "database/page/dial_database_page_type_source_bar.h"
#include "gui/controls/gui_tree_box_list.h"
#include "gui/gui_theme.h"
#include "gui/gui_theme_database.h"
#include "gui/gui_theme_datagrid.h"
#include "gui/gui_theme_dialog.h"
#include "platform/bitmap.h"
#include "platform/image_list.h"
#include "platform/window.h"

namespace vemi {

namespace {

// The application passes back the data pointer given at registration, here the window itself; with
// no data the handler answers 0 and declines the drag.
int drop_handler(application& /*app*/, platform::window_handle window, int x, int y, void* /*object*/,
                 void* entities, void* data, int drop)
{
    auto* self = static_cast<odatabase_page_type_source_bar_wnd_mfc*>(data);
    return self ? self->offer_drop(window, x, y, entities, drop) : 0;
}

} // namespace

std::shared_ptr<odatabase_page_type_source_bar_wnd> create_source_bar_wnd(const std::shared_ptr<application>& app)
{
    return std::make_shared<odatabase_page_type_source_bar_wnd_mfc>(app);
}

odatabase_page_type_source_bar_wnd_mfc::~odatabase_page_type_source_bar_wnd_mfc() = default;

int odatabase_page_type_source_bar_wnd_mfc::create_window(const std::shared_ptr<base_wnd>& parent, bool show)
{
    // Without a parent the dialog is built at scale 1.0.
    const double scale = parent ? parent->get_scale() : 1.0;
    return create_in(parent, std::make_unique<dial_database_page_type_source_bar>(*this, scale), 0, show,
                     resource_module(nullptr), dial_database_page_type_source_bar::template_id);
}

dial_database_page_type_source_bar* odatabase_page_type_source_bar_wnd_mfc::bar_dialog() const
{
    // Null when there is no dialog or it is of another type, so every caller checks the result
    // before using the tree.
    return dynamic_cast<dial_database_page_type_source_bar*>(get_dialog());
}

void odatabase_page_type_source_bar_wnd_mfc::on_init()
{
    const auto app = get_application();
    if (auto* d = bar_dialog()) {
        gui_theme* theme = app ? app->get_current_theme() : nullptr;
        // Without a theme or its database part the colours are left as they are, but the tree is
        // still linked and filled below.
        if (theme && theme->database) {
            d->set_border_colors(platform::colorref(theme->database->values[0]),
                                 platform::colorref(theme->database->values[1]));
            int strip_width = 0;
            int strip_height = 0;
            // The builder fills the strip's width and height; the selection bitmap is set only
            // when a strip was built.
            if (auto strip = theme->database->build_strip_bitmap(&strip_width, &strip_height))
                d->tree().set_selection_bitmap(std::move(strip), strip_width, strip_height);
            if (gui_theme_dialog* part = theme->database->dialog_part) {
                d->set_theme(part);
                gui_tree_box& tree = d->tree();
                if (gui_theme_datagrid* grid = part->get_datagrid()) {
                    tree.even_row_color = grid->colors[0];
                    tree.odd_row_color = grid->colors[1];
                    tree.selected_text_color = grid->colors[5];
                    tree.border_color = grid->colors[16];
                    tree.expander_color = grid->colors[16];
                    tree.selected_expander_color = grid->colors[5];
                }
            }
        }
        d->tree().has_border = 0;
        // The tree box reads the rows straight from m_items; set_tree_box then makes the base
        // class keep the selection in the box instead of in m_selection, and refresh fills the
        // tree.
        d->tree().root_items = &items();
        set_tree_box(&d->tree());
        refresh();
    }
    if (app)
        app->register_drag_and_drop_handler(&drop_handler, this, 1);
    odatabase_page_type_source_bar_wnd::on_init();
}

void odatabase_page_type_source_bar_wnd_mfc::on_destroy()
{
    if (const auto app = get_application())
        app->register_drag_and_drop_handler(&drop_handler, this, 0);
    odatabase_page_type_source_bar_wnd::on_destroy();
    // The box stays linked while the base on_destroy runs and is unlinked only afterwards.
    set_tree_box(nullptr);
}

void odatabase_page_type_source_bar_wnd_mfc::set_drop_row(int row)
{
    auto* d = bar_dialog();
    if (!d || !d->tree().body)
        return;
    gui_tree_box_list& body = *d->tree().body;
    // Drag moves over the same row do nothing, so rows are repainted only when the highlight
    // moves.
    if (body.drop_row == row)
        return;
    const int old = body.drop_row;
    body.drop_row = row;
    // The drag image hides while the two rows redraw.
    const bool image_shown = platform::image_list::drag_image_rect().width() > 0;
    if (image_shown)
        platform::image_list::drag_leave();
    // A row of -1 means no highlight, so only real rows are invalidated; update_now paints both
    // before the drag image comes back.
    if (old >= 0)
        body.invalidate_rect(body.row_rect(old), false);
    if (row >= 0)
        body.invalidate_rect(body.row_rect(row), false);
    body.update_now();
    if (image_shown)
        platform::image_list::drag_enter(platform::get_cursor_pos());
}

int odatabase_page_type_source_bar_wnd_mfc::offer_drop(platform::window_handle window, int x, int y,
                                                       void* entities, int drop)
{
    auto* d = bar_dialog();
    if (!d || !d->tree().body)
        return 0;
    // A point over another window clears the highlight and answers 0, so the drag is left to other
    // targets.
    if (!window || (window != d->handle() && !platform::is_child(d->handle(), window))) {
        set_drop_row(-1);
        return 0;
    }
    gui_tree_box_list& body = *d->tree().body;
    const platform::point at = body.screen_to_client({x, y});
    int on_expander = 0;
    const int row = body.hit_test(at.x, at.y, &on_expander);
    // No row under the point, or a point on a row's expander, is not a drop spot.
    if (row < 0 || on_expander) {
        set_drop_row(-1);
        return 0;
    }
    const auto n = get_item_node(body.item_of(row));
    static const record_list none;
    // Missing entities read as an empty record list; it is static so the reference outlives this
    // call.
    const record_list& records = entities ? *static_cast<const record_list*>(entities) : none;
    if (!can_drop(n, records)) {
        set_drop_row(-1);
        return 0;
    }
    // Drop 1 performs the drop and removes the highlight; drop 0 only highlights the row; both
    // answer 1.
    if (drop) {
        this->drop(n, records);
        set_drop_row(-1);
    } else {
        set_drop_row(row);
    }
    return 1;
}

} // namespace vemi
