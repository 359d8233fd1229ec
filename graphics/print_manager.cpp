#include "graphics/print_manager.h"

namespace vemi {

print_manager::print_manager(std::shared_ptr<application> app) : base(std::move(app)) {}

print_manager::~print_manager() = default;

} // namespace vemi
