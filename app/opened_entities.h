#pragma once

#include "core/application.h"

#include <list>
#include <memory>

namespace vemi {

class node;
class series_download_scheduler;

// The application's opened patients (with their studies and series) and
// the operations that open and close them.  GUI thread only; no lock.
//
// Events: 2700 (list of opened patients made by one open, 0); 2701
// (patient, 0), 2702 (study, 0) after one closed; 2703 (series, 0) before a
// series leaves its study.
class opened_entities
{
public:
    // `downloads` outlives this object: closing a downloading series
    // cancels its request there.
    opened_entities(application& app, series_download_scheduler& downloads) : m_app(app), m_downloads(downloads) {}
    opened_entities(const opened_entities&) = delete;
    opened_entities& operator=(const opened_entities&) = delete;

    void get_opened_patients(std::list<std::shared_ptr<opened_patient>>& out) const;
    void open(const entities_to_open& what);
    int close_patients(const std::list<std::shared_ptr<opened_patient>>* patients, int show_database);
    int close_studies(const std::list<std::shared_ptr<opened_study>>& studies, int close_parent, int show_database);
    int close_series(const std::list<std::shared_ptr<opened_series>>& series, int close_parent, int show_database);

    // The opened patient of the record from `source_node`: same node, same
    // identifier, 64-bit value and source text; empty when none.
    std::shared_ptr<opened_patient> find_opened_patient(const std::shared_ptr<node>& source_node,
                                                        const db::patient_base& record) const;

    // Forgets every opened patient without closing (shut-down).
    void clear() { m_patients.clear(); }

private:
    void show(const entities_to_open& what, const std::list<std::shared_ptr<opened_patient>>& opened);
    void show_database_page();

    application& m_app;
    series_download_scheduler& m_downloads;
    std::list<std::shared_ptr<opened_patient>> m_patients;
};

} // namespace vemi
