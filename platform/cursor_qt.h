#pragma once

// Internal to platform/: the toolkit cursor behind platform::cursor.

#include "platform/cursor.h"

#include <QCursor>

#include <optional>

namespace vemi::platform {

struct cursor::impl
{
    std::optional<QCursor> shape; // none: the null cursor
};

} // namespace vemi::platform
