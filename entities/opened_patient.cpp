/*
 * Holds one opened patient: a clone of its database record, its opened studies without duplicates,
 * and a weak link to the node it came from. Each added study gets a weak back-link to this
 * patient, cut again by remove_study. No member is guarded by a lock.
 */
#include "entities/opened_patient.h"

#include "core/managers/node.h"
#include "db/items/records.h"
#include "entities/record_clone.h"
#include "entities/entity_sorting.h"
#include "entities/opened_study.h"

namespace vemi {

void opened_patient::deleter::operator()(opened_patient* p) const
{
    p->clear();
    delete p;
}

std::shared_ptr<opened_patient> opened_patient::create()
{
    // On a failed control-block allocation shared_ptr calls the deleter,
    // which clears and destroys the new object before the exception goes on.
    return std::shared_ptr<opened_patient>(new opened_patient(), deleter{});
}

opened_patient::opened_patient() = default;
opened_patient::~opened_patient() = default;

void opened_patient::set_record(const std::shared_ptr<db::patient_base>& r)
{
    store_record_clone(r, m_record);
}

std::shared_ptr<db::patient_base> opened_patient::get_record() const
{
    return m_record;
}

void opened_patient::add_study(const std::shared_ptr<opened_study>& s)
{
    if (!s)
        return;
    for (const auto& held : m_studies)
        if (held == s)
            return;
    m_studies.push_back(s);
    // weak_from_this needs shared ownership, which create provides; the study's link is weak, so a
    // study never keeps its patient alive.
    s->m_patient = weak_from_this();
}

void opened_patient::remove_study(opened_study* s)
{
    // Matches by address, so the caller needs no shared_ptr; a study that is not held changes
    // nothing.
    for (auto it = m_studies.begin(); it != m_studies.end(); ++it) {
        if (it->get() == s) {
            s->m_patient.reset();
            m_studies.erase(it);
            return;
        }
    }
}

void opened_patient::get_studies(std::list<std::shared_ptr<opened_study>>& out, int sort_mode, bool ascending) const
{
    // Appends to what `out` already holds, and in the two sorted modes sort_studies orders that
    // whole list; other modes keep insertion order.
    out.insert(out.end(), m_studies.begin(), m_studies.end());
    if (sort_mode == sort_by_date || sort_mode == sort_by_accession_number)
        sort_studies(out, sort_mode, ascending);
}

std::shared_ptr<node> opened_patient::get_source_node() const
{
    return m_source_node.lock();
}

void opened_patient::set_source_node(const std::shared_ptr<node>& n)
{
    m_source_node = n;
}

void opened_patient::clear()
{
    m_studies.clear();
    m_record.reset();
}

} // namespace vemi
