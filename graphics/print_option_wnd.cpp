/*
 * Each accessor goes through the parent window cast to print_wnd; when the parent is not a print
 * window, the answers are empty.
 */
#include "graphics/print_option_wnd.h"

#include "graphics/print_wnd.h"

namespace vemi {

print_option_wnd::~print_option_wnd() = default;

std::shared_ptr<print_wnd> print_option_wnd::get_print_wnd() const
{
    return std::dynamic_pointer_cast<print_wnd>(get_parent());
}

std::shared_ptr<print_controller> print_option_wnd::get_print_controller() const
{
    const auto w = get_print_wnd();
    return w ? w->get_owner() : nullptr;
}

std::shared_ptr<graphics::container_wnd> print_option_wnd::get_source_container() const
{
    const auto w = get_print_wnd();
    return w ? w->get_source_container() : nullptr;
}

void print_option_wnd::get_layout_containers(container_list& out) const
{
    // Appends to `out`; without a print window the list is left as it was.
    if (const auto w = get_print_wnd())
        w->get_layout_containers(out);
}

} // namespace vemi
