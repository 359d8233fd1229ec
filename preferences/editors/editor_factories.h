#pragma once

// The factories of the preference item editors and the DICOM printer
// editor, as the application object hands them out.  Each answers the new
// editor (its dialog side), to be run modally with do_modal inside the
// caller's window: 1 when the user confirmed, 0 otherwise.  An item of
// another kind, or none, gives no editor.

#include <memory>
#include <vector>

namespace vemi {

class application;
class wnd;
namespace db {
template <typename Char>
class preference_item_base;
class dicom_printer_base;
} // namespace db

using editor_item = std::shared_ptr<db::preference_item_base<wchar_t>>;
using editor_item_list = std::vector<editor_item>;

// `siblings` (may be null: no name checks) are the items the name must
// differ from; with `live_update` the point, coefficient and dimension
// edits are announced with event 102 as they happen.
std::shared_ptr<wnd> create_window_level_wnd(const std::shared_ptr<application>& app, const editor_item& item,
                                             const editor_item_list* siblings, int live_update);
std::shared_ptr<wnd> create_color_lut_wnd(const std::shared_ptr<application>& app, const editor_item& item,
                                          const editor_item_list* siblings, int live_update);
std::shared_ptr<wnd> create_opacity_table_wnd(const std::shared_ptr<application>& app, const editor_item& item,
                                              const editor_item_list* siblings, int live_update);
std::shared_ptr<wnd> create_convolution_filter_wnd(const std::shared_ptr<application>& app, const editor_item& item,
                                                   const editor_item_list* siblings, int live_update);
// `printers`: the list the name is checked against (may be null); with
// `notify` a confirmed change broadcasts 1812 (printer, 0).
std::shared_ptr<wnd> create_dicom_printer_wnd(const std::shared_ptr<application>& app,
                                              const std::shared_ptr<db::dicom_printer_base>& printer,
                                              const std::vector<std::shared_ptr<db::dicom_printer_base>>* printers,
                                              int notify);

} // namespace vemi
