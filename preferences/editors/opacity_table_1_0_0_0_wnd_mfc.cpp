/*
 * Fits the opacity bar into the opacity table editor's dialog. The bar is created in the table
 * group once the dialog is ready, is handed the item after initialisation, and is dropped before
 * the dialog goes. The bar's callbacks update the position and value labels and pass changes on
 * for the live announcement.
 */
#include "preferences/editors/opacity_table_1_0_0_0_wnd_mfc.h"

#include "db/preferences/opacity_table_base.h"
#include "viewer/container/fixed_number.h"

namespace vemi {

opacity_table_1_0_0_0_wnd_mfc::~opacity_table_1_0_0_0_wnd_mfc() = default;

dial_opacity_table_bar_1_0_0_0* opacity_table_1_0_0_0_wnd_mfc::bar() const
{
    // Null until the bar is created, after a failed creation, and once its window is gone.
    return m_bar && m_bar->is_window() ? m_bar.get() : nullptr;
}

void opacity_table_1_0_0_0_wnd_mfc::on_dialog_ready(editor_dialog& d)
{
    platform::window* group = d.control(table_group);
    if (!group)
        return;
    m_bar = std::make_unique<dial_opacity_table_bar_1_0_0_0>();
    if (!m_bar->create_in(d, *group)) {
        // With m_bar null, bar() returns null and on_initialised does nothing.
        m_bar.reset();
        return;
    }
    // The lambdas capture this. The bar, and its callbacks with it, is owned here and reset in
    // on_dialog_closing.
    m_bar->on_current_point = [this](int position, double value) { show_current_point(position, value); };
    m_bar->on_item_changed = [this] { notify_item_changed(); };
}

void opacity_table_1_0_0_0_wnd_mfc::on_initialised()
{
    dial_opacity_table_bar_1_0_0_0* b = bar();
    if (!b)
        return;
    b->item = item;
    // Decided once: a table with a point on every entry has no room to drag.
    b->editable = item && item->get_point_count() != 256 ? 1 : 0;
    b->repaint();
    // The first point is preselected. Without points, the bar's selected position and value keep
    // what they hold, and the labels still show them.
    if (item && item->get_point_count() > 0) {
        item->get_point(0, b->selected_position, b->selected_value);
    }
    show_current_point(b->selected_position, b->selected_value);
}

void opacity_table_1_0_0_0_wnd_mfc::on_dialog_closing() { m_bar.reset(); }

void opacity_table_1_0_0_0_wnd_mfc::show_current_point(int position, double value)
{
    set_control_text(position_label, std::to_wstring(position));
    // Three decimals, e.g. 0.5 shows as "0.500".
    set_control_text(value_label, viewer::format_fixed(value, 3));
}

} // namespace vemi
