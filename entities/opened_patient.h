#pragma once

// The top level of the tree of what the user has open.  See opened_study.h
// for the rules all four levels share.

#include "core/object.h"

#include <list>
#include <memory>

namespace vemi {

class node;
class opened_study;
namespace db {
class patient_base;
}

// An opened patient: a private clone of the source's patient record, its
// opened studies (insertion order, each at most once) and the source node it
// was opened from.
//
// Made only by create(); released through its deleter, which calls clear()
// first so that the studies (and below them series and images) whose last
// owner this patient was go before the patient's own members.  No lock: the
// GUI thread builds and changes it.
class opened_patient : public object, public std::enable_shared_from_this<opened_patient>
{
public:
    struct deleter
    {
        void operator()(opened_patient* p) const;
    };

    static std::shared_ptr<opened_patient> create();

    opened_patient(const opened_patient&) = delete;
    opened_patient& operator=(const opened_patient&) = delete;

    // Stores a clone of `r`; nothing when `r` is empty or is the record
    // already stored.  The caller's record is never changed.
    void set_record(const std::shared_ptr<db::patient_base>& r);
    std::shared_ptr<db::patient_base> get_record() const;

    // Appends `s` (unless this very study is already there) and makes this
    // patient its parent.
    void add_study(const std::shared_ptr<opened_study>& s);
    // Unlinks the study held at `s` and resets its parent; an absent study is
    // ignored.
    void remove_study(opened_study* s);
    // Appends the studies to `out`, then sorts the whole of `out` with
    // sort_studies (entity_sorting.h) for modes 0 and 1; other modes keep the
    // order.
    void get_studies(std::list<std::shared_ptr<opened_study>>& out, int sort_mode, bool ascending) const;

    // The source node (kept weakly; it survives clear); empty when gone.
    std::shared_ptr<node> get_source_node() const;
    void set_source_node(const std::shared_ptr<node>& n);

    // Drops the studies and the record; the source node stays.
    virtual void clear();

private:
    opened_patient();
    ~opened_patient() override;

    // Members are destroyed bottom-up: source node, studies, record.
    std::shared_ptr<db::patient_base> m_record;
    std::list<std::shared_ptr<opened_study>> m_studies;
    std::weak_ptr<node> m_source_node;
};

} // namespace vemi
