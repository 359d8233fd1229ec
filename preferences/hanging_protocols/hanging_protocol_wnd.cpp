/*
 * Holds the platform-independent logic of the hanging protocol editor and leaves the grids and the
 * controls to pure virtual hooks that a subclass supplies. on_init fills the controls from the
 * item and asks the subclass to refresh both grids, whose callbacks then read their rows through
 * the count, label, value and name accessors. Adding, removing, reordering and editing criteria or
 * layouts act on the item at once and then refresh the matching grid. store_fields copies the four
 * plain fields back only at OK or Cancel, and Cancel compares the serialised item with the
 * construction-time snapshot to decide whether to ask.
 */
#include "preferences/hanging_protocols/hanging_protocol_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/values/blob.h"
#include "db/preferences/hanging_protocol_base.h"
#include "gui/hp_criteria_selection_wnd.h"
#include "preferences/hanging_protocols/hp_criteria_keys.h"
#include "preferences/hanging_protocols/hp_editor_factories.h"

#include <algorithm>

namespace vemi {

hanging_protocol_wnd::hanging_protocol_wnd(std::shared_ptr<application> app, protocol_pointer item_, int site_flag_)
    : wnd(std::move(app)), item(std::move(item_)), site_flag(site_flag_)
{
    // The snapshot is cloned once here, before any edit, and on_cancel compares against it. With
    // no item there is no snapshot, and Cancel then closes without asking.
    if (item)
        snapshot = std::dynamic_pointer_cast<db::preference_item_base<wchar_t>>(item->clone_tree(false, false));
}

hanging_protocol_wnd::~hanging_protocol_wnd() = default;

std::wstring hanging_protocol_wnd::text(const char* key) const
{
    // Without a localisation table every label is empty rather than the key.
    return m_localisation ? (*m_localisation)[key] : std::wstring();
}

void hanging_protocol_wnd::set_site_set(const std::wstring& title, const set_pointer& set)
{
    site_title = title;
    site_set = set;
}

void hanging_protocol_wnd::set_user_set(const std::wstring& title, const set_pointer& set)
{
    user_title = title;
    user_set = set;
}

void hanging_protocol_wnd::on_init()
{
    set_text(text("PREF_HP_TITLE"));
    static constexpr std::pair<int, const char*> texts[] = {
        {1, "PREF_HP_GRP_PROP"},       {2, "PREF_HP_GRP_CRIT"},       {3, "PREF_HP_GRP_LAYOUT"},
        {4, "PREF_HP_STATIC_NAME"},    {5, "PREF_HP_STATIC_DESC"},    {active_code, "PREF_HP_CHECK_ACTIVE"},
        {ok_code, "GEN_OK"},           {cancel_code, "GEN_CANCEL"},   {and_code, "PREF_HP_RADIO_CRIT_AND"},
        {or_code, "PREF_HP_RADIO_CRIT_OR"}};
    for (const auto& [code, key] : texts)
        set_control_text(code, text(key));
    if (item) {
        set_control_text(name_code, item->name);
        set_control_text(description_code, item->description);
        // AND is checked for any nonzero criteria mode and OR only for zero, so exactly one radio
        // starts checked.
        set_control_state(active_code, item->active != 0 ? 1 : 0);
        set_control_state(and_code, item->get_criteria_mode() != 0 ? 1 : 0);
        set_control_state(or_code, item->get_criteria_mode() == 0 ? 1 : 0);
    }
    refresh_layouts();
    refresh_criteria();
}

int hanging_protocol_wnd::criteria_count() const { return item ? int(item->get_criteria().size()) : 0; }

std::wstring hanging_protocol_wnd::criterion_label(int row) const
{
    if (row < 0 || row >= criteria_count())
        return {};
    // A criterion whose name has no grid label shows an empty Parameters cell.
    const char* key = hp_grid_label_key(item->get_criteria()[std::size_t(row)]->name);
    return key ? text(key) : std::wstring();
}

std::wstring hanging_protocol_wnd::criterion_value(int row) const
{
    if (row < 0 || row >= criteria_count())
        return {};
    return item->get_criteria()[std::size_t(row)]->value;
}

void hanging_protocol_wnd::set_criterion_value(int row, const std::wstring& value)
{
    if (row < 0 || row >= criteria_count())
        return;
    item->get_criteria()[std::size_t(row)]->value = value;
}

int hanging_protocol_wnd::layout_count() const { return item ? int(item->get_layouts().size()) : 0; }

std::wstring hanging_protocol_wnd::layout_name(int row) const
{
    if (row < 0 || row >= layout_count() || !item->get_layouts()[std::size_t(row)])
        return {};
    return item->get_layouts()[std::size_t(row)]->get_name();
}

void hanging_protocol_wnd::on_operator_clicked(bool or_clicked)
{
    // The clicked radio is checked and the other cleared, so clicking the one already checked
    // changes nothing.
    set_control_state(or_clicked ? or_code : and_code, 1);
    set_control_state(or_clicked ? and_code : or_code, 0);
}

int hanging_protocol_wnd::run_criteria_selection(std::vector<std::wstring>& keys)
{
    // The 2 selects protocol mode. The method returns 0 when there is no application or no window,
    // and keys are written only on a result of 1, so a cancelled selection leaves them untouched.
    const std::shared_ptr<application> app = get_application();
    std::shared_ptr<hp_criteria_selection_wnd> selection =
        app ? app->create_hanging_protocol_criteria_selection_wnd(2) : nullptr;
    if (!selection)
        return 0;
    const int result = selection->do_modal(shared_from_this());
    if (result == 1)
        keys = selection->get_selected_keys();
    return result;
}

void hanging_protocol_wnd::add_criteria()
{
    if (!item)
        return;
    std::vector<std::wstring> keys;
    if (run_criteria_selection(keys) != 1)
        return;
    for (const std::wstring& key : keys)
        item->add_criterion(db::hp_criteria_base<wchar_t>::create(key, L""));
    refresh_criteria();
}

void hanging_protocol_wnd::remove_criteria()
{
    if (!item)
        return;
    std::vector<int> rows;
    get_selected_criteria(rows);
    // Rows are removed from the highest down, so each removal leaves the indices still to come
    // valid. For rows {3,1}, row 3 goes first, and row 1 then still names the same criterion.
    std::sort(rows.begin(), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // The list is fetched again on each pass because removal changes it, and the bound check
        // skips any row past its current end.
        db::hp_criteria_list<wchar_t>& list = item->get_criteria();
        if (*it >= 0 && *it < int(list.size()))
            item->remove_criterion(list[std::size_t(*it)]);
    }
    refresh_criteria();
}

int hanging_protocol_wnd::run_layout_editor(const layout_pointer& source, const layout_pointer& layout)
{
    std::shared_ptr<wnd> editor = create_hanging_protocol_layout_wnd(get_application(), source, layout, site_flag);
    return editor ? editor->do_modal(shared_from_this()) : 0;
}

void hanging_protocol_wnd::add_layout_entry()
{
    if (!item)
        return;
    layout_pointer layout = item->create_layout(L"");
    // The new layout joins the item only when the editor returns 1; otherwise it is dropped
    // without being attached.
    if (!layout || run_layout_editor(nullptr, layout) != 1)
        return;
    item->add_layout(layout);
    refresh_layouts();
    // Selects the last row, for the layout just added.
    select_layout_row(layout_count() - 1);
}

namespace {
int current_row(hanging_protocol_wnd& w)
{
    std::vector<int> rows;
    w.get_selected_layouts(rows);
    // The first selected row, or -1 when none is reported.
    return rows.empty() ? -1 : rows.front();
}
} // namespace

void hanging_protocol_wnd::remove_layout_entry()
{
    if (!item)
        return;
    const int row = current_row(*this);
    if (row >= 0 && row < layout_count())
        item->remove_layout(item->get_layouts()[std::size_t(row)]);
    refresh_layouts();
}

void hanging_protocol_wnd::edit_layout()
{
    if (!item)
        return;
    const int row = current_row(*this);
    if (row < 0 || row >= layout_count())
        return;
    const layout_pointer layout = item->get_layouts()[std::size_t(row)];
    if (!layout)
        return;
    // The editor works on a clone, with the original as its source, and only OK copies the clone
    // back. Cancel therefore leaves the stored layout untouched.
    const layout_pointer copy = layout->clone();
    if (copy && run_layout_editor(layout, copy) == 1) {
        copy->copy_to(*layout);
        refresh_layouts();
    }
}

void hanging_protocol_wnd::move_layout(int gap, int current)
{
    if (!item || current < 0 || current >= layout_count() || gap < 0 || gap > layout_count())
        return;
    // Gap g lies before row g, so gaps current and current+1 border the dragged row and need no
    // move.
    if (gap == current || gap == current + 1)
        return;
    const layout_pointer layout = item->get_layouts()[std::size_t(current)];
    item->remove_layout(layout);
    // Removing the row shifts the later gaps down by one. With rows A B C D, dragging B (row 1) to
    // gap 3 first gives A C D, then inserts B at 2 for A C B D.
    item->insert_layout(layout, gap > current ? gap - 1 : gap);
    refresh_layouts();
}

void hanging_protocol_wnd::store_fields()
{
    if (!item)
        return;
    get_control_text(name_code, item->name);
    get_control_text(description_code, item->description);
    // Only a state of exactly 1 counts as checked, and the criteria mode is taken from the AND
    // radio alone.
    item->active = get_control_state(active_code) == 1 ? 1 : 0;
    item->set_criteria_mode(get_control_state(and_code) == 1 ? 1 : 0);
}

void hanging_protocol_wnd::on_ok()
{
    store_fields();
    end_modal(1);
}

void hanging_protocol_wnd::on_cancel()
{
    if (!item || !snapshot) {
        end_modal(0);
        return;
    }
    // The fields are written into the item first so the comparison sees what the user typed; the
    // two serialised forms are then compared.
    store_fields();
    const std::shared_ptr<core::blob> before = core::blob::create(0, 8192);
    const std::shared_ptr<core::blob> after = core::blob::create(0, 8192);
    snapshot->write(*before, -1);
    item->write(*after, -1);
    // Nothing differs, so the editor closes as cancelled without asking.
    if (!before->differs(after)) {
        end_modal(0);
        return;
    }
    const int answer = show_message(text("PREF_HP_CONFIRM_CANCEL"), 0, text("GEN_SAVE"),
                                    text("PREF_HP_LAYOUT_BUT_DONT_SAVE"), text("GEN_CANCEL"));
    // Answer 1 (Save) closes as confirmed, 3 (Cancel) keeps the editor open, and any other answer
    // closes as cancelled.
    if (answer == 1) {
        store_fields();
        end_modal(1);
    } else if (answer != 3) {
        end_modal(0);
    }
}

} // namespace vemi
