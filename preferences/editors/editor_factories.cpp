/*
 * Creates the preference item editors and the DICOM printer editor. The four item factories share
 * make_preset_editor, which downcasts the generic item to the editor's record type and constructs
 * the editor with the siblings and the live_update flag. A null item, or an item of another
 * dynamic type, gives a null editor. The printer factory rejects only a null printer.
 */
#include "preferences/editors/editor_factories.h"

#include "db/preferences/color_lut_base.h"
#include "db/preferences/convolution_filter_base.h"
#include "db/preferences/opacity_table_base.h"
#include "db/preferences/window_level_base.h"
#include "preferences/editors/color_lut_1_0_0_0_wnd_mfc.h"
#include "preferences/editors/editor_wnd_mfc.h"
#include "preferences/editors/opacity_table_1_0_0_0_wnd_mfc.h"

namespace vemi {

namespace {
template <typename Editor, typename Item>
std::shared_ptr<wnd> make_preset_editor(const std::shared_ptr<application>& app, const editor_item& item,
                                        const editor_item_list* siblings, int live_update)
{
    // dynamic_pointer_cast answers null both for a null item and for an item of another type, and
    // the result shares ownership with `item`.
    auto typed = std::dynamic_pointer_cast<Item>(item);
    if (!typed)
        return nullptr;
    return std::make_shared<Editor>(app, std::move(typed), siblings, live_update);
}
} // namespace

std::shared_ptr<wnd> create_window_level_wnd(const std::shared_ptr<application>& app, const editor_item& item,
                                             const editor_item_list* siblings, int live_update)
{
    // The item must be a window_level_base<wchar_t> record.
    return make_preset_editor<window_level_1_0_0_0_wnd_mfc, db::window_level_base<wchar_t>>(app, item, siblings,
                                                                                            live_update);
}

std::shared_ptr<wnd> create_color_lut_wnd(const std::shared_ptr<application>& app, const editor_item& item,
                                          const editor_item_list* siblings, int live_update)
{
    // The item must be a color_lut_base<wchar_t> record.
    return make_preset_editor<color_lut_1_0_0_0_wnd_mfc, db::color_lut_base<wchar_t>>(app, item, siblings,
                                                                                      live_update);
}

std::shared_ptr<wnd> create_opacity_table_wnd(const std::shared_ptr<application>& app, const editor_item& item,
                                              const editor_item_list* siblings, int live_update)
{
    // The item must be an opacity_table_base<wchar_t> record.
    return make_preset_editor<opacity_table_1_0_0_0_wnd_mfc, db::opacity_table_base<wchar_t>>(app, item, siblings,
                                                                                              live_update);
}

std::shared_ptr<wnd> create_convolution_filter_wnd(const std::shared_ptr<application>& app, const editor_item& item,
                                                   const editor_item_list* siblings, int live_update)
{
    // The item must be a convolution_filter_base<wchar_t> record.
    return make_preset_editor<convolution_filter_wnd_mfc, db::convolution_filter_base<wchar_t>>(app, item, siblings,
                                                                                                live_update);
}

std::shared_ptr<wnd> create_dicom_printer_wnd(const std::shared_ptr<application>& app,
                                              const std::shared_ptr<db::dicom_printer_base>& printer,
                                              const std::vector<std::shared_ptr<db::dicom_printer_base>>* printers,
                                              int notify)
{
    // Only the printer is checked; `printers` and `notify` are passed on unchanged.
    if (!printer)
        return nullptr;
    return std::make_shared<dicom_printer_1_0_0_0_wnd_mfc>(app, printer, printers, notify);
}

} // namespace vemi
