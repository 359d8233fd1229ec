#pragma once

#include "core/object.h"

#include <memory>

namespace vemi {

// The hub through which every subsystem reaches the managers, the preference
// sets, the localisation table, the event bus and the opened entities.  Its
// operations are declared here as their subsystems arrive; the one
// implementation is vemi::oapplication.
class application : public object, public std::enable_shared_from_this<application>
{
public:
    application() = default;
    application(const application&) = delete;
    application& operator=(const application&) = delete;
    ~application() override;
};

} // namespace vemi
