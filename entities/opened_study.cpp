/*
 * Links opened series under a study: add_series appends each distinct series once and gives it a
 * weak link back, remove_series undoes both, and clear (run by the deleter) drops the series, the
 * patient link and the record.
 */
#include "entities/opened_study.h"

#include "db/items/records.h"
#include "entities/record_clone.h"
#include "entities/entity_sorting.h"
#include "entities/opened_patient.h"
#include "entities/opened_series.h"

namespace vemi {

void opened_study::deleter::operator()(opened_study* s) const
{
    s->clear();
    delete s;
}

std::shared_ptr<opened_study> opened_study::create()
{
    return std::shared_ptr<opened_study>(new opened_study(), deleter{});
}

opened_study::opened_study() = default;
opened_study::~opened_study() = default;

void opened_study::set_record(const std::shared_ptr<db::study_base>& r)
{
    store_record_clone(r, m_record);
}

std::shared_ptr<db::study_base> opened_study::get_record() const
{
    return m_record;
}

void opened_study::add_series(const std::shared_ptr<opened_series>& s)
{
    if (!s)
        return;
    // Compared by pointer, so two series objects with equal records are both added.
    for (const auto& held : m_series)
        if (held == s)
            return;
    m_series.push_back(s);
    // weak_from_this is empty unless the study came from create(); the series would then have no
    // study.
    s->m_study = weak_from_this();
}

void opened_study::remove_series(opened_series* s)
{
    for (auto it = m_series.begin(); it != m_series.end(); ++it) {
        if (it->get() == s) {
            // Reset before erase, because erasing may drop the last owner and destroy *s.
            s->m_study.reset();
            m_series.erase(it);
            return;
        }
    }
}

void opened_study::get_series_list(std::list<std::shared_ptr<opened_series>>& out, int sort_mode,
                                   bool ascending) const
{
    out.insert(out.end(), m_series.begin(), m_series.end());
    sort_series(out, sort_mode, ascending);
}

std::shared_ptr<opened_patient> opened_study::get_patient() const
{
    return m_patient.lock();
}

void opened_study::clear()
{
    m_series.clear();
    m_patient.reset();
    m_record.reset();
}

} // namespace vemi
