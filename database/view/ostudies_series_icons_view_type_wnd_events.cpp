// The studies/series/icons view window: what it does when the database page
// changes the current source, and when patients, studies, series and images
// are deleted, modified or attached elsewhere.

#include "database/view/ostudies_series_icons_view_type_wnd.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "database/view/database_view_type_manager.h"
#include "database/view/ostudies_series_icons_filter_memo.h"
#include "database/view/ostudies_series_icons_view_type.h"
#include "database/view/ostudies_series_icons_view_type_search_info.h"
#include "database/view/study_aggregates.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"

#include <algorithm>

namespace vemi {

namespace {

using record_pointer = std::shared_ptr<db::item_base<wchar_t>>;
using entity_list = std::list<record_pointer>;

// Returns a reference to the online_state field of whichever of study, series, image or patient
// the record turns out to be, tested in that order. Any other record gets a function-local static
// that is reset to 0 on every call, so a write through it never shows up in a later read.
std::int64_t& online_state_of(db::item_base<wchar_t>& r)
{
    static std::int64_t none = 0;
    if (auto* s = dynamic_cast<db::study_base*>(&r))
        return s->online_state;
    if (auto* s = dynamic_cast<db::series_base*>(&r))
        return s->online_state;
    if (auto* i = dynamic_cast<db::image_base*>(&r))
        return i->online_state;
    if (auto* p = dynamic_cast<db::patient_base*>(&r))
        return p->online_state;
    none = 0;
    return none;
}

// A deleted mark: 1 (a record's sequence could be 0 or -1, which read as
// online or in conflict).
void mark_deleted(db::item_base<wchar_t>& r)
{
    // Only states 0 and -1 are changed. Any other value, such as an earlier 1, is left as it was,
    // so marking twice does nothing more.
    std::int64_t& state = online_state_of(r);
    if (state == 0 || state == -1)
        state = 1;
}

// Null when the record is null or has no children. It is used to walk the single chain of study,
// series and image that a deleted-list entry carries.
record_pointer first_child(const record_pointer& r)
{
    return r && !r->children().empty() ? r->children().front() : nullptr;
}

// A child matches only when both its header value and its id equal those of like. The first such
// child wins, and a null parent or like gives null.
record_pointer find_child(const record_pointer& parent, const record_pointer& like)
{
    if (!parent || !like)
        return nullptr;
    for (const auto& c : parent->children())
        if (c->header().value == like->header().value && c->header().id == like->header().id)
            return c;
    return nullptr;
}

// The maps are equal only when they hold the same number of entries and every memo key is found in
// filters with the same type and an equal value. A null value on either side counts as a
// difference.
bool same_property_maps(const property_map_base<wchar_t>& filters,
                        const std::map<std::wstring, std::shared_ptr<property_base<wchar_t>>>& memo)
{
    if (filters.count() != memo.size())
        return false;
    for (const auto& [key, value] : memo) {
        const auto mine = filters.get_property(key);
        if (!mine || !value || mine->type() != value->type() || !mine->equals(*value))
            return false;
    }
    return true;
}

} // namespace

// Builds the ancestor chain root-first, so an image gives [root, study, series, image]. It goes on
// only when the root has kind 0. Each study row whose id and pair1_text match the root, and whose
// online_state is 0, is then walked down one level at a time through children with the same id and
// online state 0. The record reached at the chain's depth is appended, so each row adds at most
// one record. A root on its own adds the row itself.
void ostudies_series_icons_view_type_wnd::find_entity_rows(const std::shared_ptr<record>& entity, record_list& out)
{
    if (!entity)
        return;
    std::vector<record_pointer> chain;
    for (auto r = entity; r; r = r->get_parent())
        chain.insert(chain.begin(), r);
    if (chain.empty() || chain.front()->kind() != 0)
        return;
    const auto& patient = chain.front();
    for (const auto& row : m_study_rows) {
        if (!row || row->header().id != patient->header().id ||
            row->header().pair1_text != patient->header().pair1_text || row->online_state != 0)
            continue;
        if (chain.size() == 1) {
            out.push_back(row);
            continue;
        }
        record_pointer current = row;
        // The walk stops as soon as a level has no matching child, so a row that lacks any step of
        // the chain adds nothing.
        for (std::size_t level = 1; level < chain.size() && current; ++level) {
            record_pointer next;
            for (const auto& c : current->children())
                if (c->header().id == chain[level]->header().id && online_state_of(*c) == 0) {
                    next = c;
                    break;
                }
            current = next;
        }
        if (current)
            out.push_back(current);
    }
}

// Dispatches on event_id. The pointer carried in a, and b where used, has a type that depends on
// the event, and ids not listed here are ignored.
void ostudies_series_icons_view_type_wnd::on_view_event(int event_id, std::intptr_t a, std::intptr_t b)
{
    const auto own = get_source_node();
    switch (event_id) {
    // Acts only when a points to this window's own source node. When the manager's global-filter
    // setting is 1 and the view type's memo differs from the current filters, clones of the memo
    // values are applied in mode 2 and a new search starts. Mode 2 drops restricting values for
    // hidden columns.
    case 2552: {
        if (!own || reinterpret_cast<node*>(a) != own.get())
            return;
        const auto& app = get_application();
        const auto registry = app ? app->get_database_view_type_manager() : nullptr;
        const auto type = get_view_type();
        if (registry && registry->get_global_filters() == 1 && type)
            if (const auto memo = type->get_filter_memo(nullptr); memo && !same_property_maps(*m_filters, memo->values)) {
                clear_filters();
                auto values = property_map::create(L"", true, -1, 0);
                for (const auto& [key, value] : memo->values)
                    if (value)
                        values->put_property(key, value->clone());
                apply_filters(values.get(), 2);
                search_studies(1);
            }
        update_filter_colours();
        bool idle = false;
        {
            // m_requests is read under m_lock, and only emptiness is kept, so the lock is released
            // before any search starts.
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            idle = m_requests.empty();
        }
        // A search also starts when no study rows are shown, no request is pending and the node
        // supports operation 9.
        if (m_study_rows.empty() && idle && own->supports_operation(9))
            search_studies(1);
        post(1485, 0);
        return;
    }
    // Initial sorting runs only when the event names this window's own source node.
    case 2853:
        if (own && reinterpret_cast<node*>(a) == own.get())
            apply_initial_sorting();
        return;
    // a points to a pair of records. The roots of both non-null records are checked, and the first
    // root of kind 0 that has displayed rows triggers one search, which ends the handling.
    case 2636: {
        const auto* pair = reinterpret_cast<const std::pair<record_pointer, record_pointer>*>(a);
        if (!pair)
            return;
        for (const auto& entity : {pair->first, pair->second}) {
            const auto root = entity ? entity->get_root_item() : nullptr;
            if (!root || root->kind() != 0)
                continue;
            record_list found;
            find_entity_rows(root, found);
            if (!found.empty()) {
                search_studies(1);
                return;
            }
        }
        return;
    }
    // a is the changed record and b holds its new values. Every displayed copy of the same kind
    // receives the values, and the lists are refreshed and redrawn only when at least one copy
    // changed.
    case 2635: {
        const auto* entity = reinterpret_cast<db::item_base<wchar_t>*>(a);
        const auto* values = reinterpret_cast<db::item_base<wchar_t>*>(b);
        if (!entity || !values)
            return;
        record_list found;
        find_entity_rows(const_cast<db::item_base<wchar_t>*>(entity)->shared_from_this(), found);
        bool changed = false;
        for (const auto& r : found)
            if (r->kind() == values->kind()) {
                values->copy_to(r, 1);
                changed = true;
            }
        if (changed) {
            refresh_study_rows();
            refresh_series_rows();
            redraw_lists();
        }
        return;
    }
    // a points to a list of root records of kind 0, each carrying at most one chain of first
    // children. The deepest level present names what was deleted, and a nonzero b marks the
    // deletion as permanent.
    case 2632: {
        const auto* deleted = reinterpret_cast<const entity_list*>(a);
        if (!deleted)
            return;
        const bool permanent = b != 0;
        int error = 0;
        const std::int64_t online = m_filters->get_int64(L"online", error, nullptr);
        // The view keeps deleted records visible only when the online filter reads without error
        // and holds neither 0 nor -1. Only then are non-permanent deletions marked instead of
        // removed.
        const bool shows_deleted = error == 0 && online != 0 && online != -1;
        for (const auto& patient : *deleted) {
            if (!patient || patient->kind() != 0)
                continue;
            const auto study = first_child(patient);
            const auto series = first_child(study);
            const auto image = first_child(series);
            std::vector<int> rows;
            // A row matches on the root's value, id and pair1_text. When a study is given, the
            // row's shown study must also match on value and id.
            for (int i = 0; i < get_study_row_count(); ++i) {
                const auto& row = m_study_rows[std::size_t(i)];
                if (row->header().value != patient->header().value || row->header().id != patient->header().id ||
                    row->header().pair1_text != patient->header().pair1_text)
                    continue;
                if (study) {
                    const auto shown = study_of_row(row);
                    if (!shown || shown->header().value != study->header().value ||
                        shown->header().id != study->header().id)
                        continue;
                }
                rows.push_back(i);
            }
            if (rows.empty())
                continue;
            // With no series the deletion is of a study or of a whole root. The rows' studies are
            // marked when the view keeps deleted records and a study was named; otherwise the rows
            // are removed.
            if (!series) {
                if (!permanent && shows_deleted && study) {
                    for (int i : rows)
                        if (const auto shown = study_of_row(m_study_rows[std::size_t(i)]))
                            mark_deleted(*shown);
                    refresh_study_rows();
                    show_counts_only();
                } else {
                    remove_study_rows(rows);
                }
                continue;
            }
            // Deletions of a series or an image are handled only when exactly one row matches.
            if (rows.size() != 1)
                continue;
            const auto row = m_study_rows[std::size_t(rows.front())];
            const auto shown_study = std::dynamic_pointer_cast<db::study_base>(study_of_row(row));
            const auto shown_series = std::dynamic_pointer_cast<db::series_base>(find_child(shown_study, series));
            if (!shown_study || !shown_series)
                continue;
            if (image) {
                const auto shown_image = std::dynamic_pointer_cast<db::image_base>(find_child(shown_series, image));
                if (!shown_image)
                    continue;
                // Counts drop only for a record not already marked 1, so a record marked earlier
                // and then removed permanently is not subtracted twice. The max(…, 0) keeps a
                // count of 0 at 0.
                if (shown_image->online_state != 1) {
                    row->image_count = std::max(row->image_count - 1, 0);
                    shown_study->image_count = std::max(shown_study->image_count - 1, 0);
                    shown_series->image_count = std::max(shown_series->image_count - 1, 0);
                }
                bool unlinked = true;
                if (!permanent && shows_deleted) {
                    mark_deleted(*shown_image);
                    unlinked = false;
                } else {
                    shown_image->set_parent(nullptr);
                }
                refresh_study_rows();
                refresh_series_rows();
                if (unlinked)
                    remove_image_icon(shown_image.get());
            } else {
                // Removing a series takes its whole image count off the study and the row. For
                // example, a study showing 40 images with a series of 12 drops to 28, floored at
                // 0.
                if (shown_series->online_state != 1) {
                    shown_study->series_count = std::max(shown_study->series_count - 1, 0);
                    shown_study->image_count = std::max(shown_study->image_count - shown_series->image_count, 0);
                    row->series_count = std::max(row->series_count - 1, 0);
                    row->image_count = std::max(row->image_count - shown_series->image_count, 0);
                }
                record_list remembered;
                // The series selection is captured before unlinking and restored after
                // refresh_study_rows. A series removed for good is first dropped from it.
                get_selected_series(remembered);
                if (!permanent && shows_deleted) {
                    mark_deleted(*shown_series);
                } else {
                    shown_series->set_parent(nullptr);
                    remembered.remove(shown_series);
                    remove_series_icon(shown_series.get());
                    std::vector<series_pointer> left;
                    for (const auto& c : shown_study->children())
                        if (auto s = std::dynamic_pointer_cast<db::series_base>(c))
                            left.push_back(s);
                    record_list selected;
                    get_selected_studies(selected);
                    // The series icons are rebuilt from the remaining children only when the
                    // affected study is the single selected study.
                    if (selected.size() == 1 && selected.front() == shown_study)
                        show_series(left);
                }
                refresh_study_rows();
                select_series(remembered);
            }
            show_counts_only();
            // Aggregates are recomputed only once the study's children are loaded, and the rows
            // are refreshed again only when update_study_aggregates returns true.
            if (shown_study->children_loaded() && update_study_aggregates(shown_study))
                refresh_study_rows();
        }
        return;
    }
    default: return;
    }
}

} // namespace vemi
