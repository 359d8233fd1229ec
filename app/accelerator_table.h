#pragma once

#include <cstdint>
#include <vector>

namespace vemi {

// The keyboard accelerators of the general shortcuts: a key with modifier
// flags turns into a command id (48500 + the shortcut's position in
// "PS_SHORTCUTS"/"GENERAL").  A plain value; GUI thread.
class accelerator_table
{
public:
    // Flags of an entry.
    static constexpr std::uint8_t virtual_key = 0x01; // always set: `key` is a virtual-key code
    static constexpr std::uint8_t shift = 0x04;
    static constexpr std::uint8_t control = 0x08;
    static constexpr std::uint8_t alt = 0x10;

    // The first command id; the shortcut at position p gets first_command + p.
    static constexpr int first_command = 48500;

    struct entry
    {
        std::uint8_t flags = virtual_key;
        int key = 0;
        int command = 0;
        bool operator==(const entry&) const = default;
    };

    // The flags for shortcut modifiers (1 Shift, 2 Ctrl, 4 Alt).
    static std::uint8_t flags_for_modifiers(std::uint8_t modifiers);

    explicit accelerator_table(std::vector<entry> entries) : m_entries(std::move(entries)) {}

    const std::vector<entry>& entries() const { return m_entries; }

    // The command of the first entry for this key and these modifiers (1
    // Shift, 2 Ctrl, 4 Alt; all three must match); 0 when none.
    int find_command(int key, std::uint8_t modifiers) const;

private:
    std::vector<entry> m_entries;
};

} // namespace vemi
