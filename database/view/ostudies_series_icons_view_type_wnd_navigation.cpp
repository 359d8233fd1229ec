// The studies/series/icons view window: navigation over the study rows,
// the initial focus, the study comment, the list texts and the background
// refresh.

#include "database/view/ostudies_series_icons_view_type_wnd.h"

#include "core/application.h"
#include "core/managers/connection.h"
#include "core/managers/node.h"
#include "core/runtime/status_codes.h"
#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "core/text/person_name_display.h"
#include "database/view/ostudies_series_icons_view_type.h"
#include "database/view/ostudies_series_icons_view_type_search_info.h"
#include "database/view/study_aggregates.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

#include <algorithm>

namespace vemi {

namespace {

// Two patient rows count as one patient only when all four header fields match: value, id,
// pair1_value and pair1_text. Navigation uses this to find where one patient's run of study rows
// ends.
bool same_patient(const db::patient_base& a, const db::patient_base& b)
{
    return a.header().value == b.header().value && a.header().id == b.header().id &&
           a.header().pair1_value == b.header().pair1_value && a.header().pair1_text == b.header().pair1_text;
}

// The same entity: kind, uid, sequence, source and source sequence.
bool same_entity(const db::item_base<wchar_t>& a, const db::item_base<wchar_t>& b)
{
    return a.kind() == b.kind() && a.header().id == b.header().id && a.header().value == b.header().value &&
           a.header().pair1_text == b.header().pair1_text && a.header().pair1_value == b.header().pair1_value;
}

} // namespace

// ---- navigation ----

int ostudies_series_icons_view_type_wnd::next_patient_row(int reference, int start) const
{
    // The caller must pass a reference inside m_study_rows, because it is indexed unchecked. The
    // scan includes start itself and returns the first row whose patient differs from the
    // reference's. For example, with patients A,A,B, next_patient_row(0,0) checks rows 0 and 1
    // (both A) and returns 2. A negative start returns -1 at once.
    const auto& ref = m_study_rows[std::size_t(reference)];
    for (int i = start; i >= 0 && i < get_study_row_count(); ++i)
        if (!same_patient(*m_study_rows[std::size_t(i)], *ref))
            return i;
    return -1;
}

int ostudies_series_icons_view_type_wnd::previous_patient_row(int reference, int start) const
{
    const auto& ref = m_study_rows[std::size_t(reference)];
    // Unlike the forward scan, this one begins one row before start, clamped to the row count, and
    // walks down. It returns the nearest earlier row of a different patient, which is the last row
    // of that patient's run. For example, with patients A,B,B, previous_patient_row(2,2) skips row
    // 1 (B) and returns 0.
    for (int i = std::min(start, get_study_row_count()) - 1; i >= 0; --i)
        if (!same_patient(*m_study_rows[std::size_t(i)], *ref))
            return i;
    return -1;
}

// Appends row indexes without clearing rows. Flag 0x01 starts from row 0, and 0x02 starts from the
// last entry of the selected rows. Level 1 steps one row (0x20 forward, 0x40 back), then takes
// that row (0x04) or every row from it to the end (0x08), or down to 0 with 0x10. Level 0 jumps by
// patient instead.
void ostudies_series_icons_view_type_wnd::collect_navigation_rows(int level, int flags, std::vector<int>& rows)
{
    const int count = get_study_row_count();
    if (count == 0 || (level != 0 && level != 1))
        return;
    int start = -1;
    if (flags & 0x01) {
        start = 0;
    } else if (flags & 0x02) {
        std::vector<int> selected;
        get_selected_study_rows(selected);
        start = selected.empty() ? -1 : selected.back();
    }
    // With neither start flag, or with 0x02 and nothing selected, no rows are collected.
    if (start == -1)
        return;
    if (level == 1) {
        int index = start;
        if (flags & 0x20)
            ++index;
        else if (flags & 0x40)
            --index;
        // A step past either end collects nothing. For example, with 5 rows, last selected row 4
        // and flags 0x02|0x20|0x04, index 5 is rejected. With last selected row 3, rows becomes
        // {4}.
        if (index < 0 || index >= count)
            return;
        // If neither 0x04 nor 0x08 is set, level 1 returns with rows still empty.
        if (flags & 0x04) {
            rows.push_back(index);
        } else if (flags & 0x08) {
            if (flags & 0x10)
                for (int i = index; i >= 0; --i)
                    rows.push_back(i);
            else
                for (int i = index; i < count; ++i)
                    rows.push_back(i);
        }
        return;
    }
    // At patient level, the first jump goes forward only with 0x20 and backward otherwise. The
    // later jumps under 0x08 take their direction from 0x10, independently of that first step.
    const bool forward = (flags & 0x20) != 0;
    int found = forward ? next_patient_row(start, start) : previous_patient_row(start, start);
    if (found == -1)
        return;
    rows.push_back(found);
    if (!(flags & 0x08))
        return;
    const bool backwards = (flags & 0x10) != 0;
    for (;;) {
        // Each jump uses the last row found as both reference and start. This gathers one boundary
        // row per patient run until the list ends.
        found = backwards ? previous_patient_row(found, found) : next_patient_row(found, found);
        if (found == -1)
            break;
        rows.push_back(found);
    }
}

// Runs the same collection that navigate performs, so a 1 here means navigate with the same
// arguments and unchanged rows would find at least one row.
int ostudies_series_icons_view_type_wnd::can_navigate(int level, int flags)
{
    std::vector<int> rows;
    collect_navigation_rows(level, flags, rows);
    return rows.empty() ? 0 : 1;
}

// The level check repeats the one in collect_navigation_rows, so that an unsupported level returns
// 0 before anything is built.
int ostudies_series_icons_view_type_wnd::navigate(int level, int flags)
{
    if (level != 0 && level != 1)
        return 0;
    std::vector<int> rows;
    collect_navigation_rows(level, flags, rows);
    record_list studies;
    // Rows whose study_of_row yields nothing are skipped. If none are left, the selection is not
    // touched and 0 is returned.
    for (int row : rows)
        if (auto s = study_of_row(m_study_rows[std::size_t(row)]))
            studies.push_back(s);
    if (studies.empty())
        return 0;
    select_studies(studies);
    on_study_selection_changed();
    return 1;
}

void ostudies_series_icons_view_type_wnd::select_entities(int level, const record_list& entities)
{
    // Only level 1 is acted on; any other level is ignored. The selection is replaced, then
    // on_study_selection_changed is raised just as navigate raises it.
    if (level != 1)
        return;
    select_studies(entities);
    on_study_selection_changed();
}

// Does nothing without a source node, view preferences or view type, or when reading INITIAL_FOCUS
// reports an error.
void ostudies_series_icons_view_type_wnd::apply_initial_focus()
{
    const auto n = get_source_node();
    if (!n)
        return;
    const auto prefs = get_view_preferences();
    const auto type = get_view_type();
    if (!prefs.first || !type)
        return;
    int error = 0;
    const std::wstring key = prefs.first->get_string(L"INITIAL_FOCUS", error);
    if (error != 0)
        return;
    const auto found = type->find_column(key);
    // The filter choice list opens only when find_column gives a non-negative first value and a
    // zero second value.
    if (found.first >= 0 && found.second == 0)
        open_filter_choices(found.first);
}

bool ostudies_series_icons_view_type_wnd::is_shift_down() const
{
    // The base window never reports Shift as held; window classes that override this give the real
    // key state.
    return false;
}

// ---- texts ----

std::wstring ostudies_series_icons_view_type_wnd::online_text(std::int64_t state) const
{
    // With no localisation table, every state gives an empty text. State 0, any positive state and
    // -1 each map to their own table key; any other negative state gives an empty text.
    if (!m_localisation)
        return {};
    if (state == 0)
        return (*m_localisation)["DB_VTDEF_STCOL_ONLINE_VALUE_ONLINE"];
    if (state > 0)
        return (*m_localisation)["DB_VTDEF_STCOL_ONLINE_VALUE_DEL"];
    if (state == -1)
        return (*m_localisation)["DB_VTDEF_STCOL_ONLINE_VALUE_CONF"];
    return {};
}

int ostudies_series_icons_view_type_wnd::parse_age(const std::wstring& text, int& not_an_age)
{
    // An age text must have at least four characters, with 'Y' at index 3 and three digits before
    // it. For example, "045Y" gives 45 with not_an_age 0, while "45Y" or "045M" give 0 with
    // not_an_age 1. Characters after index 3 are not read.
    if (text.size() < 4 || text[3] != L'Y') {
        not_an_age = 1;
        return 0;
    }
    int years = 0;
    for (int i = 0; i < 3; ++i) {
        const wchar_t c = text[std::size_t(i)];
        if (c < L'0' || c > L'9') {
            not_an_age = 1;
            return 0;
        }
        years = years * 10 + int(c - L'0');
    }
    not_an_age = 0;
    return years;
}

// ---- the study comment ----

int ostudies_series_icons_view_type_wnd::change_comment(int /*row*/, const std::wstring& text)
{
    // The row is ignored: the comment always goes to the single selected study.
    return modify_study_comment(text);
}

int ostudies_series_icons_view_type_wnd::modify_study_comment(const std::wstring& comment)
{
    record_list studies;
    get_selected_studies(studies);
    // Exactly one study must be selected. An unchanged comment returns 1 without contacting the
    // source.
    if (studies.size() != 1)
        return 0;
    const auto study = std::dynamic_pointer_cast<db::study_base>(studies.front());
    if (!study)
        return 0;
    if (study->comment == comment)
        return 1;
    const auto n = get_source_node();
    const auto conn = n ? n->get_connection() : nullptr;
    const auto& app = get_application();
    const auto patient = study->get_parent();
    if (!n || !conn || !n->get_session() || !app || !m_localisation)
        return 0;
    const auto& t = *m_localisation;
    // The window itself is passed as owner of the blocking connection task, so dialogs raised
    // during it belong to this window.
    const auto self = std::dynamic_pointer_cast<wnd>(shared_from_this());
    // The outer loop resends the whole request after a successful re-sign-in. The local comment
    // changes only when a reply has status 0.
    for (;;) {
        connection_request_base request(-1);
        request.command = L"modify study";
        request.source_key = n->get_source_key();
        request.session_id = n->get_session_id();
        auto& p = request.parameters();
        p.set_string(L"source", n->get_source_uid());
        p.set_string(L"pid", patient ? patient->header().id : std::wstring());
        p.set_int64(L"pseq", patient ? patient->header().value : -1);
        p.set_string(L"study uid", study->header().id);
        p.set_int64(L"study seq", study->header().value);
        p.set_string(L"comment", comment);
        std::list<std::shared_ptr<connection_response_base>> responses;
        app->run_connection_task_ex(conn, request, self, responses, 1);
        // Anything other than one non-null response counts as failure, and the local comment stays
        // unchanged.
        if (responses.size() != 1 || !responses.front())
            return 0;
        const auto& r = *responses.front();
        if (r.status == 0) {
            study->comment = comment;
            return 1;
        }
        if (r.error_code != GEN_ERR_INVALID_SESSION) {
            // The error code is reported when it is set; otherwise the failing status is reported.
            const response_outcome outcome{r.error_code != 0 ? r.error_code : r.status, r.message};
            format_results_message(*this, *app, t["DB_EDIT_STUDY_ERR_FAIL"], std::span(&outcome, 1), L"OK", L"",
                                   L"");
            return 0;
        }
        // An expired session asks the user to sign in again. Any answer but the first button ends
        // with 0.
        if (show_message_with_details(t["DB_EDIT_STUDY_ERR_FAIL"], t["GEN_DIAL_SESSION_EXPIRED_INFO"], 0,
                                      t["GEN_DIAL_SESSION_EXPIRED_BUT_SIGN"], t["GEN_CANCEL"], L"") != 1)
            return 0;
        for (;;) {
            // State 0 breaks out so that the outer loop resends the request, and state 4 gives up.
            // Any other state shows its message, or the formatted status when there is none, and
            // offers a retry.
            const operation_result o = n->get_result_a(reinterpret_cast<std::intptr_t>(this), 1);
            if (o.state == 0)
                break;
            if (o.state == 4)
                return 0;
            const std::wstring details = o.message.empty() ? format_error_message(o.status, *app) : o.message;
            if (show_message_with_details(t["DB_EDIT_STUDY_ERR_FAIL"], details, 0, t["GEN_TRY_AGAIN"],
                                          t["GEN_CANCEL"], L"") != 1)
                return 0;
        }
    }
}

// ---- background refresh ----

void ostudies_series_icons_view_type_wnd::refresh(const std::list<std::wstring>* /*sources*/)
{
    // All checks and the building of the request happen under m_lock. The send happens after the
    // lock is released.
    const auto n = get_source_node();
    const auto conn = n ? n->get_connection() : nullptr;
    search_info_pointer record;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        // Only one refresh search runs at a time; m_search stays busy until it is marked done.
        if (m_search && !m_search->done)
            return;
        if (m_study_rows.empty()) {
            int error = 0;
            const int preset = m_filters->get_int(L"date", error, nullptr);
            // With no rows shown, a refresh runs only if the node supports operation 9 or the date
            // preset is 1..7 or 10..15. For example, preset 5 passes and preset 8 does not.
            const bool relative = error == 0 && ((preset >= 1 && preset <= 7) || (preset >= 10 && preset <= 15));
            if (!(n && n->supports_operation(9)) && !relative)
                return;
        }
        // Reaching the study limit stops refreshing and shows the limit message as an alert.
        if (get_study_row_count() >= get_study_limit()) {
            if (m_localisation)
                set_status_text((*m_localisation)["DB_VTDEF_STATUS_TOO_MUCH"], 1);
            return;
        }
        // A user-started "get study" request still in flight also blocks the refresh.
        for (const auto& r : m_requests)
            if (r->started && !r->done && r->request && r->request->command == L"get study")
                return;
        if (!n || !conn)
            return;
        record = std::make_shared<search_info>();
        record->request = std::make_unique<connection_request_base>(-1);
        auto& request = *record->request;
        request.command = L"get study";
        request.source_key = n->get_source_key();
        request.callback = &on_request_reply;
        request.owner = owner_reference();
        auto& p = request.parameters();
        p.set_char(L"study root", 1);
        p.set_string(L"source", n->get_source_uid());
        p.set_char(L"conflict", 1);
        p.set_int(L"limit", get_study_limit());
        request.session_id = n->get_session_id();
        copy_filters_to_request(p);
        // The record is marked started and stored in m_search before the send, so that calls
        // arriving meanwhile see a running search.
        record->started = 1;
        m_search = record;
    }
    operation_result result;
    conn->send_request(&record->request_id, *record->request, result);
    // A failed send marks the record done; otherwise m_search would block every later refresh.
    if (result.status != 0) {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        record->done = 1;
    }
}

