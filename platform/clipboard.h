#pragma once

#include "platform/bitmap.h"

// The system clipboard's bitmap.  GUI thread.
namespace vemi::platform::clipboard {

// Puts a copy of the image on the clipboard; false without image.
bool set_bitmap(const bitmap& image);
// The clipboard's image as 32-bit premultiplied pixels; no image when the
// clipboard holds none.
bitmap get_bitmap();
bool has_bitmap();

} // namespace vemi::platform::clipboard
