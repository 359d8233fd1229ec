/*
 * The interface's virtual destructor, defined out of line.
 */
#include "entities/sized_object.h"

namespace vemi {

sized_object::~sized_object() = default;

} // namespace vemi