void ostudies_series_icons_view_type_wnd::on_refresh_studies_found(const std::vector<patient_pointer>& patients,
                                                                   const connection_response_base& closing)
{
    merge_refreshed_studies(closing, patients);
    // After statuses 5, 6 or 7, the merged studies are kept but no series request follows.
    if (closing.status == 5 || closing.status == 6 || closing.status == 7)
        return;
    record_list studies;
    get_selected_studies(studies);
    // Series are fetched only when exactly one study is selected.
    if (studies.size() != 1 || !studies.front())
        return;
    const auto study = studies.front();
    const auto n = get_source_node();
    const auto conn = n ? n->get_connection() : nullptr;
    if (!conn)
        return;
    search_info_pointer record;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (m_search && !m_search->done)
            return;
        for (const auto& r : m_requests)
            if (r->started && !r->done && r->request && r->request->command == L"get study")
                return;
        record = std::make_shared<search_info>();
        record->request = std::make_unique<connection_request_base>(-1);
        auto& request = *record->request;
        request.command = L"get series";
        request.source_key = n->get_source_key();
        request.callback = &on_request_reply;
        request.owner = owner_reference();
        request.session_id = n->get_session_id();
        auto& p = request.parameters();
        // Patient keys are sent only when the parent has kind 0. Sequence values of -1 are left
        // out of the request.
        if (const auto patient = study->get_parent(); patient && patient->kind() == 0) {
            p.set_string(L"pid", patient->header().id);
            if (patient->header().value != -1)
                p.set_int64(L"pseq", patient->header().value);
            p.set_string(L"source", patient->header().pair1_text);
            if (patient->header().pair1_value != -1)
                p.set_int64(L"source seq", patient->header().pair1_value);
        }
        p.set_string(L"study uid", study->header().id);
        if (study->header().value != -1)
            p.set_int64(L"study seq", study->header().value);
        // The study is remembered so that the series reply can be checked against the selection
        // when it arrives.
        record->subject = study;
        record->started = 1;
        m_search = record;
    }
    operation_result result;
    conn->send_request(&record->request_id, *record->request, result);
    if (result.status != 0) {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        record->done = 1;
    }
}

