/*
 * Implements both point table editors from one template. What differs by kind (title, name-failure
 * keys, control table) lives in a static point_editor_kind chosen by overloading on a null pointer
 * of the item type. on_init fills the texts, the properties and the shortcut choosers. on_ok only
 * checks the name and writes the properties, because the bar has already written the points into
 * the item. notify_item_changed passes the item to the base's announcement.
 */
#include "preferences/editors/point_table_editor_wnd.h"

#include "db/preferences/color_lut_base.h"
#include "db/preferences/opacity_table_base.h"
#include "platform/control_messages.h"
#include "preferences/editors/editor_dialog.h"

namespace vemi {

namespace {

using k = editor_control_kind;
using cl = color_lut_1_0_0_0_wnd;

// The enum does not depend on Item, so the colour LUT's codes are also the opacity table's codes.
constexpr preset_editor_wnd::property_codes point_codes{cl::name_edit, cl::description_edit, cl::active_check,
                                                        cl::modifier_chooser, cl::key_chooser};

// What the two editors do not share.
struct point_editor_kind
{
    const char* title;
    preset_editor_wnd::name_keys names;
    std::vector<editor_control> own; // the controls of the current point and the group
};

// The controls both tables hold, with their keys' prefix.
std::vector<editor_control> shared_controls(const char* name, const char* desc, const char* shortcut,
                                            const char* active, const char* group)
{
    // Each entry gives the editor code, a second number, the control kind and a localisation key.
    // A null key makes init_texts skip that control, whose text comes from init_properties or the
    // dialog side. Codes 12 to 14 are labels outside the enum.
    return {
        {cl::name_edit, 2466, k::edit, nullptr},
        {cl::description_edit, 2128, k::edit, nullptr},
        {cl::ok_button, 3, k::button, "GEN_OK"},
        {cl::cancel_button, 2, k::button, "GEN_CANCEL"},
        {cl::active_check, 2465, k::check, active},
        {cl::properties_group, 2082, k::group, group},
        {cl::modifier_chooser, 2280, k::chooser, nullptr},
        {cl::key_chooser, 2272, k::chooser, nullptr},
        {12, 2467, k::label, name},
        {13, 2136, k::label, desc},
        {14, 2137, k::label, shortcut},
        {cl::position_label, 2084, k::label, nullptr},
    };
}

const point_editor_kind& kind_of(const db::color_lut_base<wchar_t>*)
{
    // A function-local static, built on the first call by the lambda below, which appends the
    // kind's own controls to the shared table.
    static const point_editor_kind kind = {
        "PREF_CL_TITLE",
        {"PREF_CL_ERR_NAME", "PREF_CL_ERR_NAME_DUP"},
        [] {
            auto t = shared_controls("PREF_CL_STATIC_NAME", "PREF_CL_STATIC_DESC", "PREF_CL_STATIC_SHORTCUT",
                                     "PREF_CL_CHECK_ACTIVE", "PREF_CL_GRP_PROP");
            t.push_back({cl::table_group, 2178, k::group, "PREF_CL_GRP_LUT"});
            t.push_back({15, 2083, k::label, "PREF_CL_STATIC_CURPOS"});
            t.push_back({16, 2085, k::label, "PREF_CL_STATIC_CURCOL"});
            t.push_back({cl::colour_button, 2050, k::colour, nullptr});
            return t;
        }(),
    };
    return kind;
}

const point_editor_kind& kind_of(const db::opacity_table_base<wchar_t>*)
{
    static const point_editor_kind kind = {
        "PREF_OT_TITLE",
        {"PREF_OT_ERR_NAME", "PREF_OT_ERR_NAME_DUP"},
        [] {
            auto t = shared_controls("PREF_OT_STATIC_NAME", "PREF_OT_STATIC_DESC", "PREF_OT_STATIC_SHORTCUT",
                                     "PREF_OT_CHECK_ACTIVE", "PREF_OT_GRP_PROP");
            // The same code and number as the colour LUT's group, with this kind's text key.
            t.push_back({cl::table_group, 2178, k::group, "PREF_OT_GRP_LUT"});
            t.push_back({15, 2083, k::label, "PREF_OT_STATIC_CURPOS"});
            t.push_back({16, 2087, k::label, "PREF_OT_STATIC_CURVAL"});
            t.push_back({cl::value_label, 2086, k::label, nullptr});
            return t;
        }(),
    };
    return kind;
}

template <typename Item>
const point_editor_kind& kind()
{
    // Overload resolution on a typed null pointer picks the kind's table without needing an
    // object. An Item without an overload does not compile.
    return kind_of(static_cast<const Item*>(nullptr));
}

} // namespace

// Defines the specialisations that the header declares, one template per kind.
template <>
const int point_table_editor_wnd<db::color_lut_base<wchar_t>>::template_id = 2070;
template <>
const int point_table_editor_wnd<db::opacity_table_base<wchar_t>>::template_id = 2072;

template <typename Item>
const std::vector<editor_control>& point_table_editor_wnd<Item>::controls()
{
    // The full table, the shared controls included, which do_modal hands to the editor_dialog.
    return kind<Item>().own;
}

template <typename Item>
point_table_editor_wnd<Item>::point_table_editor_wnd(std::shared_ptr<application> app, std::shared_ptr<Item> edited,
                                                     const item_list* sibling_items, int live)
    : preset_editor_wnd(std::move(app), sibling_items, live), item(std::move(edited))
{
}

template <typename Item>
point_table_editor_wnd<Item>::~point_table_editor_wnd() = default;

template <typename Item>
const preset_editor_wnd::property_codes& point_table_editor_wnd<Item>::properties() const
{
    return point_codes;
}

template <typename Item>
void point_table_editor_wnd<Item>::on_init()
{
    // Texts are set before the item check, so even a null item gets a titled dialog.
    init_texts(kind<Item>().title, controls());
    if (!item)
        return;
    init_properties(*item, point_codes);
    // init_shortcut fills both choosers and records key_codes, which on_ok later needs to map the
    // key entry back to a key code.
    init_shortcut(*item, point_codes);
}

template <typename Item>
void point_table_editor_wnd<Item>::on_control(int code, int notification)
{
    // Only an OK click acts here; any other command, the Cancel button's included, has no effect
    // in this method.
    if (code == ok_button && notification == platform::bn::clicked)
        on_ok();
}

template <typename Item>
void point_table_editor_wnd<Item>::on_ok()
{
    // With a null item, OK does nothing and the run does not end.
    if (item)
        confirm_properties(*item, kind<Item>().names);
}

template <typename Item>
void point_table_editor_wnd<Item>::notify_item_changed()
{
    // The qualified name reaches the base overload, which this member's own name hides.
    preset_editor_wnd::notify_item_changed(item.get());
}

// Explicit instantiations matching the extern template declarations, so the member definitions
// above are compiled only here.
template class point_table_editor_wnd<db::color_lut_base<wchar_t>>;
template class point_table_editor_wnd<db::opacity_table_base<wchar_t>>;

} // namespace vemi
