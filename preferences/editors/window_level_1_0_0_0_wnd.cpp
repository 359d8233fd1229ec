/*
 * Edits one window-level preset in a modal dialog built from the static control table. on_init
 * sets the captions and, when an item is given, copies the item's name, description, active flag,
 * shortcut, and centre and width (three decimals) into the controls. The shared base helpers reach
 * those controls through wl_codes. On OK the name is checked first, then centre, then width. Only
 * when all three pass are the properties, width and centre written to the item and the run ended
 * with 1.
 */
#include "preferences/editors/window_level_1_0_0_0_wnd.h"

#include "db/preferences/window_level_base.h"
#include "platform/control_messages.h"
#include "preferences/editors/editor_dialog.h"
#include "viewer/container/fixed_number.h"

namespace vemi {

namespace {
using k = editor_control_kind;
using wl_wnd = window_level_1_0_0_0_wnd;
// The control codes the base class helpers use for the item's name, description, active flag and
// shortcut. properties() hands out this same object.
constexpr preset_editor_wnd::property_codes wl_codes{wl_wnd::name_edit, wl_wnd::description_edit, wl_wnd::active_check,
                                                     wl_wnd::modifier_chooser, wl_wnd::key_chooser};
} // namespace

// Built once, on the first call. Each row gives a control code, a resource number, the control's
// kind and the text key of its caption. Edits and choosers have no key because their text comes
// from the item. Codes 12 to 16 are the labels, which have no enum name.
const std::vector<editor_control>& window_level_1_0_0_0_wnd::controls()
{
    static const std::vector<editor_control> table = {
        {name_edit, 2466, k::edit, nullptr},
        {description_edit, 2128, k::edit, nullptr},
        {ok_button, 3, k::button, "GEN_OK"},
        {cancel_button, 2, k::button, "GEN_CANCEL"},
        {active_check, 2465, k::check, "PREF_WL_CHECK_ACTIVE"},
        {properties_group, 2082, k::group, "PREF_WL_GRP_PROP"},
        {window_level_group, 2177, k::group, "PREF_WL_GRP_WL"},
        {centre_edit, 2472, k::edit, nullptr},
        {width_edit, 2470, k::edit, nullptr},
        {modifier_chooser, 2280, k::chooser, nullptr},
        {key_chooser, 2272, k::chooser, nullptr},
        {12, 2467, k::label, "PREF_WL_STATIC_NAME"},
        {13, 2136, k::label, "PREF_WL_STATIC_DESC"},
        {14, 2137, k::label, "PREF_WL_STATIC_SHORTCUT"},
        {15, 2498, k::label, "PREF_WL_STATIC_WIDTH"},
        {16, 2499, k::label, "PREF_WL_STATIC_CENTER"},
    };
    return table;
}

window_level_1_0_0_0_wnd::window_level_1_0_0_0_wnd(std::shared_ptr<application> app,
                                                   std::shared_ptr<db::window_level_base<wchar_t>> edited,
                                                   const item_list* sibling_items, int live)
    : preset_editor_wnd(std::move(app), sibling_items, live), item(std::move(edited))
{
}

window_level_1_0_0_0_wnd::~window_level_1_0_0_0_wnd() = default;

const preset_editor_wnd::property_codes& window_level_1_0_0_0_wnd::properties() const { return wl_codes; }

void window_level_1_0_0_0_wnd::on_init()
{
    init_texts("PREF_WL_TITLE", controls());
    // Without an item, only the captions are set.
    if (!item)
        return;
    init_properties(*item, wl_codes);
    init_shortcut(*item, wl_codes);
    set_control_text(centre_edit, viewer::format_fixed(item->get_center(), 3));
    set_control_text(width_edit, viewer::format_fixed(item->get_width(), 3));
}

void window_level_1_0_0_0_wnd::on_control(int code, int notification)
{
    if (code == ok_button && notification == platform::bn::clicked)
        on_ok();
}

// Reads one number control into out and returns true. Otherwise it shows error_key for that
// control and returns false, leaving out as it was. Text equal to current formatted with three
// decimals keeps current itself: 40.12345, shown as 40.123 and left alone, stays 40.12345 rather
// than 40.123.
bool window_level_1_0_0_0_wnd::read_value(int code, double current, bool positive, const char* error_key,
                                          double& out)
{
    std::wstring typed;
    get_control_text(code, typed);
    // The three decimals shown lose nothing when the text is left as shown.
    double value = current;
    const bool untouched = typed == viewer::format_fixed(current, 3);
    // A width of 0 or below would divide the grey levels by nothing.
    if ((!untouched && !viewer::parse_finite(typed, value)) || (positive && !(value > 0))) {
        refuse(error_key, code);
        return false;
    }
    out = value;
    return true;
}

void window_level_1_0_0_0_wnd::on_ok()
{
    if (!item || !check_name(*item, wl_codes, {"PREF_WL_ERR_NAME", "PREF_WL_ERR_NAME_DUP"}))
        return;
    double centre = 0;
    double width = 0;
    // The centre may be zero or negative; only the width must be above 0.
    if (!read_value(centre_edit, item->get_center(), false, "PREF_WL_ERR_CENTER", centre))
        return;
    if (!read_value(width_edit, item->get_width(), true, "PREF_WL_ERR_WIDTH", width))
        return;
    write_properties(*item, wl_codes);
    item->set_width(width);
    item->set_center(centre);
    end_modal(1);
}

} // namespace vemi
