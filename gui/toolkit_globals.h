#pragma once

#include <string>

namespace vemi {

namespace platform {
class cursor;
}

// The toolkit's two globals, made at start-up.  GUI thread.
namespace toolkit_globals {

// The class name the date control registers for its pop-up on first use
// (empty until then).
std::wstring& popup_class_name();
// The west-east resize cursor the grid header shows while a column is
// resized; null until load_size_we_cursor ran.
const platform::cursor& size_we_cursor();
// Loads the cursor (start-up; needs the GUI application).
void load_size_we_cursor();

} // namespace toolkit_globals
} // namespace vemi
