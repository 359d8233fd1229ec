/*
 * Implements what the select pages share: `m_rows` holds records fetched through the wizard's
 * exchange, the host grid re-reads the row count on `sync_list` and asks `cell_text` for each
 * cell, and the "new"/"existing" checks decide whether the list shows and whether Next is enabled.
 * `load` replaces the rows and then re-applies the grid's current sort. `sort` reorders the rows
 * with the matching column's comparator and restores the selection by seq. `select_start` picks
 * the first chain's record. `init_page` must have added the columns before `sort` or `cell_text`
 * can find any.
 */
#include "database/page/odatabase_page_type_attach_select_page_wnd.h"

#include "core/application.h"
#include "core/runtime/status_messages.h"
#include "core/text/person_name_display.h"
#include "core/values/date_time.h"
#include "database/page/natural_compare.h"
#include "database/page/odatabase_page_type_attach_main_wnd.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "sources/connection_response_base.h"

#include <algorithm>

namespace vemi {

odatabase_page_type_attach_select_page_wnd::odatabase_page_type_attach_select_page_wnd(
    std::shared_ptr<application> app, const std::shared_ptr<odatabase_page_type_attach_main_wnd>& wizard,
    int new_item, int exist_item, int list_item, bool back_enabled)
    : odatabase_page_type_attach_base_page_wnd(std::move(app), wizard), m_new_item(new_item),
      m_exist_item(exist_item), m_list_item(list_item), m_back_enabled(back_enabled)
{
}

odatabase_page_type_attach_select_page_wnd::~odatabase_page_type_attach_select_page_wnd() = default;

void odatabase_page_type_attach_select_page_wnd::update_buttons()
{
    // Next is enabled while "new" is checked or a row is selected; Back follows the flag given to
    // the constructor.
    set_wizard_buttons(m_back_enabled, new_chosen() || get_selected_record() != nullptr);
}

odatabase_page_type_attach_select_page_wnd::record_ptr odatabase_page_type_attach_select_page_wnd::get_selected_record()
{
    const int row = get_selected_row();
    // A grid row outside `m_rows`, such as -1 or an index left over after the rows shrank, yields
    // null instead of indexing out of range.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)] : nullptr;
}

void odatabase_page_type_attach_select_page_wnd::select_record(const record_ptr& rec)
{
    // Without a record, row 0 is selected when there are rows, so a freshly loaded list starts
    // with its first row selected.
    if (!rec) {
        if (!m_rows.empty())
            select_row(0);
        return;
    }
    // Only the seq (`header().value`) is compared here; `select_start` also compares the id before
    // calling this.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->header().value == rec->header().value) {
            select_row(int(i));
            return;
        }
}

void odatabase_page_type_attach_select_page_wnd::choose(bool make_new)
{
    // The two checks are always written as opposites, so exactly one choice is checked afterwards.
    set_item_check(m_new_item, make_new ? 1 : 0);
    set_item_check(m_exist_item, make_new ? 0 : 1);
    // Visibility is read back from the check just written, so the list shows only for "existing".
    show_item(m_list_item, !new_chosen());
    update_buttons();
}

void odatabase_page_type_attach_select_page_wnd::add_columns(
    std::vector<std::pair<column, std::pair<const char*, int>>> columns, bool filterable_first_two)
{
    int index = 0;
    for (auto& [c, title] : columns) {
        // Only the first two columns can be filterable, and only with the flag; the patient page
        // passes true, which makes its ID and name columns filterable.
        const bool filterable = filterable_first_two && index < 2;
        // The grid's key replaces the placeholder 0; `sort`, `cell_text` and the pages' filters
        // find a column by this key.
        c.key = add_list_column(text(title.first), title.second, filterable, 0);
        m_columns.push_back(std::move(c));
        ++index;
    }
}

void odatabase_page_type_attach_select_page_wnd::init_page(
    const char* new_key, const char* exist_key, std::vector<std::pair<column, std::pair<const char*, int>>> columns,
    bool filterable_first_two)
{
    // Every page starts with "new" checked and "existing" cleared.
    set_item_check(m_new_item, 1);
    set_item_check(m_exist_item, 0);
    set_item_text(m_new_item, text(new_key));
    set_item_text(m_exist_item, text(exist_key));
    add_columns(std::move(columns), filterable_first_two);
}

void odatabase_page_type_attach_select_page_wnd::show_list_for_choice()
{
    show_item(m_list_item, !new_chosen());
    update_buttons();
}

void odatabase_page_type_attach_select_page_wnd::show_patient(const record_ptr& patient, int pid_item,
                                                              int name_item)
{
    m_patient = patient;
    const auto* p = dynamic_cast<const db::patient_base*>(patient.get());
    // `m_patient` is already replaced, even by null, but for null the ID and name items keep their
    // earlier text.
    if (!patient)
        return;
    set_item_text(pid_item, patient->header().id);
    // A record that is not a `patient_base` shows its id with an empty name.
    set_item_text(name_item, p ? format_person_name_groups_for_display(p->name_alphabetic, p->name_ideographic,
                                                                       p->name_phonetic)
                               : std::wstring());
}

