#pragma once

// Internal to platform/: the toolkit region behind platform::region.

#include "platform/region.h"

#include <QRegion>

namespace vemi::platform {

struct region::impl
{
    QRegion area; // device pixels
};

} // namespace vemi::platform
