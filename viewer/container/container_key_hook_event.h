#pragma once

namespace vemi::viewer {

// What the image container's keyboard hook (10) receives, as its argument's
// address: a key for `box` before the container handles it.
struct container_key_hook_event
{
    int box = 0;
    int key = 0;
    int shift = 0;
    int ctrl = 0;
    int down = 0; // 1 press, 0 release
};

} // namespace vemi::viewer
