#pragma once

#include "sources/session_info_base.h"

#include <memory>
#include <string>
#include <vector>

namespace vemi {

namespace db {
class patient_base;
}

// The session of a folder node: the records its scan found, one patient per
// study in the order the studies were met.  Complete before the node gets it
// and never changed afterwards, so workers read it without a lock.
//
// The patient list is neither stored nor cloned.
class folder_session_info : public session_info_base
{
public:
    folder_session_info(std::wstring identifier, std::vector<std::shared_ptr<db::patient_base>> patients)
        : m_patients(std::move(patients))
    {
        session_id = std::move(identifier);
    }
    const std::vector<std::shared_ptr<db::patient_base>>& patients() const { return m_patients; }

private:
    const std::vector<std::shared_ptr<db::patient_base>> m_patients;
};

} // namespace vemi
