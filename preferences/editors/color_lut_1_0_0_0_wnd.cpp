/*
 * Ties the colour LUT editor's control codes to dialog control ids, control kinds and text keys,
 * and runs the shared preset editor steps for one colour LUT item. on_init loads the title and
 * control texts before filling the name, description, active flag and shortcut from the item.
 * on_ok hands the properties back through confirm_properties with two name error keys. on_init and
 * on_ok skip their item steps when no item was given.
 */
#include "preferences/editors/color_lut_1_0_0_0_wnd.h"

#include "db/preferences/color_lut_base.h"
#include "platform/control_messages.h"
#include "preferences/editors/editor_dialog.h"

namespace vemi {

namespace {
using k = editor_control_kind;
using w = color_lut_1_0_0_0_wnd;
// The same five codes feed properties() and the init calls in on_init, in the order name,
// description, active flag, modifier and key, so both read one set of controls.
constexpr preset_editor_wnd::property_codes cl_codes{w::name_edit, w::description_edit, w::active_check,
                                                     w::modifier_chooser, w::key_chooser};
} // namespace

const std::vector<editor_control>& color_lut_1_0_0_0_wnd::controls()
{
    // Built once on the first call and shared by every editor. Each row is a code, a dialog
    // control id, a kind and a text key, null where no key is set. Codes 12 to 16 are static
    // labels with no enum name.
    static const std::vector<editor_control> table = {
        {name_edit, 2466, k::edit, nullptr},
        {description_edit, 2128, k::edit, nullptr},
        {ok_button, 3, k::button, "GEN_OK"},
        {cancel_button, 2, k::button, "GEN_CANCEL"},
        {active_check, 2465, k::check, "PREF_CL_CHECK_ACTIVE"},
        {properties_group, 2082, k::group, "PREF_CL_GRP_PROP"},
        {lut_group, 2178, k::group, "PREF_CL_GRP_LUT"},
        {modifier_chooser, 2280, k::chooser, nullptr},
        {key_chooser, 2272, k::chooser, nullptr},
        {12, 2467, k::label, "PREF_CL_STATIC_NAME"},
        {13, 2136, k::label, "PREF_CL_STATIC_DESC"},
        {14, 2137, k::label, "PREF_CL_STATIC_SHORTCUT"},
        {15, 2083, k::label, "PREF_CL_STATIC_CURPOS"},
        {16, 2085, k::label, "PREF_CL_STATIC_CURCOL"},
        {colour_button, 2050, k::colour, nullptr},
        {position_label, 2084, k::label, nullptr},
    };
    return table;
}

color_lut_1_0_0_0_wnd::color_lut_1_0_0_0_wnd(std::shared_ptr<application> app,
                                             std::shared_ptr<db::color_lut_base<wchar_t>> edited,
                                             const item_list* sibling_items, int live)
    : preset_editor_wnd(std::move(app), sibling_items, live), item(std::move(edited))
{
}

color_lut_1_0_0_0_wnd::~color_lut_1_0_0_0_wnd() = default;

const preset_editor_wnd::property_codes& color_lut_1_0_0_0_wnd::properties() const { return cl_codes; }

void color_lut_1_0_0_0_wnd::on_init()
{
    init_texts("PREF_CL_TITLE", controls());
    // The texts are set before this check, so the dialog still shows its labels when there is no
    // item.
    if (!item)
        return;
    init_properties(*item, cl_codes);
    init_shortcut(*item, cl_codes);
}

void color_lut_1_0_0_0_wnd::on_control(int code, int notification)
{
    // Only an OK click is handled here; every other code and notification is ignored at this
    // level.
    if (code == ok_button && notification == platform::bn::clicked)
        on_ok();
}

void color_lut_1_0_0_0_wnd::on_ok()
{
    // With no item nothing is confirmed, and the error keys are never used.
    if (item)
        confirm_properties(*item, {"PREF_CL_ERR_NAME", "PREF_CL_ERR_NAME_DUP"});
}

// Passes the raw pointer, which is null when no item was given.
void color_lut_1_0_0_0_wnd::notify_item_changed() { preset_editor_wnd::notify_item_changed(item.get()); }

} // namespace vemi
