#pragma once

// Private to the platform layer: the translation between the toolkit's key
// codes (passed as plain ints, with the keypad flag apart) and virtual-key
// codes.

namespace vemi::platform {

struct toolkit_key
{
    int key = 0;         // the toolkit's key code; 0 for none
    bool keypad = false; // the key is on the numeric keypad
};

// The virtual-key code of a toolkit key; 0 when it has none.  Shifted
// characters map to the key that types them on a US layout ('!' -> '1').
int virtual_key_from_toolkit(toolkit_key key);

// The toolkit key of a virtual-key code (the unshifted key); key 0 when the
// code has no toolkit key.
toolkit_key toolkit_from_virtual_key(int virtual_key);

// Remembers that a key went down or up, for input::is_key_down; `clear`
// forgets every key (the application lost the keyboard).
void record_key_state(int virtual_key, bool down);
void clear_key_state();
// Keys and mouse buttons held by simulated input (simulate::hold): down for
// input::is_key_down whatever the system says, until let go.
void record_held(int virtual_key, bool down);
void clear_held();

} // namespace vemi::platform
