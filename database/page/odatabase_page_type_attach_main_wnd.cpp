/*
 * Holds the logic of the attach wizard. The constructor copies each record's ancestry into chains.
 * on_init builds the pages, shows patient selection and posts a message that starts the first
 * search. go_next and go_back move between seven pages, using the item type and whether "new" is
 * chosen on each select page. attach() gathers the new values or the chosen target records, sends
 * one "attach entity" request, optionally broadcasts the result and closes the dialog with 1.
 * Every page pointer may be null and is checked before use.
 */
#include "database/page/odatabase_page_type_attach_main_wnd.h"

#include "core/application.h"
#include "core/managers/node.h"
#include "core/values/property_base.h"
#include "database/page/odatabase_page_type_attach_create_page_wnd.h"
#include "database/page/odatabase_page_type_attach_select_patient_wnd.h"
#include "database/page/patient_fields.h"
#include "database/page/record_fields.h"
#include "db/items/records.h"
#include "db/preferences/property_map_base.h"
#include "dicom/text/person_name.h"
#include "sources/connection_request_base.h"
#include "sources/connection_response_base.h"

namespace vemi {

// Walks down from the chain's root through first children while the kind is below the one asked
// for. It returns a node only when the kind matches exactly. For a chain of kinds 0→1→2, asking
// for 2 gives the third node. For a chain 0→2, asking for 1 gives null, because the walk stops at
// 2 and the kinds do not match.
std::shared_ptr<db::item_base<wchar_t>> chain_record(const std::shared_ptr<db::item_base<wchar_t>>& chain, int kind)
{
    auto r = chain;
    while (r && r->kind() < kind)
        r = r->children().empty() ? nullptr : r->children().front();
    return r && r->kind() == kind ? r : nullptr;
}

odatabase_page_type_attach_main_wnd::odatabase_page_type_attach_main_wnd(std::shared_ptr<application> app,
                                                                         const record_list& items,
                                                                         const std::shared_ptr<node>& source,
                                                                         std::int32_t study_root, std::int32_t notify)
    : wnd(std::move(app)), m_source(source), m_notify(notify), m_study_root(study_root)
{
    // Null items are skipped. An item whose clone_tree returns null is dropped too, so
    // m_item_count counts only kept chains.
    for (const auto& item : items) {
        if (!item)
            continue;
        // The type is set only while no chain has been kept. If the first item's clone fails, the
        // next item's kind replaces it.
        if (m_chains.empty())
            m_item_type = item->kind();
        if (auto chain = item->clone_tree(true, false))
            m_chains.push_back(chain);
    }
    m_item_count = std::uint32_t(m_chains.size());
}

odatabase_page_type_attach_main_wnd::~odatabase_page_type_attach_main_wnd() = default;

// Maps a page index to its member. Any other index, or a page not yet made, gives null.
std::shared_ptr<odatabase_page_type_attach_base_page_wnd> odatabase_page_type_attach_main_wnd::page(int index) const
{
    switch (index) {
    case select_patient_page: return select_patient;
    case create_patient_page: return create_patient;
    case create_study_page: return create_study;
    case create_series_page: return create_series;
    case select_study_page: return select_study;
    case select_series_page: return select_series;
    case final_page: return final;
    default: return nullptr;
    }
}

void odatabase_page_type_attach_main_wnd::on_init()
{
    set_text(text("DB_EDIT_ATTACH_TITLE"));
    set_item_text(back_button, L"< Back");
    // Pages must exist before show_page and layout look them up through page().
    make_pages();
    show_page(select_patient_page);
    layout();
    // Posted rather than called, so the first patient search runs after initialisation has
    // returned.
    post(initial_search_message, 0);
}

void odatabase_page_type_attach_main_wnd::on_post(std::uintptr_t wparam, std::intptr_t /*lparam*/)
{
    if (wparam == initial_search_message && select_patient)
        select_patient->initial_search();
}

void odatabase_page_type_attach_main_wnd::on_size(int /*type*/, double /*cx*/, double /*cy*/)
{
    layout();
}

// Hides every page first, then runs the new page's hooks in a fixed order: on_showing,
// update_buttons, show, on_shown. m_current_page is stored even when the page is null. layout runs
// last so that the newly current page gets sized.
void odatabase_page_type_attach_main_wnd::show_page(int index)
{
    for (int i = 0; i < page_count; ++i)
        if (const auto p = page(i))
            p->show(false, false);
    set_item_text(next_button, index == final_page ? L"Attach" : L"Next >");
    if (const auto p = page(index)) {
        p->on_showing();
        p->update_buttons();
        p->show(true, false);
        p->on_shown();
    }
    m_current_page = index;
    layout();
}

// Reuses the Next button's current size for Back and keeps a 10-unit margin. For a 400×300 client
// area and an 80×25 button, Next goes to (310,265), Back to (10,265), and the page fills 400×255.
// If either rect cannot be read, nothing moves.
void odatabase_page_type_attach_main_wnd::layout()
{
    wnd_rect client, next;
    if (!get_client_rect(client) || !get_item_rect(next_button, next))
        return;
    const double w = next.width, h = next.height;
    move_item(next_button, client.width - 10 - w, client.height - 10 - h, w, h);
    move_item(back_button, 10, client.height - 10 - h, w, h);
    if (const auto p = page(m_current_page))
        p->set_position(0, 0, client.width, client.height - h - 20);
}

namespace {

// True while "new" is chosen on the select page (false without the page).
bool attach_new_chosen(odatabase_page_type_attach_select_page_wnd* page)
{
    return page && page->new_chosen();
}

} // namespace

// Returns a record only when the wizard should go on to the next select level. Null means another
// page was shown, or nothing is selected, in which case the wizard stays on the current page.
std::shared_ptr<odatabase_page_type_attach_main_wnd::record> odatabase_page_type_attach_main_wnd::next_from_select(
    odatabase_page_type_attach_select_page_wnd& page, int create_page, bool last)
{
    if (page.new_chosen()) {
        show_page(create_page);
        return nullptr;
    }
    auto chosen = page.get_selected_record();
    // With last set, a selection goes straight to the final page.
    if (chosen && last) {
        show_page(final_page);
        return nullptr;
    }
    return chosen;
}

// The item type sets how many levels must be chosen. The failure titles index kinds 0 to 3 as
// patient, study, series and image. So type 1 needs only a patient, type 2 a patient and a study,
// and type 3 all three levels.
void odatabase_page_type_attach_main_wnd::go_next()
{
    const int type = m_item_type;
    switch (m_current_page) {
    case select_patient_page:
        if (const auto patient =
                select_patient ? next_from_select(*select_patient, create_patient_page, type == 1) : nullptr) {
            if (select_study) {
                select_study->load_studies(patient);
                select_study->set_patient(patient);
            }
            show_page(select_study_page);
        }
        return;
    case create_patient_page:
        if (!create_patient || !create_patient->check_values())
            return;
        // A new patient always leads to a new study, which matches attach(), where a new patient
        // forces new_study.
        show_page(type == 1 ? final_page : create_study_page);
        return;
    case create_study_page:
        if (!create_study || !create_study->check_values())
            return;
        show_page(type == 2 ? final_page : create_series_page);
        return;
    case create_series_page:
        if (create_series && create_series->check_values())
            show_page(final_page);
        return;
    case select_study_page:
        // study can only be non-null when select_study exists, so the get_patient call that
        // follows is reached only with a page.
        if (const auto study = select_study ? next_from_select(*select_study, create_study_page, type == 2) : nullptr) {
            const auto patient = select_study->get_patient();
            if (select_series) {
                select_series->load_series(patient, study);
                select_series->set_patient(patient);
                select_series->set_study(study);
            }
            show_page(select_series_page);
        }
        return;
    case select_series_page:
        // Series is always the last select level. The call shows either the create series page or
        // the final page, and stays put when nothing is chosen.
        if (select_series)
            next_from_select(*select_series, create_series_page, true);
        return;
    case final_page: attach(); return;
    default: return;
    }
}

// There is no page history. The previous page is worked out again from the "new" state of each
// select page, which those pages keep after the wizard has moved on. Pages and types without a
// case leave previous at -1, and nothing happens.
void odatabase_page_type_attach_main_wnd::go_back()
{
    const bool new_patient = attach_new_chosen(select_patient.get());
    const bool new_study = attach_new_chosen(select_study.get());
    const bool new_series = attach_new_chosen(select_series.get());
    int previous = -1;
    switch (m_current_page) {
    case create_patient_page: previous = select_patient_page; break;
    case create_study_page: previous = new_patient ? create_patient_page : select_study_page; break;
    case create_series_page:
        previous = new_patient || new_study ? create_study_page : select_series_page;
        break;
    case select_study_page: previous = select_patient_page; break;
    case select_series_page: previous = select_study_page; break;
    case final_page:
        switch (m_item_type) {
        case 1: previous = new_patient ? create_patient_page : select_patient_page; break;
        case 2: previous = new_patient || new_study ? create_study_page : select_study_page; break;
        // For images, a "new" choice at any level means the path ran through the create pages,
        // ending at create series.
        case 3: previous = new_patient || new_study || new_series ? create_series_page : select_series_page; break;
        default: break;
        }
        break;
    default: break;
    }
    if (previous >= 0)
        show_page(previous);
}

// The row is the item kind for kinds 0 to 3; any other kind uses the generic "entity" row. The
// plural column is chosen when two or more chains are held. For example, three series chains give
// type 2 and count 3, so the series row is used, where both forms read the same.
std::wstring odatabase_page_type_attach_main_wnd::get_failure_title() const
{
    static const wchar_t* const titles[][2] = {
        {L"Failed to re-attach the patient.", L"Failed to re-attach the patients."},
        {L"Failed to re-attach the study.", L"Failed to re-attach the studies."},
        {L"Failed to re-attach the series.", L"Failed to re-attach the series."},
        {L"Failed to re-attach the image.", L"Failed to re-attach the images."},
        {L"Failed to re-attach the entity.", L"Failed to re-attach the entities."},
    };
    const int row = m_item_type >= 0 && m_item_type <= 3 ? m_item_type : 4;
    return titles[row][m_item_count >= 2 ? 1 : 0];
}

// Keeps only chains whose records at every level above the item type match the first chain's by
// both header value and id. It returns each kept chain's record at the item type's own level. For
// type 2, a series under a different study than the first one's is dropped. For types outside 1 to
// 3 the list is empty.
std::list<std::shared_ptr<odatabase_page_type_attach_main_wnd::record>>
odatabase_page_type_attach_main_wnd::accepted_items() const
{
    std::list<std::shared_ptr<record>> out;
    const int type = m_item_type;
    if (type < 1 || type > 3 || m_chains.empty())
        return out;
    const auto& first = m_chains.front();
    const auto same = [](const std::shared_ptr<record>& a, const std::shared_ptr<record>& b) {
        return a && b && a->header().value == b->header().value && a->header().id == b->header().id;
    };
    for (const auto& chain : m_chains) {
        bool accepted = true;
        for (int level = 0; level < type && accepted; ++level)
            accepted = same(chain_record(chain, level), chain_record(first, level));
        const auto item = accepted ? chain_record(chain, type) : nullptr;
        if (item)
            out.push_back(item);
    }
    return out;
}

// False when any chain differs from the first in its ancestry or has no record at the item's
// level. Types outside 1 to 3 always count as whole.
bool odatabase_page_type_attach_main_wnd::selection_is_whole() const
{
    if (m_item_type < 1 || m_item_type > 3)
        return true;
    return accepted_items().size() == m_chains.size();
}

namespace {

// The identifier and seq of an existing record the items go under.
void put_attach_target(property_map_base<wchar_t>& p, const wchar_t* id_key, const wchar_t* seq_key,
                       const std::shared_ptr<db::item_base<wchar_t>>& target)
{
    // A null target writes no keys at all, so the request then has neither the id nor the seq for
    // that level.
    if (!target)
        return;
    p.set_string(id_key, target->header().id);
    p.set_int64(seq_key, target->header().value);
}

} // namespace

void odatabase_page_type_attach_main_wnd::attach()
{
    // The choices cascade: a new patient forces a new study, and a new study forces a new series,
    // whatever the lower select pages show.
    const bool new_patient = attach_new_chosen(select_patient.get());
    const bool new_study = new_patient || attach_new_chosen(select_study.get());
    const bool new_series = new_study || attach_new_chosen(select_series.get());

    // The values, all read before the request.
    struct patient_values
    {
        std::wstring id_term, name_term, id, name, sex;
        core::date_time birth;
    } pv;
    std::shared_ptr<record> target_patient, target_study, target_series;
    if (new_patient && create_patient) {
        using cp = odatabase_page_type_attach_create_patient_wnd;
        pv.id_term = create_patient->id_term;
        pv.name_term = create_patient->name_term;
        pv.id = create_patient->get_item_text(cp::pid_edit);
        pv.sex = patient_sex_from_text(create_patient.get(), create_patient->get_item_text(cp::sex_combo));
        pv.birth = create_patient->get_item_date_time(cp::birth_date, cp::birth_time);
        // read_name fills these groups as well, but only the returned name string is used.
        person_name_group groups[3];
        pv.name = create_patient->read_name(groups);
    } else if (select_patient) {
        target_patient = select_patient->get_selected_record();
    }
    struct study_values
    {
        std::wstring id_term, accession_term, description_term, id, accession, description;
        core::date_time date;
    } sv;
    if (new_study && create_study) {
        using cs = odatabase_page_type_attach_create_study_wnd;
        sv.id_term = create_study->study_id_charset;
        sv.accession_term = create_study->accession_charset;
        sv.description_term = create_study->description_charset;
        sv.date = create_study->get_item_date_time(cs::date_item, cs::time_item);
        sv.id = create_study->get_item_text(cs::study_id_item);
        sv.accession = create_study->get_item_text(cs::accession_item);
        sv.description = create_study->get_item_text(cs::description_item);
    } else if (select_study) {
        target_study = select_study->get_selected_record();
    }
    struct series_values
    {
        std::wstring term, number, body_part, description;
        core::date_time date;
    } rv;
    if (new_series && create_series) {
        using cr = odatabase_page_type_attach_create_series_wnd;
        rv.term = create_series->description_charset;
        rv.date = create_series->get_item_date_time(cr::date_item, cr::time_item);
        rv.number = create_series->get_item_text(cr::number_item);
        rv.body_part = create_series->get_item_text(cr::body_part_item);
        rv.description = create_series->get_item_text(cr::description_item);
    } else if (select_series) {
        target_series = select_series->get_selected_record();
    }

    // m_source is held weakly and locked here, once, for both the request fill and the exchange.
    const auto n = m_source.lock();
    const int type = m_item_type;
    // Captures by reference and reads only the values copied above, plus members, whenever
    // exchange invokes it.
    const auto fill = [&](connection_request_base& request) {
        auto& p = request.parameters();
        p.set_string(L"source", n->get_source_uid());
        p.set_char(L"study root", m_study_root ? 1 : 0);
        p.set_int(L"item type", type);
        // The "from" keys are written for each level above the item type, taken from the first
        // chain. Items get numbered keys starting at 0: two accepted series give "item seq 0",
        // "item uid 0", "item seq 1", "item uid 1" and an item count of 2.
        if (m_item_count > 0 && type >= 1 && type <= 3) {
            const auto& first = m_chains.front();
            static const wchar_t* const from[][2] = {
                {L"from pseq", L"from pid"}, {L"from study seq", L"from study uid"},
                {L"from series seq", L"from series uid"}};
            for (int level = 0; level < type; ++level)
                if (const auto r = chain_record(first, level)) {
                    p.set_int64(from[level][0], r->header().value);
                    p.set_string(from[level][1], r->header().id);
                }
            int count = 0;
            for (const auto& item : accepted_items()) {
                p.set_int64(L"item seq " + std::to_wstring(count), item->header().value);
                p.set_string(L"item uid " + std::to_wstring(count), item->header().id);
                ++count;
            }
            p.set_int(L"item count", count);
        }
        // kept apart: each level writes its own keys.
        p.set_uchar(L"create patient", new_patient ? 1 : 0);
        // Each level writes either the fields of a new record or the target record's id and seq,
        // never both.
        if (new_patient) {
            put_charset_terms(p, L"charset patient",
                              {{L"charset patient id", pv.id_term}, {L"charset patient name", pv.name_term}});
            p.set_string(L"pid", pv.id);
            p.set_string(L"name", pv.name);
            p.set_string(L"sex", pv.sex);
            put_date_time(p, L"birthdate", pv.birth);
        } else {
            put_attach_target(p, L"target patient id", L"target patient seq", target_patient);
        }
        p.set_uchar(L"create study", new_study ? 1 : 0);
        if (new_study) {
            put_charset_terms(p, L"charset study",
                              {{L"charset study id", sv.id_term},
                               {L"charset accnum", sv.accession_term},
                               {L"charset study desc", sv.description_term}});
            p.set_string(L"study id", sv.id);
            p.set_string(L"accnum", sv.accession);
            p.set_string(L"study desc", sv.description);
            put_date_time(p, L"study date", sv.date);
        } else {
            put_attach_target(p, L"target study uid", L"target study seq", target_study);
        }
        p.set_uchar(L"create series", new_series ? 1 : 0);
        if (new_series) {
            p.set_string(L"charset series", rv.term);
            p.set_string(L"series num", rv.number);
            p.set_string(L"body part", rv.body_part);
            p.set_string(L"series desc", rv.description);
            put_date_time(p, L"series date", rv.date);
        } else {
            put_attach_target(p, L"target series uid", L"target series seq", target_series);
        }
    };
    responses answers;
    // When the exchange fails, the dialog stays open on the final page so the user can go back or
    // try again.
    if (!exchange(n, L"attach entity", fill, get_failure_title(), answers))
        return;
    // Notification is sent only when the notify flag given at construction is nonzero; the dialog
    // closes either way.
    if (m_notify)
        notify_attached(answers.back());
    end_modal(1);
}

// Reads up to six records from the response and links each side into a series→study→patient chain.
// The deepest present record on each side becomes that side's parent. Both parents are needed, or
// nothing is broadcast.
void odatabase_page_type_attach_main_wnd::notify_attached(const std::shared_ptr<connection_response_base>& response)
{
    const auto read = [&](const wchar_t* name) -> std::shared_ptr<record> {
        int error = 0;
        const auto value = response->parameters().get_custom_value(name, error);
        return value ? db::read_entity_record(value) : nullptr;
    };
    const auto series = read(L"series"), study = read(L"study"), patient = read(L"patient");
    const auto target_series = read(L"target series"), target_study = read(L"target study"),
               target_patient = read(L"target patient");
    const auto link = [](const std::shared_ptr<record>& child, const std::shared_ptr<record>& parent) {
        if (child && parent)
            child->set_parent(parent);
    };
    link(series, study);
    link(study, patient);
    link(target_series, target_study);
    link(target_study, target_patient);
    // Series is preferred over study, and study over patient.
    record* source_parent = series ? series.get() : study ? study.get() : patient.get();
    record* target_parent = target_series ? target_series.get() : target_study ? target_study.get() : target_patient.get();
    if (!source_parent || !target_parent)
        return;
    attach_notification data;
    data.source_parent = source_parent;
    data.target_parent = target_parent;
    // Carries every cloned chain, including chains that accepted_items would drop.
    data.items.assign(m_chains.begin(), m_chains.end());
    if (const auto& app = get_application())
        app->broadcast(entities_attached_event, reinterpret_cast<std::intptr_t>(&data), 0);
}

// Empty here. Hosts override it to create the pages; without that, every page pointer stays null
// and the wizard methods skip them.
void odatabase_page_type_attach_main_wnd::make_pages()
{
}

} // namespace vemi
