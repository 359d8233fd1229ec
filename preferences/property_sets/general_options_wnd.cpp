/*
 * Implements the general-options editor's logic. on_init fills the texts and list choices, sets
 * initialised, then calls load_values to copy group "VIEWER" of the property set into the
 * controls. on_choice, on_check and commit_pixel_size write each change straight into the set,
 * touching only keys that exist with the expected type. Until on_init has run, load_values does
 * nothing, so set_property_set only stores the set. define_templates hands the set to the 2D view
 * type's export-template editor.
 */
#include "preferences/property_sets/general_options_wnd.h"

#include "core/application.h"
#include "core/text/localisation_table.h"
#include "core/values/property_base.h"
#include "db/preferences/property_set_base.h"
#include "graphics/graphic_manager.h"
#include "graphics/view_type.h"

#include <cstdio>

namespace vemi {

std::optional<std::int32_t> parse_edit_integer(const std::wstring& text)
{
    if (text.empty())
        return std::nullopt;
    // Digits accumulate in 64 bits. "-12" → 12 → -12, and "12a" gives nothing.
    std::int64_t value = 0;
    const bool negative = text[0] == L'-';
    for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return std::nullopt;
        value = value * 10 + (text[i] - L'0');
        // Stopping just past 2^31 keeps long digit strings from overflowing. "-2147483648" still
        // passes, while "2147483648" fails the range check below.
        if (value > std::int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return std::int32_t(value);
}

general_options_wnd::~general_options_wnd() = default;

std::wstring general_options_wnd::text(const char* key) const
{
    const auto& app = get_application();
    return app ? app->get_localisation_table()[key] : std::wstring();
}

std::shared_ptr<property_base<wchar_t>> general_options_wnd::find(const wchar_t* key) const
{
    const auto set = get_property_set();
    return set ? set->get_property(L"VIEWER", key) : nullptr;
}

void general_options_wnd::write_uchar(const wchar_t* key, int value)
{
    // Only a key that exists with its own type takes the value.
    if (const auto p = find(key); p && p->type() == property_type::uint8)
        p->set_uchar(std::uint8_t(value));
}

void general_options_wnd::on_init()
{
    property_set_wnd::on_init();
    set_text(text("PREF_GENERAL_TITLE"));
    const std::pair<int, const char*> texts[] = {
        {language_group, "PREF_GENERAL_GRP_LANGUAGE"},
        {viewer_group, "PREF_GENERAL_GRP_VIEWER"},
        {filter_label, "PREF_GENERAL_STATIC_FILTER"},
        {study_order_label, "PREF_GENERAL_STATIC_STUDY_ORDER"},
        {series_order_label, "PREF_GENERAL_STATIC_SERIES_ORDER"},
        {wheel, "PREF_GENERAL_CHECK_INVERSE_WHEEL"},
        {export_templates, "PREF_GENERAL_CHECK_TEMPLATE_EXP"},
        {custom_export, "PREF_GENERAL_CHECK_CUSTOM_EXP"},
        {define_templates_button, "PREF_GENERAL_BUT_EXP"},
        {never_save, "PREF_GENERAL_RADIO_NO_SAVE"},
        {always_save, "PREF_GENERAL_RADIO_SAVE"},
        {ask_save, "PREF_GENERAL_RADIO_ASK"},
        {auto_hide, "PREF_GENERAL_CHECK_AUTO_HIDE_ANNOT"},
        {pixels_label, "PREF_GENERAL_STATIC_PIXEL"},
        {ok_button, "GEN_OK"},
        {cancel_button, "GEN_CANCEL"},
    };
    for (const auto& [id, key] : texts)
        set_control_text(id, text(key));
    add_control_choice(language, L"English");
    add_control_choice(filter, text("PREF_GENERAL_FILTER_NEAREST"));
    add_control_choice(filter, text("PREF_GENERAL_FILTER_LINEAR"));
    add_control_choice(study_order, text("PREF_GENERAL_SORT_ST_DATE"));
    add_control_choice(study_order, text("PREF_GENERAL_SORT_ST_ACCNUM"));
    add_control_choice(series_order, text("PREF_GENERAL_SORT_SR_DATE"));
    add_control_choice(series_order, text("PREF_GENERAL_SORT_SR_NUM"));
    // initialised is set before load_values because load_values returns at once otherwise. Hiding
    // ask_save hides the three closing radios' group.
    initialised = 1;
    show_control(ask_save, 0);
    load_values();
}

void general_options_wnd::set_property_set(set_pointer set, int notify_flag)
{
    property_set_wnd::set_property_set(std::move(set), notify_flag);
    load_values();
}

void general_options_wnd::load_values()
{
    if (!initialised)
        return;
    // The result is empty when the key is missing or the read fails; the matching control then
    // keeps its previous state.
    const auto uchar = [&](const wchar_t* key) -> std::optional<int> {
        int error = 0;
        const auto p = find(key);
        if (!p)
            return std::nullopt;
        const int v = p->get_uchar(error);
        return error ? std::nullopt : std::optional<int>(v);
    };
    set_control_value(language, 0);
    for (const auto& [id, key] : {std::pair{filter, L"FILTER"}, std::pair{study_order, L"SORTST"},
                                  std::pair{series_order, L"SORTSR"}})
        if (const auto v = uchar(key); v && *v <= 1)
            set_control_value(id, *v);
    if (const auto v = uchar(L"WHEEL"))
        set_control_value(wheel, *v == 1 ? 1 : 0);
    if (const auto v = uchar(L"SAVE"); v && *v <= 2)
        set_control_value(ask_save, *v);
    const auto templates = uchar(L"EXPTEMP");
    // A missing EXPTEMP reads as off, but a missing EXPCUSTOM reads as on. Any non-zero value
    // counts as on.
    set_control_value(export_templates, templates && *templates ? 1 : 0);
    const auto custom = uchar(L"EXPCUSTOM");
    set_control_value(custom_export, !custom || *custom ? 1 : 0);
    // The enabling follows the check box just set, not the stored value.
    enable_control(define_templates_button, get_control_value(export_templates) == 1 ? 1 : 0);
    if (const auto v = uchar(L"AUTO_HIDE"))
        set_control_value(auto_hide, *v == 1 ? 1 : 0);
    enable_control(pixel_size, get_control_value(auto_hide) == 1 ? 1 : 0);
    // 150 is shown first, so a missing or unreadable AUTO_HIDE_RES still leaves a number in the
    // box.
    set_control_text(pixel_size, L"150");
    if (const auto p = find(L"AUTO_HIDE_RES")) {
        int error = 0;
        const int v = p->get_int(error);
        if (!error)
            set_control_text(pixel_size, std::to_wstring(v));
    }
}

void general_options_wnd::on_choice(int id, int choice)
{
    // A negative choice means nothing was picked. The language list is shown but never stored.
    if (choice < 0)
        return;
    set_control_value(id, choice);
    if (id == filter)
        write_uchar(L"FILTER", choice);
    else if (id == study_order)
        write_uchar(L"SORTST", choice);
    else if (id == series_order)
        write_uchar(L"SORTSR", choice);
}

void general_options_wnd::on_check(int id)
{
    // The new state is read from the control, and any value other than 1 counts as off.
    const int state = get_control_value(id) == 1 ? 1 : 0;
    switch (id) {
    case wheel: write_uchar(L"WHEEL", state); break;
    case export_templates:
        write_uchar(L"EXPTEMP", state);
        enable_control(define_templates_button, state);
        break;
    case custom_export: write_uchar(L"EXPCUSTOM", state); break;
    case auto_hide:
        write_uchar(L"AUTO_HIDE", state);
        enable_control(pixel_size, state);
        break;
    case never_save:
    case always_save:
    case ask_save:
        // The offset from never_save gives the radio index: always_save (24) → 1, which is shown
        // and stored in SAVE.
        set_control_value(ask_save, id - never_save);
        write_uchar(L"SAVE", id - never_save);
        break;
    default: break;
    }
}

void general_options_wnd::commit_pixel_size()
{
    // The stored value is read first so that rejected text can be put back. When the key is
    // missing or unreadable, the box is cleared instead.
    const auto p = find(L"AUTO_HIDE_RES");
    std::wstring restore;
    int error = 0;
    if (p) {
        const int v = p->get_int(error);
        if (!error)
            restore = std::to_wstring(v);
    }
    const auto value = parse_edit_integer(get_control_text(pixel_size));
    // Empty, non-numeric, out-of-range and negative text is all rejected: "-5" reverts the box,
    // while "200" is stored as 200.
    if (!value || *value < 0) {
        set_control_text(pixel_size, restore);
        return;
    }
    if (p && p->type() == property_type::int32)
        p->set_int(*value);
}

void general_options_wnd::define_templates()
{
    const auto& app = get_application();
    const auto graphics = app ? app->get_graphic_manager() : nullptr;
    const auto type = graphics ? graphics->find_view_type(L"VIEWTYPE_2D") : nullptr;
    // Each link of the chain may be null, and then nothing opens. This window and the set are
    // passed to the template editor.
    if (type && get_property_set())
        type->edit_export_templates(std::dynamic_pointer_cast<wnd>(shared_from_this()), get_property_set());
}

} // namespace vemi
