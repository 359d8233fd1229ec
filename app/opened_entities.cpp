/*
 * Keeps the application's list of opened patients, builds opened patient, study and series objects
 * from database records, and closes them again. open turns each patient record into an
 * opened_patient tree, attaches matching reports, announces the new patients with event 2700 and
 * then hands over to show, which gives the viewer page the protocol, study and series to display.
 * The three close functions call each other: closing a patient closes its studies, and closing a
 * study closes its series. With close_parent 1, closing the last child closes the parent instead.
 * Each close returns 0 as soon as a report manager or page type refuses, and whatever it closed
 * before the refusal stays closed.
 */
#include "app/opened_entities.h"

#include "app/series_downloads.h"
#include "core/managers/base_manager.h"
#include "core/managers/node.h"
#include "core/pages/entity_page_opener.h"
#include "core/pages/monitor_config.h"
#include "core/pages/page.h"
#include "db/items/entity_records.h"
#include "db/items/records.h"
#include "db/items/report_base.h"
#include "db/preferences/hanging_protocol_base.h"
#include "entities/hanging_protocol_matching.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"
#include "entities/opened_study.h"
#include "core/managers/report_manager.h"
#include "core/runtime/process_heap.h"

#include <algorithm>

namespace vemi {

namespace {

// Event codes given to m_app.broadcast. The second argument is the address of the object
// concerned, and the third is 0.
constexpr int event_patients_opened = 2700;
constexpr int event_patient_closed = 2701;
constexpr int event_study_closed = 2702;
constexpr int event_series_closing = 2703;
// The series status state that marks a running download; closing such a series cancels its
// request.
constexpr int state_downloading = 8;

// Makes a deep copy with clone_tree and casts it back to T. The result is empty for an empty
// record, or when the clone is not a T.
template <class T>
std::shared_ptr<T> clone_record(const std::shared_ptr<T>& record)
{
    return record ? std::dynamic_pointer_cast<T>(record->clone_tree(false, false)) : nullptr;
}

// Turns a pointer into the integer word argument of broadcast.
std::intptr_t word(const void* p)
{
    return reinterpret_cast<std::intptr_t>(p);
}

} // namespace

// Appends to out and keeps what it already holds; both lists then share the same opened_patient
// objects.
void opened_entities::get_opened_patients(std::list<std::shared_ptr<opened_patient>>& out) const
{
    out.insert(out.end(), m_patients.begin(), m_patients.end());
}

std::shared_ptr<opened_patient> opened_entities::find_opened_patient(const std::shared_ptr<node>& source_node,
                                                                     const db::patient_base& record) const
{
    // A linear search over m_patients; patients without a record never match.
    for (const auto& patient : m_patients) {
        if (patient->get_source_node() != source_node)
            continue;
        const auto r = patient->get_record();
        if (!r)
            continue;
        const auto& a = r->header();
        const auto& b = record.header();
        if (a.id == b.id && a.value == b.value && a.pair1_text == b.pair1_text)
            return patient;
    }
    return nullptr;
}

void opened_entities::open(const entities_to_open& what)
{
    // Without a source nothing opens. The source key stays empty when the source is not a node.
    if (!what.source)
        return;
    const auto source_as_node = std::dynamic_pointer_cast<node>(what.source);
    const std::wstring key = source_as_node ? source_as_node->get_source_key() : std::wstring();
    const std::shared_ptr<application> app = m_app.shared_from_this();
    // Reports are attached only when the request carries a report list and the application has a
    // report manager.
    const std::shared_ptr<report_manager> reports = what.reports ? m_app.get_report_manager() : nullptr;

    std::list<std::shared_ptr<opened_patient>> opened;
    for (const auto& record : what.patients) {
        if (!record)
            continue;
        const std::shared_ptr<node> source_node = db::find_source_node_of_entity(app, key, record);
        if (!source_node)
            continue;
        std::shared_ptr<opened_patient> patient = find_opened_patient(source_node, *record);
        bool is_new = false;
        // A patient made earlier in this same call, from a duplicate record, is found in
        // m_patients and also in `opened`. It is not skipped: this record's studies are added to
        // it, while is_new stays false so it is not listed twice.
        if (patient) {
            // Open before this call: nothing more of this record.
            if (std::find(opened.begin(), opened.end(), patient) == opened.end())
                continue;
        } else {
            patient = opened_patient::create();
            patient->set_record(record);
            patient->set_source_node(source_node);
            is_new = true;
        }
        // Children that are not studies, and study children that are not series, are skipped. Each
        // study record makes a new opened_study.
        for (const auto& study_item : record->children()) {
            const auto study_record = std::dynamic_pointer_cast<db::study_base>(study_item);
            if (!study_record)
                continue;
            const std::shared_ptr<opened_study> study = opened_study::create();
            study->set_record(study_record);
            patient->add_study(study);
            for (const auto& series_item : study_record->children()) {
                const auto series_record = std::dynamic_pointer_cast<db::series_base>(series_item);
                if (!series_record)
                    continue;
                const std::shared_ptr<opened_series> series = opened_series::create();
                series->set_record(series_record);
                study->add_series(series);
            }
            if (reports) {
                // A report belongs to a study when both its study sequence value and its study UID
                // equal the study header's value and id. Each match is cloned, so the report
                // manager gets its own copy and not the request's record.
                for (const auto& entry : *what.reports) {
                    if (!entry || entry->study_sequence != study_record->header().value ||
                        entry->study_uid != study_record->header().id)
                        continue;
                    reports->attach_report(patient, clone_record(entry), 1);
                }
            }
        }
        if (is_new) {
            m_patients.push_back(patient);
            opened.push_back(patient);
        }
    }
    // Event 2700 carries the address of the local list, which lives only until this function
    // returns.
    if (!opened.empty())
        m_app.broadcast(event_patients_opened, word(&opened), 0);
    // show runs even when nothing new opened. With an empty list it finds no patient and opens the
    // viewer with no study and no chosen series.
    show(what, opened);
}

void opened_entities::show(const entities_to_open& what, const std::list<std::shared_ptr<opened_patient>>& opened)
{
    // The patient and the study to show first.
    std::shared_ptr<opened_patient> patient;
    // Takes the first newly opened patient whose record compares as 1 with show_patient, or simply
    // the first one when show_patient is empty. A patient that was open before this call is never
    // chosen.
    for (const auto& p : opened) {
        const auto r = p->get_record();
        if (!what.show_patient || (r && db::compare_entity_records(r, what.show_patient) == 1)) {
            patient = p;
            break;
        }
    }
    std::shared_ptr<opened_study> study;
    if (patient && what.show_study) {
        std::list<std::shared_ptr<opened_study>> studies;
        patient->get_studies(studies, -1, true);
        for (const auto& s : studies) {
            const auto r = s->get_record();
            if (r && db::compare_entity_records(r, what.show_study) == 1) {
                study = s;
                break;
            }
        }
    }

    // The opened series of the records the user chose, in the order chosen.
    std::list<std::shared_ptr<opened_series>> chosen;
    if (patient && !what.show_series.empty()) {
        std::list<std::shared_ptr<opened_study>> studies;
        patient->get_studies(studies, -1, true);
        // For each wanted record the studies are searched in order, and the first matching series
        // is taken. A wanted record with no match is dropped, so `chosen` keeps the order of
        // show_series.
        for (const auto& wanted : what.show_series)
            for (const auto& s : studies) {
                std::list<std::shared_ptr<opened_series>> series;
                s->get_series_list(series, -1, true);
                const auto found = std::find_if(series.begin(), series.end(), [&](const auto& candidate) {
                    const auto r = candidate ? candidate->get_record() : nullptr;
                    return wanted && r && db::compare_entity_records(r, wanted) == 1;
                });
                if (found != series.end()) {
                    chosen.push_back(*found);
                    break;
                }
            }
    }

    const auto types = m_app.get_page_type_manager();
    // Without a page type of id VIEWER nothing is shown. A viewer type that is not an
    // entity_page_opener still gets a protocol chosen or made, but nothing is opened.
    const std::shared_ptr<page_type> viewer = types ? types->find_by_id(L"VIEWER") : nullptr;
    if (!viewer)
        return;
    auto* opener = dynamic_cast<entity_page_opener*>(viewer.get());

    // A protocol from the request wins. Otherwise choose_hanging_protocol matches against the
    // study, which may be empty. As a last resort a temporary protocol TMP with one layout is
    // made.
    std::shared_ptr<db::hanging_protocol_base<wchar_t>> protocol = what.protocol;
    std::shared_ptr<db::hp_layout_base<wchar_t>> layout = what.layout;
    if (!protocol)
        protocol = choose_hanging_protocol(m_app.shared_from_this(), study);
    if (!protocol) {
        // Nothing fits: a temporary protocol with one layout.
        protocol = std::dynamic_pointer_cast<db::hanging_protocol_base<wchar_t>>(
            m_app.create_hanging_protocol(L"TMP", L"tmp"));
        if (protocol) {
            layout = protocol->create_layout(L"tmp");
            if (layout)
                protocol->add_layout(layout);
        }
    }
    if (opener)
        opener->open_entities(protocol, layout, study, 1, chosen);
}

// Closes the given patients, or every opened patient when patients is null. Returns 1, or 0 as
// soon as a patient's studies refuse to close; the patients after that one stay open.
int opened_entities::close_patients(const std::list<std::shared_ptr<opened_patient>>* patients, int show_database)
{
    // A copy of the list, because m_patients.remove inside the loop would otherwise change the
    // list being walked when all patients close.
    const std::list<std::shared_ptr<opened_patient>> all = patients ? *patients : m_patients;
    bool closed = false;
    int result = 1;
    for (const auto& patient : all) {
        if (!patient)
            continue;
        std::list<std::shared_ptr<opened_study>> studies;
        patient->get_studies(studies, -1, true);
        // close_studies is called with close_parent 0, so it does not call back here for this same
        // patient.
        if (close_studies(studies, 0, show_database) == 0) {
            result = 0;
            break;
        }
        // The event goes out before the patient leaves m_patients.
        m_app.broadcast(event_patient_closed, word(patient.get()), 0);
        m_patients.remove(patient);
        closed = true;
    }
    // The closed images' pixel buffers are freed with them, but the
    // allocator keeps freed blocks of every thread's heap for later requests
    // (see hold_large_blocks_in_heap): they go back to the system here, or
    // the process would stay as large as when they were open.
    if (closed)
        core::return_free_heap_memory();
    // After a refusal, the memory of the patients already closed is still returned, but the
    // database page is not shown.
    if (result == 0)
        return 0;
    // The database page is brought up only when no patient is left open and the caller asked for
    // it.
    if (m_patients.empty() && show_database)
        show_database_page();
    return 1;
}

void opened_entities::show_database_page()
{
    // Makes the first monitor window that has a DATABASE page show it. Nothing changes when there
    // is no configuration or no such page.
    const std::shared_ptr<monitor_config> config = m_app.get_monitor_config();
    if (!config)
        return;
    for (const auto& monitor : config->get_monitors()) {
        const std::shared_ptr<monitor_wnd> window = monitor ? monitor->get_window() : nullptr;
        const std::shared_ptr<page> database = window ? window->find_page(L"DATABASE") : nullptr;
        if (database) {
            window->set_current_page(database);
            return;
        }
    }
}

int opened_entities::close_studies(const std::list<std::shared_ptr<opened_study>>& studies, int close_parent,
                                   int show_database)
{
    // Returns 0 at once when the report manager refuses a study or its series fail to close, and
    // the later studies stay open. A refused patient close only sets result to 0, and the loop
    // goes on.
    int result = 1;
    for (const auto& study : studies) {
        if (!study)
            continue;
        if (const auto reports = m_app.get_report_manager())
            if (reports->can_close_study(study) == 0)
                return 0;
        const std::shared_ptr<opened_patient> patient = study->get_patient();
        std::list<std::shared_ptr<opened_study>> siblings;
        if (patient)
            patient->get_studies(siblings, -1, true);
        // With close_parent 1, when this is the patient's only study, the whole patient is closed
        // instead, and close_patients closes this study on the way.
        if (close_parent == 1 && patient && siblings.size() == 1 && siblings.front() == study) {
            const std::list<std::shared_ptr<opened_patient>> one{patient};
            if (close_patients(&one, show_database) == 0)
                result = 0;
            continue;
        }
        std::list<std::shared_ptr<opened_series>> series;
        study->get_series_list(series, -1, true);
        if (close_series(series, 0, show_database) == 0)
            return 0;
        // Event 2702 goes out after the study's series are closed and before the study leaves its
        // patient.
        m_app.broadcast(event_study_closed, word(study.get()), 0);
        if (patient)
            patient->remove_study(study.get());
    }
    return result;
}

int opened_entities::close_series(const std::list<std::shared_ptr<opened_series>>& series_list, int close_parent,
                                  int show_database)
{
    int result = 1;
    for (const auto& series : series_list) {
        if (!series)
            continue;
        const std::shared_ptr<opened_study> study = series->get_study();
        std::list<std::shared_ptr<opened_series>> siblings;
        if (study)
            study->get_series_list(siblings, -1, true);
        // The same rule one level down: the last series of a study closes the study. close_studies
        // is called with close_parent 1, so that can close the patient too.
        if (close_parent == 1 && study && siblings.size() == 1 && siblings.front() == series) {
            if (close_studies({study}, 1, show_database) == 0)
                result = 0;
            continue;
        }
        // Every page type may refuse. The first refusal returns 0, leaving this series and the
        // later ones open, while the series before it are already closed.
        if (const auto types = m_app.get_page_type_manager()) {
            const std::list<std::shared_ptr<page_type>> list = types->get_items();
            for (const auto& type : list)
                if (type->can_close_series(series) == 0)
                    return 0;
        }
        // The order is event 2703 first, then the download is cancelled in the scheduler if one is
        // running, then the series leaves its study.
        m_app.broadcast(event_series_closing, word(series.get()), 0);
        if (series->get_status().state == state_downloading)
            m_downloads.cancel(*series);
        if (study)
            study->remove_series(series.get());
    }
    return result;
}

} // namespace vemi
