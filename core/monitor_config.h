#pragma once

#include "core/object.h"

namespace vemi {

// What the application core asks of a monitor configuration (the viewer page
// subsystem implements it): re-assign the registered page types to the pages
// of its monitors after the page-type registry changed.
class monitor_config : public object
{
public:
    virtual void assign_page_types() = 0;
};

} // namespace vemi
