// The application's factories of the preference item editors and of the
// DICOM printer editor.
#include "app/oapplication.h"

#include "preferences/editors/editor_factories.h"

namespace vemi {

// Each factory here forwards to the vemi namespace function of the same name and passes
// shared_from_this(), so the editor gets a shared pointer to the application. The call is
// qualified with vemi:: so that it reaches the free factory rather than this member of the same
// name.
std::shared_ptr<wnd> oapplication::create_window_level_wnd(const std::shared_ptr<preference_item>& item,
                                                           const preference_item_list* siblings, int live_update)
{
    return vemi::create_window_level_wnd(shared_from_this(), item, siblings, live_update);
}

std::shared_ptr<wnd> oapplication::create_color_lut_wnd(const std::shared_ptr<preference_item>& item,
                                                        const preference_item_list* siblings, int live_update)
{
    return vemi::create_color_lut_wnd(shared_from_this(), item, siblings, live_update);
}

std::shared_ptr<wnd> oapplication::create_opacity_table_wnd(const std::shared_ptr<preference_item>& item,
                                                            const preference_item_list* siblings, int live_update)
{
    return vemi::create_opacity_table_wnd(shared_from_this(), item, siblings, live_update);
}

std::shared_ptr<wnd> oapplication::create_convolution_filter_wnd(const std::shared_ptr<preference_item>& item,
                                                                 const preference_item_list* siblings,
                                                                 int live_update)
{
    return vemi::create_convolution_filter_wnd(shared_from_this(), item, siblings, live_update);
}

// The printer editor gets the printer, the printer list and the notify flag, all passed through as
// they came.
std::shared_ptr<wnd> oapplication::create_dicom_printer_wnd(
    const std::shared_ptr<db::dicom_printer_base>& printer,
    const std::vector<std::shared_ptr<db::dicom_printer_base>>* printers, int notify)
{
    return vemi::create_dicom_printer_wnd(shared_from_this(), printer, printers, notify);
}

} // namespace vemi
