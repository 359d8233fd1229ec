/*
 * Builds and keeps the history bar's tree: patient elements whose children are study elements,
 * whose children are series elements, each made from an opened entity with its display texts.
 * add_patient reuses the element of a grouping source's patient with the same ID, so one element
 * can list the studies of several patients. select_patient and set_current_patient pick the
 * element on display, sort its studies and series by the "SORTST" and "SORTSR" preferences, and
 * send the three header lines through on_header_line. update_marks brings each series' two view
 * flags in line with the views' series lists, and build_patient_menu turns the opened patients
 * into menu entries grouped by source node.
 */
#include "viewer/page/history_tree.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/runtime/operation_result.h"
#include "core/runtime/status_messages.h"
#include "core/text/localisation_table.h"
#include "core/text/person_name_display.h"
#include "db/items/records.h"
#include "db/preferences/preference_set_base.h"
#include "db/preferences/property_map_base.h"
#include "db/preferences/property_set_base.h"
#include "entities/entity_sorting.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "gui/gui_menu.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vemi {

namespace {

// Opened series states in which the record's image count stands for the
// series: waiting for its download, downloading.
constexpr int state_waiting = 5;
constexpr int state_downloading = 8;

// Newest first: a missing record after a present one, an unset date before
// every set one.
template <typename Record>
int by_date(const std::shared_ptr<Record>& a, const std::shared_ptr<Record>& b, const core::date_time Record::*field)
{
    // When both records are missing the result is 0. When only `a` is missing the result is 1, so
    // `a` sorts after `b`.
    if (!a || !b)
        return !a && !b ? 0 : (!a ? 1 : -1);
    // The date comparison is negated so that the newest date comes first, as the comment above
    // states.
    return -compare_date_times((*a).*field, (*b).*field);
}

// Natural order with a missing record and an empty text first, reversed
// as a whole for `descending` except that a text with runs left always
// sorts before one that ran out.
int by_natural(bool has_a, const std::wstring* a, bool has_b, const std::wstring* b, bool descending)
{
    // `flip` turns the missing-first and empty-first rules around for `descending`. For example,
    // with descending accession numbers, a missing `a` and a present `b` give -1 * -1 = 1, so the
    // missing record sorts last.
    const int flip = descending ? -1 : 1;
    if (!has_a || !has_b)
        return !has_a && !has_b ? 0 : flip * (!has_a ? -1 : 1);
    if (a->empty() || b->empty())
        return a->empty() && b->empty() ? 0 : flip * (a->empty() ? -1 : 1);
    // Digit runs compare by value, whatever their length.
    return compare_natural(*a, *b, descending);
}

// Formats an integer as "(n)". For example, 12 gives "(12)". A buffer of 32 characters holds any
// int with its sign and both brackets.
std::wstring decimal_in_brackets(int n)
{
    wchar_t text[32];
    std::swprintf(text, sizeof text / sizeof text[0], L"(%d)", n);
    return text;
}

} // namespace

history_tree::history_tree(std::shared_ptr<application> app) : m_application(std::move(app)) {}

history_tree::~history_tree() = default;

int history_tree::get_image_count(const opened_series& s)
{
    const int state = s.get_status().state;
    if (state == state_waiting || state == state_downloading) {
        const auto record = s.get_record();
        return record ? record->image_count : 0;
    }
    return s.get_image_count();
}

// Mode 1 orders by accession number, descending. Any other mode falls back to the study date.
// read_sort_value only yields 0 or 1.
int history_tree::compare_studies(const opened_study* a, const opened_study* b, int mode)
{
    const auto ra = a ? a->get_record() : nullptr;
    const auto rb = b ? b->get_record() : nullptr;
    if (mode == 1)
        return by_natural(ra != nullptr, ra ? &ra->accession_number : nullptr, rb != nullptr,
                          rb ? &rb->accession_number : nullptr, true);
    return by_date(ra, rb, &db::study_base::study_date);
}

int history_tree::compare_series(const opened_series* a, const opened_series* b, int mode)
{
    const auto ra = a ? a->get_record() : nullptr;
    const auto rb = b ? b->get_record() : nullptr;
    if (mode == 1)
        return by_natural(ra != nullptr, ra ? &ra->series_number : nullptr, rb != nullptr,
                          rb ? &rb->series_number : nullptr, false);
    return by_date(ra, rb, &db::series_base::series_date);
}

// Selects the first patient in list order after all have been added. An empty list adds nothing
// and leaves the selection as it was.
void history_tree::add_patients(const std::list<std::shared_ptr<opened_patient>>& opened)
{
    for (const auto& p : opened)
        add_patient(p);
    if (!opened.empty())
        select_patient(opened.front());
}

