#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vemi {
class wnd;
}

namespace vemi::viewer {

// How a 2D container arranges its images (container_controller_2d::arrange).
// Owned by the caller.
struct arrange_parameters
{
    // One of the sort type keys (container_order.h); any other text keeps
    // the order.  The dialog turns an empty text into "INSTANCE NUMBER".
    std::wstring sort_type;
    // Not read by the controller.
    std::wstring second_text;
    // Non-zero ascending, 0 descending.
    std::int32_t ascending = 1;
    // 0-based indexes of the first and the last (inclusive) image kept
    // visible, and the images hidden after each kept one; read only with
    // `reload`.
    std::int32_t from = 0;
    std::int32_t to = 0;
    std::int32_t skip = 0;
    // Non-zero: the container is rebuilt from its series first.
    std::int32_t reload = 0;
    // Non-zero: each series is sorted on its own.
    std::int32_t separate = 1;
    // Not read by the controller.
    std::int32_t last = 1;
};

// What arrange_with_dialog takes: the window the dialog is shown over (may
// be empty) and the caller's parameters (null: the defaults).
struct arrange_dialog_request
{
    std::shared_ptr<wnd> parent;
    arrange_parameters* parameters = nullptr;
};

} // namespace vemi::viewer