void ostudies_series_icons_view_type_wnd::merge_refreshed_studies(const connection_response_base& closing,
                                                                  const std::vector<patient_pointer>& patients)
{
    // A reply with an error code leaves the list as it is. Shown studies missing from the reply
    // are not removed here.
    if (closing.error_code != 0)
        return;
    std::vector<int> selected;
    get_selected_study_rows(selected);
    record_list selected_studies;
    get_selected_studies(selected_studies);
    const record* single = selected_studies.size() == 1 ? selected_studies.front().get() : nullptr;
    bool changed = false;
    std::vector<patient_pointer> added;
    for (const auto& patient : patients) {
        const auto study = std::dynamic_pointer_cast<db::study_base>(study_of_row(patient));
        if (!study)
            continue;
        bool matched = false;
        for (const auto& row : m_study_rows) {
            const auto shown = std::dynamic_pointer_cast<db::study_base>(study_of_row(row));
            if (!shown || !same_entity(*shown, *study))
                continue;
            matched = true;
            // Every matched study drops its loaded series except the single selected one, so that
            // the open study keeps its children.
            if (shown.get() != single)
                shown->remove_children();
            // Data are copied only when the study or its patient row differ, and only then is the
            // list marked changed.
            if (!(shown->equals(*study) && row->equals(*patient))) {
                study->copy_to(shown, 0);
                patient->copy_to(row, 0);
                update_study_aggregates(shown);
                changed = true;
            }
            break;
        }
        if (!matched)
            added.push_back(patient);
    }
    if (!added.empty()) {
        append_study_rows(added, 0);
        changed = true;
    }
    if (changed) {
        refresh_study_rows();
        // The selection is restored by the row indexes saved before the merge.
        select_study_rows(selected);
        update_status_line();
    }
}