// A source with the grouping flag set merges every patient with the same record ID into one
// existing element. Otherwise, or when no match or no record exists, a new element is appended.
// The patient's studies are then added under whichever element was chosen.
void history_tree::add_patient(const std::shared_ptr<opened_patient>& p)
{
    if (!p)
        return;
    const auto source = p->get_source_node();
    const auto record = p->get_record();
    std::shared_ptr<history_element> element;
    if (source && source->get_grouping_flag() && record)
        element = find_patient_element_by_id(source.get(), record->header().id);
    if (!element) {
        element = std::make_shared<history_element>(history_element::patient_kind, p);
        m_patients.push_back(element);
    }
    std::list<std::shared_ptr<opened_study>> studies;
    p->get_studies(studies, -1, true);
    for (const auto& s : studies)
        add_study(s, element);
}

// The study element's texts are the formatted study date (left empty when the date is not valid),
// the description (or the localised placeholder when the description is empty), and the
// modalities. A study without a record keeps all three texts empty.
void history_tree::add_study(const std::shared_ptr<opened_study>& s, const std::shared_ptr<history_element>& parent)
{
    if (!s)
        return;
    auto element = std::make_shared<history_element>(history_element::study_kind, s);
    // The parent link is what remove_study and remove_series lock to find the list to remove the
    // element from.
    element->parent = parent;
    parent->children.push_back(element);
    if (const auto record = s->get_record()) {
        if (record->study_date.valid_flag())
            element->first_text = record->study_date.format(0);
        element->second_text = record->description;
        if (element->second_text.empty() && m_application)
            element->second_text = m_application->get_localisation_table()["PG_VIEWER_HISTORY_DEFAULT_STUDY_DESC_UNDEF"];
        element->third_text = record->modalities;
    }
    std::list<std::shared_ptr<opened_series>> series;
    s->get_series_list(series, -1, true);
    for (const auto& one : series)
        add_series(one, element);
}

void history_tree::add_series(const std::shared_ptr<opened_series>& s, const std::shared_ptr<history_element>& parent)
{
    if (!s)
        return;
    auto element = std::make_shared<history_element>(history_element::series_kind, s);
    if (const auto record = s->get_record())
        element->first_text = record->series_number;
    // For example, a series that is downloading and whose record says 40 images shows "(40)",
    // whatever number of images it holds at the moment.
    element->second_text = decimal_in_brackets(get_image_count(*s));
    element->parent = parent;
    parent->children.push_back(element);
}

// Matches by identity: the object the element's entity still points to must be `p` itself. A null
// `p`, or an entity that has already expired, never matches.
std::shared_ptr<history_element> history_tree::find_patient_element(const opened_patient* p) const
{
    for (const auto& e : m_patients)
        if (p && e->entity.lock().get() == static_cast<const object*>(p))
            return e;
    return nullptr;
}

std::shared_ptr<history_element> history_tree::find_patient_element_by_id(const node* source,
                                                                          const std::wstring& id) const
{
    for (const auto& e : m_patients) {
        const auto p = e->patient();
        const auto record = p ? p->get_record() : nullptr;
        // Both the source node pointer and the record's patient ID must be equal. The same ID from
        // another source therefore gets its own element.
        if (record && p->get_source_node().get() == source && record->header().id == id)
            return e;
    }
    return nullptr;
}

std::shared_ptr<history_element> history_tree::find_study_element(const opened_study* s) const
{
    for (const auto& patient : m_patients)
        for (const auto& study : patient->children)
            if (s && study->entity.lock().get() == static_cast<const object*>(s))
                return study;
    return nullptr;
}

std::shared_ptr<history_element> history_tree::find_series_element(const opened_series* s) const
{
    for (const auto& patient : m_patients)
        for (const auto& study : patient->children)
            for (const auto& series : study->children)
                if (s && series->entity.lock().get() == static_cast<const object*>(s))
                    return series;
    return nullptr;
}

void history_tree::remove_patient(const opened_patient* p)
{
    // Only a patient that owns an element matches here. That element is removed whole. If it is on
    // display, it is cleared first, which sends empty header lines.
    if (const auto element = find_patient_element(p)) {
        if (element == m_current)
            set_current_patient(nullptr);
        m_patients.remove(element);
        return;
    }
    // A patient grouped under another one's element: its studies leave.
    for (const auto& patient : m_patients)
        patient->children.remove_if([p](const std::shared_ptr<history_element>& study) {
            const auto s = study->study();
            return s && s->get_patient().get() == p;
        });
}

void history_tree::remove_study(const opened_study* s)
{
    // Every patient element is searched: a grouped element lists the
    // studies of several patients.
    if (const auto element = find_study_element(s))
        if (const auto parent = element->parent.lock())
            parent->children.remove(element);
}

// Nothing is removed when the series is not listed or its parent study element no longer exists.
void history_tree::remove_series(const opened_series* s)
{
    if (const auto element = find_series_element(s))
        if (const auto parent = element->parent.lock())
            parent->children.remove(element);
}

