#pragma once

#include "viewer/page/oviewer_widget_button_list.h"

#include <functional>
#include <memory>
#include <string>

namespace vemi {

class bitmap;
class gui_button;
class toolbar_widget_dialog;

// Ties the records of `list` to the run-time buttons of the dialog that
// `dialog` answers (null while there is none): showing and hiding without
// activation, the pushed look, and destroying a removed record's button.
void bind_toolbar_button_list(toolbar_button_list& list, std::function<toolbar_widget_dialog*()> dialog);
// Makes the run-time button of record `r` in `d` with `image` (or, without
// one, the text `text`) and the tooltip `tip`; nothing without a dialog.
void make_toolbar_list_button(toolbar_widget_dialog* d, toolbar_list_button& r, const std::shared_ptr<bitmap>& image,
                              const std::wstring& text, const std::wstring& tip);
// Places the shown buttons of `list` left to right, then `trailing` (may be
// null) after them.
void layout_toolbar_button_list(toolbar_widget_dialog& d, const toolbar_button_list& list, gui_button* trailing);

} // namespace vemi
