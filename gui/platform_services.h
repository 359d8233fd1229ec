#pragma once

#include "core/managers/cursor_manager.h"
#include "core/runtime/file_utils.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vemi {

namespace platform {
class cursor;
}

// The platform's cursor calls for the cursor manager: a handle is a
// platform cursor made by make_cursor_handle.
class platform_cursor_calls final : public cursor_platform
{
public:
    void set_current(cursor_handle handle) override;
    // Deletes the cursor behind the handle.
    void release(cursor_handle handle) override;
};

// A new handle owning a copy of the cursor (freed by release); null for a
// null cursor.
cursor_handle make_cursor_handle(const platform::cursor& shape);

// The folder chooser of browse_for_folder, on the platform's folder dialog
// over the owner's dialog.
class platform_folder_chooser final : public folder_chooser
{
public:
    std::wstring choose_folder(const std::wstring& title, const std::wstring& initial_folder,
                               const std::shared_ptr<wnd>& owner) override;
};

// Installs the window layer's implementations of the core's seams: the
// cursor calls and the folder chooser.  GUI thread.
void install_window_layer_services();

} // namespace vemi
