/*
 * Turns shortcut modifier bits into entry flags and finds a key's command by scanning the entries
 * in order.
 */
#include "app/accelerator_table.h"

namespace vemi {

std::uint8_t accelerator_table::flags_for_modifiers(std::uint8_t modifiers)
{
    std::uint8_t flags = virtual_key;
    if (modifiers & 1)
        flags |= shift;
    if (modifiers & 2)
        flags |= control;
    if (modifiers & 4)
        flags |= alt;
    return flags;
}

int accelerator_table::find_command(int key, std::uint8_t modifiers) const
{
    // Modifiers 3 (Shift and Ctrl) give 0x01|0x04|0x08 = 0x0D, and an entry's flags must equal
    // that exactly.
    const std::uint8_t flags = flags_for_modifiers(modifiers);
    for (const auto& e : m_entries)
        if (e.key == key && e.flags == flags)
            return e.command;
    return 0;
}

} // namespace vemi
