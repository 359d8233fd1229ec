#pragma once

#include <memory>

namespace vemi {
class application;
class gui_dialog;
} // namespace vemi

namespace vemi::graphics {

// Gives the dialog of an annotation window (may be null) the general part
// of the application's current theme, when there is one.
void apply_annotation_dialog_theme(const std::shared_ptr<application>& app, gui_dialog* dialog);

} // namespace vemi::graphics
