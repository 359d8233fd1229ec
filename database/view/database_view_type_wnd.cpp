/*
 * Holds the base rules a view window uses to decide which selected records a command may act on.
 * Each check asks the source node whether it supports an operation code. The source node comes
 * from the parent window when that parent is a database_view_host. The check then tests the
 * selection. Each get_items_to_ form fills the caller's list only when its rule passes.
 * get_selection_context and chosen_series walk records up their parent links by kind, from 3 for
 * images through 2 and 1 to the patient at 0.
 */
#include "database/view/database_view_type_wnd.h"

#include "core/managers/node.h"
#include "database/view/database_view_host.h"
#include "database/view/database_view_type.h"
#include "db/items/item_base.h"

#include <algorithm>

namespace vemi {

namespace {

// The record's patient (kind 0) up its parent links; empty when none.
std::shared_ptr<db::item_base<wchar_t>> patient_of(std::shared_ptr<db::item_base<wchar_t>> item)
{
    // The walk stops at the first kind 0 record; a chain without one ends empty.
    while (item && item->kind() != 0)
        item = item->get_parent();
    return item;
}

bool same_patient_header(const db::item_base<wchar_t>& a, const db::item_base<wchar_t>& b)
{
    // Two patient records count as one patient when these four header fields match, even when they
    // are separate objects, for example the same patient reached through two selected studies.
    return a.header().value == b.header().value && a.header().id == b.header().id &&
           a.header().pair1_text == b.header().pair1_text && a.header().pair1_value == b.header().pair1_value;
}

} // namespace

database_view_type_wnd::database_view_type_wnd(const std::shared_ptr<database_view_type>& owner)
    : wnd(owner ? owner->get_application() : nullptr), m_owner(owner)
{
}

database_view_type_wnd::~database_view_type_wnd() = default;

std::shared_ptr<node> database_view_type_wnd::get_source_node() const
{
    // Without a parent that implements database_view_host there is no node, so every node_supports
    // check fails.
    const auto host = std::dynamic_pointer_cast<database_view_host>(get_parent());
    return host ? host->get_node() : nullptr;
}

bool database_view_type_wnd::node_supports(int operation) const
{
    const auto n = get_source_node();
    return n && n->supports_operation(operation) != 0;
}

bool database_view_type_wnd::can_delete(int kind)
{
    return node_supports(1) && has_selection(kind);
}

bool database_view_type_wnd::get_items_to_delete(int kind, record_list& out)
{
    // Unlike can_delete, this needs only operation 1 and no selection, so it can answer true with
    // no records added.
    if (!node_supports(1))
        return false;
    get_selection(kind, out);
    return true;
}

bool database_view_type_wnd::can_modify(int kind)
{
    // Modifying requires exactly one selected record. get_item_to_modify checks only operation 5
    // and takes the first record of the selection.
    return node_supports(5) && get_selection_count(kind) == 1;
}

std::shared_ptr<database_view_type_wnd::record> database_view_type_wnd::get_item_to_modify(int kind)
{
    if (!node_supports(5))
        return nullptr;
    record_list items;
    get_selection(kind, items);
    return items.empty() ? nullptr : items.front();
}

bool database_view_type_wnd::can_attach(int kind)
{
    if (!node_supports(6))
        return false;
    record_list items;
    get_selection(kind, items);
    if (items.empty())
        return false;
    // Every item must share the first item's parent, and a null item fails. Two series of one
    // study pass, while series of two studies fail.
    const auto parent = items.front() ? items.front()->get_parent() : nullptr;
    for (const auto& item : items)
        if (!item || item->get_parent() != parent)
            return false;
    return true;
}

bool database_view_type_wnd::get_items_to_attach(int kind, record_list& out)
{
    if (!can_attach(kind))
        return false;
    get_selection(kind, out);
    return true;
}

bool database_view_type_wnd::can_export(int kind)
{
    return node_supports(2) && has_selection(kind);
}

bool database_view_type_wnd::get_items_to_export(int kind, record_list& out)
{
    if (!can_export(kind))
        return false;
    get_selection(kind, out);
    return true;
}

bool database_view_type_wnd::can_open(int kind)
{
    return node_supports(7) && has_selection(kind);
}

void database_view_type_wnd::get_selection_context(int kind, record_list& items, record_list* patients,
                                                   std::shared_ptr<record>* patient, std::shared_ptr<record>* study)
{
    get_selection(kind, items);
    if (items.empty())
        return;
    // distinct does the deduplication itself, so it works when patients is null. Entries already
    // in patients are not compared against, so they can be duplicated.
    record_list distinct;
    for (const auto& item : items) {
        const auto p = patient_of(item);
        if (!p)
            continue;
        bool known = false;
        for (const auto& d : distinct)
            known = known || same_patient_header(*d, *p);
        if (known)
            continue;
        distinct.push_back(p);
        if (patients)
            patients->push_back(p);
    }
    // From the first item down to its study and patient.
    std::shared_ptr<record> first = items.front();
    std::shared_ptr<record> found_study;
    std::shared_ptr<record> found_patient;
    // Moves from image to series to study. A study's parent is taken as the patient without
    // checking its kind, and a chain that lands on any other kind leaves both results empty.
    if (first && first->kind() == 3)
        first = first->get_parent();
    if (first && first->kind() == 2)
        first = first->get_parent();
    if (first && first->kind() == 1) {
        found_study = first;
        found_patient = first->get_parent();
    } else if (first && first->kind() == 0) {
        found_patient = first;
    }
    if (patient)
        *patient = found_patient;
    if (study)
        *study = found_study;
}

void database_view_type_wnd::chosen_series(const record_list& items, record_list& out)
{
    for (auto item : items) {
        // Images are replaced by their series, and every other kind except series is skipped.
        // Duplicates are compared by pointer, so records already in out also block a repeat.
        if (item && item->kind() == 3)
            item = item->get_parent();
        if (!item || item->kind() != 2)
            continue;
        if (std::find(out.begin(), out.end(), item) == out.end())
            out.push_back(item);
    }
}

} // namespace vemi
