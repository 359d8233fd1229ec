#pragma once

// The second level of the tree of what the user has open.
//
// Rules shared by opened patients, studies, series and images:
// - each lives only in a shared pointer made by its class's create(), whose
//   deleter calls clear() before destroying the object, so children whose
//   last owner was this object are released first, depth first;
// - a parent owns its children; a child points back to its parent weakly;
// - each keeps a private clone of the source's record (set_record).

#include "core/object.h"

#include <list>
#include <memory>

namespace vemi {

class opened_patient;
class opened_series;
namespace db {
class study_base;
}

// An opened study: a clone of the study record, its opened series
// (insertion order, each at most once) and its patient (weak).  No lock: the
// GUI thread builds and changes it.
class opened_study : public object, public std::enable_shared_from_this<opened_study>
{
public:
    struct deleter
    {
        void operator()(opened_study* s) const;
    };

    static std::shared_ptr<opened_study> create();

    opened_study(const opened_study&) = delete;
    opened_study& operator=(const opened_study&) = delete;

    // As opened_patient::set_record.
    void set_record(const std::shared_ptr<db::study_base>& r);
    std::shared_ptr<db::study_base> get_record() const;

    // Appends `s` (unless this very series is already there) and makes this
    // study its parent.
    void add_series(const std::shared_ptr<opened_series>& s);
    // Unlinks the series held at `s` and resets its parent; an absent series
    // is ignored.
    void remove_series(opened_series* s);
    // Appends the series to `out`, then sorts the whole of `out` with
    // sort_series (entity_sorting.h): modes 0 and 2 compare, any other mode
    // keeps the order, or reverses it when `ascending` is false.
    void get_series_list(std::list<std::shared_ptr<opened_series>>& out, int sort_mode, bool ascending) const;

    // The patient; empty once it is gone or the study was removed.
    std::shared_ptr<opened_patient> get_patient() const;

    // Drops the series, the patient link and the record.
    virtual void clear();

private:
    friend class opened_patient;

    opened_study();
    ~opened_study() override;

    // Members are destroyed bottom-up: patient, series, record.
    std::shared_ptr<db::study_base> m_record;
    std::list<std::shared_ptr<opened_series>> m_series;
    std::weak_ptr<opened_patient> m_patient;
};

} // namespace vemi