void history_tree::select_patient(const std::shared_ptr<opened_patient>& p)
{
    if (!p)
        return;
    // The lookup must match the way add_patient made the element. Grouping sources are searched by
    // ID, and a grouping patient without a record finds nothing. Other sources are searched by
    // identity. When nothing is found, the patient on display stays unchanged.
    const auto source = p->get_source_node();
    const auto record = p->get_record();
    std::shared_ptr<history_element> element;
    if (source && source->get_grouping_flag())
        element = record ? find_patient_element_by_id(source.get(), record->header().id) : nullptr;
    else
        element = find_patient_element(p.get());
    if (element)
        set_current_patient(element);
}

void history_tree::set_current_patient(const std::shared_ptr<history_element>& element)
{
    // Choosing the element already on display neither sorts it again nor repeats the header lines.
    if (element == m_current)
        return;
    m_current = element;
    if (element)
        sort_current_patient();
    set_header_lines(element);
}

void history_tree::set_header_lines(const std::shared_ptr<history_element>& element)
{
    std::wstring lines[3];
    const auto p = element ? element->patient() : nullptr;
    if (const auto record = p ? p->get_record() : nullptr) {
        lines[0] = record->header().id;
        lines[1] = format_person_name_groups_for_display(record->name_alphabetic, record->name_ideographic,
                                                         record->name_phonetic);
        lines[2] = record->sex;
    }
    if (on_header_line)
        for (int i = 0; i < 3; ++i)
            on_header_line(i, lines[i]);
}

// The user's preference set is read, and the site set is used when there is none. The value is
// taken from group VIEWER of PS_GENERAL. A read error, a missing entry or any value above 1 yields
// 0. For example, a stored 2 reads as 0, the date order.
int history_tree::read_sort_value(const wchar_t* name) const
{
    if (!m_application)
        return 0;
    std::shared_ptr<application::preference_set> site;
    auto set = m_application->get_preference_set(&site);
    if (!set)
        set = site;
    const auto general = set ? set->find_property_set(L"PS_GENERAL") : nullptr;
    const auto viewer = general ? general->find_group(L"VIEWER") : nullptr;
    if (!viewer)
        return 0;
    int error = 0;
    int missing = 0;
    const int value = viewer->get_uchar(name, error, &missing);
    return error != 0 || missing != 0 || value > 1 ? 0 : value;
}

void history_tree::sort_current_patient()
{
    if (!m_current)
        return;
    const int study_mode = read_sort_value(L"SORTST");
    const int series_mode = read_sort_value(L"SORTSR");
    // std::stable_sort needs random-access iterators, so each list is copied into a vector,
    // sorted, and copied back. Elements that compare equal keep the order in which they were
    // added. Lists with fewer than two entries are left alone.
    const auto sort_children = [](std::list<std::shared_ptr<history_element>>& list, auto compare) {
        if (list.size() < 2)
            return;
        std::vector<std::shared_ptr<history_element>> entries(list.begin(), list.end());
        std::stable_sort(entries.begin(), entries.end(), compare);
        list.assign(entries.begin(), entries.end());
    };
    sort_children(m_current->children, [study_mode](const auto& a, const auto& b) {
        // The three-way result is turned into a strict "less than" for the sort: only a negative
        // result places `a` first.
        return compare_studies(a->study().get(), b->study().get(), study_mode) < 0;
    });
    for (const auto& study : m_current->children)
        sort_children(study->children, [series_mode](const auto& a, const auto& b) {
            return compare_series(a->series().get(), b->series().get(), series_mode) < 0;
        });
}

bool history_tree::update_marks(const std::vector<std::shared_ptr<opened_series>>& active,
                                const std::vector<std::shared_ptr<opened_series>>& others, bool follow)
{
    bool changed = false;
    // With `follow`, the patient of the first active series is selected when the element on
    // display is not that patient. For a grouping source, select_patient can find the same
    // element, because another patient with the same ID owns it. In that case `changed` stays
    // false.
    if (follow && !active.empty() && active.front()) {
        const auto study = active.front()->get_study();
        const auto p = study ? study->get_patient() : nullptr;
        if (p && (!m_current || m_current->entity.lock() != std::static_pointer_cast<object>(p))) {
            const auto before = m_current;
            select_patient(p);
            changed = changed || m_current != before;
        }
    }
    // With no patient on display there are no series to mark, so only the selection change is
    // reported.
    if (!m_current)
        return changed;
    // Membership is checked by pointer identity against each view list. Every series therefore
    // costs a scan of both lists.
    const auto listed = [](const std::vector<std::shared_ptr<opened_series>>& set, const object* s) {
        return std::any_of(set.begin(), set.end(), [s](const auto& one) { return one.get() == s; });
    };
    for (const auto& study : m_current->children) {
        for (const auto& series : study->children) {
            const auto entity = series->entity.lock();
            const bool in_active = entity && listed(active, entity.get());
            // Entering the active view sets the active mark. Leaving it clears the mark. A flag
            // holding any value other than 0 or 1 is not touched by these two branches.
            if (in_active && series->shown_in_active_view == 0) {
                series->shown_in_active_view = 1;
                series->shown_elsewhere = 0;
                changed = true;
            } else if (!in_active && series->shown_in_active_view == 1) {
                series->shown_in_active_view = 0;
                changed = true;
            }
            // shown_elsewhere is recomputed here from `others` alone. Its final value is therefore
            // membership in the other views, even right after it was cleared above.
            const int elsewhere = entity && listed(others, entity.get()) ? 1 : 0;
            if (series->shown_elsewhere != elsewhere) {
                series->shown_elsewhere = elsewhere;
                changed = true;
            }
        }
    }
    return changed;
}

