#pragma once

#include "../graphics_app.h"

#include "db/preferences/preference_set_base.h"

// The application of the container tests: the recording application of the
// graphics tests with a user preference set.
namespace vemi::graphics::testing {

class container_test_app : public recording_application
{
public:
    std::shared_ptr<preference_set> get_preference_set(std::shared_ptr<preference_set>* site) const override
    {
        if (site)
            site->reset();
        return preferences;
    }

    std::shared_ptr<preference_set> preferences;
};

} // namespace vemi::graphics::testing
