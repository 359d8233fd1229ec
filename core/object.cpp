/*
 * Out-of-line destructors for the root classes, and the broadcast that goes through the
 * application.
 */
#include "core/object.h"

#include "core/application.h"

#include <cstdint>
#include <utility>

namespace vemi {

object::~object() = default;

base::base(std::shared_ptr<application> app) : m_application(std::move(app)) {}

base::~base() = default;

void base::broadcast_object(int code, const void* object) const
{
    // The object pointer travels as its integer value.
    if (m_application)
        m_application->broadcast(code, reinterpret_cast<std::intptr_t>(object), 0);
}

application::~application() = default;

} // namespace vemi
