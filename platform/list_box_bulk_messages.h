#pragma once

// Bulk changes for long list boxes (this platform's own messages), each
// with one repaint.  The standard list box messages are in
// control_messages.h.

#include <cstdint>

namespace vemi::platform::lb {

// add_items: appends wparam items with data word 0 and no text, as that
// many add_string calls would, except that no WM_MEASUREITEM goes out per
// item: in owner_draw_variable lists each new item gets the height in
// lparam (1..255; any other height answers lb_err and adds nothing);
// elsewhere lparam is not looked at.  Answers the new item count.
constexpr std::uint32_t add_items = 0x01C1;

// delete_items: keeps the first wparam items and removes the rest, last
// first; owner-drawn lists send WM_DELETEITEM only for the removed items
// whose data word is not 0 (an item without data has nothing to free).
// The selection, caret, anchor and top index follow as with delete_string.
// Answers the new item count.
constexpr std::uint32_t delete_items = 0x01C2;

} // namespace vemi::platform::lb
