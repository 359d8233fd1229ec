#pragma once

#include <memory>
#include <string>

namespace vemi {

class application;
class toolbar_widget;

// The ids of the 2D view's toolbar widgets in the order the view type
// offers them.
extern const wchar_t* const view_type_2D_widget_ids[15];

// A new widget of `id`, titled by its localised title key; empty for an id
// that is not one of the fifteen.
std::shared_ptr<toolbar_widget> create_view_type_2D_widget(const std::shared_ptr<application>& app,
                                                           const std::wstring& id);

} // namespace vemi
