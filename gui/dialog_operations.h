#pragma once

#include "gui/base_wnd.h"

#include <cstdint>
#include <string>

namespace vemi {

class mfc_dialog;

// What the logic windows and the OS windows do to their dialog, in one
// place.  Each does nothing (answering 0) without a dialog or its window.
// Geometry in doubles is truncated toward zero into pixels.  GUI thread,
// except post_to_dialog.
namespace dialog_operations {

void move_to(mfc_dialog* d, double x, double y);
void resize(mfc_dialog* d, double cx, double cy);
void set_position(mfc_dialog* d, double x, double y, double cx, double cy);
void invalidate(mfc_dialog* d);
int get_client_rect(const mfc_dialog* d, wnd_rect& out);
int get_window_rect(const mfc_dialog* d, wnd_rect& out);
int get_cursor_pos(const mfc_dialog* d, double& x, double& y);
// Posts message 0x7FFF to the window handle (its value; 0 for none): 1 when
// posted.  Any thread.
int post(std::uint64_t window, std::uintptr_t wparam, std::intptr_t lparam);
// text + "\n\n" + details when both are non-empty, else the text.
std::wstring join_details(const std::wstring& text, const std::wstring& details);

} // namespace dialog_operations
} // namespace vemi