std::wstring odatabase_page_type_attach_select_page_wnd::cell_text(int row, int key) const
{
    // Null entries in the rows also give empty text.
    if (row < 0 || row >= int(m_rows.size()) || !m_rows[std::size_t(row)])
        return {};
    // The first column with the key that has a text function supplies the text.
    for (const column& c : m_columns)
        if (c.key == key && c.text)
            return c.text(*m_rows[std::size_t(row)]);
    return {};
}

namespace {

// UTF-16 code units as unsigned numbers; a prefix is the smaller.
int compare_units(const std::wstring& a, const std::wstring& b)
{
    // Example: L"ab" against L"abc" matches on two units and then returns -1 by length; L"b"
    // against L"a" returns 1 at the first unit.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = std::uint16_t(a[i]), y = std::uint16_t(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

} // namespace

void odatabase_page_type_attach_select_page_wnd::sort(int key, int ascending)
{
    // The selected record is taken before sorting, because sorting moves records away from the
    // grid's row indices.
    const record_ptr selected = get_selected_record();
    const column* c = nullptr;
    // No break: when several columns share a key, the last one is used.
    for (const column& each : m_columns)
        if (each.key == key)
            c = &each;
    // An unknown key or a `sort_none` column keeps the order, but the list is still synced and the
    // selection restored.
    if (c && c->sort != sort_none) {
        const auto less = [c, ascending](const record_ptr& a, const record_ptr& b) {
            switch (c->sort) {
            // `natural_compare` is given the direction itself, so its result is used as it is.
            case sort_natural: return natural_compare(c->text(*a), c->text(*b), ascending) < 0;
            case sort_text: {
                // The sort value falls back to the shown text; the name column sorts by the
                // alphabetic name alone.
                const auto value = [c](const record& r) { return c->sort_text ? c->sort_text(r) : c->text(r); };
                const int order = compare_units(value(*a), value(*b));
                // With ascending 0 the comparison flips, e.g. L"b" then comes before L"a".
                return ascending ? order < 0 : order > 0;
            }
            case sort_date: {
                // Reversed: with the flag the newest (and the unset) first.
                const int order = compare_date_times(c->date(*a), c->date(*b));
                return ascending ? order > 0 : order < 0;
            }
            case sort_number: {
                const int x = c->number(*a), y = c->number(*b);
                // Example: counts 9 and 10 order as 9, 10 when ascending and as 10, 9 when
                // descending, unlike a text order.
                return ascending ? x < y : x > y;
            }
            case sort_none: break;
            }
            return false;
        };
        // `std::sort` is not stable, so rows with equal sort values may change their relative
        // order.
        std::sort(m_rows.begin(), m_rows.end(), less);
    }
    // The grid re-reads the rows before the old record is selected again by seq.
    sync_list(m_list_item);
    select_record(selected);
}

void odatabase_page_type_attach_select_page_wnd::load(const std::wstring& command, const attach_exchange::filler& fill,
                                                      const char* fail_key, const wchar_t* value_name, int kind,
                                                      bool once)
{
    // The list is emptied before the request, so a failed exchange leaves it empty.
    m_rows.clear();
    sync_list(m_list_item);
    std::vector<record_ptr> result;
    const auto w = wizard();
    responses answers;
    // Without a wizard a null node goes to the exchange; the text of `fail_key` is passed as the
    // failure message.
    if (exchange(w ? w->source() : nullptr, command, fill, text(fail_key), answers)) {
        for (const auto& response : answers) {
            if (!response)
                continue;
            int error = 0;
            const auto value = response->parameters().get_custom_value(value_name, error);
            const auto rec = value ? db::read_entity_record(value) : nullptr;
            // Values that are missing, that cannot be read as a record, or that hold a record of
            // another kind are skipped.
            if (!rec || rec->kind() != kind)
                continue;
            // With `once`, a record whose seq is already in the result is dropped and the first
            // one is kept; the patient search reads its patients from "get study" answers, where
            // several answers can carry the same patient.
            if (once && std::any_of(result.begin(), result.end(), [&](const record_ptr& r) {
                    return r->header().value == rec->header().value;
                }))
                continue;
            result.push_back(rec);
        }
    }
    m_rows = std::move(result);
    int key = 0, ascending = 1;
    // With a sorted column, `sort` re-applies that order and syncs the list itself; otherwise only
    // the sync is needed.
    if (get_sort_state(key, ascending))
        sort(key, ascending);
    else
        sync_list(m_list_item);
}

void odatabase_page_type_attach_select_page_wnd::load_children(const std::wstring& command,
                                                               const attach_exchange::filler& fill,
                                                               const char* fail_key, const wchar_t* value_name,
                                                               int kind)
{
    load(command, fill, fail_key, value_name, kind, false);
    // The start selection has to come after `load`, because it searches the newly loaded rows.
    select_start(kind);
    update_buttons();
}

void odatabase_page_type_attach_select_page_wnd::select_start(int kind)
{
    const auto w = wizard();
    // Example: with `kind` 1, `chain_record` follows first children from the first chain's root
    // down to its study record.
    const auto start = w && !w->chains().empty() ? chain_record(w->chains().front(), kind) : nullptr;
    record_ptr found;
    if (start)
        for (const auto& r : m_rows)
            if (r->header().id == start->header().id && r->header().value == start->header().value) {
                found = r;
                break;
            }
    // When nothing matched, `found` is null and the first row is selected.
    select_record(found);
}

} // namespace vemi
