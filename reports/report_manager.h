#pragma once

#include "core/object.h"

#include <memory>

namespace vemi {

class opened_patient;
class opened_study;
namespace db {
class report_base;
}

// What the application asks of the report manager when entities open and
// close.  The reports subsystem implements it; the answers here are the
// neutral ones (every study may close, nothing is attached).  GUI thread.
class report_manager : public base
{
public:
    using base::base;

    // 0 refuses closing the study (a report of it is being edited).
    virtual int can_close_study(const std::shared_ptr<opened_study>& /*study*/) { return 1; }
    // Associates a report entry (the manager keeps the copy it is given)
    // with the opened patient; `value` is 1 when entities are opened.
    virtual void attach_report(const std::shared_ptr<opened_patient>& /*patient*/,
                               const std::shared_ptr<db::report_base>& /*entry*/, int /*value*/)
    {
    }
};

} // namespace vemi
