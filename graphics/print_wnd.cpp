#include "graphics/print_wnd.h"

namespace vemi {

print_wnd::~print_wnd() = default;

} // namespace vemi
