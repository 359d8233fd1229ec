#include "app/vemi_main_view.h"

namespace vemi {

vemi_main_view::vemi_main_view() : OSWndMFC(nullptr) {}

vemi_main_view::~vemi_main_view() = default;

void vemi_main_view::on_size(int /*type*/, double /*cx*/, double /*cy*/)
{
    // No view event target in this system: nothing to tell.
}

} // namespace vemi
