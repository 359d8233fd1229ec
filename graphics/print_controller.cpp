/*
 * Only the constructor and destructor; every operation is declared virtual.
 */
#include "graphics/print_controller.h"

namespace vemi {

print_controller::print_controller(std::shared_ptr<application> app) : base(std::move(app)) {}

print_controller::~print_controller() = default;

} // namespace vemi