void ostudies_series_icons_view_type_wnd::on_refresh_series_found(const connection_response_base& closing,
                                                                  const std::vector<std::shared_ptr<record>>& series)
{
    search_info_pointer slot;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        slot = m_search;
    }
    // The reply is ignored after an error or when no search is recorded.
    if (closing.error_code != 0 || !slot)
        return;
    const auto subject = slot->subject.lock();
    record_list studies;
    get_selected_studies(studies);
    // The reply applies only if its study still exists and is still the only selected study.
    if (!subject || studies.size() != 1 || studies.front() != subject)
        return;
    const auto study = std::dynamic_pointer_cast<db::study_base>(subject);
    if (!study)
        return;
    record_list remembered;
    get_selected_series(remembered);
    const record* single_series = remembered.size() == 1 ? remembered.front().get() : nullptr;
    std::vector<std::shared_ptr<record>> changed_list, added;
    for (const auto& s : series) {
        std::shared_ptr<record> found;
        for (const auto& child : study->children())
            if (same_entity(*child, *s)) {
                found = child;
                break;
            }
        if (found) {
            // As with studies, matched series lose their children unless they are the single
            // selected series.
            if (found.get() != single_series)
                found->remove_children();
            if (!found->equals(*s)) {
                s->copy_to(found, 0);
                changed_list.push_back(found);
            }
        } else {
            added.push_back(s);
        }
    }
    bool changed = !changed_list.empty();
    bool removed = false;
    if (!added.empty()) {
        for (const auto& s : added)
            s->set_parent(study);
        changed = true;
    }
    // Only a nonzero series sort key triggers a resort; direction starts at 1 in case
    // get_sort_column leaves it unset.
    if (changed) {
        int key = 0, direction = 1;
        get_sort_column(1, key, direction);
        if (key != 0)
            sort_series_rows(key, direction);
    }
    std::vector<std::shared_ptr<record>> vanished;
    for (const auto& child : study->children()) {
        // Presence in the reply is judged only by value and id, which is fewer fields than
        // same_entity compares.
        const bool kept = std::any_of(series.begin(), series.end(), [&](const std::shared_ptr<record>& s) {
            return s->header().value == child->header().value && s->header().id == child->header().id;
        });
        if (!kept)
            vanished.push_back(child);
    }
    for (const auto& child : vanished) {
        // A vanished series is taken out of the remembered selection, loses its icon and is
        // unparented.
        remembered.remove(child);
        remove_series_icon(child.get());
        child->set_parent(nullptr);
        changed = removed = true;
    }
    if (!changed)
        return;
    // The study row is redrawn only when update_study_aggregates returns true.
    if (update_study_aggregates(study))
        refresh_study_rows();
    update_status_line();
    // In icon mode 1, a single selected series that was updated drops its children.
    if (get_icon_mode() == 1 && remembered.size() == 1 &&
        std::find(changed_list.begin(), changed_list.end(), remembered.front()) != changed_list.end())
        remembered.front()->remove_children();
    std::vector<series_pointer> rows;
    for (const auto& child : study->children())
        if (auto s = std::dynamic_pointer_cast<db::series_base>(child))
            rows.push_back(s);
    show_series(rows);
    // In icon mode 0, new series rebuild the icon pane from the study and start icon loading.
    // Otherwise the lists are only redrawn.
    if (get_icon_mode() == 0) {
        if (added.empty()) {
            redraw_lists();
        } else {
            reset_icons();
            show_series_icons(study);
            request_next_icon(1);
        }
    }
    // The selection is reapplied only when series were removed, because only then can it have
    // shrunk.
    if (removed)
        select_series(remembered);
    on_series_selection_changed();
}

} // namespace vemi
