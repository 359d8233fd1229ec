#include "core/object.h"

#include "core/application.h"

#include <utility>

namespace vemi {

object::~object() = default;

base::base(std::shared_ptr<application> app) : m_application(std::move(app)) {}

base::~base() = default;

application::~application() = default;

} // namespace vemi