std::vector<history_tree::menu_entry> history_tree::build_patient_menu(
    const std::list<std::shared_ptr<opened_patient>>& opened) const
{
    std::vector<menu_entry> entries;
    if (opened.empty())
        return entries;
    int n = 0;
    const auto current = m_current ? m_current->patient() : nullptr;
    const auto current_record = current ? current->get_record() : nullptr;
    const auto name_of = [](const db::patient_base& r) {
        return format_person_name_groups_for_display(r.name_alphabetic, r.name_ideographic, r.name_phonetic);
    };
    // Source nodes are gathered in the order their first patient appears. Patients without a
    // source node appear in no group.
    std::vector<std::shared_ptr<node>> sources;
    for (const auto& p : opened) {
        const auto source = p ? p->get_source_node() : nullptr;
        if (source && std::find(sources.begin(), sources.end(), source) == sources.end())
            sources.push_back(source);
    }
    bool has_patient_entry = false;
    for (const auto& source : sources) {
        // A separator goes only between groups, and only after at least one patient entry has been
        // written. Separators take no command number.
        if (has_patient_entry) {
            menu_entry separator;
            separator.separator = true;
            entries.push_back(separator);
        }
        // The path: the ancestors that have a parent themselves, outermost
        // first, then the node.
        std::wstring path = source->get_name();
        // Every ancestor that has a parent of its own is prefixed, so the root is left out. For
        // example, with root/A/B/src, up = B gives "B/src", up = A gives "A/B/src", and the root
        // stops the loop.
        for (auto up = source->get_parent(); up && up->get_parent(); up = up->get_parent())
            path = up->get_name() + L"/" + path;
        menu_entry header;
        // Headers and patient entries share one counter. With two patients under one source, the
        // commands are 45000 for the header, then 45001 and 45002.
        header.command = first_menu_command + n++;
        header.text = literal_menu_text(path);
        header.disabled = true;
        entries.push_back(header);

        const bool grouping = source->get_grouping_flag() != 0;
        std::vector<std::wstring> ids_done;
        for (auto it = opened.begin(); it != opened.end(); ++it) {
            const auto& p = *it;
            if (!p || p->get_source_node() != source)
                continue;
            const auto record = p->get_record();
            const std::wstring id = record ? record->header().id : std::wstring();
            menu_entry entry;
            entry.patient = p;
            // A grouping source gets one entry per distinct ID, and that entry carries the first
            // patient found with the ID. Its text appends every distinct name among the list's
            // later patients with that ID. For example, names X, X and Y give "ID / X / Y". A
            // patient without a record is grouped under the empty ID.
            if (grouping) {
                if (std::find(ids_done.begin(), ids_done.end(), id) != ids_done.end())
                    continue;
                ids_done.push_back(id);
                entry.text = L"        " + id;
                std::vector<std::wstring> names;
                for (auto later = it; later != opened.end(); ++later) {
                    const auto r = *later ? (*later)->get_record() : nullptr;
                    if (!r || r->header().id != id)
                        continue;
                    const std::wstring name = name_of(*r);
                    if (std::find(names.begin(), names.end(), name) != names.end())
                        continue;
                    names.push_back(name);
                    entry.text += L" / " + name;
                }
                // For a grouping source, the entry is checked when the ID matches the record on
                // display. For another source, both the ID and the header value must match.
                entry.checked = current_record && current_record->header().id == id;
            } else {
                entry.text = L"        " + id + L" / " + (record ? name_of(*record) : std::wstring());
                entry.checked = current_record && record && current_record->header().id == id &&
                                current_record->header().value == record->header().value;
            }
            entry.text = literal_menu_text(entry.text);
            entry.command = first_menu_command + n++;
            entries.push_back(entry);
            has_patient_entry = true;
        }
    }
    return entries;
}

} // namespace vemi
